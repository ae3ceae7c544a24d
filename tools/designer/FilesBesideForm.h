#pragma once

#include <string>

#include "http/HttpServer.h"

namespace wbforms_designer {

// The pictures in the form file's directory and below it, as a web server serving the form
// would answer them: the live page names them relative to itself (images/logo.gif).
//
// Only what a page may show is served: a regular file (no FIFO, device or directory, and the
// name itself no symbolic link) whose name ends in .gif, .png, .jpg, .jpeg or .bmp, up to
// 64 MiB, named by a path that stays inside the directory (no empty, "." or ".." segment, no
// hidden file) and holds no NUL or other control character. Opening never waits: a FIFO named
// like a picture is refused, not read. It reads nothing of the form, so it answers while the
// form is being changed.
class TFilesBesideForm {
public:
    explicit TFilesBesideForm(const std::string& FormFile);

    // The picture at Relative ('/'-separated, decoded): 200 with its type, or 404 saying why.
    wbhttp::THttpAnswer Get(const std::string& Relative) const;

private:
    std::string FDirectory;
};

}  // namespace wbforms_designer
