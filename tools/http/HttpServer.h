#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "http/HttpRequestReader.h"

namespace wbhttp {

struct THttpAnswer {
    THttpAnswer() = default;
    THttpAnswer(int Status, std::string ContentType, std::string Body,
                std::vector<std::pair<std::string, std::string>> Headers = {})
        : Status(Status), ContentType(std::move(ContentType)), Body(std::move(Body)),
          Headers(std::move(Headers)) {}

    int Status = 200;
    std::string ContentType;
    std::string Body;
    // Further header lines: name and value.
    std::vector<std::pair<std::string, std::string>> Headers;
    // Above zero: the answer is not due yet. The server keeps the request waiting up to Hold
    // (and never past the request's deadline) without reading more of its connection, asks the
    // handler again after every Wake(), and sends this answer when the time passes first.
    std::chrono::milliseconds Hold{0};
};

// A server's limits: what a request may hold, and how long anyone may take.
struct THttpServerLimits {
    THttpLimits Request;
    // From the first byte of a request to the last byte of its answer: reading the header
    // section and the body, answering and writing the answer. A client that sends or reads
    // slowly, a byte at a time, is given up when it passes.
    std::chrono::milliseconds RequestDeadline{10000};
    // How long a connection may wait for its first or next request.
    std::chrono::milliseconds IdleLimit{5000};
    // Connections open at once. A connection beyond them closes the one that has waited
    // longest in its request (or for it), so that new requests are always answered.
    size_t MaxConnections = 128;
};

// Answers HTTP/1.1 on one listening socket in one thread: a poll() loop that reads and writes
// every connection without blocking, so that no client, however slow, holds up another. Each
// complete request goes to the handler, one at a time, in the loop's thread.
//
// Admit sees each request once its header section is read, before its body: an answer it gives
// refuses the request, whose body is then not kept (the connection closes after the answer).
// Handle answers an admitted, complete request. A request the reader refuses is answered with
// its status and message, as text, and the connection closes. Answers to HEAD carry no body.
//
// A handler may hold its answer (THttpAnswer::Hold): the request then waits, costing the loop
// nothing, until the program calls Wake() and the handler gives an answer that is due, or
// until the hold runs out. That is how a page learns of a change as it happens (long polling)
// without a thread of its own or a request that never ends.
class THttpServer {
public:
    using TAdmit = std::function<std::optional<THttpAnswer>(const THttpRequest& Head)>;
    using THandle = std::function<THttpAnswer(const THttpRequest& Request)>;

    THttpServer(TAdmit Admit, THandle Handle, const THttpServerLimits& Limits = {});
    ~THttpServer();
    THttpServer(const THttpServer&) = delete;
    THttpServer& operator=(const THttpServer&) = delete;

    // Listens on the IPv4 address Address (dotted) at Port, or at a free port when Port is 0.
    // The port is the server's alone: only SO_REUSEADDR is set, never SO_REUSEPORT, so a port
    // another socket listens on is refused. Gives 0, or the errno of the failure.
    int Listen(const std::string& Address, int Port);
    // The port listened on.
    int Port() const { return FPort; }
    // Answers until Stop is called; returns at once when Stop came first.
    void Run();
    // From any thread.
    void Stop();
    // Asks the handler again, once the loop's current turn is done, for every request whose
    // answer is held. From the loop's thread (a handler or the tick).
    void Wake() { FWoken = true; }
    // Calls Tick in the loop's thread every Interval, before Run starts and while it runs.
    void SetTick(std::chrono::milliseconds Interval, std::function<void()> Tick);

private:
    struct TConnection;
    using TClock = std::chrono::steady_clock;

    void Accept();
    void Evict();
    void Serve(TConnection& Connection, short Events);
    void Read(TConnection& Connection);
    void Proceed(TConnection& Connection);
    bool Respond(TConnection& Connection);
    void Write(TConnection& Connection);
    void Finish(TConnection& Connection);
    void Expire(TConnection& Connection);
    void AnswerHeld();
    void Queue(TConnection& Connection, const THttpAnswer& Answer, bool Close);
    int PollTimeout() const;

    TAdmit FAdmit;
    THandle FHandle;
    THttpServerLimits FLimits;
    int FListener = -1;
    int FPort = 0;
    int FWake[2] = {-1, -1};
    std::atomic<bool> FStopping = false;
    bool FWoken = false;
    std::chrono::milliseconds FTickInterval{0};
    std::function<void()> FTick;
    TClock::time_point FNextTick;
    std::vector<std::unique_ptr<TConnection>> FConnections;
};

}  // namespace wbhttp
