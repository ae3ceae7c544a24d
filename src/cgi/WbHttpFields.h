#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace wb {

// HTTP's rules for what a response's head may hold, shared by its headers and its cookies, and
// the standard texts that go into it.

// True when Text is a token: one or more letters, digits or any of !#$%&'*+-.^_`|~. Header
// names, cookie names and media types are tokens.
bool WbIsHttpToken(std::string_view Text);

// Why Value cannot stand in a header field, or nullopt when it can. A header's value ends at
// CR or LF, so a control character (CR, LF, NUL or any other but the tab) is refused wherever
// it is: it would end the header early and start another of the sender's choosing.
std::optional<std::string> WbFieldValueFault(std::string_view Value);

// A byte as a message names it: "a line feed (LF)", "a NUL byte", "the byte 0x7F", "'a'".
std::string WbDescribeByte(char Byte);

// The standard reason phrase of the status code ("Not Found"), or, for a code without one, the
// name of its class ("Client Error").
std::string_view WbReasonPhrase(int Code);

// The time as an HTTP date, in GMT: "Sun, 06 Nov 1994 08:49:37 GMT".
std::string WbHttpDate(std::chrono::system_clock::time_point Time);

}  // namespace wb
