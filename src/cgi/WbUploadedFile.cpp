/*
 * Holds an uploaded file's field name, file name, content type and content. The content sits in
 * memory as a list of string blocks, or after MoveToDisk in a temporary file that Close removes.
 * Append stores to whichever place holds the content, and Read and Content read back by offset
 * from either place. SaveAs copies the content into a fresh file beside the target and renames it
 * over the target once it is fully written. WbSafeFileName turns a sent file name into one usable
 * as a single path component.
 */
#include "wbforms/cgi/WbUploadedFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "wbforms/host/Exception.h"

namespace wb {

namespace {

// Size of the stack buffer SaveAs copies through: 64 KiB per Read and write.
constexpr size_t kCopyChunk = 64 * 1024;
// The blocks of a file in memory grow with it from the smaller to the larger size.
constexpr size_t kSmallestBlock = 4 * 1024;
constexpr size_t kLargestBlock = 64 * 1024;
// WbSafeFileName cuts longer names to this many bytes.
constexpr size_t kLongestName = 255;
// When a name is cut, an extension longer than this (its dot included) is not kept.
constexpr size_t kLongestExtension = 16;
// How many random names CreateNewFile tries before giving up with EEXIST.
constexpr int kNameAttempts = 100;

[[noreturn]] void RaiseFileError(const std::string& What, const std::string& Path, int Error) {
    throw EInOutError("Cannot " + What + " " + Path + ": " + std::strerror(Error));
}

// 16 hexadecimal digits that no other process can guess.
std::string RandomDigits() {
    uint64_t bits = 0;
    // If getrandom does not fill all 8 bytes, the bits come from the clock mixed with the process
    // id instead.
    if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits))
        bits = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (static_cast<uint64_t>(getpid()) << 32);
    static const char kDigits[] = "0123456789abcdef";
    std::string digits(16, '0');
    // Each digit takes the low 4 bits, lowest first, so the 16 digits use all 64 bits.
    for (char& digit : digits) {
        digit = kDigits[bits & 15];
        bits >>= 4;
    }
    return digits;
}

// A new file named Prefix and random digits, made by this process alone (O_EXCL, and no link
// followed), with Mode before the umask; its handle, and its name in Path.
int CreateNewFile(const std::string& Prefix, mode_t Mode, std::string& Path) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        Path = Prefix + RandomDigits();
        const int handle =
            ::open(Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, Mode);
        if (handle >= 0) return handle;
        // Any error other than a name already taken ends the tries at once, with errno left as
        // open set it.
        if (errno != EEXIST) return -1;
    }
    // Every try found its name taken.
    errno = EEXIST;
    return -1;
}

void WriteAll(int Handle, std::string_view Data, const std::string& Path) {
    while (!Data.empty()) {
        const ssize_t written = ::write(Handle, Data.data(), Data.size());
        // An interrupted write is retried; a zero count is reported as EIO so the loop cannot
        // spin.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) RaiseFileError("write", Path, written < 0 ? errno : EIO);
        Data.remove_prefix(static_cast<size_t>(written));
    }
}

std::string TemporaryDirectory(const std::string& Directory) {
    if (!Directory.empty()) return Directory;
    const char* tmpdir = std::getenv("TMPDIR");
    // An empty Directory means TMPDIR, and an unset or empty TMPDIR means /tmp.
    return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

// Bytes 0 to 31 and DEL; bytes from 0x80 up are left, so UTF-8 letters pass.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Characters that some file system, or a shell, reads as more than a letter of a name.
bool IsReserved(char c) {
    return std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
}

// Blanks and dots are stripped from both ends of a safe name.
bool IsTrimmed(char c) { return c == ' ' || c == '.'; }

// Name cut to Size bytes, keeping a short extension and never splitting a UTF-8 letter.
std::string CutKeepingExtension(const std::string& Name, size_t Size) {
    const size_t dot = Name.rfind('.');
    // dot > 0 keeps a name like ".profile" from being treated as all extension.
    const bool keepExtension =
        dot != std::string::npos && dot > 0 && Name.size() - dot <= kLongestExtension;
    const std::string extension = keepExtension ? Name.substr(dot) : "";
    // A 300-byte name ending ".gz" gives cut 252. The cut then moves back past UTF-8 continuation
    // bytes (10xxxxxx) so it lands on the start of a letter, and ".gz" is added after it.
    size_t cut = Size - extension.size();
    while (cut > 0 && (static_cast<unsigned char>(Name[cut]) & 0xC0) == 0x80) --cut;
    return Name.substr(0, cut) + extension;
}

}  // namespace

