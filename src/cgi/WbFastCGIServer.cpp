#include "cgi/WbFastCGIServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "cgi/WbAnswer.h"
#include "cgi/WbFastCGIReader.h"
#include "cgi/WbFastCGIResponse.h"
#include "cgi/WbListen.h"

namespace wb {

namespace {

using TClock = std::chrono::steady_clock;

constexpr size_t kReadChunk = 64 * 1024;
// How long a new connection that has sent no request yet keeps its process from taking others.
constexpr std::chrono::milliseconds kFirstRequestGrace(20);

// Set by SIGTERM or SIGINT: the request in flight is finished, no other is taken.
volatile sig_atomic_t gStopping = 0;

void OnStop(int) { gStopping = 1; }

// The stop signals are blocked but while waiting, so that one arriving while a handler runs
// never interrupts the handler's own calls. Returns the mask to wait with.
sigset_t BlockStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStop;  // no SA_RESTART: the wait ends
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigset_t stop, waiting;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigprocmask(SIG_BLOCK, &stop, &waiting);
    sigdelset(&waiting, SIGTERM);
    sigdelset(&waiting, SIGINT);
    return waiting;
}

timespec Timeout(TClock::duration Left) {
    Left = std::max<TClock::duration>(Left, {});
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Left);
    return {static_cast<time_t>(seconds.count()),
            static_cast<long>(std::chrono::nanoseconds(Left - seconds).count())};
}

std::string Seconds(std::chrono::milliseconds Time) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(Time.count()) / 1000);
    return text;
}

// One connection from the web server.
struct TConnection {
    explicit TConnection(int Socket) : Fd(Socket), Accepted(TClock::now()) {}
    ~TConnection() { close(Fd); }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    int Fd;
    TWbFastCGIReader Reader;
    TClock::time_point Accepted;
    bool Answered = false;  // a request on it was answered
    TClock::time_point RequestStart{};  // the first byte of the request being read
    TClock::time_point LastActive = TClock::now();
    bool Closing = false;
    // Answered and not kept: what the web server still sends is read and dropped until it
    // closes, so that the answer is not lost to a reset that unread input would cause.
    std::optional<TClock::time_point> DrainUntil;
};

class TServer {
public:
    TServer(const std::string& Program, const TWbRequestHandler& Handler, int Listener,
            const TWbFastCGITimes& Times)
        : FProgram(Program),
          FHandler(Handler),
          FListener(Listener),
          FTimes(Times),
          FAllowed(TWbWebServerAddresses::FromEnvironment()),
          FWaiting(BlockStopSignals()) {
        // Without blocking, a process that loses a connection to another goes back to waiting.
        fcntl(FListener, F_SETFL, fcntl(FListener, F_GETFL) | O_NONBLOCK);
    }

    void Run() {
        while (!gStopping) {
            CloseExpired();
            WaitAndServe();
        }
    }

private:
    void Log(const std::string& Message) const {
        std::fputs((FProgram + ": " + Message + "\n").c_str(), stderr);
    }

    // ---- Waiting ----

    // A process takes a new connection only once every connection it took has sent its first
    // request, or has been quiet for a moment: meanwhile the other processes on the address
    // take the connections that come, so that no request waits behind another in a busy
    // process while others are idle, and a connection that never sends holds nothing.
    void WaitAndServe() {
        const std::optional<TClock::time_point> waitingFirst = FirstRequestAwaited();
        std::vector<pollfd> ready;
        for (const auto& connection : FConnections) ready.push_back({connection->Fd, POLLIN, 0});
        if (!waitingFirst) ready.push_back({FListener, POLLIN, 0});
        std::optional<TClock::time_point> until = NextExpiry();
        if (waitingFirst && (!until || *waitingFirst < *until)) until = waitingFirst;
        const timespec timeout = until ? Timeout(*until - TClock::now()) : timespec{};
        if (ppoll(ready.data(), ready.size(), until ? &timeout : nullptr, &FWaiting) <= 0) return;
        // A connection closed on the way is removed only after the round, so that the indices
        // hold.
        const size_t polled = FConnections.size();
        for (size_t i = 0; i < polled && !gStopping; ++i)
            if (ready[i].revents != 0) Serve(*FConnections[i]);
        if (!waitingFirst && ready.back().revents != 0 && !gStopping) AcceptOne();
        RemoveClosing();
    }

