// Reading a file upload: TWbCGI taking a 10 MB multipart/form-data body from standard input, as
// a CGI program does, and keeping its file in a temporary file, against the plainest program
// that copies the same bytes from standard input to a file (reads of 64 KiB, written as read).
// The two take turns round by round; each round gives the ratio of their CPU times (the
// copy's over the upload's: the upload's share of the copy's speed) and of their wall times.
// Then the heap the upload takes at its peak, counted by this program's own operator new, with
// the component's memory limit at its default (1 MiB) and at two others.
//     build/bench/upload_bench [ROUNDS]     (21 by default)
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "ThreadTime.h"
#include "wbforms/cgi/WbCGI.h"

namespace {

std::atomic<size_t> gInUse{0};
std::atomic<size_t> gPeak{0};

void Allocated(void* Block) {
    const size_t now = gInUse += malloc_usable_size(Block);
    size_t peak = gPeak;
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}

void* Allocate(size_t Size) {
    void* block = std::malloc(Size == 0 ? 1 : Size);
    if (block == nullptr) throw std::bad_alloc();
    Allocated(block);
    return block;
}

void Release(void* Block) noexcept {
    if (Block == nullptr) return;
    gInUse -= malloc_usable_size(Block);
    std::free(Block);
}

}  // namespace

void* operator new(size_t Size) { return Allocate(Size); }
void* operator new[](size_t Size) { return Allocate(Size); }
void operator delete(void* Block) noexcept { Release(Block); }
void operator delete[](void* Block) noexcept { Release(Block); }
void operator delete(void* Block, size_t) noexcept { Release(Block); }
void operator delete[](void* Block, size_t) noexcept { Release(Block); }

namespace {

constexpr size_t kFileSize = 10 * 1000 * 1000;
constexpr size_t kChunk = 64 * 1024;
const std::string kBoundary = "----FormBoundaryUploadBench";

// A browser's body for a name and one file of random bytes, as a file that becomes standard
// input.
std::string MakeBody(const std::string& Path) {
    std::string body = "--" + kBoundary +
                       "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nAnn\r\n--" +
                       kBoundary +
                       "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"data.bin\""
                       "\r\nContent-Type: application/octet-stream\r\n\r\n";
    uint64_t state = 88172645463325252ull;
    for (size_t i = 0; i < kFileSize; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        body += static_cast<char>(state);
    }
    body += "\r\n--" + kBoundary + "--\r\n";
    FILE* out = std::fopen(Path.c_str(), "wb");
    std::fwrite(body.data(), 1, body.size(), out);
    std::fclose(out);
    return std::to_string(body.size());
}

void RewindStandardInput(int Body) {
    dup2(Body, STDIN_FILENO);
    lseek(STDIN_FILENO, 0, SEEK_SET);
}

// The plainest copy of standard input into a new file, removed after.
void Copy(const std::string& Directory) {
    const std::string path = Directory + "/copy";
    const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    std::vector<char> buffer(kChunk);
    for (ssize_t got; (got = read(STDIN_FILENO, buffer.data(), buffer.size())) > 0;)
        if (write(out, buffer.data(), static_cast<size_t>(got)) != got) std::abort();
    close(out);
    unlink(path.c_str());
}

// The upload read as a CGI program reads it; the component's temporary file goes with it.
void Upload(const std::string& Directory, size_t MemoryLimit = 1024 * 1024) {
    wb::TWbCGI cgi(nullptr);
    cgi.SetUploadDirectory(Directory);
    cgi.SetUploadMemoryLimit(MemoryLimit);
    if (!cgi.BodyError().empty() || cgi.Files().size() != 1 ||
        cgi.Files()[0].Size() != kFileSize || cgi.FormVar("name", "") != "Ann")
        std::abort();
}

struct TTimes {
    double Cpu;
    double Wall;
};

template <class Work>
TTimes Timed(Work&& work) {
    using std::chrono::steady_clock;
    const double cpu = wbforms_bench::ThreadNs();
    const steady_clock::time_point wall = steady_clock::now();
    work();
    return {wbforms_bench::ThreadNs() - cpu,
            std::chrono::duration<double, std::nano>(steady_clock::now() - wall).count()};
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

void Report(const char* What, const std::vector<double>& Ratios) {
    std::printf("%-34s %.2f (rounds from %.2f to %.2f)\n", What, Median(Ratios),
                *std::min_element(Ratios.begin(), Ratios.end()),
                *std::max_element(Ratios.begin(), Ratios.end()));
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    char pattern[] = "/tmp/wbforms-upload-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string directory = pattern;
    const std::string bodyPath = directory + "/body";
    setenv("REQUEST_METHOD", "POST", 1);
    setenv("CONTENT_TYPE", ("multipart/form-data; boundary=" + kBoundary).c_str(), 1);
    setenv("CONTENT_LENGTH", MakeBody(bodyPath).c_str(), 1);
    const int body = open(bodyPath.c_str(), O_RDONLY | O_CLOEXEC);
    const auto run = [&](auto&& work) {
        RewindStandardInput(body);
        return Timed(work);
    };
    run([&] { Upload(directory); });  // the body in the page cache, the code warm
    run([&] { Copy(directory); });

    std::vector<double> cpu, wall, copyMs, uploadMs;
    for (int round = 0; round < rounds; ++round) {
        TTimes copy{}, upload{};
        if (round % 2 == 0) {
            copy = run([&] { Copy(directory); });
            upload = run([&] { Upload(directory); });
        } else {
            upload = run([&] { Upload(directory); });
            copy = run([&] { Copy(directory); });
        }
        cpu.push_back(copy.Cpu / upload.Cpu);
        wall.push_back(copy.Wall / upload.Wall);
        copyMs.push_back(copy.Cpu / 1e6);
        uploadMs.push_back(upload.Cpu / 1e6);
    }
    std::printf("10 MB upload from standard input, %d rounds taking turns\n", rounds);
    std::printf("CPU time: copy %.1f ms, upload %.1f ms (medians)\n", Median(copyMs),
                Median(uploadMs));
    Report("upload's speed / copy's, CPU", cpu);
    Report("upload's speed / copy's, wall", wall);

    std::printf("heap at the upload's peak, beyond what was in use before:\n");
    for (const size_t limit : {size_t{1} << 20, size_t{256} << 10, size_t{4} << 20}) {
        RewindStandardInput(body);
        const size_t before = gInUse;
        gPeak = before;
        Upload(directory, limit);
        const double peak = static_cast<double>(gPeak - before);
        std::printf("  memory limit %5zu KiB: %7.0f KiB, %.2f of the limit and 1 MiB\n",
                    limit >> 10, peak / 1024, peak / static_cast<double>(limit + (1 << 20)));
    }
    close(body);
    std::filesystem::remove_all(directory);
    return 0;
}
