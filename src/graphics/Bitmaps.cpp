/*
 * Holds an in-memory bitmap of 8-, 24- or 32-bit pixels, stored top row first with no row padding;
 * an 8-bit bitmap carries a palette of up to 256 colours. Changing the pixel format converts every
 * pixel, reducing the colours to a palette when going to 8 bits, and resizing keeps the
 * overlapping corner and fills the rest with white. BMP streams are parsed by ReadHeaders,
 * ReadPalette and DecodeRow into a temporary bitmap that is assigned only at the end, so a load
 * that throws leaves the bitmap unchanged. GetDIBits hands out the rows as padded 8-bit indices
 * with a 256-entry colour table.
 */
#include "wbforms/graphics/Bitmaps.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "wbforms/graphics/ColorQuantizer.h"

namespace wb {

namespace {

// SetSize rejects any size whose pixel bytes exceed this, such as 30000 x 30000 at 3 bytes
// (2.7e9).
constexpr int64_t kMaxPixelBytes = INT32_MAX;  // what one bitmap may hold

// The palette an empty bitmap gets when it is switched to 8 bits: index i is the grey with all
// three channels equal to i.
std::vector<TColor> GreyPalette() {
    std::vector<TColor> palette(256);
    for (int i = 0; i < 256; ++i) palette[static_cast<size_t>(i)] = RGB(i, i, i);
    return palette;
}

// Formats not listed fall back to 3 bytes, as for 24 bits.
int32_t BytesPerPixelOf(TPixelFormat Format) {
    switch (Format) {
        case pf8bit: return 1;
        case pf24bit: return 3;
        case pf32bit: return 4;
    }
    return 3;
}

// Pixels are stored blue, green, red, the byte order of BMP rows. A fourth byte, if there is one,
// is left to the caller.
void PutColor(uint8_t* Pixel, TColor Color) {
    Pixel[0] = GetBValue(Color);
    Pixel[1] = GetGValue(Color);
    Pixel[2] = GetRValue(Color);
}

// Indices past the end of the palette read as black, so a palette shorter than 256 entries still
// answers every byte.
TColor PaletteColor(const std::vector<TColor>& Palette, uint8_t Index) {
    return Index < Palette.size() ? Palette[Index] : clBlack;
}

// Fills pixels with white: 0xFF in every colour byte, 0 in the reserved one; the index 255.
void FillWhite(uint8_t* Pixels, size_t Count, TPixelFormat Format) {
    if (Count == 0) return;
    // In 8- and 24-bit formats every byte is an index or a colour byte, so one memset covers them;
    // only 32 bits has a byte that must stay 0.
    if (Format != pf32bit) {
        std::memset(Pixels, 0xFF, Count * static_cast<size_t>(BytesPerPixelOf(Format)));
        return;
    }
    for (size_t i = 0; i < Count; ++i, Pixels += 4) {
        Pixels[0] = Pixels[1] = Pixels[2] = 0xFF;
        Pixels[3] = 0;
    }
}

// ---- BMP files ----

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
// ReadHeaders rejects any width or height above this before doing any size arithmetic.
constexpr int32_t kMaxDimension = 1 << 24;

// BMP fields are little-endian; these helpers read and write them byte by byte whatever the host's
// byte order.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void PutU16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
    PutU16(p, v);
    PutU16(p + 2, v >> 16);
}

[[noreturn]] void Invalid(const std::string& Why) { throw EInvalidGraphic(Why); }

// One colour channel described by a bit mask of a 16- or 32-bit pixel.
struct Channel {
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0;

