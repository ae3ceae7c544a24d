/*
 * Computes a SHA-256 digest over bytes fed in pieces. Add buffers bytes into a 64-byte block and
 * hands each full block to Compress, which folds it into the eight-word state. HexDigest pads the
 * message through Add, which forces the last Compress, then writes out the state. The order is any
 * number of Add calls, then one HexDigest, because padding changes the state.
 */
#include "sha256.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kRounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Right rotation; Bits must be 1 to 31, since a shift by 32 is undefined. Callers use only 2 to
// 25.
uint32_t Rotated(uint32_t Value, int Bits) { return (Value >> Bits) | (Value << (32 - Bits)); }

}  // namespace

TSha256::TSha256()
    : FState{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void TSha256::Add(const char* Data, size_t Size) {
    FLength += Size;
    while (Size > 0) {
        // Copies up to the block's free space. For example, FFilled 60 and Size 10 copy 4 bytes
        // and compress, then the loop copies the remaining 6.
        const size_t count = std::min(Size, sizeof FBlock - FFilled);
        std::memcpy(FBlock + FFilled, Data, count);
        FFilled += count;
        Data += count;
        Size -= count;
        if (FFilled == sizeof FBlock) {
            Compress(FBlock);
            FFilled = 0;
        }
    }
}

std::string TSha256::HexDigest() {
    // A 1 bit, zeros up to 8 bytes before the end of a block, and the length in bits.
    const uint64_t bits = FLength * 8;
    const char one = static_cast<char>(0x80);
    Add(&one, 1);
    const char zero = 0;
    while (FFilled != 56) Add(&zero, 1);
    char length[8];
    // Most significant byte first: 3 bytes give 24 bits, so only the last byte is 0x18.
    for (int i = 0; i < 8; ++i) length[i] = static_cast<char>(bits >> (56 - 8 * i));
    // Fills the block to 64, so Add compresses it and FState holds the result.
    Add(length, sizeof length);
    static const char kDigits[] = "0123456789abcdef";
    std::string digest;
    for (const uint32_t word : FState)
        for (int shift = 28; shift >= 0; shift -= 4) digest += kDigits[(word >> shift) & 15];
    return digest;
}

void TSha256::Compress(const uint8_t* Block) {
    uint32_t w[64];
    // Builds big-endian words from the block's bytes.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t{Block[4 * i]} << 24 | uint32_t{Block[4 * i + 1]} << 16 |
               uint32_t{Block[4 * i + 2]} << 8 | Block[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = Rotated(w[i - 15], 7) ^ Rotated(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotated(w[i - 2], 17) ^ Rotated(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = FState[0], b = FState[1], c = FState[2], d = FState[3];
    uint32_t e = FState[4], f = FState[5], g = FState[6], h = FState[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = h + (Rotated(e, 6) ^ Rotated(e, 11) ^ Rotated(e, 25)) +
                            ((e & f) ^ (~e & g)) + kRounds[i] + w[i];
        const uint32_t t2 = (Rotated(a, 2) ^ Rotated(a, 13) ^ Rotated(a, 22)) +
                            ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    const uint32_t results[8] = {a, b, c, d, e, f, g, h};
    // Unsigned addition wraps modulo 2^32.
    for (int i = 0; i < 8; ++i) FState[i] += results[i];
}
