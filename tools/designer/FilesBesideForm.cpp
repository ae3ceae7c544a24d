/*
 * Serves pictures that lie beside the form file. Get first checks the requested name: it must have
 * a picture ending, hold no control character and be a path that stays inside. It then opens the
 * file without following a final symbolic link and without blocking, and uses fstat to confirm it
 * is a regular file no larger than kMaxPicture before reading it whole. Every refusal or failure
 * becomes a 404 with a plain-text reason, and success is a 200 with the type its ending chose. The
 * directory is fixed at construction and nothing else is kept.
 */
#include "designer/FilesBesideForm.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace wbforms_designer {

namespace {

// The live page's pictures are small; a larger file is not read into memory.
constexpr off_t kMaxPicture = 64 << 20;

// The picture types a page may show, by the ending of their names.
const char* PictureType(const std::string& name) {
    // No ending here is a suffix of another ("x.jpeg" does not end in ".jpg"), so the order of the
    // entries does not change the result.
    static const std::pair<const char*, const char*> types[] = {
        {".gif", "image/gif"}, {".png", "image/png"}, {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"}, {".bmp", "image/bmp"}};
    std::string lower = name;
    // Only ASCII letters are lowered, so "LOGO.GIF" matches ".gif" whatever the locale.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    for (const auto& [ending, type] : types)
        if (lower.ends_with(ending)) return type;
    return nullptr;
}

bool HasControl(const std::string& name) {
    // The cast keeps bytes of 0x80 and above, as in UTF-8 names, from reading as negative and
    // counting as control characters. NUL counts, since a std::string can hold it.
    return std::any_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

// A relative path that stays inside the directory it is taken from: no empty, "." or ".."
// segment, no hidden file, no absolute path.
bool StaysInside(const std::string& relative) {
    // The loop runs while start <= size, so a trailing slash leaves one last empty segment and is
    // refused: "images/" ends with an empty segment at 7. An empty name and a leading "/" fail at
    // once, and a segment starting with '.' covers ".", ".." and hidden names alike.
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        if (end == start || relative[start] == '.') return false;
        start = end + 1;
    }
    return true;
}

wbhttp::THttpAnswer NotServed(const std::string& why) {
    return {404, "text/plain; charset=utf-8", why + "\n", {}};
}

// Closes the file however the reading ends.
class TOpenFile {
public:
    // O_NONBLOCK lets opening a FIFO return at once instead of waiting for a writer. O_NOFOLLOW
    // refuses a symbolic link only in the last component.
    explicit TOpenFile(const std::string& path)
        : FFd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)) {}
    ~TOpenFile() {
        if (FFd >= 0) close(FFd);
    }
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

}  // namespace

// The directory keeps its trailing slash so that Relative is appended directly: "forms/main" gives
// "forms/". A bare name gives "", and pictures are then opened relative to the current directory.
TFilesBesideForm::TFilesBesideForm(const std::string& FormFile) {
    const size_t slash = FormFile.rfind('/');
    FDirectory = slash == std::string::npos ? "" : FormFile.substr(0, slash + 1);
}

wbhttp::THttpAnswer TFilesBesideForm::Get(const std::string& Relative) const {
    const char* type = PictureType(Relative);
    // Checked before the name is echoed into any message.
    if (HasControl(Relative)) return NotServed("a picture's name holds no control character");
    if (type == nullptr || !StaysInside(Relative))
        return NotServed("no picture " + Relative + " beside the form file");
    const TOpenFile file(FDirectory + Relative);
    // fstat on the open descriptor checks the very file that will be read, not whatever the name
    // points to afterwards.
    struct stat status{};
    if (file.Fd() < 0 || fstat(file.Fd(), &status) != 0 || !S_ISREG(status.st_mode))
        return NotServed("no picture file " + Relative + " beside the form file");
    // 64 << 20 is 67108864 bytes.
    if (status.st_size > kMaxPicture)
        return NotServed(Relative + " is larger than a picture the designer shows (64 MiB)");
    std::string bytes(static_cast<size_t>(status.st_size), '\0');
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = read(file.Fd(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return NotServed("cannot read " + Relative + ": " + std::strerror(errno));
        if (count == 0) break;  // the file became shorter meanwhile
        filled += static_cast<size_t>(count);
    }
    // When the file shrank, this drops the unfilled tail. When it grew, only the size fstat saw is
    // read.
    bytes.resize(filled);
    return {200, type, std::move(bytes), {}};
}

}  // namespace wbforms_designer