TWbUploadedFile::TWbUploadedFile(std::string FieldName, std::string FileName,
                                 std::string ContentType, std::string Content)
    : FFieldName(std::move(FieldName)),
      FFileName(std::move(FileName)),
      FContentType(std::move(ContentType)),
      FSize(Content.size()) {
    // Empty content adds no block, so the file starts with no blocks.
    if (!Content.empty()) FBlocks.push_back(std::move(Content));
}

// Leaves Other with size 0, handle -1 and no path, so its destructor closes and deletes nothing.
TWbUploadedFile::TWbUploadedFile(TWbUploadedFile&& Other) noexcept
    : FFieldName(std::move(Other.FFieldName)),
      FFileName(std::move(Other.FFileName)),
      FContentType(std::move(Other.FContentType)),
      FBlocks(std::move(Other.FBlocks)),
      FSize(std::exchange(Other.FSize, 0)),
      FHandle(std::exchange(Other.FHandle, -1)),
      FTempPath(std::exchange(Other.FTempPath, {})) {}

TWbUploadedFile& TWbUploadedFile::operator=(TWbUploadedFile&& Other) noexcept {
    // A self-move returns at once, since Close would otherwise remove the file this object still
    // needs.
    if (this == &Other) return *this;
    // This object's own temporary file is closed and removed before it takes over Other's.
    Close();
    FFieldName = std::move(Other.FFieldName);
    FFileName = std::move(Other.FFileName);
    FContentType = std::move(Other.FContentType);
    FBlocks = std::move(Other.FBlocks);
    FSize = std::exchange(Other.FSize, 0);
    FHandle = std::exchange(Other.FHandle, -1);
    FTempPath = std::exchange(Other.FTempPath, {});
    return *this;
}

TWbUploadedFile::~TWbUploadedFile() { Close(); }

// Errors from close and unlink are ignored. Both fields are reset afterwards, so a second call
// does nothing.
void TWbUploadedFile::Close() noexcept {
    if (FHandle >= 0) ::close(FHandle);
    if (!FTempPath.empty()) ::unlink(FTempPath.c_str());
    FHandle = -1;
    FTempPath.clear();
}

std::string TWbUploadedFile::SafeFileName() const { return WbSafeFileName(FFileName); }

std::string TWbUploadedFile::Content() const {
    // Reads everything from offset 0 into FSize bytes; if a read returns 0 early, the string is
    // cut to what was read.
    std::string content(FSize, '\0');
    size_t got = 0;
    while (got < content.size()) {
        const size_t count = Read(got, content.data() + got, content.size() - got);
        if (count == 0) break;
        got += count;
    }
    content.resize(got);
    return content;
}

size_t TWbUploadedFile::Read(uint64_t Offset, char* Buffer, size_t Size) const {
    if (Offset >= FSize) return 0;
    // Size is clamped to the bytes left: offset 100 of a 150-byte file with Size 4096 reads 50.
    Size = static_cast<size_t>(std::min<uint64_t>(Size, FSize - Offset));
    if (InMemory()) return ReadFromMemory(Offset, Buffer, Size);
    for (;;) {
        // pread reads at Offset without moving the handle's position, so Append's writes at the
        // end are not disturbed.
        const ssize_t count = ::pread(FHandle, Buffer, Size, static_cast<off_t>(Offset));
        if (count >= 0) return static_cast<size_t>(count);
        // EINTR retries; any other error raises EInOutError naming the temporary file.
        if (errno != EINTR) RaiseFileError("read", FTempPath, errno);
    }
}

