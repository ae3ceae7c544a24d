/*
 * Tests the FastCGI record reader by building byte streams with small helpers and feeding them in.
 * Record wraps content in a header from AppendHeader plus zero padding, Begin makes a
 * begin-request record, Pair encodes one name-value pair, and Request chains a whole request whose
 * parameter and body streams each end with an empty record. The tests cover several things: a
 * request split into pieces of any size, management records and foreign records that are answered
 * or ignored, protocol and limit breaches raised as EWbFastCGIError, and the keep-connection and
 * abort flags.
 */
#include "cgi/WbFastCGIReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wb {
namespace {

using namespace fcgi;

// The record is the header, then the content, then Padding zero bytes. For example, Record(42, 0,
// "abc", 5) is a header followed by 3 content bytes and 5 zero bytes.
std::string Record(uint8_t Type, uint16_t Id, const std::string& Content, size_t Padding = 0) {
    std::string record;
    AppendHeader(record, Type, Id, Content.size(), Padding);
    return record + Content + std::string(Padding, '\0');
}

std::string Begin(uint16_t Id, uint16_t Role = kResponder, bool Keep = false) {
    // The begin body is eight bytes: the role as two big-endian bytes, a flags byte that is 1 when
    // the connection is kept, and five zero bytes. The short-beginning case below sends only 3.
    return Record(kBeginRequest, Id,
                  std::string{char(Role >> 8), char(Role & 0xFF), char(Keep ? 1 : 0), 0, 0, 0, 0, 0});
}

std::string Pair(const std::string& Name, const std::string& Value) {
    std::string pair;
    // The name length is written first, then the value length. Each takes one byte below 128 and
    // four bytes otherwise.
    for (const size_t length : {Name.size(), Value.size()}) {
        if (length < 128) {
            pair += char(length);
        } else {
            // A long length is four big-endian bytes with the top bit set as its marker. For
            // example, 300 becomes 0x80 0x00 0x01 0x2C.
            pair += char(0x80 | (length >> 24));
            pair += char((length >> 16) & 0xFF);
            pair += char((length >> 8) & 0xFF);
            pair += char(length & 0xFF);
        }
    }
    return pair + Name + Value;
}

// The empty params record ends the parameters and the empty stdin record ends the body. Without
// them the reader would neither see the request as ready nor the body as ended.
std::string Request(uint16_t Id, const std::string& Params, const std::string& Body) {
    return Begin(Id) + Record(kParams, Id, Params) + Record(kParams, Id, "") +
           Record(kStdin, Id, Body) + Record(kStdin, Id, "");
}

std::string Body(TWbFastCGIReader& Reader) {
    // The buffer is sized to what is waiting, then shrunk to the count TakeBody actually returned.
    std::string body(Reader.BodyWaiting(), '\0');
    body.resize(Reader.TakeBody(body.data(), body.size()));
    return body;
}

// Whatever the pieces the connection delivers the bytes in, the request reads the same.
TEST(TWbFastCGIReader, ReadsARequestHoweverItsBytesArrive) {
    // A length of 300 is over 127, so this value's length takes the four-byte form.
    const std::string long_value(300, 'v');
    const std::string bytes =
        Request(7, Pair("QUERY_STRING", "a=1") + Pair("LONG", long_value), "x=2") +
        Begin(8).substr(0, 3);  // the start of the next request
    // Each piece size cuts headers, pair lengths and contents at different offsets, from one byte
    // at a time up to the whole stream at once.
    for (const size_t piece : {bytes.size(), size_t{1}, size_t{5}, size_t{8}, size_t{13}}) {
        SCOPED_TRACE(piece);
        TWbFastCGIReader reader;
        for (size_t at = 0; at < bytes.size(); at += piece)
            reader.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
        ASSERT_TRUE(reader.RequestReady());
        EXPECT_EQ(reader.RequestId(), 7);
        EXPECT_FALSE(reader.KeepConnection());
        EXPECT_EQ(reader.Param("QUERY_STRING"), "a=1");
        EXPECT_EQ(reader.Param("LONG"), long_value);
        // A name that was never sent gives nullopt, not an empty string.
        EXPECT_EQ(reader.Param("NONE"), std::nullopt);
        EXPECT_TRUE(reader.BodyEnded());
        EXPECT_EQ(Body(reader), "x=2");
        EXPECT_EQ(reader.TakeReplies(), "");
        reader.EndRequest();
        // The three trailing bytes of the next header are kept, so after EndRequest the reader is
        // part-way into a request without one being ready.
        EXPECT_TRUE(reader.MidRequest()) << "the next request has begun";
        EXPECT_FALSE(reader.RequestReady());
    }
}

// Records the application is not asked to read are answered or left alone, never taken for
// the request's.
TEST(TWbFastCGIReader, AnswersWhatItIsNotAskedToRead) {
    std::string values;
    AppendHeader(values, kGetValuesResult, 0, 0, 0);
    // Three names are asked for, but only the two the reader knows are answered; X is left out of
    // the reply.
    const std::string asked = Pair("FCGI_MPXS_CONNS", "") + Pair("FCGI_MAX_REQS", "") + Pair("X", "");
    const std::string answered = Pair("FCGI_MPXS_CONNS", "0") + Pair("FCGI_MAX_REQS", "1");
    values.clear();
    AppendHeader(values, kGetValuesResult, 0, answered.size(), 0);
    values += answered;
    std::string unknownRole, cannotMultiplex;
    // These are the end-request replies expected for request 3, with an unknown role, and for
    // request 9, which cannot be multiplexed beside request 1.
    AppendEndRequest(unknownRole, 3, 0, kUnknownRole);
    AppendEndRequest(cannotMultiplex, 9, 0, kCantMultiplexConnection);
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Replies;
    } cases[] = {
        {"values asked for", Record(kGetValues, 0, asked), values},
        {"an unknown management record", Record(42, 0, "abc", 5),
         Record(kUnknownType, 0, std::string{42, 0, 0, 0, 0, 0, 0, 0})},
        {"a role other than responder", Begin(3, 2) + Record(kParams, 3, Pair("A", "b")),
         unknownRole},
        {"a second request on the connection", Begin(1) + Begin(9) + Record(kParams, 9, "junk"),
         cannotMultiplex},
        {"records of another request", Begin(1) + Record(kStdin, 5, "zz") + Record(kData, 1, "d"), ""},
    };
    // Each case gets a fresh reader, so one case's replies or state cannot leak into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TWbFastCGIReader reader;
        reader.Feed(c.Bytes.data(), c.Bytes.size());
        EXPECT_EQ(reader.TakeReplies(), c.Replies);
        EXPECT_EQ(reader.TakeReplies(), "") << "a reply is taken once";
        EXPECT_FALSE(reader.RequestReady());
        EXPECT_EQ(reader.BodyWaiting(), 0u);
    }
}

