#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cgi/WbMultipartReader.h"
#include "wbforms/cgi/WbUploadedFile.h"

namespace wb {

// The limits a multipart body is kept within, and where its large files go.
struct TWbMultipartOptions {
    size_t MaxFields = 0;      // the text fields' names and values together, in bytes
    uint64_t MaxFileSize = 0;  // one file's content
    size_t MemoryLimit = 0;    // the files' content kept in memory, together
    std::string Directory;     // of the temporary files; empty: TMPDIR, or /tmp
};

// What a multipart body gave.
struct TWbMultipartForm {
    // The text fields as an urlencoded body would carry them ("name=value&..."), in body order.
    std::string Items;
    // The files, in body order; a file field with no file chosen (no file name, no content)
    // is left out.
    std::vector<TWbUploadedFile> Files;
};

// Keeps what TWbMultipartReader hands on: the text fields in memory, each file in memory until
// the files in memory would take more than the memory limit, then that file in its temporary
// file. Over a limit, it raises EWbMultipartError (OverLimit); a temporary file that cannot be
// made or written raises EInOutError. What it kept goes with it (temporary files included)
// unless Take took it.
class TWbMultipartCollector : public TWbMultipartHandler {
public:
    explicit TWbMultipartCollector(TWbMultipartOptions Options);

    void BeginPart(TWbPartHead Head) override;
    void PartData(std::string_view Data) override;
    void EndPart() override;

    TWbMultipartForm Take();
    // The most bytes of fields and files it held in memory at once.
    size_t PeakMemory() const { return FPeakMemory; }

private:
    void AddFile(std::string_view Data);
    void CountFieldBytes(size_t Size);

    TWbMultipartOptions FOptions;
    TWbMultipartForm FForm;
    std::optional<TWbUploadedFile> FFile;  // the part being read, when it is a file
    std::string FFieldName;                // the part being read, when it is a text field
    std::string FFieldValue;
    size_t FFieldBytes = 0;
    size_t FFilesInMemory = 0;
    size_t FPeakMemory = 0;
};

}  // namespace wb
