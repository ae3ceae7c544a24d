#include "http/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>

namespace wbhttp {

namespace {

// What one turn of the loop reads from a connection at most, so that a client sending a large
// body quickly takes its share and no more.
constexpr size_t kReadChunk = 16 * 1024;
constexpr int kReadsPerTurn = 4;
// After an answer that closes the connection, what the client still sends is read and dropped
// for a moment (up to this much), so that it sees the answer instead of a reset connection.
constexpr std::chrono::milliseconds kDrainTime{1000};
constexpr size_t kMaxDrain = 16 * 1024 * 1024;

const char* Reason(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 411: return "Length Required";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 417: return "Expectation Failed";
        case 422: return "Unprocessable Content";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 505: return "HTTP Version Not Supported";
        default: return status < 400 ? "OK" : status < 500 ? "Bad Request" : "Server Error";
    }
}

std::string Serialized(const THttpAnswer& answer, bool head, bool close) {
    std::string out;
    out.reserve(256 + (head ? 0 : answer.Body.size()));
    out += "HTTP/1.1 " + std::to_string(answer.Status) + " " + Reason(answer.Status) + "\r\n";
    if (!answer.ContentType.empty()) out += "Content-Type: " + answer.ContentType + "\r\n";
    out += "Content-Length: " + std::to_string(answer.Body.size()) + "\r\n";
    out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    for (const auto& [name, value] : answer.Headers) out += name + ": " + value + "\r\n";
    out += "\r\n";
    if (!head) out += answer.Body;
    return out;
}

THttpAnswer TextAnswer(int status, const std::string& message) {
    return {status, "text/plain; charset=utf-8", message + "\n", {}};
}

}  // namespace

struct THttpServer::TConnection {
    enum class TPhase {
        Idle,      // waiting for a request
        Reading,   // a request began
        Held,      // its answer waits (THttpAnswer::Hold)
        Writing,   // its answer goes out
        Draining,  // the answer is out and the connection closes
        Closed,
    };

    TConnection(int fd, const THttpLimits& limits) : Fd(fd), Reader(limits) {}
    ~TConnection() { close(Fd); }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    // What to wait for: more of the request, or room to write; a held request, only for the
    // client to leave.
    short Events() const {
        if (Phase == TPhase::Held) return POLLRDHUP;
        const bool reading = Phase == TPhase::Idle || Phase == TPhase::Reading ||
                             Phase == TPhase::Draining;
        return static_cast<short>((reading ? POLLIN : 0) | (Sent < Out.size() ? POLLOUT : 0));
    }

    int Fd;
    THttpRequestReader Reader;
    TPhase Phase = TPhase::Idle;
    bool Admitted = false;
    bool ContinueSent = false;
    bool CloseAfter = false;
    std::string Out;
    size_t Sent = 0;
    size_t Drained = 0;
    // The answer a held request gets when its hold runs out.
    THttpAnswer Held;
    // When the request (or the wait for it) began, and when it must be over.
    TClock::time_point Since;
    TClock::time_point Deadline;
};

THttpServer::THttpServer(TAdmit Admit, THandle Handle, const THttpServerLimits& Limits)
    : FAdmit(std::move(Admit)), FHandle(std::move(Handle)), FLimits(Limits) {
    if (pipe2(FWake, O_NONBLOCK | O_CLOEXEC) != 0) FWake[0] = FWake[1] = -1;
}

THttpServer::~THttpServer() {
    FConnections.clear();
    for (const int fd : {FListener, FWake[0], FWake[1]})
        if (fd >= 0) close(fd);
}

int THttpServer::Listen(const std::string& Address, int Port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Port));
    if (Port < 0 || Port > 65535 || inet_pton(AF_INET, Address.c_str(), &address.sin_addr) != 1)
        return EINVAL;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    // A restarted server gets its port back while old connections linger.
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, SOMAXCONN) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        close(fd);
        return error;
    }
    if (FListener >= 0) close(FListener);
    FListener = fd;
    FPort = ntohs(address.sin_port);
    return 0;
}

void THttpServer::Stop() {
    FStopping = true;
    if (FWake[1] >= 0) {
        [[maybe_unused]] const ssize_t written = write(FWake[1], "s", 1);
    }
}

