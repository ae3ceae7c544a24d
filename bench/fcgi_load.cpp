// Requests per second of FastCGI responders, straight over their sockets, with no web server in
// between: on a machine of few cores a web server and its load generator take most of the CPU
// and bound the rate, whatever the responder does. One request at a time, on a connection the
// responder keeps open; the responders take turns for SECONDS each, round after round, so that
// a change in the machine's load does not make the ratios.
//
//   fcgi_load [--connect-each] [--distinct] SECONDS ROUNDS RESPONDER [RESPONDER ...]
//
// With --connect-each every request comes on a new connection, which the responder closes after
// answering: what a web server that keeps no connections does, and the only way to talk to a
// responder that cannot serve a kept one. With --distinct every request fills the field in with
// a number of its own, so that a responder that keeps its answers must make every page anew.
//
// A RESPONDER is HOST:PORT, an IPv4 address a responder listens on, or a shell command, which
// fcgi_load starts the way a web server on the same machine does (a listening Unix socket as
// its standard input) and ends when it is done; of those it also reports the CPU time per
// request. Prints each responder's median rate and, for each after the first, the first's rate
// and CPU time as ratios to its own, with the spread over the rounds. A response that is not a
// page stops the run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum : uint8_t { kBeginRequest = 1, kEndRequest = 3, kParams = 4, kStdin = 5, kStdout = 6 };

void Record(std::string& out, uint8_t type, const std::string& content) {
    const auto length = static_cast<uint16_t>(content.size());
    out += {1, static_cast<char>(type), 0, 1, static_cast<char>(length >> 8),
            static_cast<char>(length & 0xFF), 0, 0};
    out += content;
}

void Pair(std::string& out, const std::string& name, const std::string& value) {
    out += static_cast<char>(name.size());  // every name and value here is shorter than 128
    out += static_cast<char>(value.size());
    out += name + value;
}

struct TOptions {
    bool ConnectEach = false;
    bool Distinct = false;
};

// One GET of the page with fields filled in, on a connection the responder keeps open or
// closes; Number is the quantity asked for.
std::string Request(bool keepOpen, long Number) {
    std::string params;
    Pair(params, "REQUEST_METHOD", "GET");
    Pair(params, "QUERY_STRING", "Name=Ada+Lovelace&Quantity=" + std::to_string(Number));
    Pair(params, "SCRIPT_NAME", "/order.dfm");
    Pair(params, "SERVER_PROTOCOL", "HTTP/1.1");
    std::string request;
    Record(request, kBeginRequest, std::string{0, 1, keepOpen, 0, 0, 0, 0, 0});  // a responder
    Record(request, kParams, params);
    Record(request, kParams, "");
    Record(request, kStdin, "");
    return request;
}

sockaddr_un UnixAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// A responder: one listening on an address, or one started here on a Unix socket.
class TResponder {
public:
    explicit TResponder(std::string responder) : FName(std::move(responder)) {
        if (FName.find(' ') != std::string::npos) Start();
    }
    ~TResponder() {
        if (FChild <= 0) return;
        kill(FChild, SIGTERM);
        waitpid(FChild, nullptr, 0);
        unlink(FSocket.c_str());
    }
    TResponder(const TResponder&) = delete;
    TResponder& operator=(const TResponder&) = delete;

    const std::string& Name() const { return FName; }
    bool Started() const { return FChild > 0; }

    int Connect() const {
        const int connection = Started() ? ConnectUnix() : ConnectTcp();
        const int one = 1;
        setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return connection;
    }

    // The CPU time the started responder has used so far, in seconds.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(FChild) + "/stat");
        std::string field;
        for (int i = 1; i < 14 && stat >> field; ++i) {
        }
        long user = 0, system = 0;
        stat >> user >> system;
        return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

private:
    void Start() {
        FSocket = "/tmp/fcgi_load_" + std::to_string(getpid()) + "_" + std::to_string(FCount++) +
                  ".sock";
        unlink(FSocket.c_str());
        const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = UnixAddress(FSocket);
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 16) != 0)
            throw std::runtime_error("cannot listen on " + FSocket);
        FChild = fork();
        if (FChild == 0) {
            dup2(listener, STDIN_FILENO);
            close(listener);
            execl("/bin/sh", "sh", "-c", ("exec " + FName).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(listener);
    }

    int ConnectUnix() const {
        const int connection = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = UnixAddress(FSocket);
        if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect to " + FName);
        return connection;
    }

    int ConnectTcp() const {
        const auto colon = FName.rfind(':');
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(std::atoi(FName.c_str() + colon + 1)));
        if (colon == std::string::npos ||
            inet_pton(AF_INET, FName.substr(0, colon).c_str(), &to.sin_addr) != 1)
            throw std::runtime_error("neither an IPv4 HOST:PORT nor a command: " + FName);
        const int connection = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(connection, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
            throw std::runtime_error("cannot connect to " + FName);
        return connection;
    }

    inline static int FCount = 0;
    std::string FName;
    std::string FSocket;
    pid_t FChild = -1;
};