    // Until when a new connection's first request is awaited before others are taken.
    std::optional<TClock::time_point> FirstRequestAwaited() const {
        std::optional<TClock::time_point> until;
        const TClock::time_point now = TClock::now();
        for (const auto& connection : FConnections) {
            const TClock::time_point end = connection->Accepted + kFirstRequestGrace;
            if (!connection->Answered && !connection->Closing && end > now && (!until || end > *until))
                until = end;
        }
        return until;
    }

    // Waits until Fd is ready for Events or Deadline passes, false when the time is up. A stop
    // signal leaves the request in flight at most the stop's grace.
    bool WaitFor(int Fd, short Events, TClock::time_point Deadline) {
        for (;;) {
            if (gStopping && !FStopDeadline) FStopDeadline = TClock::now() + FTimes.StopGrace;
            if (FStopDeadline) Deadline = std::min(Deadline, *FStopDeadline);
            const TClock::duration left = Deadline - TClock::now();
            if (left <= TClock::duration::zero()) return false;
            pollfd ready{Fd, Events, 0};
            const timespec timeout = Timeout(left);
            const int count = ppoll(&ready, 1, &timeout, &FWaiting);
            if (count > 0) return true;
            if (count < 0 && errno != EINTR) return false;
        }
    }

    // ---- Connections ----

    // Takes a connection that waits, and what it has sent.
    void AcceptOne() {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int socket = accept4(FListener, reinterpret_cast<sockaddr*>(&peer), &length,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) return;  // none left, another process took it, or a failed one
        if (!FAllowed.Allows(reinterpret_cast<sockaddr*>(&peer), length)) {
            close(socket);
            return;
        }
        if (OpenConnections() >= kWbMaxFastCGIConnections) CloseLongestIdle();
        FConnections.push_back(std::make_unique<TConnection>(socket));
        Serve(*FConnections.back());
    }

    // Makes room for a new connection: an idle one is closed rather than one mid-request.
    void CloseLongestIdle() {
        TConnection* oldest = nullptr;
        for (const auto& connection : FConnections)
            if (!connection->Closing && !connection->Reader.MidRequest() &&
                (oldest == nullptr || connection->LastActive < oldest->LastActive))
                oldest = connection.get();
        if (oldest == nullptr)
            for (const auto& connection : FConnections)
                if (!connection->Closing &&
                    (oldest == nullptr || connection->LastActive < oldest->LastActive))
                    oldest = connection.get();
        if (oldest != nullptr) Close(*oldest);
    }

    // The connection is removed once the round of serving ends, so that indices hold till then.
    static void Close(TConnection& Connection) { Connection.Closing = true; }

    size_t OpenConnections() const {
        return static_cast<size_t>(std::count_if(FConnections.begin(), FConnections.end(),
                                                 [](const auto& c) { return !c->Closing; }));
    }

    void RemoveClosing() {
        std::erase_if(FConnections, [](const auto& c) { return c->Closing; });
    }

    std::optional<TClock::time_point> Expiry(const TConnection& Connection) const {
        if (Connection.DrainUntil) return Connection.DrainUntil;
        if (Connection.Reader.MidRequest()) return Connection.RequestStart + FTimes.Read;
        return Connection.LastActive + FTimes.Idle;
    }

    std::optional<TClock::time_point> NextExpiry() const {
        std::optional<TClock::time_point> next;
        for (const auto& connection : FConnections)
            if (const auto at = Expiry(*connection); at && (!next || *at < *next)) next = at;
        return next;
    }

    void CloseExpired() {
        const TClock::time_point now = TClock::now();
        for (const auto& connection : FConnections) {
            if (connection->Closing || Expiry(*connection).value_or(now) > now) continue;
            if (connection->Reader.MidRequest() && !connection->DrainUntil)
                Log("a request did not arrive whole within " + Seconds(FTimes.Read) +
                    "; its connection is closed");
            Close(*connection);
        }
        RemoveClosing();
    }

    // ---- Reading and answering ----