void THttpServer::Run() {
    using TPhase = TConnection::TPhase;
    while (!FStopping) {
        std::vector<pollfd> polled{{FWake[0], POLLIN, 0}, {FListener, POLLIN, 0}};
        for (const auto& connection : FConnections)
            polled.push_back({connection->Fd, connection->Events(), 0});
        if (poll(polled.data(), polled.size(), PollTimeout()) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (FStopping) break;
        char wake[16];
        while (read(FWake[0], wake, sizeof wake) > 0) {
        }
        for (size_t i = 0; i < FConnections.size(); ++i)
            if (polled[i + 2].revents != 0) Serve(*FConnections[i], polled[i + 2].revents);
        if (FTick && TClock::now() >= FNextTick) {
            FNextTick = TClock::now() + FTickInterval;
            FTick();
        }
        AnswerHeld();
        const TClock::time_point now = TClock::now();
        for (const auto& connection : FConnections)
            if (connection->Phase != TPhase::Closed && now >= connection->Deadline)
                Expire(*connection);
        std::erase_if(FConnections,
                      [](const auto& connection) { return connection->Phase == TPhase::Closed; });
        if (polled[1].revents & POLLIN) Accept();
    }
    FConnections.clear();
}

void THttpServer::SetTick(std::chrono::milliseconds Interval, std::function<void()> Tick) {
    FTickInterval = Interval;
    FTick = std::move(Tick);
    FNextTick = TClock::now() + Interval;
}

// Every held request's handler is asked again; what is due goes out, the rest keeps waiting
// with the answer it would get when its hold runs out.
void THttpServer::AnswerHeld() {
    using TPhase = TConnection::TPhase;
    while (FWoken) {
        FWoken = false;
        for (const auto& connection : FConnections) {
            if (connection->Phase != TPhase::Held) continue;
            THttpAnswer answer;
            try {
                answer = FHandle(connection->Reader.Request());
            } catch (const std::exception& e) {
                answer = TextAnswer(500, std::string("the server failed: ") + e.what());
            }
            if (answer.Hold.count() > 0) {
                connection->Held = std::move(answer);
                continue;
            }
            Queue(*connection, answer, !connection->Reader.Request().KeepAlive());
            Proceed(*connection);
        }
    }
}

int THttpServer::PollTimeout() const {
    if (FConnections.empty() && !FTick) return -1;
    TClock::time_point first = FTick ? FNextTick : TClock::time_point::max();
    for (const auto& connection : FConnections) first = std::min(first, connection->Deadline);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(first - TClock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, 60000));
}

void THttpServer::Accept() {
    for (;;) {
        const int fd = accept4(FListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == EINTR) continue;
            // Out of descriptors: the oldest connection makes room for the next turn.
            if (error == EMFILE || error == ENFILE) Evict();
            return;
        }
        if (FConnections.size() >= FLimits.MaxConnections) Evict();
        auto connection = std::make_unique<TConnection>(fd, FLimits.Request);
        connection->Since = TClock::now();
        connection->Deadline = connection->Since + FLimits.IdleLimit;
        FConnections.push_back(std::move(connection));
    }
}

// Whoever has waited longest in a request, or for one, goes: a client that keeps many
// connections open without finishing them cannot crowd out a new one.
void THttpServer::Evict() {
    if (FConnections.empty()) return;
    const auto oldest = std::min_element(
        FConnections.begin(), FConnections.end(),
        [](const auto& a, const auto& b) { return a->Since < b->Since; });
    FConnections.erase(oldest);
}

void THttpServer::Serve(TConnection& Connection, short Events) {
    if (Connection.Phase == TConnection::TPhase::Held) {
        if (Events & (POLLRDHUP | POLLHUP | POLLERR)) Connection.Phase = TConnection::TPhase::Closed;
        return;
    }
    if (Events & (POLLIN | POLLHUP | POLLERR)) Read(Connection);
    Proceed(Connection);
}

