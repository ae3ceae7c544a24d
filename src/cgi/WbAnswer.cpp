/*
 * Runs one request's handler on a TWbCGI of its own, fed by the caller's request and output, and
 * turns an exception into a CGI error answer. That answer is written only while the TWbCGI has not
 * written its head, and a failure to write it is swallowed.
 */
#include "cgi/WbAnswer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace wb {

namespace {

// A whole CGI answer: the Status and Content-Type fields, the blank line that ends the head, then
// Text and a line end.
std::string ErrorAnswer(const std::string& Status, const std::string& Text) {
    return "Status: " + Status + "\r\nContent-Type: text/plain\r\n\r\n" + Text + "\r\n";
}

// Only EWbBadRequest shows its message to the client; any other error gets the fixed text, and its
// details reach only the log.
std::string ErrorAnswerFor(const std::exception& Error) {
    if (dynamic_cast<const EWbBadRequest*>(&Error) != nullptr)
        return ErrorAnswer("400 Bad Request", Error.what());
    return ErrorAnswer("500 Internal Server Error",
                       "The page could not be made. The server's error log says why.");
}

// Flushes the C stream first so that text printed through stdout precedes the answer; a write of
// zero bytes counts as EIO.
void WriteToStandardOutput(const char* Data, size_t Size) {
    std::fflush(stdout);
    while (Size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, Data, Size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0)
            throw EInOutError(std::string("Cannot write the response to standard output: ") +
                              std::strerror(written < 0 ? errno : EIO));
        Data += written;
        Size -= static_cast<size_t>(written);
    }
}

}  // namespace

bool WbAnswerRequest(const std::string& Program, const TWbRequestHandler& Handler,
                     const TWbCGIRequest& Request, const TWbRequestStreams& Streams) {
    TWbCGI cgi(nullptr);
    cgi.SetRequest(Request);
    if (Streams.Output) cgi.SetOutput(Streams.Output);
    std::string answer;
    try {
        Handler(cgi, Request);
        return true;
    } catch (const std::exception& e) {
        Streams.Log(Program + ": " + e.what() + "\n");
        answer = ErrorAnswerFor(e);
    } catch (...) {
        Streams.Log(Program + ": unknown error\n");
        // Anything that is not a std::exception is answered as a 500, through a plain Exception.
        answer = ErrorAnswerFor(Exception(""));
    }
    // A response already begun cannot be turned into an error; one that cannot be written
    // (the server went away) has nobody to read it.
    if (!cgi.HeaderWritten()) {
        try {
            if (Streams.Output)
                Streams.Output(answer.data(), answer.size());
            else
                WriteToStandardOutput(answer.data(), answer.size());
        } catch (const std::exception&) {
        }
    }
    return false;
}

}  // namespace wb
