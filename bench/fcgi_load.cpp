// Requests per second of FastCGI responders, straight over their sockets, with no web server in
// between: on a machine of few cores a web server and its load generator take most of the CPU
// and bound the rate, whatever the responder does. One request at a time, on a connection the
// responder keeps open; the responders take turns for SECONDS each, round after round, so that
// a change in the machine's load does not make the ratios.
//
//   fcgi_load SECONDS ROUNDS HOST:PORT [HOST:PORT ...]
//
// Prints each responder's median rate and, for each after the first, the first's rate as a
// ratio to it, with the spread over the rounds. A response that is not a page stops the run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// One GET of the page with a field filled in, on a connection the responder keeps open.
std::string Request() {
    std::string params;
    Pair(params, "REQUEST_METHOD", "GET");
    Pair(params, "QUERY_STRING", "Name=Ada+Lovelace&Quantity=3");
    Pair(params, "SCRIPT_NAME", "/order.dfm");
    Pair(params, "SERVER_PROTOCOL", "HTTP/1.1");
    std::string request;
    Record(request, kBeginRequest, std::string{0, 1, 1, 0, 0, 0, 0, 0});  // responder, keep open
    Record(request, kParams, params);
    Record(request, kParams, "");
    Record(request, kStdin, "");
    return request;
}

class TConnection {
public:
    explicit TConnection(const std::string& address) {
        const auto colon = address.rfind(':');
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(std::atoi(address.c_str() + colon + 1)));
        if (colon == std::string::npos ||
            inet_pton(AF_INET, address.substr(0, colon).c_str(), &to.sin_addr) != 1)
            throw std::runtime_error("not an IPv4 HOST:PORT: " + address);
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (connect(FSocket, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
            throw std::runtime_error("cannot connect to " + address);
    }
    ~TConnection() { close(FSocket); }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    // Sends a request and reads its answer to the end of the request; returns the page's size.
    size_t Ask(const std::string& request) {
        if (write(FSocket, request.data(), request.size()) != ssize_t(request.size()))
            throw std::runtime_error("the responder closed the connection");
        std::string page;
        for (;;) {
            const std::string header = Read(8);
            const size_t length = (uint8_t(header[4]) << 8 | uint8_t(header[5])) + uint8_t(header[6]);
            const std::string content = Read(length);
            if (header[1] == kStdout) page += content.substr(0, length - uint8_t(header[6]));
            if (header[1] == kEndRequest) break;
        }
        if (page.rfind("Content-Type: text/html", 0) != 0)
            throw std::runtime_error("the responder answered no page: " + page.substr(0, 200));
        return page.size();
    }

private:
    std::string Read(size_t size) {
        std::string data(size, '\0');
        for (size_t done = 0; done < size;) {
            const ssize_t got = read(FSocket, data.data() + done, size - done);
            if (got <= 0) throw std::runtime_error("the responder closed the connection");
            done += static_cast<size_t>(got);
        }
        return data;
    }

    int FSocket = -1;
};

double Rate(const std::string& address, double seconds) {
    TConnection connection(address);
    const std::string request = Request();
    connection.Ask(request);  // the first answer may read the form file
    long count = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    for (; Clock::now() < end; ++count) connection.Ask(request);
    return count / std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: fcgi_load SECONDS ROUNDS HOST:PORT [HOST:PORT ...]\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const int rounds = std::max(1, std::atoi(argv[2]));
    const std::vector<std::string> addresses(argv + 3, argv + argc);
    std::vector<std::vector<double>> rates(addresses.size());
    std::vector<std::vector<double>> ratios(addresses.size());
    try {
        for (int round = 0; round < rounds; ++round) {
            for (size_t i = 0; i < addresses.size(); ++i)
                rates[i].push_back(Rate(addresses[i], seconds));
            for (size_t i = 1; i < addresses.size(); ++i)
                ratios[i].push_back(rates[0].back() / rates[i].back());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fcgi_load: %s\n", e.what());
        return 1;
    }
    for (size_t i = 0; i < addresses.size(); ++i) {
        std::printf("%-24s %8.0f requests/s", addresses[i].c_str(), Median(rates[i]));
        if (i > 0) {
            const auto [lo, hi] = std::minmax_element(ratios[i].begin(), ratios[i].end());
            std::printf("   first: %.2f x this (rounds %.2f to %.2f)", Median(ratios[i]), *lo, *hi);
        }
        std::printf("\n");
    }
    return 0;
}
