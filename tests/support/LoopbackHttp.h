#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace wb::test {

struct THttpAnswer {
    int Status = 0;  // 0: no answer
    std::string Head;
    std::string Body;
};

// A connection to 127.0.0.1:Port, or -1. Reading it waits 30 seconds at most, so a hung server
// fails a test instead of hanging it.
inline int LoopbackConnect(int Port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    const timeval patience{.tv_sec = 30, .tv_usec = 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

inline bool SendAll(int Fd, const std::string& Bytes) {
    for (size_t sent = 0; sent < Bytes.size();) {
        const ssize_t count = send(Fd, Bytes.data() + sent, Bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) return false;
        sent += static_cast<size_t>(count);
    }
    return true;
}

// What the server sends until it closes the connection (or keeps silent for 30 seconds).
inline std::string ReadUntilClosed(int Fd) {
    std::string raw;
    char buffer[4096];
    for (ssize_t count; (count = recv(Fd, buffer, sizeof buffer, 0)) > 0;)
        raw.append(buffer, static_cast<size_t>(count));
    return raw;
}

// The status, head and body of an answer as it came.
inline THttpAnswer ParseAnswer(const std::string& Raw) {
    THttpAnswer answer;
    const size_t end = Raw.find("\r\n\r\n");
    if (Raw.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return answer;
    answer.Status = std::stoi(Raw.substr(9, 3));
    answer.Head = Raw.substr(0, end);
    answer.Body = Raw.substr(end + 4);
    return answer;
}

// Sends one HTTP/1.1 request to 127.0.0.1:Port, exactly as given (Headers are "Name: value"
// lines), and reads the answer until the server closes the connection.
inline THttpAnswer LoopbackRequest(int Port, const std::string& Method, const std::string& Path,
                                   const std::vector<std::string>& Headers,
                                   const std::string& Body = "") {
    const int fd = LoopbackConnect(Port);
    if (fd < 0) return {};
    std::string request = Method + " " + Path + " HTTP/1.1\r\n";
    for (const std::string& header : Headers) request += header + "\r\n";
    request += "Content-Length: " + std::to_string(Body.size()) + "\r\nConnection: close\r\n\r\n";
    request += Body;
    SendAll(fd, request);
    const std::string raw = ReadUntilClosed(fd);
    close(fd);
    return ParseAnswer(raw);
}

}  // namespace wb::test
