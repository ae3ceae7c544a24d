/*
 * Turns a HOST:PORT text into a bound, listening TCP socket, and decides which peers a FastCGI
 * listener accepts. WbListenOn passes the text to ParseAddress, which hands the host to IPv4 or
 * IPv6 to fill a TAddress; it then opens, binds and listens, and every failure along the way
 * becomes one Exception naming the address. TWbWebServerAddresses stores the allowed peers as text
 * in inet_ntop's form, made by Canonical. Allows prints each peer the same way with PeerText, so a
 * plain string comparison decides.
 */
#include "cgi/WbListen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "wbforms/host/Exception.h"

namespace wb {

namespace {

// An address to listen on, as the socket calls take it.
struct TAddress {
    // Large enough for either family; Length tells bind how much of it is the address.
    sockaddr_storage Storage{};
    socklen_t Length = 0;
};

uint16_t ParsePort(const std::string& Text) {
    // At most five digits are accepted, so stoi cannot overflow. An empty, signed or overlong text
    // becomes 0 and gets the same error as 0 or 70000.
    const bool digits = !Text.empty() && Text.size() <= 5 &&
                        Text.find_first_not_of("0123456789") == std::string::npos;
    const int port = digits ? std::stoi(Text) : 0;
    if (port < 1 || port > 65535) throw Exception("the port must be a number from 1 to 65535");
    return static_cast<uint16_t>(port);
}

TAddress IPv4(const std::string& Host, uint16_t Port) {
    TAddress address;
    auto& ipv4 = reinterpret_cast<sockaddr_in&>(address.Storage);
    ipv4.sin_family = AF_INET;
    ipv4.sin_port = htons(Port);
    address.Length = sizeof ipv4;
    if (inet_pton(AF_INET, Host.c_str(), &ipv4.sin_addr) != 1)
        throw Exception("'" + Host + "' is not an IPv4 address; give an address, 'localhost' or "
                        "'*' (names are not looked up)");
    return address;
}

TAddress IPv6(const std::string& Host, uint16_t Port) {
    TAddress address;
    auto& ipv6 = reinterpret_cast<sockaddr_in6&>(address.Storage);
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_port = htons(Port);
    address.Length = sizeof ipv6;
    if (inet_pton(AF_INET6, Host.c_str(), &ipv6.sin6_addr) != 1)
        throw Exception("'" + Host + "' is not an IPv6 address");
    return address;
}

TAddress ParseAddress(const std::string& Text) {
    // The last colon separates the port, so "[::1]:8080" gives host "[::1]" and port 8080, and
    // ":8080" gives an empty host, which listens on 0.0.0.0.
    const size_t colon = Text.rfind(':');
    if (colon == std::string::npos) throw Exception("expected HOST:PORT");
    const std::string host = Text.substr(0, colon);
    const uint16_t port = ParsePort(Text.substr(colon + 1));
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return IPv6(host.substr(1, host.size() - 2), port);
    // A host with a colon outside brackets, as in "::1:8080", cannot be told apart from its port,
    // so it is refused.
    if (host.find(':') != std::string::npos)
        throw Exception("write an IPv6 address in brackets: [ADDRESS]:PORT");
    if (host.empty() || host == "*") return IPv4("0.0.0.0", port);
    if (host == "localhost") return IPv4("127.0.0.1", port);
    return IPv4(host, port);
}

// The peer's address as text; an IPv4 address mapped into IPv6 as the IPv4 address.
std::string PeerText(const sockaddr* Peer) {
    char text[INET6_ADDRSTRLEN] = "";
    if (Peer->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(Peer)->sin_addr, text,
                  sizeof text);
        return text;
    }
    const in6_addr& ipv6 = reinterpret_cast<const sockaddr_in6*>(Peer)->sin6_addr;
    // An IPv4 peer reaching an IPv6 socket arrives as ::ffff:a.b.c.d. Its last four bytes, at
    // offset 12, are printed as plain IPv4 so that it matches an IPv4 entry in the list.
    if (IN6_IS_ADDR_V4MAPPED(&ipv6))
        inet_ntop(AF_INET, ipv6.s6_addr + 12, text, sizeof text);
    else
        inet_ntop(AF_INET6, &ipv6, text, sizeof text);
    return text;
}

// The address in the form inet_ntop gives, so that "::1" and "0::1" compare equal; the text as
// it is when it is no address (it then matches nothing).
std::string Canonical(const std::string& Text) {
    char out[INET6_ADDRSTRLEN];
    unsigned char binary[sizeof(in6_addr)];
    if (inet_pton(AF_INET, Text.c_str(), binary) == 1)
        return inet_ntop(AF_INET, binary, out, sizeof out);
    if (inet_pton(AF_INET6, Text.c_str(), binary) == 1)
        return inet_ntop(AF_INET6, binary, out, sizeof out);
    return Text;
}

}  // namespace

int WbListenOn(const std::string& Text) {
    try {
        const TAddress address = ParseAddress(Text);
        // SOCK_CLOEXEC keeps the listener from passing into programs the process executes.
        const int listener = socket(address.Storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0) throw Exception(std::strerror(errno));
        // A back end restarted at once must not wait for the old connections to time out.
        const int on = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address.Storage), address.Length) ==
                0 &&
            listen(listener, 128) == 0)
            return listener;
        // errno is saved first because close may change it.
        const int error = errno;
        close(listener);
        throw Exception(std::strerror(error));
    } catch (const Exception& e) {
        // Parse errors are wrapped as well, so every message starts with the address as given.
        throw Exception("cannot listen on '" + Text + "': " + e.Message());
    }
}

TWbWebServerAddresses TWbWebServerAddresses::FromEnvironment() {
    const char* list = std::getenv("FCGI_WEB_SERVER_ADDRS");
    return TWbWebServerAddresses(list == nullptr ? "" : list);
}

TWbWebServerAddresses::TWbWebServerAddresses(const std::string& List) {
    for (size_t start = 0; start <= List.size();) {
        const size_t end = std::min(List.find(',', start), List.size());
        std::string entry = List.substr(start, end - start);
        entry.erase(0, entry.find_first_not_of(" \t"));
        entry.erase(entry.find_last_not_of(" \t") + 1);
        if (!entry.empty()) FAddresses.push_back(Canonical(entry));
        start = end + 1;
    }
    // A list of only commas or blanks yields no entries and so, like an unset variable, allows
    // every peer.
    FAny = FAddresses.empty();
}

bool TWbWebServerAddresses::Allows(const sockaddr* Peer, socklen_t Length) const {
    // A zero length gives no address to check. Families other than IPv4 and IPv6, such as Unix
    // sockets, are accepted before PeerText is called, since it reads only those two.
    if (FAny || Length == 0) return true;
    if (Peer->sa_family != AF_INET && Peer->sa_family != AF_INET6) return true;
    const std::string text = PeerText(Peer);
    return std::find(FAddresses.begin(), FAddresses.end(), text) != FAddresses.end();
}

}  // namespace wb
