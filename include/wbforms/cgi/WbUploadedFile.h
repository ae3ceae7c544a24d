#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

// A file that a request uploaded (a part of a multipart/form-data body with a file name). Its
// content is kept in memory, or, when large, in a private temporary file (mode 0600, a new
// name made with O_EXCL) that is removed when the object goes, at the end of the request.
// Every text is as the browser sent it: escape it before a page shows it.
class TWbUploadedFile {
public:
    // A file held in memory, such as a test of a program's handler makes.
    TWbUploadedFile(std::string FieldName, std::string FileName, std::string ContentType,
                    std::string Content = {});
    TWbUploadedFile(TWbUploadedFile&& Other) noexcept;
    TWbUploadedFile& operator=(TWbUploadedFile&& Other) noexcept;
    TWbUploadedFile(const TWbUploadedFile&) = delete;
    TWbUploadedFile& operator=(const TWbUploadedFile&) = delete;
    // Closes and removes the temporary file.
    ~TWbUploadedFile();

    // The name of the form's file field.
    const std::string& FieldName() const { return FFieldName; }
    // The name the browser gave the file: usually a base name, but a path from some browsers,
    // and any bytes from a client that is not a browser. SafeFileName gives one to store under.
    const std::string& FileName() const { return FFileName; }
    std::string SafeFileName() const;
    // The media type the browser sent ("image/png"), or "text/plain" when it sent none.
    const std::string& ContentType() const { return FContentType; }
    uint64_t Size() const { return FSize; }

    // True while the content is in memory; false once it went to its temporary file.
    bool InMemory() const { return FHandle < 0; }
    // The temporary file's path while the request lasts; empty for a file in memory.
    const std::string& TempPath() const { return FTempPath; }
    // The whole content (read from the temporary file when it is there).
    std::string Content() const;
    // Copies up to Size bytes from Offset into Buffer: the number copied, 0 at the end. Raises
    // EInOutError when the temporary file cannot be read.
    size_t Read(uint64_t Offset, char* Buffer, size_t Size) const;
    // Writes the content to Path: into a new file beside it, renamed into place when complete,
    // so that a failure leaves what was at Path untouched. Raises EInOutError.
    void SaveAs(const std::string& Path) const;

    // While the body is read: adds Data to the content, in memory or in the temporary file.
    void Append(std::string_view Data);
    // While the body is read: moves the content to a new temporary file in Directory and adds
    // what follows there. Raises EInOutError when the file cannot be made or written.
    void MoveToDisk(const std::string& Directory);

private:
    void Close() noexcept;
    void AppendToMemory(std::string_view Data);
    size_t ReadFromMemory(uint64_t Offset, char* Buffer, size_t Size) const;

    std::string FFieldName;
    std::string FFileName;
    std::string FContentType;
    // The content while in memory, in blocks that are never moved once made: the memory it takes
    // is its size and at most one block, never twice its size while it grows.
    std::vector<std::string> FBlocks;
    uint64_t FSize = 0;
    int FHandle = -1;
    std::string FTempPath;
};

// A file name that is safe to store under in a directory of one's own: the last part of Sent
// after any "/" or "\", without control characters and with each of \ / : * ? " < > | as "_",
// without blanks and dots at its start and end (no hidden file, no "." or ".."), and cut to 255
// bytes keeping its extension. "upload" when nothing is left.
std::string WbSafeFileName(std::string_view Sent);

}  // namespace wb