// Reads what came, a piece at a time, as long as the request wants more: a header section is
// admitted before its body is read on.
void THttpServer::Read(TConnection& Connection) {
    using TPhase = TConnection::TPhase;
    using TState = THttpRequestReader::TState;
    char buffer[kReadChunk];
    for (int turn = 0; turn < kReadsPerTurn; ++turn) {
        const TPhase phase = Connection.Phase;
        const TState state = Connection.Reader.State();
        const bool wanted = phase == TPhase::Draining ||
                            ((phase == TPhase::Idle || phase == TPhase::Reading) &&
                             (state == TState::Incomplete ||
                              (state == TState::Body && Connection.Admitted)));
        if (!wanted) return;
        const ssize_t count = recv(Connection.Fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (count <= 0) {  // the client left, or the connection failed
            Connection.Phase = TPhase::Closed;
            return;
        }
        if (phase == TPhase::Draining) {
            Connection.Drained += static_cast<size_t>(count);
            if (Connection.Drained > kMaxDrain) Connection.Phase = TPhase::Closed;
            continue;
        }
        Connection.Reader.Feed(std::string_view(buffer, static_cast<size_t>(count)));
        Proceed(Connection);
    }
}

// Does all that can be done without waiting: writes what is queued, answers what the reader
// has, and goes on with the next request of the connection.
void THttpServer::Proceed(TConnection& Connection) {
    using TPhase = TConnection::TPhase;
    for (;;) {
        if (Connection.Sent < Connection.Out.size()) {
            Write(Connection);
            if (Connection.Sent < Connection.Out.size()) return;
        }
        switch (Connection.Phase) {
            case TPhase::Writing:
                Finish(Connection);
                break;
            case TPhase::Idle:
            case TPhase::Reading:
                if (!Respond(Connection)) return;
                break;
            case TPhase::Held:
            case TPhase::Draining:
            case TPhase::Closed:
                return;
        }
    }
}

// Acts on what the reader has: starts the request's time, admits it, asks for its body,
// answers it or refuses it. Gives whether it queued something to write.
bool THttpServer::Respond(TConnection& Connection) {
    using TPhase = TConnection::TPhase;
    using TState = THttpRequestReader::TState;
    const THttpRequestReader& reader = Connection.Reader;
    if (Connection.Phase == TPhase::Idle && reader.Started()) {
        Connection.Phase = TPhase::Reading;
        Connection.Since = TClock::now();
        Connection.Deadline = Connection.Since + FLimits.RequestDeadline;
    }
    const TState state = reader.State();
    if (state == TState::Incomplete) return false;
    std::optional<THttpAnswer> answer;
    if (state == TState::Refused) {
        answer = TextAnswer(reader.RefusalStatus(), reader.RefusalMessage());
    } else if (!Connection.Admitted) {
        answer = FAdmit(reader.Request());
        Connection.Admitted = !answer;
    }
    if (!answer && state == TState::Body) {
        if (!reader.WantsContinue() || Connection.ContinueSent) return false;
        Connection.ContinueSent = true;
        Connection.Out += "HTTP/1.1 100 Continue\r\n\r\n";
        return true;
    }
    // Refused requests close the connection: the rest of what the client sends is no request.
    bool close = true;
    if (!answer) {
        try {
            answer = FHandle(reader.Request());
        } catch (const std::exception& e) {
            answer = TextAnswer(500, std::string("the server failed: ") + e.what());
        }
        close = !reader.Request().KeepAlive();
        if (answer->Hold.count() > 0) {
            Connection.Phase = TPhase::Held;
            Connection.Deadline = std::min(Connection.Deadline, TClock::now() + answer->Hold);
            Connection.Held = std::move(*answer);
            return false;
        }
    }
    Queue(Connection, *answer, close);
    return true;
}

void THttpServer::Queue(TConnection& Connection, const THttpAnswer& Answer, bool Close) {
    const THttpRequestReader& reader = Connection.Reader;
    const bool head = reader.State() != THttpRequestReader::TState::Refused &&
                      reader.Request().Method == "HEAD";
    Connection.CloseAfter = Close;
    Connection.Phase = TConnection::TPhase::Writing;
    Connection.Out += Serialized(Answer, head, Close);
}

void THttpServer::Write(TConnection& Connection) {
    while (Connection.Sent < Connection.Out.size()) {
        const ssize_t count = send(Connection.Fd, Connection.Out.data() + Connection.Sent,
                                   Connection.Out.size() - Connection.Sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (count < 0) {
            Connection.Phase = TConnection::TPhase::Closed;
            Connection.Out.clear();
            Connection.Sent = 0;
            return;
        }
        Connection.Sent += static_cast<size_t>(count);
    }
    Connection.Out.clear();
    Connection.Sent = 0;
}

// The answer is out: the connection closes, or waits for its next request, which may have
// come with the last one.
void THttpServer::Finish(TConnection& Connection) {
    using TPhase = TConnection::TPhase;
    const TClock::time_point now = TClock::now();
    if (Connection.CloseAfter) {
        shutdown(Connection.Fd, SHUT_WR);
        Connection.Phase = TPhase::Draining;
        Connection.Deadline = now + kDrainTime;
        return;
    }
    Connection.Admitted = Connection.ContinueSent = false;
    Connection.Reader.Next();
    Connection.Phase = TPhase::Idle;
    Connection.Since = now;
    Connection.Deadline = now + FLimits.IdleLimit;
}

// A request that takes too long gets 408 if nothing of an answer went out yet; a held one gets
// the answer it was held with.
void THttpServer::Expire(TConnection& Connection) {
    using TPhase = TConnection::TPhase;
    if (Connection.Phase == TPhase::Held) {
        Queue(Connection, Connection.Held, !Connection.Reader.Request().KeepAlive());
        Connection.Deadline = Connection.Since + FLimits.RequestDeadline;
        Proceed(Connection);
        return;
    }
    if (Connection.Phase == TPhase::Reading && Connection.Out.empty()) {
        const std::string timeout = Serialized(
            TextAnswer(408, "the request took longer than " +
                                std::to_string(FLimits.RequestDeadline.count()) + " ms"),
            false, true);
        [[maybe_unused]] const ssize_t sent =
            send(Connection.Fd, timeout.data(), timeout.size(), MSG_NOSIGNAL);
    }
    Connection.Phase = TPhase::Closed;
}

}  // namespace wbhttp