    // Takes the lowest set bit as the shift and requires the bits above it to be contiguous.
    // 0x7C00 gives Shift 10 and Max 31, while 0x0505 has gaps and is rejected. A zero mask yields
    // a channel that always reads 0.
    static Channel From(uint32_t Mask) {
        Channel c;
        c.Mask = Mask;
        if (Mask == 0) return c;
        while (((Mask >> c.Shift) & 1) == 0) ++c.Shift;
        c.Max = Mask >> c.Shift;
        if ((c.Max & (c.Max + 1)) != 0) Invalid("not a valid BMP file: colour mask with gaps");
        return c;
    }
    // Scales the channel to 0..255 with rounding, so a 5-bit value of 16 gives (16*255+15)/31 =
    // 132.
    uint8_t Value(uint32_t Pixel) const {
        if (Max == 0) return 0;
        return static_cast<uint8_t>((((Pixel & Mask) >> Shift) * 255 + Max / 2) / Max);
    }
};

// Everything ReadHeaders learns about a file that the later steps need. Height is always positive,
// with TopDown recording a negative stored height, and Stride is the padded byte count of one
// stored row.
struct BmpLayout {
    int32_t Width = 0;
    int32_t Height = 0;
    bool TopDown = false;
    int BitCount = 0;
    uint32_t Compression = kBiRgb;
    uint32_t PaletteEntries = 0;
    int PaletteEntrySize = 4;
    Channel Red, Green, Blue;
    int64_t Stride = 0;
};

void ReadMasks(BmpLayout& L, const uint8_t* Masks) {
    L.Red = Channel::From(ReadU32(Masks));
    L.Green = Channel::From(ReadU32(Masks + 4));
    L.Blue = Channel::From(ReadU32(Masks + 8));
}

// Reads and checks both headers and the colour masks; leaves the stream after them.
BmpLayout ReadHeaders(TStream& Stream, int64_t& PixelOffset, int64_t FileSize) {
    uint8_t file[kFileHeaderSize];
    // The file header plus the shortest info header take 26 bytes; anything shorter cannot be a
    // BMP.
    if (FileSize < kFileHeaderSize + 12) Invalid("not a BMP file: too short");
    Stream.ReadBuffer(file, sizeof file);
    if (file[0] != 'B' || file[1] != 'M') Invalid("not a BMP file: no \"BM\" signature");
    // The stored offset is taken as it is. A value of 0 makes LoadFromStream use the position
    // after the palette instead, and other values are range-checked there.
    PixelOffset = ReadU32(file + 10);

    // Large enough for the largest accepted header, 124 bytes, and zero-filled so that fields
    // beyond a shorter header read as 0.
    uint8_t info[124] = {};
    Stream.ReadBuffer(info, 4);
    const uint32_t headerSize = ReadU32(info);
    // A 12-byte core header has 16-bit width and height fields and 3-byte palette entries. The
    // other accepted sizes share the 40-byte layout at their start.
    const bool core = headerSize == 12;
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
        Invalid("not a valid BMP file: unknown header size " + std::to_string(headerSize));
    if (kFileHeaderSize + headerSize > FileSize) Invalid("not a valid BMP file: truncated header");
    Stream.ReadBuffer(info + 4, static_cast<int32_t>(headerSize - 4));

    BmpLayout L;
    if (core) {
        L.Width = ReadU16(info + 4);
        // Height is signed even in a core header, so a negative one marks top-down rows there too.
        L.Height = static_cast<int16_t>(ReadU16(info + 6));
        L.BitCount = ReadU16(info + 10);
        L.PaletteEntrySize = 3;
    } else {
        L.Width = static_cast<int32_t>(ReadU32(info + 4));
        L.Height = static_cast<int32_t>(ReadU32(info + 8));
        L.BitCount = ReadU16(info + 14);
        L.Compression = ReadU32(info + 16);
        L.PaletteEntries = ReadU32(info + 32);
    }
    // INT32_MIN cannot be negated, so it stays negative and fails the size check below.
    if (L.Height < 0 && L.Height != INT32_MIN) {
        L.TopDown = true;
        L.Height = -L.Height;
    }
    if (L.Width <= 0 || L.Height <= 0 || L.Width > kMaxDimension || L.Height > kMaxDimension)
        Invalid("not a valid BMP file: size " + std::to_string(L.Width) + " x " +
                std::to_string(L.Height));
    if (L.Compression == kBiRle8 || L.Compression == kBiRle4)
        Invalid("compressed (RLE) BMP files are not supported");
    const int bits = L.BitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        Invalid("not a valid BMP file: " + std::to_string(bits) + " bits per pixel");
    // The bit-field masks sit inside headers of 52 bytes or more; after a 40-byte header they
    // follow as 12 extra bytes.
    if (L.Compression == kBiBitfields) {
        if (bits != 16 && bits != 32) Invalid("not a valid BMP file: bit fields at " + std::to_string(bits) + " bits");
        if (headerSize >= 52) {
            ReadMasks(L, info + 40);
        } else {
            uint8_t masks[12];
            if (kFileHeaderSize + headerSize + 12 > FileSize) Invalid("not a valid BMP file: truncated header");
            Stream.ReadBuffer(masks, sizeof masks);
            ReadMasks(L, masks);
        }
    } else if (L.Compression != kBiRgb) {
        Invalid("unsupported BMP compression " + std::to_string(L.Compression));
    } else if (bits == 16) {
        L.Red = Channel::From(0x7C00);
        L.Green = Channel::From(0x03E0);
        L.Blue = Channel::From(0x001F);
    }
    // A palette count of 0 means the full 2^bits entries, for example 16 at 4 bits, and a count
    // above that is rejected.
    if (bits <= 8) {
        const uint32_t most = 1u << bits;
        if (L.PaletteEntries == 0) L.PaletteEntries = most;
        if (L.PaletteEntries > most)
            Invalid("not a valid BMP file: " + std::to_string(L.PaletteEntries) + " palette entries at " +
                    std::to_string(bits) + " bits per pixel");
    } else {
        L.PaletteEntries = 0;  // an optional table for display devices; not needed
    }
    // Rows are padded to a multiple of 4 bytes, so 3 pixels at 24 bits take 9 bytes and are stored
    // in 12.
    L.Stride = ((static_cast<int64_t>(L.Width) * bits + 31) / 32) * 4;
    return L;
}

// Checks that the whole table fits in the file before reading it, measuring from where the file
// starts in the stream. Each entry is blue, green, red, and a fourth byte is skipped in 4-byte
// entries.
std::vector<TColor> ReadPalette(TStream& Stream, const BmpLayout& L, int64_t FileStart, int64_t FileSize) {
    const int64_t end = Stream.Position() - FileStart + static_cast<int64_t>(L.PaletteEntries) * L.PaletteEntrySize;
    if (end > FileSize) Invalid("not a valid BMP file: truncated palette");
    std::vector<TColor> palette;
    palette.reserve(L.PaletteEntries);
    for (uint32_t i = 0; i < L.PaletteEntries; ++i) {
        uint8_t entry[4];
        Stream.ReadBuffer(entry, L.PaletteEntrySize);
        palette.push_back(RGB(entry[2], entry[1], entry[0]));
    }
    return palette;
}

// Turns one stored row into this bitmap's layout. 1- and 4-bit indices are unpacked to one byte
// each, and 8 and 24 bits are copied as they are. 16-bit and bit-field pixels are scaled through
// their channels to blue, green, red, and 32-bit pixels get a reserved byte of 0.
void DecodeRow(const BmpLayout& L, const uint8_t* In, uint8_t* Out) {
    const int32_t w = L.Width;
    switch (L.BitCount) {
        case 1:
            // Pixel x is bit 7 - x%8 of byte x/8, so pixel 0 is the top bit; at 4 bits the even
            // pixels take the high nibble.
            for (int32_t x = 0; x < w; ++x) Out[x] = (In[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 4:
            for (int32_t x = 0; x < w; ++x) Out[x] = (In[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
            break;
        case 8: std::memcpy(Out, In, static_cast<size_t>(w)); break;
        case 16:
            for (int32_t x = 0; x < w; ++x, Out += 3) {
                const uint32_t p = ReadU16(In + 2 * x);
                Out[0] = L.Blue.Value(p);
                Out[1] = L.Green.Value(p);
                Out[2] = L.Red.Value(p);
            }
            break;
        case 24: std::memcpy(Out, In, static_cast<size_t>(w) * 3); break;
        case 32:
            for (int32_t x = 0; x < w; ++x, Out += 4, In += 4) {
                if (L.Compression == kBiBitfields) {
                    const uint32_t p = ReadU32(In);
                    Out[0] = L.Blue.Value(p);
                    Out[1] = L.Green.Value(p);
                    Out[2] = L.Red.Value(p);
                } else {
                    Out[0] = In[0];
                    Out[1] = In[1];
                    Out[2] = In[2];
                }
                Out[3] = 0;
            }
            break;
    }
}

// Files of 1 to 8 bits become 8-bit bitmaps, 32-bit files become 32-bit ones, and 16- and 24-bit
// files become 24-bit ones.
TPixelFormat FormatForBits(int Bits) {
    if (Bits <= 8) return pf8bit;
    return Bits == 32 ? pf32bit : pf24bit;
}

}  // namespace

// The format is set first so that SetSize allocates with the right pixel width. If the bitmap is
// still empty, an 8-bit format gets the grey palette here.
TBitmap::TBitmap(int32_t Width, int32_t Height, TPixelFormat Format) {
    SetPixelFormat(Format);
    SetSize(Width, Height);
}

TBitmap::TBitmap(TBitmap&& Other) noexcept { *this = std::move(Other); }

// Leaves the source an empty 24-bit bitmap with no palette, so it stays usable after the move.
TBitmap& TBitmap::operator=(TBitmap&& Other) noexcept {
    if (&Other == this) return *this;
    FPixelFormat = Other.FPixelFormat;
    FWidth = std::exchange(Other.FWidth, 0);
    FHeight = std::exchange(Other.FHeight, 0);
    FPalette = std::move(Other.FPalette);
    FPixels = std::move(Other.FPixels);
    Other.FPixelFormat = pf24bit;
    Other.FPalette.clear();
    Other.FPixels.clear();
    return *this;
}

int32_t TBitmap::BytesPerPixel() const { return BytesPerPixelOf(FPixelFormat); }

// The checks run before the comparison with the current size, so an invalid size throws even when
// it is unchanged. The product is taken in 64 bits, so 50000 x 50000 at 3 bytes is caught rather
// than wrapped.
void TBitmap::SetSize(int32_t Width, int32_t Height) {
    const int64_t bytes = static_cast<int64_t>(Width) * Height * BytesPerPixel();
    if (Width < 0 || Height < 0 || bytes > kMaxPixelBytes)
        throw EInvalidGraphic("Invalid bitmap size " + std::to_string(Width) + " x " + std::to_string(Height));
    if (Width == FWidth && Height == FHeight) return;
    const size_t bpp = static_cast<size_t>(BytesPerPixel());
    std::vector<uint8_t> pixels(static_cast<size_t>(bytes));
    // The whole new area starts white and the overlapping top-left rectangle is then copied row by
    // row. Growing therefore pads the right and bottom with white, and shrinking crops them.
    FillWhite(pixels.data(), static_cast<size_t>(Width) * static_cast<size_t>(Height), FPixelFormat);
    const size_t kept = static_cast<size_t>(std::min(Width, FWidth)) * bpp;
    for (int32_t y = 0; kept > 0 && y < std::min(Height, FHeight); ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Width) * bpp,
                    FPixels.data() + static_cast<size_t>(y) * static_cast<size_t>(FWidth) * bpp, kept);
    FPixels = std::move(pixels);
    FWidth = Width;
    FHeight = Height;
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
    // An 8-bit bitmap without a palette is converted even to its own format, which gives it a
    // palette.
    if (Value == FPixelFormat && (Value != pf8bit || !FPalette.empty())) return;
    const size_t count = static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight);
    std::vector<uint8_t> pixels(count * static_cast<size_t>(BytesPerPixelOf(Value)));
    std::vector<TColor> palette;
    if (Value == pf8bit) {
        // ReduceColors writes the new indices into the buffer and its result becomes the palette;
        // an empty bitmap gets the grey palette instead.
        palette = count == 0 ? GreyPalette()
                             : ReduceColors({FPixels.data(), FWidth, FHeight, BytesPerPixel()}, pixels.data());
    } else {
        // Other targets copy blue, green, red from the source or look them up in the palette, and
        // set the 32-bit reserved byte to 0. Converting away from 8 bits drops the palette.
        const size_t in = static_cast<size_t>(BytesPerPixel());
        const size_t out = static_cast<size_t>(BytesPerPixelOf(Value));
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* from = FPixels.data() + i * in;
            uint8_t* to = pixels.data() + i * out;
            if (FPixelFormat == pf8bit)
                PutColor(to, PaletteColor(FPalette, *from));
            else
                std::memcpy(to, from, 3);
            if (out == 4) to[3] = 0;
        }
    }
    FPixelFormat = Value;
    FPixels = std::move(pixels);
    FPalette = std::move(palette);
}

// Only the low 24 bits of each colour are kept. Pixels that index past the end of a shorter
// palette then read as black.
void TBitmap::SetPalette(std::vector<TColor> Colors) {
    if (FPixelFormat != pf8bit) throw EInvalidGraphic("Only an 8-bit bitmap has a palette");
    if (Colors.empty() || Colors.size() > 256)
        throw EInvalidGraphic("A palette holds 1 to 256 colours, not " + std::to_string(Colors.size()));
    for (TColor& color : Colors) color &= 0xFFFFFF;
    FPalette = std::move(Colors);
}

uint8_t* TBitmap::ScanLine(int32_t Row) {
    return const_cast<uint8_t*>(static_cast<const TBitmap*>(this)->ScanLine(Row));
}

// Rows are packed without padding, so row r starts at r * width * bytes per pixel. A row outside
// 0..Height-1 throws.
const uint8_t* TBitmap::ScanLine(int32_t Row) const {
    if (Row < 0 || Row >= FHeight) throw EInvalidGraphic("Scan line index out of range (" + std::to_string(Row) + ")");
    return FPixels.data() + static_cast<size_t>(Row) * static_cast<size_t>(FWidth) *
                                static_cast<size_t>(BytesPerPixel());
}

TColor TBitmap::GetPixel(int32_t X, int32_t Y) const {
    // A point outside the bitmap reads as -1 instead of throwing.
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return -1;
    const uint8_t* pixel = ScanLine(Y) + static_cast<size_t>(X) * static_cast<size_t>(BytesPerPixel());
    if (FPixelFormat == pf8bit) return PaletteColor(FPalette, *pixel);
    return RGB(pixel[2], pixel[1], pixel[0]);
}

void TBitmap::SetPixel(int32_t X, int32_t Y, TColor Color) {
    // Writes outside the bitmap are ignored. In 8 bits the colour is stored as the index of the
    // nearest palette entry.
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
    uint8_t* pixel = ScanLine(Y) + static_cast<size_t>(X) * static_cast<size_t>(BytesPerPixel());
    if (FPixelFormat == pf8bit)
        *pixel = NearestColorIndex(FPalette, Color);
    else
        PutColor(pixel, Color);
}

// Scales Source into the Dest rectangle by nearest neighbour, clipped to this bitmap. Copying from
// itself goes through a copy, so no pixel is read after it has been overwritten.
void TBitmap::StretchCopy(const TRect& Dest, const TBitmap& Source) {
    if (&Source == this) {
        TBitmap copy;
        copy.Assign(Source);
        StretchCopy(Dest, copy);
        return;
    }
    const int64_t destWidth = static_cast<int64_t>(Dest.Right) - Dest.Left;
    const int64_t destHeight = static_cast<int64_t>(Dest.Bottom) - Dest.Top;
    if (Source.Empty() || Empty() || destWidth <= 0 || destHeight <= 0) return;
    const int32_t x0 = static_cast<int32_t>(std::max<int64_t>(Dest.Left, 0));
    const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(Dest.Right, FWidth));
    const int32_t y0 = static_cast<int32_t>(std::max<int64_t>(Dest.Top, 0));
    const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(Dest.Bottom, FHeight));
    if (x0 >= x1 || y0 >= y1) return;

    // Which source column lies under the centre of each target column.
    std::vector<int32_t> sourceX(static_cast<size_t>(x1 - x0));
    // Target column x maps to floor((2(x-Left)+1) * sourceWidth / (2 destWidth)), so stretching 2
    // columns to 4 gives 0, 0, 1, 1. Clipped columns still count from Dest.Left, so a Dest partly
    // off the bitmap shows the matching part of the source.
    for (int32_t x = x0; x < x1; ++x)
        sourceX[static_cast<size_t>(x - x0)] = static_cast<int32_t>(
            ((2 * (x - static_cast<int64_t>(Dest.Left)) + 1) * Source.FWidth) / (2 * destWidth));

    // Colours of the source as this bitmap writes them: indices into its own palette for an
    // 8-bit target.
    const bool sameLayout = FPixelFormat == Source.FPixelFormat && (FPixelFormat != pf8bit || FPalette == Source.FPalette);
    // 8-bit pairs with different palettes share one 256-entry index map, while a colour source
    // into an 8-bit target uses a nearest-colour search per pixel.
    std::unique_ptr<TNearestColor> nearest;
    std::array<uint8_t, 256> indexMap{};
    if (!sameLayout && FPixelFormat == pf8bit) {
        if (Source.FPixelFormat == pf8bit)
            for (int i = 0; i < 256; ++i)
                indexMap[static_cast<size_t>(i)] =
                    NearestColorIndex(FPalette, PaletteColor(Source.FPalette, static_cast<uint8_t>(i)));
        else
            nearest = std::make_unique<TNearestColor>(FPalette);
    }
    const size_t inBpp = static_cast<size_t>(Source.BytesPerPixel());
    const size_t outBpp = static_cast<size_t>(BytesPerPixel());
    for (int32_t y = y0; y < y1; ++y) {
        // Rows use the same centre rule as columns, with Dest.Top and the source height.
        const int32_t sy = static_cast<int32_t>(((2 * (y - static_cast<int64_t>(Dest.Top)) + 1) * Source.FHeight) / (2 * destHeight));
        const uint8_t* in = Source.ScanLine(sy);
        uint8_t* out = ScanLine(y) + static_cast<size_t>(x0) * outBpp;
        for (size_t i = 0; i < sourceX.size(); ++i, out += outBpp) {
            const uint8_t* pixel = in + static_cast<size_t>(sourceX[i]) * inBpp;
            if (sameLayout) {
                std::memcpy(out, pixel, outBpp);
            } else if (FPixelFormat == pf8bit) {
                *out = Source.FPixelFormat == pf8bit ? indexMap[*pixel] : nearest->Find(pixel[2], pixel[1], pixel[0]);
            } else if (Source.FPixelFormat == pf8bit) {
                PutColor(out, PaletteColor(Source.FPalette, *pixel));
            } else {
                std::memcpy(out, pixel, 3);
            }
        }
    }
}

