/*
 * Decides what a request path names under the served root, and opens it. SplitSegments refuses
 * ill-formed and hidden segments. ResolveServedPath joins the rest onto Root, resolves symbolic
 * links with realpath, checks the result stays inside Root and classifies it. OpenServedFile
 * checks again on the opened descriptor, since the file may change between resolving and opening.
 */
#include "serve/ServedPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace wbforms_serve {

namespace {

using TKind = TServedPath::TKind;

TServedPath Refused(std::string Reason) { return {TKind::Refused, "", std::move(Reason)}; }

// The segments of Path, or a reason to refuse it.
std::string SplitSegments(std::string_view Path, std::vector<std::string_view>& Segments) {
    // "/a/b/" gives "a" and "b": the closing slash leaves nothing after it, so the loop ends. "/"
    // gives no segment, while "/a//b" is refused.
    if (!Path.starts_with('/')) return "a path starts with '/'";
    Path.remove_prefix(1);
    while (!Path.empty()) {
        const size_t end = Path.find('/');
        const std::string_view segment = Path.substr(0, end);
        if (segment.empty()) return "a path has no empty segment ('//')";
        if (segment == "." || segment == "..") return "a path has no '.' or '..' segment";
        // Checked after "." and "..", so ".git" or ".env" gets this reason.
        if (segment.starts_with('.')) return "hidden files are not served";
        Segments.push_back(segment);
        if (end == std::string_view::npos) break;
        Path.remove_prefix(end + 1);
    }
    return {};
}

bool Inside(const std::string& Root, const std::string& Real) {
    // A prefix alone is not enough. With Root "/srv/www", the name "/srv/www2/x" fails because the
    // next character is not '/'.
    return Real == Root || (Real.starts_with(Root) && (Root.ends_with('/') || Real[Root.size()] == '/'));
}

// The real path of File (every symbolic link resolved), or empty with errno set.
std::string RealPath(const std::string& File) {
    // realpath with a null buffer allocates the result, which is freed with std::free here.
    const std::unique_ptr<char, void (*)(void*)> real(realpath(File.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

}  // namespace

TServedPath ResolveServedPath(const std::string& Root, const std::string& Path) {
    std::vector<std::string_view> segments;
    if (std::string reason = SplitSegments(Path, segments); !reason.empty())
        return Refused(std::move(reason));
    std::string file = Root;
    for (const std::string_view segment : segments) (file += '/') += segment;
    const std::string real = RealPath(file);
    if (real.empty()) {
        // ENOENT and ENOTDIR answer 404; any other failure, such as EACCES or ELOOP, answers 403.
        if (errno == ENOENT || errno == ENOTDIR) return {TKind::Missing, file, "no such file"};
        return Refused("cannot be read");
    }
    if (!Inside(Root, real)) return Refused("a link that leads out of the served directory");
    struct stat status{};
    // A file removed between realpath and stat counts as missing.
    if (stat(real.c_str(), &status) != 0) return {TKind::Missing, file, "no such file"};
    if (S_ISDIR(status.st_mode))
        return {Path.ends_with('/') ? TKind::Directory : TKind::Unslashed, file, ""};
    if (!S_ISREG(status.st_mode)) return Refused("only regular files are served");
    // "/notes.txt/" naming a regular file gives 404.
    if (Path.ends_with('/')) return {TKind::Missing, file, "not a directory"};
    return {file.ends_with(".dfm") ? TKind::Form : TKind::File, file, ""};
}

int OpenServedFile(const std::string& Root, const std::string& File, std::string& Reason) {
    // O_NONBLOCK keeps a FIFO, put in place after resolving, from blocking the open.
    const int fd = open(File.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Reason = errno == ENOENT ? "no such file" : "cannot be read";
        return -1;
    }
    struct stat status{};
    // The /proc/self/fd link names what was actually opened. If it cannot be resolved, opened is
    // empty and fails Inside.
    const std::string opened = RealPath("/proc/self/fd/" + std::to_string(fd));
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || !Inside(Root, opened)) {
        close(fd);
        Reason = "only regular files inside the served directory are served";
        return -1;
    }
    return fd;
}

}  // namespace wbforms_serve
