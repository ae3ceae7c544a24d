/*
 * Starts Xvfb with a fresh authority file in a scratch directory and learns its display name. The
 * constructor writes one random cookie entry and passes a pipe's write end as -displayfd. It then
 * reads the number Xvfb writes there. ReadDisplay polls in 100 ms steps, so an interrupt, the
 * server's exit or the deadline each end the wait.
 */
#include "check/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "check/Engine.h"
#include "check/Interrupts.h"

namespace wbcheck {

namespace {

// An authority entry for any display of this machine: MIT-MAGIC-COOKIE-1 with 16 random bytes,
// in the X authority file format (each field a big-endian length and its bytes).
std::string AuthorityEntry() {
    unsigned char cookie[16];
    if (getrandom(cookie, sizeof cookie, 0) != static_cast<ssize_t>(sizeof cookie))
        throw wb::Exception(std::string("cannot draw a random cookie: ") + std::strerror(errno));
    const auto field = [](std::string_view bytes) {
        // Each field is a two-byte big-endian length followed by its bytes; the 18-byte name
        // "MIT-MAGIC-COOKIE-1" gets the prefix 0x00 0x12.
        return std::string{static_cast<char>(bytes.size() >> 8), static_cast<char>(bytes.size() & 0xFF)} +
               std::string(bytes);
    };
    // Family 0xFFFF is followed by two empty fields, the address and the display number.
    return std::string("\xFF\xFF", 2) + field("") + field("") + field("MIT-MAGIC-COOKIE-1") +
           field(std::string_view(reinterpret_cast<const char*>(cookie), sizeof cookie));
}

std::string Xvfb() {
    std::string found = FindOnPath("Xvfb");
    if (found.empty())
        throw wb::Exception("Xvfb is not installed: install Debian's package xvfb (apt-get install "
                            "xvfb)");
    return found;
}

// The display number Xvfb writes to the descriptor once it takes connections.
std::string ReadDisplay(int Descriptor, TEngineProcess& Server, TClock::time_point Deadline) {
    std::string number;
    // Reads may deliver the number in pieces, so bytes accumulate until a newline ends it.
    while (number.empty() || number.back() != '\n') {
        ThrowIfInterrupted();
        if (!Server.Running())
            throw wb::Exception("Xvfb ended before its display was ready" + Server.LastMessage());
        if (TClock::now() >= Deadline) throw wb::Exception("Xvfb did not start in time");
        pollfd ready{Descriptor, POLLIN, 0};
        // A timeout or a poll error loops back so that the interrupt, the server and the deadline
        // are checked again.
        if (::poll(&ready, 1, 100) <= 0) continue;
        char buffer[16];
        const ssize_t got = ::read(Descriptor, buffer, sizeof buffer);
        if (got <= 0) continue;
        number.append(buffer, static_cast<size_t>(got));
    }
    // Dropping the newline turns "99\n" into ":99".
    number.pop_back();
    return ":" + number;
}

}  // namespace

TVirtualDisplay::TVirtualDisplay(const TScratchDirectory& Scratch, TClock::time_point Deadline)
    : FAuthority(Scratch / "Xauthority") {
    {
        std::ofstream file(FAuthority, std::ios::binary);
        file << AuthorityEntry();
        if (!file.flush()) throw wb::Exception("cannot write " + FAuthority);
    }
    int ready[2];
    // O_CLOEXEC keeps both ends from being inherited by other programs. The write end is named
    // both as PassedDescriptor and in the -displayfd argument.
    if (::pipe2(ready, O_CLOEXEC) != 0)
        throw wb::Exception(std::string("cannot start Xvfb: ") + std::strerror(errno));
    TEngineCommand command;
    // The screen is 320 by 240 pixels larger than the viewport, with 24-bit colour.
    command.Arguments = {Xvfb(), "-displayfd", std::to_string(ready[1]), "-auth", FAuthority,
                         "-nolisten", "tcp", "-screen", "0",
                         std::to_string(kViewportWidth + 320) + "x" +
                             std::to_string(kViewportHeight + 240) + "x24"};
    command.PassedDescriptor = ready[1];
    try {
        FServer = std::make_unique<TEngineProcess>(command, Scratch / "xvfb.log");
    } catch (...) {
        ::close(ready[0]);
        ::close(ready[1]);
        throw;
    }
    ::close(ready[1]);
    try {
        FName = ReadDisplay(ready[0], *FServer, Deadline);
    } catch (...) {
        ::close(ready[0]);
        throw;
    }
    ::close(ready[0]);
}

}  // namespace wbcheck