// Reads from the current position and treats the rest of the stream as the file, so offsets in the
// file count from that start.
void TBitmap::LoadFromStream(TStream& Stream) {
    const int64_t start = Stream.Position();
    const int64_t size = Stream.Size() - start;
    int64_t pixelOffset = 0;
    const BmpLayout layout = ReadHeaders(Stream, pixelOffset, size);
    std::vector<TColor> palette = ReadPalette(Stream, layout, start, size);
    if (pixelOffset == 0) pixelOffset = Stream.Position() - start;
    const int64_t dataSize = layout.Stride * layout.Height;
    // The pixel data must lie wholly inside the file: 10 x 10 at 24 bits needs 10 rows of 32
    // bytes, 320 bytes after the offset.
    if (pixelOffset < kFileHeaderSize || pixelOffset > size || dataSize > size - pixelOffset)
        Invalid("not a valid BMP file: truncated pixel data (" + std::to_string(layout.Width) + " x " +
                std::to_string(layout.Height) + " at " + std::to_string(layout.BitCount) + " bits need " +
                std::to_string(dataSize) + " bytes)");

    TBitmap loaded;
    loaded.FPixelFormat = FormatForBits(layout.BitCount);
    loaded.SetSize(layout.Width, layout.Height);
    if (loaded.FPixelFormat == pf8bit) loaded.FPalette = palette.empty() ? std::vector<TColor>{clBlack} : palette;
    Stream.SetPosition(start + pixelOffset);
    std::vector<uint8_t> row(static_cast<size_t>(layout.Stride));
    for (int32_t i = 0; i < layout.Height; ++i) {
        Stream.ReadBuffer(row.data(), static_cast<int32_t>(layout.Stride));
        // Bottom-up files store the lowest row first, so stored row i lands in bitmap row
        // Height-1-i.
        DecodeRow(layout, row.data(), loaded.ScanLine(layout.TopDown ? i : layout.Height - 1 - i));
    }
    Assign(loaded);
}

