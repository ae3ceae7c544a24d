#include "check/LoopbackConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "check/Interrupts.h"
#include "wbforms/host/Exception.h"

namespace wbcheck {

namespace {

sockaddr_in Loopback(int Port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// One attempt: a non-blocking connect reports EINPROGRESS, poll waits up to one second for
// writability, and SO_ERROR tells whether it succeeded; otherwise the socket is closed and -1
// returned for the caller to retry.
int ConnectOnce(int Port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_in address = Loopback(Port);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        errno == EINPROGRESS) {
        pollfd ready{socket, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        if (::poll(&ready, 1, 1000) == 1 &&
            ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            return socket;
    }
    ::close(socket);
    return -1;
}

}  // namespace

TLoopbackConnection::TLoopbackConnection(int Port, TClock::time_point Deadline) {
    // Retries every 20 ms while nothing listens yet; a deadline already past still allows one
    // attempt.
    while ((FSocket = ConnectOnce(Port)) < 0) {
        ThrowIfInterrupted();
        if (TClock::now() >= Deadline) throw wb::Exception("timed out");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TLoopbackConnection::~TLoopbackConnection() { ::close(FSocket); }

void TLoopbackConnection::WaitFor(short Events, TClock::time_point Deadline) {
    for (;;) {
        ThrowIfInterrupted();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now());
        if (left.count() <= 0) throw wb::Exception("timed out");
        pollfd ready{FSocket, Events, 0};
        // With 1500 ms left, this waits 200 ms and then checks for a signal and the deadline
        // again.
        const int count = ::poll(&ready, 1, static_cast<int>(std::min<long>(left.count(), 200)));
        if (count > 0) return;
        // A zero count means the slice ran out; EINTR also loops back to ThrowIfInterrupted.
        if (count < 0 && errno != EINTR) throw wb::Exception(std::strerror(errno));
    }
}

void TLoopbackConnection::Send(std::string_view Bytes, TClock::time_point Deadline) {
    while (!Bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; a partial send drops
        // the sent prefix and loops.
        const ssize_t sent = ::send(FSocket, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            Bytes.remove_prefix(static_cast<size_t>(sent));
        } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            WaitFor(POLLOUT, Deadline);
        } else {
            throw wb::Exception(std::string("the connection broke: ") + std::strerror(errno));
        }
    }
}

std::string TLoopbackConnection::Receive(size_t Most, TClock::time_point Deadline) {
    std::string bytes(Most, '\0');
    for (;;) {
        const ssize_t got = ::recv(FSocket, bytes.data(), Most, 0);
        // Returns what one recv gave, up to Most bytes; zero means the peer closed, giving an
        // empty string.
        if (got >= 0) {
            bytes.resize(static_cast<size_t>(got));
            return bytes;
        }
        if (errno != EAGAIN && errno != EINTR)
            throw wb::Exception(std::string("the connection broke: ") + std::strerror(errno));
        WaitFor(POLLIN, Deadline);
    }
}

// Binding to port 0 lets the kernel choose an unused port, which getsockname reads back.
int FreeLoopbackPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

}  // namespace wbcheck
