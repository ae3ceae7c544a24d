#include "wbforms/host/SysUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "wbforms/host/Exception.h"

namespace wb {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

[[noreturn]] void FileError(const std::string& fileName, const char* doing, int error) {
    throw EInOutError(fileName + ": cannot " + doing + ": " + std::strerror(error));
}

std::string DirectoryOf(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return fileName.substr(0, slash);
}

std::string ReadLink(const std::string& fileName, const std::string& link) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(link.c_str(), target.data(), target.size());
    if (length < 0) FileError(fileName, "follow the link", errno);
    target.resize(static_cast<size_t>(length));
    return target;
}

// A link that the system follows only for its owner and for the owner of its directory: in a
// sticky directory that everyone may write to (such as /tmp), another user's link could send
// the write to a file that only the caller may change.
void RefuseForeignLink(const std::string& fileName, const std::string& link,
                       const struct stat& linkStatus) {
    const std::string directory = DirectoryOf(link);
    struct stat status{};
    if (stat(directory.c_str(), &status) != 0) return;
    const bool shared = (status.st_mode & S_ISVTX) != 0 && (status.st_mode & S_IWOTH) != 0;
    if (!shared || linkStatus.st_uid == status.st_uid || linkStatus.st_uid == geteuid()) return;
    throw EInOutError(fileName + ": cannot write: " + link +
                      " is a symbolic link of another user in " + directory +
                      ", a sticky directory that everyone may write to, and is not followed "
                      "(the system would not follow it either); remove it or write elsewhere");
}

