#include "wbforms/formfile/FormFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formfile/Spelling.h"
#include "wbforms/host/SysUtils.h"

namespace wb {

namespace {

// What a read() asks for beyond a regular file's size.
constexpr size_t kPiece = 65536;

// An open file, closed when it goes.
struct TDescriptor {
    explicit TDescriptor(int fd) : Fd(fd) {}
    ~TDescriptor() {
        if (Fd >= 0) close(Fd);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Fd;
};

[[noreturn]] void FileError(const std::string& fileName, const char* doing) {
    throw EInOutError(fileName + ": cannot " + doing + ": " + std::strerror(errno));
}

[[noreturn]] void TooLarge(const std::string& fileName, const std::string& size, uint64_t limit) {
    throw EInOutError(fileName + ": " + size + "; a form file is at most " +
                      std::to_string(limit) + " bytes");
}

// The size of a regular file, known before reading it; nothing for any other input.
std::optional<uint64_t> RegularFileSize(int fd) {
    struct stat status{};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(status.st_size);
}

// The form's name and the names of what it owns, for suggestions.
std::vector<std::string> ComponentNames(const TForm& form) {
    std::vector<std::string> names{form.Name()};
    for (int32_t i = 0; i < form.ComponentCount(); ++i)
        names.push_back(form.Components(i)->Name());
    return names;
}

// A file's bytes for the reader alone: the buffer is not filled with zeros before read() fills
// it, as a string's would be.
class TFileBytes {
public:
    char* data() { return FData.get(); }
    size_t size() const { return FSize; }
    // Keeps the first bytes; those beyond are left as they come.
    void resize(size_t Size) {
        if (Size > FCapacity) {
            auto grown = std::make_unique_for_overwrite<char[]>(Size);
            if (FSize > 0) std::memcpy(grown.get(), FData.get(), FSize);
            FData = std::move(grown);
            FCapacity = Size;
        }
        FSize = Size;
    }
    std::string_view View() const { return {FData.get(), FSize}; }

private:
    std::unique_ptr<char[]> FData;
    size_t FSize = 0;
    size_t FCapacity = 0;
};

// The bytes go from the file straight into the buffer: a regular file's in one read() of its
// size and one byte more, whose shortness says the end was reached; other input, or a file
// that grew meanwhile, until read() gives nothing, the buffer growing by at least 64 KB.
template <class Bytes>
Bytes ReadBytes(const std::string& FileName, uint64_t Limit) {
    const TDescriptor file(open(FileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Fd < 0) FileError(FileName, "open");
    const std::optional<uint64_t> size = RegularFileSize(file.Fd);
    if (size && *size > Limit) TooLarge(FileName, "the file is " + std::to_string(*size) + " bytes", Limit);
    Bytes bytes;
    bytes.resize(size ? static_cast<size_t>(*size) + 1 : kPiece);
    size_t filled = 0;
    for (;;) {
        const ssize_t got = read(file.Fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) FileError(FileName, "read");
        filled += static_cast<size_t>(got);
        if (filled > Limit)
            TooLarge(FileName, "the input goes on past " + std::to_string(Limit) + " bytes", Limit);
        // Only a regular file's short read is its end; a pipe's may be a piece of it.
        if (got == 0 || (size && filled < bytes.size())) break;
        if (filled == bytes.size()) bytes.resize(bytes.size() + std::max(bytes.size() / 2, kPiece));
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::string ReadFormFileText(const std::string& FileName, uint64_t Limit) {
    return ReadBytes<std::string>(FileName, Limit);
}

TFormFile::TFormFile(std::string FileName, std::unique_ptr<TForm> Form)
    : FFileName(std::move(FileName)), FForm(std::move(Form)) {}

TFormFile TFormFile::Load(const std::string& FileName, const TFormReadOptions& Options,
                          TFormRecipe* Recipe) {
    const TFileBytes bytes = ReadBytes<TFileBytes>(FileName, Options.MaxFileSize);
    return Parse(bytes.View(), FileName, Options, Recipe);
}

TFormFile TFormFile::Parse(std::string_view Text, std::string FileName,
                           const TFormReadOptions& Options, TFormRecipe* Recipe) {
    std::unique_ptr<TForm> form = ReadForm(Text, FileName, Options, Recipe);
    return TFormFile(std::move(FileName), std::move(form));
}

TFormFile TFormFile::Make(const TFormRecipe& Recipe, std::string FileName) {
    return TFormFile(std::move(FileName), Recipe.Make());
}

TComponent& TFormFile::FindComponent(const std::string& Name) const {
    if (TComponent* component = FForm->FindComponent(Name)) return *component;
    if (SameText(FForm->Name(), Name)) return *FForm;
    throw Exception(FFileName + ": no component named '" + Name + "'" +
                    DidYouMean(Name, ComponentNames(*FForm)));
}

// A save that fails half-way must not cost the user the file as it was.
void TFormFile::Save(const std::string& FileName) const { ReplaceFile(FileName, Write()); }

}  // namespace wb
