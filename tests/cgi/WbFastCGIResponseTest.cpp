#include "cgi/WbFastCGIResponse.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "wbforms/host/Exception.h"

namespace wb {
namespace {

struct Record {
    int Type;
    int RequestId;
    std::string Content;
    size_t Padding;
};

// The records in what a web server read, and whether every one came whole.
std::vector<Record> Records(const std::string& Bytes) {
    std::vector<Record> records;
    for (size_t at = 0; at + 8 <= Bytes.size();) {
        const auto* h = reinterpret_cast<const uint8_t*>(Bytes.data() + at);
        EXPECT_EQ(h[0], 1) << "version at " << at;
        const size_t length = size_t{h[4]} << 8 | h[5];
        records.push_back({h[1], h[2] << 8 | h[3], Bytes.substr(at + 8, length), h[6]});
        at += 8 + length + h[6];
        EXPECT_LE(at, Bytes.size()) << "a record cut short";
    }
    return records;
}

// Reads everything the peer sends until it closes, one receive at a time.
std::vector<std::string> Receive(int Socket) {
    std::vector<std::string> messages;
    std::string buffer(1 << 20, '\0');
    for (ssize_t got; (got = recv(Socket, buffer.data(), buffer.size(), 0)) > 0;)
        messages.push_back(buffer.substr(0, static_cast<size_t>(got)));
    return messages;
}

std::string Joined(const std::vector<std::string>& Messages) {
    std::string all;
    for (const std::string& m : Messages) all += m;
    return all;
}

// Writes Content in pieces of Piece bytes and finishes; returns what the web server received.
std::vector<std::string> Respond(int SocketType, const std::string& Content, size_t Piece,
                                 int RequestId, int Status) {
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SocketType, 0, ends), 0);
    std::vector<std::string> received;
    std::thread server([&] { received = Receive(ends[1]); });
    {
        TWbFastCGIResponse response(ends[0], RequestId);
        for (size_t at = 0; at < Content.size(); at += Piece)
            response.Write(Content.data() + at, std::min(Piece, Content.size() - at));
        EXPECT_TRUE(response.Finish(Status));
    }
    close(ends[0]);
    server.join();
    close(ends[1]);
    return received;
}

std::string Text(size_t Size) {
    std::string text(Size, '\0');
    for (size_t i = 0; i < Size; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
}

TEST(TWbFastCGIResponse, SendsTheOutputInPaddedRecordsThenItsEndAndTheRequestsEnd) {
    const struct {
        size_t Size;
        size_t Piece;
    } cases[] = {{0, 1}, {1, 1}, {8, 3}, {8300, 1000}, {65528, 65528}, {65529, 4096},
                 {300000, 70000}};  // the last is sent in part before the end
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        const std::string content = Text(c.Size);
        const std::vector<Record> records =
            Records(Joined(Respond(SOCK_STREAM, content, c.Piece, 0x1234, 300)));
        ASSERT_GE(records.size(), 2u);
        std::string out;
        for (size_t i = 0; i + 2 < records.size(); ++i) {
            const Record& r = records[i];
            EXPECT_EQ(r.Type, 6);
            EXPECT_EQ(r.RequestId, 0x1234);
            EXPECT_GT(r.Content.size(), 0u);
            EXPECT_EQ((r.Content.size() + r.Padding) % 8, 0u);
            out += r.Content;
        }
        EXPECT_EQ(out, content);
        const Record& eof = records[records.size() - 2];
        EXPECT_EQ(eof.Type, 6);
        EXPECT_EQ(eof.Content, "");
        const Record& end = records.back();
        EXPECT_EQ(end.Type, 3);
        EXPECT_EQ(end.RequestId, 0x1234);
        // Application status 300, big-endian, then "request complete".
        EXPECT_EQ(end.Content, std::string("\0\0\x01\x2c\0\0\0\0", 8));
    }
}

// A web server woken once per response: a page and the ends go out in one write.
TEST(TWbFastCGIResponse, APageGoesOutInOneWrite) {
    const std::vector<std::string> messages =
        Respond(SOCK_SEQPACKET, Text(8300), 100, 1, 0);  // a packet per write
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(Records(messages[0]).size(), 3u);
}

TEST(TWbFastCGIResponse, AWebServerThatWentAwayIsAnErrorOfTheRequest) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    close(ends[1]);
    TWbFastCGIResponse small(ends[0], 1);
    small.Write("page", 4);  // gathered, not sent yet
    EXPECT_FALSE(small.Finish(0));
    TWbFastCGIResponse large(ends[0], 1);
    const std::string content = Text(300000);
    EXPECT_THROW(large.Write(content.data(), content.size()), EInOutError);
    EXPECT_THROW(large.Write("more", 4), EInOutError);
    EXPECT_FALSE(large.Finish(0));
    close(ends[0]);
}

}  // namespace
}  // namespace wb
