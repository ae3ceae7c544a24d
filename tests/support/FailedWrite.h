#pragma once

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wb::test {

// A way for the command's output file to fail while it is written, and the message the command
// gives then. "A full disk" limits the size of the files the command may write (ulimit -f, in
// blocks of 512 bytes, the signal it raises ignored): the write stops half-way, as on a full
// file system. "A full device" is /dev/full, which no write fills.
struct TFailedWrite {
    const char* Name;
    std::string Shell;   // what runs before the command, in the same shell
    std::string Output;  // the file the command is told to write
    std::string Message;
};

inline std::vector<TFailedWrite> FailedWrites(const std::string& ExistingOutput) {
    return {
        {"a full disk", "trap '' XFSZ; ulimit -f 1; ", ExistingOutput,
         "wbforms: " + ExistingOutput + ": cannot write: File too large\n"},
        {"a full device", "", "/dev/full",
         "wbforms: /dev/full: cannot write: No space left on device\n"},
    };
}

struct TCommandRun {
    int Status = -1;
    std::string Errors;
};

// Runs the built wbforms command with Arguments (quoted as the shell needs them) after Shell,
// standard output thrown away.
inline TCommandRun RunWbforms(const std::string& Shell, const std::string& Arguments,
                              const std::string& ErrorFile) {
    const std::string command = Shell + WBFORMS_COMMAND + " " + Arguments + " >/dev/null 2>" + ErrorFile;
    const int status = std::system(command.c_str());
    std::ifstream in(ErrorFile, std::ios::binary);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
}

// Whether the device the failed write went to is still there.
inline bool IsCharacterDevice(const std::string& Path) {
    struct stat status{};
    return stat(Path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

}  // namespace wb::test
