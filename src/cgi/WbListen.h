#pragma once

#include <sys/socket.h>

#include <string>
#include <vector>

namespace wb {

// A listening TCP socket on Address ("HOST:PORT"): HOST an IPv4 address, "[IPv6 address]",
// "localhost", or "" or "*" for every IPv4 address, PORT from 1 to 65535. Names are not looked
// up: a back end's address is its own, and a lookup could wait on a name server. Raises
// Exception with a message that says why not ("cannot listen on 'ADDRESS': ...").
int WbListenOn(const std::string& Address);

// The web servers a FastCGI application takes connections from: the addresses listed in
// FCGI_WEB_SERVER_ADDRS ("10.0.0.2,10.0.0.3", IPv4 or IPv6), or any when it is not set.
// Connections over a Unix socket are always taken: the file's permissions guard them.
class TWbWebServerAddresses {
public:
    // From the environment, as the process was started.
    static TWbWebServerAddresses FromEnvironment();
    explicit TWbWebServerAddresses(const std::string& List);

    bool Allows(const sockaddr* Peer, socklen_t Length) const;

private:
    bool FAny = true;
    std::vector<std::string> FAddresses;  // as inet_ntop writes them
};

}  // namespace wb