TEST(TWbFastCGIReader, RefusesWhatBreaksTheProtocolOrItsLimits) {
    const std::string paramsRecord = Record(kParams, 1, std::string(65535, 'p'));
    std::string tooManyParams = Begin(1);
    // Whole 65535-byte records are added until their total passes kMaxParams. With the 1048576
    // limit named in the expected message, that is 17 records, 1114095 bytes.
    for (size_t sent = 0; sent <= TWbFastCGIReader::kMaxParams; sent += 65535) tooManyParams += paramsRecord;
    std::string earlyBody = Begin(1);
    // Two 40000-byte stdin records make 80000 bytes of body. That passes the 65536 allowed while
    // the parameters, which never get their empty record, are still open.
    for (int i = 0; i < 2; ++i) earlyBody += Record(kStdin, 1, std::string(40000, 'b'));
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {"another version", "\x02" + Begin(1).substr(1), "a record of FastCGI version 2, not 1"},
        {"a short beginning", Record(kBeginRequest, 1, "abc"), "a request begins with 8 bytes, not 3"},
        {"a request begun twice", Begin(4) + Begin(4), "request 4 began twice"},
        {"parameters over the limit", tooManyParams,
         "the request's parameters are over the limit of 1048576 bytes"},
        {"a length past the parameters", Begin(1) + Record(kParams, 1, std::string{5, 1, 'a'}) +
                                             Record(kParams, 1, ""),
         "the request's parameters are cut short"},
        {"a four-byte length cut short", Begin(1) + Record(kParams, 1, "\x80\x01") + Record(kParams, 1, ""),
         "the request's parameters are cut short"},
        {"a body before its parameters", earlyBody,
         "over 65536 bytes of body came before the request's parameters were complete"},
        {"values asked for, cut short", Record(kGetValues, 0, std::string{9, 0, 'A'}),
         "a request for values is cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TWbFastCGIReader reader;
        try {
            // Every case must throw. If Feed returns instead, the case is failed.
            reader.Feed(c.Bytes.data(), c.Bytes.size());
            ADD_FAILURE() << "taken";
        } catch (const EWbFastCGIError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST(TWbFastCGIReader, KeepsTheConnectionWhenAskedAndSeesAnAbort) {
    TWbFastCGIReader reader;
    // The keep flag is set, the parameters end empty, and the body gets "part" but no empty stdin
    // record before the abort.
    const std::string bytes = Begin(2, kResponder, true) + Record(kParams, 2, "") +
                              Record(kStdin, 2, "part") + Record(kAbortRequest, 2, "");
    reader.Feed(bytes.data(), bytes.size());
    EXPECT_TRUE(reader.RequestReady());
    EXPECT_TRUE(reader.KeepConnection());
    EXPECT_TRUE(reader.Aborted());
    EXPECT_FALSE(reader.BodyEnded());
    EXPECT_EQ(Body(reader), "part");
    // EndRequest clears the abort. No bytes were left over, so no next request has begun.
    reader.EndRequest();
    EXPECT_FALSE(reader.Aborted());
    EXPECT_FALSE(reader.MidRequest());
}

}  // namespace
}  // namespace wb