// Writes a BMP with a 40-byte info header, the palette (if any) as 4-byte entries, and the rows
// bottom-up, each padded to 4 bytes. An 8-bit bitmap is written at 8 bits and the others at 24 or
// 32.
void TBitmap::SaveToStream(TStream& Stream) const {
    const int bits = BytesPerPixel() * 8;
    const uint32_t paletteBytes = static_cast<uint32_t>(FPalette.size()) * 4;
    const uint32_t stride = static_cast<uint32_t>(((static_cast<int64_t>(FWidth) * bits + 31) / 32) * 4);
    const uint32_t offset = kFileHeaderSize + 40 + paletteBytes;
    const uint64_t total = offset + static_cast<uint64_t>(stride) * static_cast<uint32_t>(FHeight);
    // The file size field is 32 bits, so a larger file is refused before anything is written.
    if (total > UINT32_MAX) throw EInvalidGraphic("Bitmap too large for a BMP file");

    uint8_t header[kFileHeaderSize + 40] = {'B', 'M'};
    PutU32(header + 2, static_cast<uint32_t>(total));
    PutU32(header + 10, offset);
    uint8_t* info = header + kFileHeaderSize;
    PutU32(info, 40);
    PutU32(info + 4, static_cast<uint32_t>(FWidth));
    PutU32(info + 8, static_cast<uint32_t>(FHeight));
    PutU16(info + 12, 1);
    PutU16(info + 14, static_cast<uint32_t>(bits));
    PutU32(info + 20, stride * static_cast<uint32_t>(FHeight));
    PutU32(info + 32, static_cast<uint32_t>(FPalette.size()));
    Stream.WriteBuffer(header, sizeof header);
    for (const TColor color : FPalette) {
        const uint8_t entry[4] = {GetBValue(color), GetGValue(color), GetRValue(color), 0};
        Stream.WriteBuffer(entry, 4);
    }
    // The padding bytes stay zero because each row overwrites only its first width*bytes-per-pixel
    // bytes.
    std::vector<uint8_t> row(stride, 0);
    const size_t used = static_cast<size_t>(FWidth) * static_cast<size_t>(BytesPerPixel());
    for (int32_t y = FHeight - 1; y >= 0; --y) {
        std::memcpy(row.data(), ScanLine(y), used);
        Stream.WriteBuffer(row.data(), static_cast<int32_t>(stride));
    }
}

