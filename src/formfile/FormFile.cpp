#include "wbforms/formfile/FormFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "formfile/Spelling.h"
#include "wbforms/host/SysUtils.h"

namespace wb {

namespace {

using TFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

[[noreturn]] void FileError(const std::string& fileName, const char* doing) {
    throw EInOutError(fileName + ": cannot " + doing + ": " + std::strerror(errno));
}

[[noreturn]] void TooLarge(const std::string& fileName, const std::string& size, uint64_t limit) {
    throw EInOutError(fileName + ": " + size + "; a form file is at most " +
                      std::to_string(limit) + " bytes");
}

// The size of a regular file, known before reading it; nothing for any other input.
std::optional<uint64_t> RegularFileSize(std::FILE* file) {
    struct stat status{};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(status.st_size);
}

// The form's name and the names of what it owns, for suggestions.
std::vector<std::string> ComponentNames(const TForm& form) {
    std::vector<std::string> names{form.Name()};
    for (int32_t i = 0; i < form.ComponentCount(); ++i)
        names.push_back(form.Components(i)->Name());
    return names;
}

}  // namespace

std::string ReadFormFileText(const std::string& FileName, uint64_t Limit) {
    TFile file(std::fopen(FileName.c_str(), "rb"), &std::fclose);
    if (!file) FileError(FileName, "open");
    const std::optional<uint64_t> size = RegularFileSize(file.get());
    if (size && *size > Limit) TooLarge(FileName, "the file is " + std::to_string(*size) + " bytes", Limit);
    std::string bytes;
    if (size) bytes.reserve(static_cast<size_t>(*size));
    char buffer[65536];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        if (count > Limit - bytes.size())
            TooLarge(FileName, "the input goes on past " + std::to_string(Limit) + " bytes", Limit);
        bytes.append(buffer, count);
    }
    if (std::ferror(file.get())) FileError(FileName, "read");
    return bytes;
}

TFormFile::TFormFile(std::string FileName, std::unique_ptr<TForm> Form)
    : FFileName(std::move(FileName)), FForm(std::move(Form)) {}

TFormFile TFormFile::Load(const std::string& FileName, const TFormReadOptions& Options,
                          TFormRecipe* Recipe) {
    return Parse(ReadFormFileText(FileName, Options.MaxFileSize), FileName, Options, Recipe);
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
