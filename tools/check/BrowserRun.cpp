#include "check/BrowserRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "check/Interrupts.h"
#include "wbforms/host/Exception.h"

namespace wbcheck {

namespace {

namespace fs = std::filesystem;

bool IsExecutable(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (IsExecutable(candidate)) return candidate;
    }
    return {};
}

// A directory of our own under the system's temporary directory, removed with the object.
class TTempDir {
public:
    TTempDir() {
        std::string pattern = (fs::temp_directory_path() / "wbforms-browser-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw wb::Exception("cannot create a temporary directory for the browser: " +
                                std::string(std::strerror(errno)));
        FPath = pattern;
    }
    ~TTempDir() {
        std::error_code ignored;
        fs::remove_all(FPath, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

// The address of a file: every byte of its path that is not a letter, a digit, '-', '.', '_',
// '~' or '/' written as %XX, so that '#', '%', '?' and blanks in a directory name stay part of
// the path.
std::string FileAddress(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (const char c : fs::absolute(path).string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::strchr("-._~/", c) != nullptr) {
            address += c;
        } else {
            address += '%';
            address += kHex[byte >> 4];
            address += kHex[byte & 0x0F];
        }
    }
    return address;
}

// The page under test reaches nothing outside its own files: every address goes to a proxy on
// a port nobody listens on (the loopback addresses too, which chromium would otherwise reach
// directly), no name is looked up, and no UDP leaves outside that proxy. The browser's sandbox
// guards the machine from the page wherever it can run: not for root, which it refuses.
std::vector<std::string> BrowserArguments(const std::string& browser, const std::string& profile,
                                          const std::string& file) {
    std::vector<std::string> arguments{
        browser,
        "--headless",
        "--proxy-server=socks5://127.0.0.1:9",
        "--proxy-bypass-list=<-loopback>",
        "--host-resolver-rules=MAP * ~NOTFOUND",
        "--force-webrtc-ip-handling-policy=disable_non_proxied_udp",
        "--disable-gpu",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--force-device-scale-factor=1",
        "--window-size=1600,1200",
        "--user-data-dir=" + profile,
        "--dump-dom",
        FileAddress(file),
    };
    if (::geteuid() == 0) arguments.insert(arguments.begin() + 1, "--no-sandbox");
    return arguments;
}

// The browser's process, in a process group of its own so that it and every helper it starts
// end together.
class TBrowserProcess {
public:
    // The browser keeps its own temporary files in Temporary, which its owner removes.
    TBrowserProcess(const std::vector<std::string>& args, const std::string& Temporary) {
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0) throw Failure("cannot create a pipe");
        if (::pipe2(err, O_CLOEXEC) != 0) {
            ::close(out[0]);
            ::close(out[1]);
            throw Failure("cannot create a pipe");
        }
        FPid = ::fork();
        if (FPid == 0) StartChild(args, Temporary, out[1], err[1]);
        // Both sides set the group, so that no kill can come before it exists.
        if (FPid > 0) {
            ::setpgid(FPid, FPid);
            WatchGroup(FPid);
        }
        ::close(out[1]);
        ::close(err[1]);
        FOut = out[0];
        FErr = err[0];
        if (FPid < 0) {
            Close();
            throw Failure("cannot start a process");
        }
    }
    ~TBrowserProcess() {
        Close();
        if (FPid > 0) {
            ::kill(-FPid, SIGKILL);
            if (!FReaped) ::waitpid(FPid, nullptr, 0);
            ForgetGroup(FPid);
        }
    }
    TBrowserProcess(const TBrowserProcess&) = delete;
    TBrowserProcess& operator=(const TBrowserProcess&) = delete;

    // Reads the output until the browser closes it or the deadline passes; false on timeout.
    // Raises EInterrupted when a signal ended the browser.
    bool ReadUntil(std::chrono::steady_clock::time_point deadline) {
        while (FOut >= 0 || FErr >= 0) {
            ThrowIfInterrupted();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd fds[2] = {{FOut, POLLIN, 0}, {FErr, POLLIN, 0}};
            if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
                throw Failure("cannot wait for the browser");
            Drain(fds[0], FOut, FStdout);
            Drain(fds[1], FErr, FStderr);
        }
        return true;
    }

    // The exit status, or -1 when a signal ended the browser.
    int Wait() {
        int status = 0;
        while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
        }
        FReaped = true;
        ::kill(-FPid, SIGKILL);
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        FSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return -1;
    }

    const std::string& Stdout() const { return FStdout; }
    const std::string& Stderr() const { return FStderr; }
    int Signal() const { return FSignal; }

private:
    static wb::Exception Failure(const std::string& what) {
        return wb::Exception(what + ": " + std::strerror(errno));
    }

    [[noreturn]] static void StartChild(const std::vector<std::string>& args,
                                        const std::string& temporary, int out, int err) {
        ::setpgid(0, 0);
        ::setenv("TMPDIR", temporary.c_str(), 1);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }

    static void Drain(const pollfd& fd, int& handle, std::string& into) {
        if (handle < 0 || (fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
        char buffer[65536];
        const ssize_t got = ::read(handle, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            ::close(handle);
            handle = -1;
        }
    }

    void Close() {
        if (FOut >= 0) ::close(FOut);
        if (FErr >= 0) ::close(FErr);
        FOut = FErr = -1;
    }

    pid_t FPid = -1;
    int FOut = -1;
    int FErr = -1;
    bool FReaped = false;
    int FSignal = 0;
    std::string FStdout;
    std::string FStderr;
};

// The last line the browser wrote to its error output that says something.
std::string LastMessage(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    std::string last;
    while (std::getline(lines, line))
        if (!line.empty() && line.find("dbus") == std::string::npos) last = line;
    return last.empty() ? std::string() : " (" + last + ")";
}

std::string Seconds(int milliseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", milliseconds / 1000.0);
    return text;
}

}  // namespace

TBrowser::TBrowser(const std::string& Path, int TimeoutMs) : FTimeoutMs(TimeoutMs) {
    if (!Path.empty()) {
        if (!IsExecutable(Path)) throw wb::Exception(Path + ": no such browser program");
        FPath = Path;
        return;
    }
    for (const char* name : {"chromium", "chromium-browser"})
        if (FPath = FindOnPath(name); !FPath.empty()) return;
    throw wb::Exception("no browser: chromium is not on PATH (give one with --browser PATH)");
}

std::string TBrowser::DumpDom(const std::string& HtmlFile) const {
    ThrowIfInterrupted();
    const TTempDir profile;
    TBrowserProcess browser(BrowserArguments(FPath, profile.Path(), HtmlFile), profile.Path());
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(FTimeoutMs);
    if (!browser.ReadUntil(deadline))
        throw wb::Exception(FPath + ": the page did not load within " +
                            Seconds(FTimeoutMs) + " s");
    ThrowIfInterrupted();
    const int status = browser.Wait();
    if (status == 127) throw wb::Exception(FPath + ": the browser cannot be started");
    if (status < 0)
        throw wb::Exception(FPath + ": the browser crashed (signal " +
                            std::to_string(browser.Signal()) + ")" +
                            LastMessage(browser.Stderr()));
    if (status != 0)
        throw wb::Exception(FPath + ": the browser failed (exit status " +
                            std::to_string(status) + ")" + LastMessage(browser.Stderr()));
    return browser.Stdout();
}

}  // namespace wbcheck