void TBitmap::LoadFromFile(const std::string& FileName) {
    TFileStream stream(FileName, fmOpenRead);
    // Only graphic errors get the file name prepended; other exceptions pass through unchanged.
    try {
        LoadFromStream(stream);
    } catch (const EInvalidGraphic& e) {
        throw EInvalidGraphic(FileName + ": " + e.Message());
    }
}

void TBitmap::SaveToFile(const std::string& FileName) const {
    TFileStream stream(FileName, fmCreate);
    SaveToStream(stream);
}

// Copies the format, size, palette and pixels; a source that is not a bitmap goes to the base
// class.
void TBitmap::Assign(const TPersistent& Source) {
    const auto* other = dynamic_cast<const TBitmap*>(&Source);
    if (other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    if (other == this) return;
    FPixelFormat = other->FPixelFormat;
    FWidth = other->FWidth;
    FHeight = other->FHeight;
    FPalette = other->FPalette;
    FPixels = other->FPixels;
}

// Fills Info's colour table, and Bits with 8-bit rows padded to 4 bytes. It returns the number of
// rows copied, or 0 when the header does not ask for an uncompressed 8-bit image of this bitmap's
// width and height.
int32_t GetDIBits(const TBitmap& Bitmap, uint32_t StartScan, uint32_t NumScans, void* Bits, TBitmapInfo& Info) {
    TBitmapInfoHeader& header = Info.bmiHeader;
    const int32_t height = Bitmap.Height();
    if (Bitmap.Empty() || header.biBitCount != 8 || header.biCompression != kBiRgb ||
        header.biWidth != Bitmap.Width() || (header.biHeight != height && header.biHeight != -height))
        return 0;
    // A positive biHeight asks for bottom-up rows, so scan 0 is the bitmap's last row.
    const bool bottomUp = header.biHeight > 0;
    const size_t width = static_cast<size_t>(Bitmap.Width());
    const size_t stride = (width + 3) & ~size_t{3};

    std::vector<uint8_t> reduced;
    std::vector<TColor> palette;
    // A colour bitmap is reduced to a palette once for the whole image, even when only some scans
    // are requested.
    if (Bitmap.PixelFormat() == pf8bit) {
        palette = Bitmap.Palette();
    } else {
        reduced.resize(width * static_cast<size_t>(height));
        palette = ReduceColors({Bitmap.ScanLine(0), Bitmap.Width(), height, Bitmap.BytesPerPixel()}, reduced.data());
    }
    // All 256 entries are filled; those beyond the palette are black.
    for (size_t i = 0; i < 256; ++i) {
        const TColor color = i < palette.size() ? palette[i] : clBlack;
        Info.bmiColors[i] = TRGBQuad{GetBValue(color), GetGValue(color), GetRValue(color), 0};
    }
    header.biSizeImage = static_cast<uint32_t>(stride * static_cast<size_t>(height));
    header.biClrUsed = 0;
    header.biClrImportant = 0;

    uint32_t copied = 0;
    // Stops at NumScans or at the bitmap's last row, whichever comes first. The sum is taken in 64
    // bits, so a large NumScans cannot wrap.
    for (uint32_t scan = StartScan; scan < static_cast<uint64_t>(StartScan) + NumScans && scan < static_cast<uint32_t>(height); ++scan, ++copied) {
        const int32_t row = bottomUp ? height - 1 - static_cast<int32_t>(scan) : static_cast<int32_t>(scan);
        const uint8_t* from = reduced.empty() ? Bitmap.ScanLine(row) : reduced.data() + static_cast<size_t>(row) * width;
        uint8_t* to = static_cast<uint8_t*>(Bits) + static_cast<size_t>(scan - StartScan) * stride;
        std::memcpy(to, from, width);
        std::memset(to + width, 0, stride - width);
    }
    return static_cast<int32_t>(copied);
}

}  // namespace wb
