// sha256: the SHA-256 digest (FIPS 180-4) of bytes that come in pieces, as the upload example
// reads a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TSha256 {
public:
    TSha256();
    void Add(const char* Data, size_t Size);
    // The digest of what was added, as 64 lower-case hexadecimal digits. Nothing may be added
    // after it.
    std::string HexDigest();

private:
    void Compress(const uint8_t* Block);

    uint32_t FState[8];
    uint8_t FBlock[64];
    size_t FFilled = 0;
    uint64_t FLength = 0;  // bytes added
};