// The file a name stands for: the end of its chain of symbolic links, followed one at a time as
// the system would follow them for this process, or the name itself (also when there is no
// such file yet).
std::string ResolveLinks(const std::string& fileName) {
    std::string name = fileName;
    for (int followed = 0; followed < 40; ++followed) {
        struct stat link{};
        if (lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return name;
        RefuseForeignLink(fileName, name, link);
        const std::string target = ReadLink(fileName, name);
        name = target.starts_with('/') ? target : DirectoryOf(name) + "/" + target;
    }
    FileError(fileName, "follow the link", ELOOP);
}

// The permissions of the file that is replaced, or what a newly created file would get.
mode_t PermissionsFor(const std::string& fileName) {
    struct stat old{};
    if (stat(fileName.c_str(), &old) == 0) return old.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A new file beside the one it replaces; removed again unless Keep is called. Its descriptor
// stays out of programs another thread starts meanwhile (the designer starts browsers while it
// saves), as does the directory's.
class TTemporaryFile {
public:
    explicit TTemporaryFile(const std::string& beside) {
        const std::string directory = DirectoryOf(beside);
        const std::string base = beside.substr(beside.rfind('/') + 1);
        FName = directory + "/." + base + ".XXXXXX";
        FDescriptor = mkostemp(FName.data(), O_CLOEXEC);
        if (FDescriptor < 0) FileError(beside, "create a file in its directory", errno);
    }
    ~TTemporaryFile() {
        if (FDescriptor >= 0) close(FDescriptor);
        if (!FKept) unlink(FName.c_str());
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    int Descriptor() const { return FDescriptor; }
    const std::string& Name() const { return FName; }
    // Closes the file; false when the system reports that its contents were not stored.
    bool Close() {
        const int fd = FDescriptor;
        FDescriptor = -1;
        return close(fd) == 0;
    }
    void Keep() { FKept = true; }

private:
    std::string FName;
    int FDescriptor = -1;
    bool FKept = false;
};

// The descriptor a name stands for (/dev/stdout, /dev/fd/3, /proc/self/fd/1): writing to it
// means writing to the stream the program was given, at its position, not reopening the file
// it was opened on. -1 for any other name.
int DescriptorNamed(const std::string& fileName) {
    if (fileName == "/dev/stdout") return STDOUT_FILENO;
    if (fileName == "/dev/stderr") return STDERR_FILENO;
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!fileName.starts_with(prefix)) continue;
        const std::string digits = fileName.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return -1;
        return std::stoi(digits);
    }
    return -1;
}

// A device, a pipe or a socket (followed through links): there is no contents to keep, and the
// node itself must stay whatever the outcome.
bool IsNonRegularFile(const std::string& fileName) {
    struct stat status{};
    return stat(fileName.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
           !S_ISDIR(status.st_mode);
}

void WriteToDescriptor(const std::string& fileName, int fd, std::string_view bytes) {
    if (!WriteAll(fd, bytes)) FileError(fileName, "write", errno);
}

// Writes to the node Target stands for; messages name fileName, the name the caller gave.
void WriteThrough(const std::string& fileName, const std::string& target, std::string_view bytes) {
    const int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) FileError(fileName, "open", errno);
    const bool written = WriteAll(fd, bytes);
    const int error = errno;
    if (close(fd) != 0 && written) FileError(fileName, "write", errno);
    if (!written) FileError(fileName, "write", error);
}

void SyncDirectory(const std::string& fileName) {
    const int fd = open(DirectoryOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    close(fd);
    if (!synced) FileError(fileName, "store the directory entry", error);
}

}  // namespace

// Eight bytes at a time, each with the bit that tells a letter's case set: two texts that are
// the same text hash alike (other bytes may meet, which costs a comparison, not a wrong answer).
size_t TextHash(std::string_view Text) {
    constexpr uint64_t kCase = 0x2020202020202020ULL;
    constexpr uint64_t kOdd = 0x9E3779B97F4A7C15ULL;
    const auto mix = [](uint64_t hash, uint64_t word) {
        hash = (hash ^ word) * kOdd;
        return hash ^ (hash >> 29);
    };
    uint64_t hash = Text.size();
    size_t at = 0;
    for (uint64_t word = 0; at + sizeof word <= Text.size(); at += sizeof word) {
        std::memcpy(&word, Text.data() + at, sizeof word);
        hash = mix(hash, word | kCase);
    }
    if (at < Text.size()) {
        uint64_t tail = 0;
        for (size_t i = Text.size(); i > at; --i)
            tail = (tail << 8) | static_cast<unsigned char>(Text[i - 1]);
        hash = mix(hash, tail | kCase);
    }
    return static_cast<size_t>(hash);
}

std::string LowerCase(std::string_view Text) {
    std::string lower(Text);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    return lower;
}

void ReplaceFile(const std::string& FileName, std::string_view Bytes) {
    if (const int fd = DescriptorNamed(FileName); fd >= 0) {
        WriteToDescriptor(FileName, fd, Bytes);
        return;
    }
    const std::string target = ResolveLinks(FileName);
    if (IsNonRegularFile(target)) {
        WriteThrough(FileName, target, Bytes);
        return;
    }
    TTemporaryFile file(target);
    if (fchmod(file.Descriptor(), PermissionsFor(target)) != 0) FileError(FileName, "write", errno);
    if (!WriteAll(file.Descriptor(), Bytes) || fsync(file.Descriptor()) != 0 || !file.Close())
        FileError(FileName, "write", errno);
    if (rename(file.Name().c_str(), target.c_str()) != 0) FileError(FileName, "replace", errno);
    file.Keep();
    SyncDirectory(target);
}

size_t Utf8SequenceLength(std::string_view Text, size_t At) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(Text[At + i]); };
    const size_t left = Text.size() - At;
    const unsigned char first = byte(0);
    if (first < 0x80) return 1;
    // The second byte's range narrows where the first alone would allow overlong forms,
    // surrogates or code points past U+10FFFF.
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) length = 2;
    else if (first == 0xE0) length = 3, low = 0xA0;
    else if (first == 0xED) length = 3, high = 0x9F;
    else if (first >= 0xE1 && first <= 0xEF) length = 3;
    else if (first == 0xF0) length = 4, low = 0x90;
    else if (first >= 0xF1 && first <= 0xF3) length = 4;
    else if (first == 0xF4) length = 4, high = 0x8F;
    if (length == 0 || left < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

bool IsUtf8(std::string_view Text) {
    for (size_t at = 0; at < Text.size();) {
        const size_t length = Utf8SequenceLength(Text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

char32_t Utf8CodePoint(std::string_view Text, size_t At) {
    const auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(Text[At + i])); };
    switch (Utf8SequenceLength(Text, At)) {
        case 1: return byte(0);
        case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
        case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        case 4:
            return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
                   (byte(3) & 0x3F);
        default: return 0xFFFD;
    }
}

void AppendUtf8(std::string& Text, char32_t Code) {
    if (Code < 0x80) {
        Text += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Text += static_cast<char>(0xC0 | (Code >> 6));
        Text += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Text += static_cast<char>(0xE0 | (Code >> 12));
        Text += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Text += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Text += static_cast<char>(0xF0 | (Code >> 18));
        Text += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Text += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Text += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

std::string UpperCase(std::string_view Text) {
    std::string upper(Text);
    std::transform(upper.begin(), upper.end(), upper.begin(), UpperAscii);
    return upper;
}

}  // namespace wb
