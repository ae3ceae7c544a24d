/*
 * Fills the component palette by running each package unit's registration and looks up palette
 * entries by class name. It also turns a palette bitmap resource into a whole BMP file by putting
 * a file header in front of it.
 */
#include "designer/Palette.h"

#include <cstdint>

#include "package/WbPaletteBitmaps.h"
#include "wbforms/host/SysUtils.h"
#include "wbforms/package/WbPackage.h"

namespace wbforms_designer {

void RegisterPackage() {
    // Units that have no Register procedure are skipped.
    for (const TWbContainedUnit& unit : wb::WbPackageUnits())
        if (unit.Register != nullptr) unit.Register();
}

const wb::TPaletteEntry* FindPaletteEntry(const std::string& ClassName) {
    for (const wb::TPaletteEntry& entry : wb::Palette())
        if (wb::SameText(entry.ComponentClass->Name(), ClassName)) return &entry;
    return nullptr;
}

// The bitmap resource behind the 14-byte header of a BMP file.
std::string PaletteBitmapFile(const std::string& BitmapName) {
    const std::span<const uint8_t> bitmap = wb::WbFindPaletteBitmap(BitmapName);
    if (bitmap.empty()) return {};
    constexpr uint32_t kFileHeaderSize = 14;
    // The pixels are always said to start 14 + 40 + 64 = 118 bytes into the file, whatever the
    // resource holds.
    constexpr uint32_t kPixelsOffset = kFileHeaderSize + 40 + 16 * 4;
    const auto fileSize = static_cast<uint32_t>(kFileHeaderSize + bitmap.size());
    std::string file = "BM";
    // Writes the file size, a reserved zero and the pixel offset, each as four bytes, low byte
    // first: 0x12345678 goes out as 78 56 34 12.
    for (const uint32_t value : {fileSize, 0u, kPixelsOffset})
        for (int i = 0; i < 4; ++i) file += static_cast<char>((value >> (8 * i)) & 0xFF);
    file.append(reinterpret_cast<const char*>(bitmap.data()), bitmap.size());
    return file;
}

}  // namespace wbforms_designer