// A connection as a web server's event loop holds one: it waits for the responder's records
// with poll, which wakes it when they arrive only, and reads whatever has arrived at once.
class TConnection {
public:
    explicit TConnection(int socket) : FSocket(socket) {}
    ~TConnection() { close(FSocket); }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    // Sends a request and reads its answer to the end of the request.
    void Ask(const std::string& request) {
        if (write(FSocket, request.data(), request.size()) != ssize_t(request.size()))
            throw std::runtime_error("the responder closed the connection");
        std::string page;
        for (;;) {
            Await(8);
            const auto* header = reinterpret_cast<const uint8_t*>(FIn.data() + FRead);
            const size_t content = size_t{header[4]} << 8 | header[5];
            const size_t padding = header[6];
            const uint8_t type = header[1];
            Await(8 + content + padding);
            if (type == kStdout) page.append(FIn, FRead + 8, content);
            FRead += 8 + content + padding;
            if (type == kEndRequest) break;
        }
        if (page.rfind("Content-Type: text/html", 0) != 0)
            throw std::runtime_error("the responder answered no page: " + page.substr(0, 200));
    }

private:
    // Reads until `size` bytes past those taken are at hand.
    void Await(size_t size) {
        if (FRead > 0 && FRead == FIn.size()) {
            FIn.clear();
            FRead = 0;
        }
        while (FIn.size() - FRead < size) {
            pollfd ready{FSocket, POLLIN, 0};
            if (poll(&ready, 1, -1) < 0) throw std::runtime_error("cannot wait for the responder");
            char buffer[65536];
            const ssize_t got = read(FSocket, buffer, sizeof buffer);
            if (got <= 0) throw std::runtime_error("the responder closed the connection");
            FIn.append(buffer, static_cast<size_t>(got));
        }
    }

    int FSocket = -1;
    std::string FIn;   // what has arrived
    size_t FRead = 0;  // how much of it is taken
};

// A started responder may take a moment to take its first request.
int ConnectSoon(const TResponder& responder) {
    for (int attempt = 0;; ++attempt) {
        try {
            return responder.Connect();
        } catch (const std::runtime_error&) {
            if (attempt == 100) throw;
            usleep(20000);
        }
    }
}

struct TRound {
    double Rate = 0;
    double CpuPerRequest = 0;  // seconds; 0 for a responder not started here
};

TRound Measure(const TResponder& responder, double seconds, const TOptions& options) {
    const bool connectEach = options.ConnectEach;
    auto connection = std::make_unique<TConnection>(ConnectSoon(responder));
    const std::string same = Request(!connectEach, 3);
    connection->Ask(same);  // the first answer may read the form file
    // A responder closing a connection waits for the web server to close it too.
    if (connectEach) connection.reset();
    const double cpuBefore = responder.Started() ? responder.CpuSeconds() : 0;
    static long number = 3;  // across rounds too, so that no quantity comes twice
    long count = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    for (; Clock::now() < end; ++count) {
        const std::string request = options.Distinct ? Request(!connectEach, ++number) : same;
        if (connectEach)
            TConnection(responder.Connect()).Ask(request);
        else
            connection->Ask(request);
    }
    TRound round;
    round.Rate = count / std::chrono::duration<double>(Clock::now() - start).count();
    if (responder.Started()) round.CpuPerRequest = (responder.CpuSeconds() - cpuBefore) / count;
    return round;
}

struct TSpread {
    std::vector<double> Values;
    double Median() const {
        std::vector<double> sorted = Values;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double Low() const { return *std::min_element(Values.begin(), Values.end()); }
    double High() const { return *std::max_element(Values.begin(), Values.end()); }
};

void Print(const TResponder& responder, const TSpread& rate, const TSpread& cpu,
           const TSpread* rateRatio, const TSpread* cpuRatio) {
    std::printf("%s\n  %.0f requests/s", responder.Name().c_str(), rate.Median());
    if (responder.Started()) std::printf(", %.1f us CPU per request", cpu.Median() * 1e6);
    std::printf("\n");
    if (rateRatio != nullptr)
        std::printf("  the first's rate: %.2f x this (rounds %.2f to %.2f)\n", rateRatio->Median(),
                    rateRatio->Low(), rateRatio->High());
    if (cpuRatio != nullptr && responder.Started())
        std::printf("  the first's CPU time per request: %.2f of this (rounds %.2f to %.2f)\n",
                    cpuRatio->Median(), cpuRatio->Low(), cpuRatio->High());
}

}  // namespace

int main(int argc, char** argv) {
    TOptions options;
    int first = 1;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        if (std::strcmp(argv[first], "--connect-each") == 0)
            options.ConnectEach = true;
        else if (std::strcmp(argv[first], "--distinct") == 0)
            options.Distinct = true;
        else
            break;
    }
    if (argc < first + 3) {
        std::fputs("usage: fcgi_load [--connect-each] [--distinct] SECONDS ROUNDS RESPONDER "
                   "[RESPONDER ...]\n",
                   stderr);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    const double seconds = std::atof(argv[first]);
    const int rounds = std::max(1, std::atoi(argv[first + 1]));
    try {
        std::vector<std::unique_ptr<TResponder>> responders;
        for (int i = first + 2; i < argc; ++i)
            responders.push_back(std::make_unique<TResponder>(argv[i]));
        const size_t n = responders.size();
        std::vector<TSpread> rates(n), cpus(n), rateRatios(n), cpuRatios(n);
        for (int round = 0; round < rounds; ++round) {
            for (size_t i = 0; i < n; ++i) {
                const TRound measured = Measure(*responders[i], seconds, options);
                rates[i].Values.push_back(measured.Rate);
                cpus[i].Values.push_back(measured.CpuPerRequest);
            }
            for (size_t i = 1; i < n; ++i) {
                rateRatios[i].Values.push_back(rates[0].Values.back() / rates[i].Values.back());
                if (cpus[i].Values.back() > 0)
                    cpuRatios[i].Values.push_back(cpus[0].Values.back() / cpus[i].Values.back());
            }
        }
        for (size_t i = 0; i < n; ++i)
            Print(*responders[i], rates[i], cpus[i], i > 0 ? &rateRatios[i] : nullptr,
                  i > 0 && !cpuRatios[i].Values.empty() ? &cpuRatios[i] : nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fcgi_load: %s\n", e.what());
        return 1;
    }
    return 0;
}
