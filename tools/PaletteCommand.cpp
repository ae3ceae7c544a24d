// wbforms palette [--export DIR]: the component palette of the package, as a designer fills it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "Command.h"
#include "package/WbPaletteBitmaps.h"
#include "wbforms/host/Palette.h"
#include "wbforms/package/WbPackage.h"

namespace wbforms_cli {

namespace {

constexpr const char* kUsage =
    "usage: wbforms palette [--export DIR]\n"
    "\n"
    "Starts the package and calls every Register procedure, as a designer does, and lists the\n"
    "component palette: one line per class with its palette page, the class and the name of its\n"
    "palette bitmap. With --export DIR, also writes each palette bitmap to DIR as NAME.bmp (a\n"
    "32 x 32 bitmap of 16 colours); DIR is made when it is missing. Each file is replaced only\n"
    "once its new contents are complete: a failed write leaves the old file as it was. Standard\n"
    "error says what was written.\n";

// Only "--export DIR" is accepted; if it is repeated, the last directory wins. An empty result
// means nothing is exported.
std::string ParseArguments(const std::vector<std::string>& args) {
    std::string exportDir;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--export") throw UsageError(StrayWord(args[i]));
        if (i + 1 == args.size()) throw UsageError("--export needs a directory");
        exportDir = args[++i];
        if (exportDir.empty()) throw UsageError("--export needs a directory");
    }
    return exportDir;
}

void RegisterEveryUnit() {
    // Units without a Register procedure are skipped; the palette that Run reads afterwards is the
    // one these calls leave.
    for (const TWbContainedUnit& unit : wb::WbPackageUnits())
        if (unit.Register != nullptr) unit.Register();
}

std::string Listing(const std::vector<wb::TPaletteEntry>& palette) {
    // The first pass finds the widest page and class name, and the second pads each field to that
    // width plus two blanks. With pages "Web" and "Standard" the column is 10 wide, so "Web" gets
    // 7 blanks.
    size_t pageWidth = 0, classWidth = 0;
    for (const auto& entry : palette) {
        pageWidth = std::max(pageWidth, entry.Page.size());
        classWidth = std::max(classWidth, entry.ComponentClass->Name().size());
    }
    std::string text;
    for (const auto& entry : palette) {
        const std::string& className = entry.ComponentClass->Name();
        text += entry.Page + std::string(pageWidth + 2 - entry.Page.size(), ' ');
        text += className + std::string(classWidth + 2 - className.size(), ' ');
        text += entry.BitmapName + '\n';
    }
    return text;
}

// The bitmap resource as a .bmp file: the 14-byte file header in front of it.
bool WriteBitmapFile(const std::string& FileName, std::span<const uint8_t> Bitmap) {
    constexpr uint32_t kFileHeaderSize = 14;
    // The pixel data starts after the 14-byte file header, a 40-byte info header and 16 colour
    // entries of 4 bytes each: 14 + 40 + 64 = 118.
    constexpr uint32_t kPixelsOffset = kFileHeaderSize + 40 + 16 * 4;
    const uint32_t fileSize = kFileHeaderSize + static_cast<uint32_t>(Bitmap.size());
    std::string bytes = "BM";
    // After "BM" come the file size, a zero reserved word and the pixel offset, each written as
    // four little-endian bytes.
    for (uint32_t value : {fileSize, 0u, kPixelsOffset})
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i));
    bytes.append(reinterpret_cast<const char*>(Bitmap.data()), Bitmap.size());
    return WriteOutputFile(FileName, bytes);
}

int Run(const std::vector<std::string>& args) {
    const std::string exportDir = ParseArguments(args);
    // This object is kept until Run returns, so it surrounds the registration, the exports and the
    // listing.
    const wb::TWbPackageRun package;
    RegisterEveryUnit();
    const std::vector<wb::TPaletteEntry>& palette = wb::Palette();
    if (!exportDir.empty()) {
        std::error_code error;
        // The error_code overload reports a failure instead of throwing, and a directory that
        // already exists is no error.
        std::filesystem::create_directories(exportDir, error);
        if (error) {
            ReportError(exportDir + ": cannot make the directory: " + error.message());
            return kBadInput;
        }
        // The first bitmap that fails to write ends the command: its failure is already reported,
        // and no listing follows.
        for (const auto& entry : palette)
            if (!WriteBitmapFile(exportDir + "/" + entry.BitmapName + ".bmp",
                                 wb::WbFindPaletteBitmap(entry.BitmapName)))
                return kBadInput;
        // The count leaves out the file that is named: 12 entries give "DIR/NAME.bmp and 11 more
        // palette bitmaps".
        if (!palette.empty())
            ReportWritten(exportDir + "/" + palette.front().BitmapName + ".bmp and " +
                              std::to_string(palette.size() - 1) + " more palette bitmaps",
                          "32 x 32 pixels each");
    }
    const std::string text = Listing(palette);
    return WriteStandardOutput(text) ? kSuccess : kBadInput;
}

}  // namespace

extern const Command kPaletteCommand = {
    "palette",
    "list the component palette and export its bitmaps",
    kUsage,
    Run,
};

}  // namespace wbforms_cli
