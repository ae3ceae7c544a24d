// A program of the consumer test, linked with the shared library: it must draw text and write
// a PNG file as a program linked statically does, while the libraries only pictures need are
// loaded by then and not before.
//     picture OUT.png
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include <wbforms/graphics/Bitmaps.h>
#include <wbforms/graphics/Canvas.h>
#include <wbforms/graphics/PngFile.h>

namespace {

bool Mapped(const std::string& Library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(Library) != std::string::npos) return true;
    return false;
}

bool AnyInk(const wb::TBitmap& Bitmap) {
    for (int32_t y = 0; y < Bitmap.Height(); ++y)
        for (int32_t x = 0; x < Bitmap.Width() * Bitmap.BytesPerPixel(); ++x)
            if (Bitmap.ScanLine(y)[x] != 0xFF) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const char* libraries[] = {"libfontconfig", "libfreetype", "libpng16"};
    for (const char* library : libraries)
        if (Mapped(library)) {
            std::cerr << "picture: " << library << " is loaded before any picture\n";
            return 1;
        }
    wb::TBitmap bitmap(80, 30);
    wb::TCanvas canvas(bitmap);
    canvas.Font().SetName("Arial");
    canvas.TextOut(4, 4, "Hello");
    if (!AnyInk(bitmap)) {
        std::cerr << "picture: the text left no ink\n";
        return 1;
    }
    wb::SavePngToFile(bitmap, argv[1]);
    for (const char* library : libraries)
        if (!Mapped(library)) {
            std::cerr << "picture: " << library << " was not loaded for the picture\n";
            return 1;
        }
    return 0;
}