void TWbUploadedFile::SaveAs(const std::string& Path) const {
    std::string temporary;
    // The copy goes to Path + ".wbforms-" + 16 digits in the same directory, mode 0666 before the
    // umask. The final rename then replaces Path in one step, so Path never holds a half-written
    // file.
    const int handle = CreateNewFile(Path + ".wbforms-", 0666, temporary);
    if (handle < 0) RaiseFileError("make a file beside", Path, errno);
    bool closed = false;
    try {
        char buffer[kCopyChunk];
        for (uint64_t offset = 0; offset < FSize;) {
            const size_t count = Read(offset, buffer, sizeof buffer);
            // A zero read before FSize bytes are copied is raised as an I/O error instead of
            // looping forever.
            if (count == 0) RaiseFileError("read", FTempPath, EIO);
            WriteAll(handle, std::string_view(buffer, count), temporary);
            offset += count;
        }
        closed = true;  // even when close fails, the handle is gone
        // A failing close raises, and the catch below then removes the temporary file.
        if (::close(handle) != 0) RaiseFileError("write", temporary, errno);
    } catch (...) {
        // On any failure the partial copy is removed and the exception rethrown, leaving Path as
        // it was.
        if (!closed) ::close(handle);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::rename(temporary.c_str(), Path.c_str()) != 0) {
        // errno is saved before unlink can change it.
        const int error = errno;
        ::unlink(temporary.c_str());
        RaiseFileError("write", Path, error);
    }
}

void TWbUploadedFile::Append(std::string_view Data) {
    if (InMemory())
        AppendToMemory(Data);
    else
        WriteAll(FHandle, Data, FTempPath);
    // FSize grows only after the data is stored, so AppendToMemory sizes new blocks from the
    // content before this piece.
    FSize += Data.size();
}

void TWbUploadedFile::AppendToMemory(std::string_view Data) {
    while (!Data.empty()) {
        // A new block starts when the last one is full to its capacity. It reserves the content
        // size before this Append, kept between 4 and 64 KiB: appends at 0 bytes start 4 KiB
        // blocks, at 20 KiB 20 KiB blocks, at 1 MiB 64 KiB blocks.
        if (FBlocks.empty() || FBlocks.back().size() == FBlocks.back().capacity()) {
            FBlocks.emplace_back();
            FBlocks.back().reserve(std::clamp<size_t>(FSize, kSmallestBlock, kLargestBlock));
        }
        std::string& block = FBlocks.back();
        // Filling only up to capacity means a block never reallocates.
        const size_t count = std::min(Data.size(), block.capacity() - block.size());
        block.append(Data.substr(0, count));
        Data.remove_prefix(count);
    }
}

// Skips whole blocks that end before Offset, then copies from each block in turn until Size bytes
// are copied. Offset is relative to the current block and becomes 0 after the first block copied
// from.
size_t TWbUploadedFile::ReadFromMemory(uint64_t Offset, char* Buffer, size_t Size) const {
    size_t copied = 0;
    for (const std::string& block : FBlocks) {
        if (copied == Size) break;
        if (Offset >= block.size()) {
            Offset -= block.size();
            continue;
        }
        const size_t count = std::min<size_t>(Size - copied, block.size() - Offset);
        std::memcpy(Buffer + copied, block.data() + Offset, count);
        copied += count;
        Offset = 0;
    }
    return copied;
}

void TWbUploadedFile::MoveToDisk(const std::string& Directory) {
    // Content already on disk stays where it is, so a second call does nothing.
    if (!InMemory()) return;
    const std::string directory = TemporaryDirectory(Directory);
    std::string path;
    // Mode 0600 before the umask, so no other user is given access to the upload.
    const int handle = CreateNewFile(directory + "/wbforms-upload-", 0600, path);
    if (handle < 0) RaiseFileError("make a temporary file in", directory, errno);
    FHandle = handle;
    FTempPath = path;
    for (const std::string& block : FBlocks) WriteAll(FHandle, block, FTempPath);
    // Swapping with an empty vector releases the blocks' memory, not only their contents.
    std::vector<std::string>().swap(FBlocks);
}

std::string WbSafeFileName(std::string_view Sent) {
    // Only the part after the last '/' or '\' is kept: "C:\docs\a.txt" gives "a.txt".
    const size_t separator = Sent.find_last_of("/\\");
    const std::string_view base =
        separator == std::string_view::npos ? Sent : Sent.substr(separator + 1);
    std::string name;
    name.reserve(base.size());
    for (const char c : base)
        if (!IsControl(c)) name += IsReserved(c) ? '_' : c;
    const auto first = std::find_if_not(name.begin(), name.end(), IsTrimmed);
    const auto last = std::find_if_not(name.rbegin(), name.rend(), IsTrimmed).base();
    // A name of only blanks and dots, like " . ", leaves nothing.
    name = first < last ? std::string(first, last) : std::string();
    if (name.size() > kLongestName) name = CutKeepingExtension(name, kLongestName);
    // An empty result becomes "upload", so the name is never empty.
    return name.empty() ? "upload" : name;
}

}  // namespace wb