    // Reads what the connection has; false when it ended or broke the protocol.
    bool ReadSome(TConnection& Connection) {
        char buffer[kReadChunk];
        const ssize_t got = read(Connection.Fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
        if (got <= 0) return false;
        const bool wasMidRequest = Connection.Reader.MidRequest();
        try {
            Connection.Reader.Feed(buffer, static_cast<size_t>(got));
        } catch (const EWbFastCGIError& e) {
            Log("a connection broke the FastCGI protocol (" + e.Message() + "); it is closed");
            return false;
        }
        if (!wasMidRequest) Connection.RequestStart = TClock::now();
        Connection.LastActive = TClock::now();
        return SendReplies(Connection);
    }

    // The replies the reader owes the web server (values asked for, refused requests).
    bool SendReplies(TConnection& Connection) {
        const std::string replies = Connection.Reader.TakeReplies();
        if (replies.empty()) return true;
        const TClock::time_point deadline = TClock::now() + FTimes.Write;
        return WbSendAll(Connection.Fd, replies, [this, deadline](int Fd, short Events) {
            return WaitFor(Fd, Events, deadline);
        });
    }

    void Serve(TConnection& Connection) {
        if (Connection.Closing) return;
        if (Connection.DrainUntil) return Drain(Connection);
        if (!ReadSome(Connection)) return Close(Connection);
        // A request that came whole, and the next one when the web server sent it at once.
        while (!Connection.DrainUntil && !gStopping && Connection.Reader.RequestReady())
            if (!Answer(Connection)) StartDraining(Connection);
    }

    void StartDraining(TConnection& Connection) {
        shutdown(Connection.Fd, SHUT_WR);
        Connection.DrainUntil = TClock::now() + std::min<std::chrono::milliseconds>(
                                                    FTimes.Read, std::chrono::seconds(5));
    }

    void Drain(TConnection& Connection) {
        char buffer[kReadChunk];
        const ssize_t got = read(Connection.Fd, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) Close(Connection);
    }

    // Answers the ready request; false when the connection is to be closed.
    bool Answer(TConnection& Connection) {
        TWbFastCGIReader& reader = Connection.Reader;
        const TClock::time_point readDeadline = Connection.RequestStart + FTimes.Read;
        const TClock::time_point writeDeadline = TClock::now() + FTimes.Write;
        TWbFastCGIResponse response(Connection.Fd, reader.RequestId(),
                                    [this, writeDeadline](int Fd, short Events) {
                                        return WaitFor(Fd, Events, writeDeadline);
                                    });
        TWbCGIRequest request;
        request.Variable = [&reader](const std::string& Name) { return reader.Param(Name); };
        request.ReadBody = [&, this](char* Buffer, size_t Size) {
            return ReadBody(Connection, readDeadline, Buffer, Size);
        };
        const TWbRequestStreams streams{
            [&response](const char* Data, size_t Size) { response.Write(Data, Size); },
            [&response](const std::string& Message) { response.WriteError(Message); },
        };
        WbAnswerRequest(FProgram, FHandler, request, streams);
        const bool keep = reader.KeepConnection() && !reader.Aborted();
        const bool finished = response.Finish(0);
        reader.EndRequest();
        Connection.Answered = true;
        Connection.LastActive = TClock::now();
        Connection.RequestStart = TClock::now();
        return finished && keep;
    }

    // The request body as TWbCGIRequest::ReadBody reads it: what has arrived, then more from the
    // connection until the request's time is up.
    ssize_t ReadBody(TConnection& Connection, TClock::time_point Deadline, char* Buffer,
                     size_t Size) {
        TWbFastCGIReader& reader = Connection.Reader;
        for (;;) {
            if (reader.BodyWaiting() > 0) return static_cast<ssize_t>(reader.TakeBody(Buffer, Size));
            if (reader.BodyEnded()) return 0;
            if (reader.Aborted()) return Failed(ECONNABORTED);
            if (!WaitFor(Connection.Fd, POLLIN, Deadline)) return Failed(ETIMEDOUT);
            char chunk[kReadChunk];
            const ssize_t got = read(Connection.Fd, chunk, sizeof chunk);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (got <= 0) return Failed(got < 0 ? errno : ECONNRESET);
            try {
                reader.Feed(chunk, static_cast<size_t>(got));
            } catch (const EWbFastCGIError&) {
                return Failed(EPROTO);
            }
        }
    }

    static ssize_t Failed(int Error) {
        errno = Error;
        return -1;
    }

    const std::string& FProgram;
    const TWbRequestHandler& FHandler;
    int FListener;
    TWbFastCGITimes FTimes;
    TWbWebServerAddresses FAllowed;
    sigset_t FWaiting;
    std::optional<TClock::time_point> FStopDeadline;
    std::vector<std::unique_ptr<TConnection>> FConnections;
};

}  // namespace

int WbServeFastCGI(const std::string& Program, const TWbRequestHandler& Handler, int Listener,
                   const TWbFastCGITimes& Times) {
    gStopping = 0;
    TServer(Program, Handler, Listener, Times).Run();
    return 0;
}

}  // namespace wb
