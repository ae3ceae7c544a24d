#pragma once

#include <optional>
#include <string>

#include "http/HttpServer.h"

namespace wbforms_designer {

// Who may ask the designer's server for what. Any page the browser shows, and any program on
// the machine, can send requests to a local port; only the designer's own page may read or
// change the form:
//
// - The request is addressed to 127.0.0.1:PORT or localhost:PORT (a foreign name in the Host
//   header is refused: no DNS rebinding).
// - A foreign Origin is refused. The live page runs sandboxed, without an origin of its own
//   ("null"); it may read (GET and HEAD), never change.
// - Changes come as application/json, which a foreign page cannot send without the browser
//   asking first.
// - Every request carries the run's access token, which only the address the command printed
//   holds: in the header X-Wbforms-Token, or in the query (token=) of a GET or HEAD, which is
//   how the page's own pictures ask for it (an <img> sends no header). The page's modules, its
//   style sheet and the palette's bitmaps need none: they are the same in every designer and
//   hold nothing of the form.
// - The live page and its pictures come from the view address, /api/view/VIEWKEY/: a second
//   secret in the path, read-only. A sandboxed page has no token to send, and the pictures it names
//   relative to itself (images/logo.gif) must come from where it came from; with the secret
//   in the path they carry it by themselves. It reads only what the live page shows anyway,
//   and the page's own scripts, which see their address, learn nothing that changes the form.
struct TDesignAccess {
    int Port = 0;
    std::string Token;
    std::string ViewKey;

    std::string ViewPrefix() const { return "/api/view/" + ViewKey + "/"; }
};

// The answer that refuses Head (a request whose header section is read), or nothing when it
// may go on.
std::optional<wbhttp::THttpAnswer> Refusal(const wbhttp::THttpRequest& Head,
                                           const TDesignAccess& Access);

// What Path names under the view address (live.html, images/logo.gif), or nothing when it is
// not under the view address with the right key.
std::optional<std::string> ViewPath(const std::string& Path, const TDesignAccess& Access);

}  // namespace wbforms_designer
