#pragma once

#include <cstdint>
#include <string>

namespace wbforms_serve {

// What a request's path names in the directory a development server serves.
//
// Only what lies inside the directory is served: the path's segments are names, never "." or
// "..", never empty but for a directory's closing "/", and never hidden (a name starting with
// "."); no symbolic link may lead out of the directory; only regular files and directories are
// served (no FIFO, device or socket). The path is the request's, percent-decoded.
struct TServedPath {
    enum class TKind : uint8_t {
        Refused,    // Reason says why: 403
        Missing,    // nothing of that name: 404
        Directory,  // a directory, asked for with its closing "/"
        Unslashed,  // a directory asked for without it: redirect to Path + "/"
        Form,       // a form file (.dfm), answered as a page
        File,       // any other regular file, answered as it is
    };
    TKind Kind = TKind::Missing;
    // The path in the file system: the served directory joined with the request's path.
    std::string File;
    std::string Reason;
};

// Resolves Path (starting with "/") in Root, a directory's real path (no symbolic links in it).
TServedPath ResolveServedPath(const std::string& Root, const std::string& Path);

// Opens File, which ResolveServedPath gave, for reading, and makes sure that what was opened is
// a regular file inside Root, whatever changed in between: the descriptor, or -1 with Reason
// saying why. Never waits on a FIFO.
int OpenServedFile(const std::string& Root, const std::string& File, std::string& Reason);

}  // namespace wbforms_serve
