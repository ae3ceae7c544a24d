/*
 * Checks header names and values against HTTP's rules and builds the standard texts of a response
 * head: a byte's description for error messages, a status code's reason phrase and the date. Each
 * function stands alone. The anonymous helpers classify single bytes, and the two tables supply
 * the phrases, so no state is kept between calls.
 */
#include "cgi/WbHttpFields.h"

#include <cstdio>
#include <ctime>
#include <iterator>

namespace wb {

namespace {

// Only ASCII letters and digits and the listed symbols pass; every byte from 0x80 up fails, as
// does any separator such as ':', ';', '"' or a blank.
bool IsTokenCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Bytes 0x00 to 0x1F except the tab count here, and so does 0x7F; bytes from 0x80 up are not
// controls, so a value may carry UTF-8.
bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7F;
}

struct TStatus {
    int Code;
    std::string_view Phrase;
};

// WbReasonPhrase searches this table in order. A code missing here, such as 418 or any 1xx code,
// falls back to the name of its class.
constexpr TStatus kStatuses[] = {
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {511, "Network Authentication Required"},
};

// Indexed by the hundreds digit less one: 1xx at 0 through 5xx at 4.
constexpr std::string_view kClasses[] = {"Informational", "Successful", "Redirection",
                                         "Client Error", "Server Error"};

}  // namespace

bool WbIsHttpToken(std::string_view Text) {
    if (Text.empty()) return false;
    for (const char c : Text)
        if (!IsTokenCharacter(c)) return false;
    return true;
}

// Only the first control found is reported, with bytes counted from 1: "ab" followed by a CR gives
// "holds a carriage return (CR) at byte 3".
std::optional<std::string> WbFieldValueFault(std::string_view Value) {
    for (size_t i = 0; i < Value.size(); ++i)
        if (IsControl(Value[i]))
            return "holds " + WbDescribeByte(Value[i]) + " at byte " + std::to_string(i + 1);
    return std::nullopt;
}

std::string WbDescribeByte(char Byte) {
    switch (Byte) {
        case '\r': return "a carriage return (CR)";
        case '\n': return "a line feed (LF)";
        case '\0': return "a NUL byte";
        default: break;
    }
    // Other controls and every byte from 0x7F up are shown as two uppercase hex digits, high
    // nibble first, so 0xE9 gives "the byte 0xE9"; printable ASCII is quoted as itself.
    const auto byte = static_cast<unsigned char>(Byte);
    if (byte < 0x20 || byte >= 0x7F) {
        static const char kDigits[] = "0123456789ABCDEF";
        return std::string("the byte 0x") + kDigits[byte >> 4] + kDigits[byte & 15];
    }
    return std::string("'") + Byte + "'";
}

std::string_view WbReasonPhrase(int Code) {
    for (const TStatus& status : kStatuses)
        if (status.Code == Code) return status.Phrase;
    // Integer division truncates. 499 gives 3, "Client Error"; 150 gives 0, "Informational"; 600,
    // 99 or a negative code fall outside the table and give an empty phrase.
    const int kind = Code / 100 - 1;
    if (kind >= 0 && kind < static_cast<int>(std::size(kClasses))) return kClasses[kind];
    return "";
}

std::string WbHttpDate(std::chrono::system_clock::time_point Time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(Time);
    std::tm parts{};
    // gmtime_r fills parts in UTC into this local tm rather than a shared static one. tm_mon
    // counts months from 0 and tm_year counts years from 1900, which the format below undoes.
    gmtime_r(&seconds, &parts);
    char text[40];
    // The names are English whatever the locale, so they are not left to strftime's %a and %b.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts.tm_wday],
                  parts.tm_mday, kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour,
                  parts.tm_min, parts.tm_sec);
    return text;
}

}  // namespace wb
