/*
 * Tests WbGifToStream and WbGifToFile in several ways. Small pictures are checked against exact
 * bytes, and many kinds of picture must match ReferenceGif, a step-by-step encoder kept here.
 * Other tests decode the output back to pixels, walk the code widths and clear codes, and check
 * sub-block boundaries, row order, refusal of sizes a GIF cannot hold, and file and stream errors.
 * Every byte offset follows from one fixed layout: a 13-byte header, a 768-byte colour table, a
 * 10-byte image descriptor and the code-size byte, so image data starts at 792.
 */
#include "wbforms/gif/WbGifMaker.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "support/Pictures.h"

namespace wb {
namespace {

using test::DecodeGif;
using test::IndexedBitmap;
using test::NoiseBitmap;

// Copies the stream from offset 0 up to its Size, so it relies on WbGifToStream writing into an
// empty stream.
std::vector<uint8_t> Encode(const TBitmap& Bitmap) {
    TMemoryStream stream;
    WbGifToStream(Bitmap, stream);
    return {stream.Memory(), stream.Memory() + stream.Size()};
}

// The encoder as its description reads, step by step: three parallel arrays for the code table,
// one bit at a time into the byte being filled, a 255-byte sub-block buffer. The encoder under
// test must give the same bytes.
std::vector<uint8_t> ReferenceGif(const TBitmap& Bitmap) {
    std::vector<uint8_t> out;
    // GIF stores 16-bit values low byte first, so 300 becomes 0x2C, 0x01.
    auto word = [&](int v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    const int w = Bitmap.Width(), h = Bitmap.Height();
    for (char c : std::string("GIF87a")) out.push_back(static_cast<uint8_t>(c));
    word(w);
    word(h);
    // The packed byte 0xF7 announces a global colour table of 256 entries; the background index
    // and the aspect ratio are both 0.
    out.insert(out.end(), {0xF7, 0, 0});
    for (int i = 0; i < 256; ++i) {
        // Entries past the bitmap's palette are written as black, so the table always has 256
        // entries and 768 bytes.
        const TColor c = i < static_cast<int>(Bitmap.Palette().size()) ? Bitmap.Palette()[static_cast<size_t>(i)] : 0;
        out.insert(out.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    }
    // The image separator, then an image at 0, 0 of the full size, with no local table and an LZW
    // minimum code size of 8.
    out.push_back(0x2C);
    word(0), word(0), word(w), word(h);
    out.insert(out.end(), {0x00, 0x08});

    std::vector<uint8_t> block;
    // Codes are packed least significant bit first: mask walks bits 0 to 7 of byte, and each full
    // byte goes to the block.
    uint8_t byte = 0, mask = 1;
    auto putByte = [&](uint8_t b) {
        block.push_back(b);
        // A sub-block holds at most 255 bytes, so each full one is written at once with the length
        // 255 in front.
        if (block.size() == 255) {
            out.push_back(255);
            out.insert(out.end(), block.begin(), block.end());
            block.clear();
        }
    };
    auto putCode = [&](int code, int width) {
        for (int bit = 0; bit < width; ++bit) {
            if (code & (1 << bit)) byte |= mask;
            mask = static_cast<uint8_t>(mask << 1);
            if (mask == 0) {
                putByte(byte);
                byte = 0;
                mask = 1;
            }
        }
    };
    // An open-addressed hash table of 5101 slots: codes holds each entry's code, or -1 for an
    // empty slot, and prefixes and suffixes hold its key.
    std::vector<int> codes(5102), prefixes(5102), suffixes(5102);
    // width is what the next entry needs and writeWidth is what codes are written with. They
    // differ only once width passes 12, when the clear code must still go out in 12 bits.
    int width = 9, writeWidth = 9, nextCode = 258, limit = 512;
    auto reset = [&] {
        width = writeWidth = 9;
        nextCode = 258;
        limit = 512;
        std::fill(codes.begin(), codes.end(), -1);
    };
    reset();
    putCode(256, writeWidth);
    bool first = true;
    int prefix = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = Bitmap.ScanLine(y)[x];
            // The first pixel only becomes the current prefix; no code is written for it.
            if (first) {
                prefix = c;
                first = false;
                continue;
            }
            // The hash of (prefix, pixel): pixel 3 after prefix 258 gives (3 << 4) ^ 258 = 48 ^
            // 258 = 306.
            int i = (c << 4) ^ prefix;
            // On a collision the probe steps back by 5101 - i, wrapping below 0, or by 1 when i is
            // 0. For i = 306 the step is 4795, so the next slot is 306 - 4795 + 5101 = 612.
            const int d = i == 0 ? 1 : 5101 - i;
            while (codes[static_cast<size_t>(i)] != -1 &&
                   !(prefixes[static_cast<size_t>(i)] == prefix && suffixes[static_cast<size_t>(i)] == c)) {
                i -= d;
                if (i < 0) i += 5101;
            }
            // The string prefix-plus-pixel is already in the table, so its code becomes the prefix
            // and nothing is written.
            if (codes[static_cast<size_t>(i)] != -1) {
                prefix = codes[static_cast<size_t>(i)];
                continue;
            }
            // A new string gets the next code. The known prefix's code is written, and the pixel
            // starts the next string.
            codes[static_cast<size_t>(i)] = nextCode;
            prefixes[static_cast<size_t>(i)] = prefix;
            suffixes[static_cast<size_t>(i)] = c;
            putCode(prefix, writeWidth);
            prefix = c;
            // Adding entry 512 widens codes to 10 bits, and 1024 and 2048 widen them again. At 12
            // bits the limit drops to 4095, so adding entry 4095 writes a 12-bit clear code and
            // restarts at 9.
            if (++nextCode > limit) {
                if (++width > 12) {
                    putCode(256, writeWidth);
                    reset();
                } else {
                    writeWidth = width;
                    limit *= 2;
                    if (width == 12) --limit;
                }
            }
        }
    // To finish, the pending prefix is written, then the end code 257, both at the current width.
    putCode(prefix, writeWidth);
    putCode(257, writeWidth);
    // A part-filled last byte is kept, and its unused high bits are zero.
    if (mask != 1) putByte(byte);
    if (!block.empty()) {
        out.push_back(static_cast<uint8_t>(block.size()));
        out.insert(out.end(), block.begin(), block.end());
    }
    // A zero-length block ends the image data, and 0x3B ends the file.
    out.insert(out.end(), {0x00, 0x3B});
    return out;
}

// The 768 bytes of a new 8-bit bitmap's grey palette.
std::vector<uint8_t> GreyTable() {
    std::vector<uint8_t> table;
    for (int i = 0; i < 256; ++i) table.insert(table.end(), 3, static_cast<uint8_t>(i));
    return table;
}

TEST(WbGifMaker, OnePixelGivesThe799BytesOfTheWorkedExample) {
    // One pixel: codes 256, 0 and 257 take 27 bits, one sub-block of the 4 bytes 00 01 04 04. With
    // its length byte, the terminator and the trailer after the 792 fixed bytes, that makes 799.
    const auto gif = Encode(IndexedBitmap(1, 1, [](int, int) { return 0; }));
    std::vector<uint8_t> expected = {'G', 'I', 'F', '8', '7', 'a', 0x01, 0x00, 0x01, 0x00, 0xF7, 0x00, 0x00};
    const auto table = GreyTable();
    expected.insert(expected.end(), table.begin(), table.end());
    expected.insert(expected.end(), {0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x08,
                                     0x04, 0x00, 0x01, 0x04, 0x04, 0x00, 0x3B});
    ASSERT_EQ(gif.size(), 799u);
    EXPECT_EQ(gif, expected);
}

TEST(WbGifMaker, TwoByTwoOfIndexOneGivesOneSubBlockOfSixBytes) {
    // Four pixels of 1. The second pixel adds 258 and writes 1, the third finds (1,1) as 258, the
    // fourth adds 259 and writes 258, and the end writes 1. With the clear and end codes that is
    // five 9-bit codes: 45 bits, or 6 bytes.
    const auto gif = Encode(IndexedBitmap(2, 2, [](int, int) { return 1; }));
    const std::vector<uint8_t> data(gif.begin() + 792, gif.end());
    EXPECT_EQ(data, (std::vector<uint8_t>{0x06, 0x00, 0x03, 0x08, 0x0C, 0x10, 0x10, 0x00, 0x3B}));
}

TEST(WbGifMaker, WritesTheColourTableAndPastThePaletteBlack) {
    const auto gif = Encode(IndexedBitmap(3, 1, [](int x, int) { return x; }, {RGB(1, 2, 3), RGB(250, 128, 0)}));
    // Bytes 13 to 18 hold the two palette entries; the other 254 entries, 762 bytes, are all zero.
    EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 13, gif.begin() + 19), (std::vector<uint8_t>{1, 2, 3, 250, 128, 0}));
    EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 19, gif.begin() + 781), std::vector<uint8_t>(762, 0));
}

TEST(WbGifMaker, GivesTheBytesOfTheDescribedEncoderForEveryKindOfPicture) {
    const struct {
        const char* name;
        TBitmap bitmap;
    } cases[] = {
        {"odd width, padding never encoded", NoiseBitmap(5, 7, 1, 4)},
        {"one row", NoiseBitmap(333, 1, 2)},
        {"one column", NoiseBitmap(1, 333, 3)},
        {"one colour", IndexedBitmap(97, 61, [](int, int) { return 200; })},
        {"all 256 colours", IndexedBitmap(256, 3, [](int x, int y) { return (x + y) % 256; })},
        {"noise through every width and many clear codes", NoiseBitmap(301, 257, 4)},
        {"few colours, long strings", NoiseBitmap(640, 200, 5, 2)},
        {"stripes", IndexedBitmap(123, 77, [](int x, int y) { return (x / 7 + y / 5) % 6; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole file is compared byte for byte, so any difference in the table, the hashing or
        // the bit packing fails.
        EXPECT_EQ(Encode(c.bitmap), ReferenceGif(c.bitmap));
    }
}

TEST(WbGifMaker, GivesTheBytesOfTheDescribedEncoderForRandomRunsAndColours) {
    // Runs of random length over random numbers of colours: flat areas, repeated strings and
    // noise in one picture, across row ends and clear codes.
    std::mt19937 random(99);
    for (int round = 0; round < 40; ++round) {
        const int width = 1 + static_cast<int>(random() % 400);
        const int height = 1 + static_cast<int>(random() % 120);
        const uint32_t colors = 2 + random() % 255;
        const uint32_t longestRun = 1 + random() % 60;
        uint32_t pixel = 0, left = 0;
        // The generator keeps pixel and left between calls, so a run carries on across the end of
        // a row.
        const TBitmap bitmap = IndexedBitmap(width, height, [&](int, int) {
            if (left == 0) {
                pixel = random() % colors;
                left = 1 + random() % longestRun;
            }
            --left;
            return pixel;
        });
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", " + std::to_string(colors) +
                     " colours, runs up to " + std::to_string(longestRun));
        // ASSERT stops at the first picture that differs; the trace gives its size and run
        // settings.
        ASSERT_EQ(Encode(bitmap), ReferenceGif(bitmap));
    }
}

TEST(WbGifMaker, AStandardDecoderGivesBackEveryPixel) {
    const struct {
        const char* name;
        TBitmap bitmap;
    } cases[] = {
        {"1 x 1", IndexedBitmap(1, 1, [](int, int) { return 9; })},
        {"odd widths 3", NoiseBitmap(3, 5, 11)},
        {"odd widths 7", NoiseBitmap(7, 9, 12)},
        {"odd widths 13", NoiseBitmap(13, 3, 13)},
        {"height 1", NoiseBitmap(1001, 1, 14)},
        {"single colour", IndexedBitmap(640, 480, [](int, int) { return 77; })},
        {"256 colours", IndexedBitmap(256, 256, [](int x, int y) { return x ^ y; })},
        {"noise past every width change and several clear codes", NoiseBitmap(513, 511, 15)},
        {"few colours", NoiseBitmap(700, 300, 16, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Equal colours mean every pixel came back through the palette unchanged.
        const auto decoded = DecodeGif(Encode(c.bitmap));
        ASSERT_EQ(decoded.Error, 0);
        ASSERT_EQ(decoded.Width, c.bitmap.Width());
        ASSERT_EQ(decoded.Height, c.bitmap.Height());
        EXPECT_EQ(test::ColorsOf(decoded), test::ColorsOf(c.bitmap));
    }
}

TEST(WbGifMaker, NoisePassesEveryCodeWidthAndWritesClearCodes) {
    // Reads the code stream back with the widths the description gives: 9 bits up to the code
    // written with entry 512, then 10, 11, 12, and the clear code after the code with entry 4095.
    const TBitmap bitmap = NoiseBitmap(200, 200, 21);
    const auto gif = Encode(bitmap);
    std::vector<uint8_t> data;
    // Joins the sub-blocks' data: each length byte is followed by that many bytes, and a zero
    // length ends the loop.
    for (size_t at = 792; gif[at] != 0; at += gif[at] + 1u) data.insert(data.end(), &gif[at + 1], &gif[at + 1 + gif[at]]);
    size_t bit = 0;
    auto read = [&](int width) {
        int code = 0;
        // Bits are read least significant first, the same order the encoder packs them in.
        for (int i = 0; i < width; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        return code;
    };
    ASSERT_EQ(read(9), 256);
    int clears = 0, width = 9, entry = 257;
    std::array<bool, 13> widthsSeen{};
    // entry follows the encoder's table: it is 257 after a clear, so the first code read
    // afterwards counts as adding entry 258.
    for (int code = read(width); code != 257; code = read(width)) {
        widthsSeen[static_cast<size_t>(width)] = true;
        if (code == 256) {
            ++clears;
            width = 9;
            entry = 257;
            continue;
        }
        ++entry;  // the entry the encoder added with this code
        // Right after entry 4095, the encoder writes the clear code in 12 bits with no other code
        // in between.
        if (entry == 4095) {
            ASSERT_EQ(read(12), 256);
            ++clears;
            width = 9;
            entry = 257;
        } else if (entry == 512 || entry == 1024 || entry == 2048) {
            ++width;
        }
    }
    EXPECT_TRUE(widthsSeen[9] && widthsSeen[10] && widthsSeen[11] && widthsSeen[12]);
    EXPECT_GE(clears, 5);
    // The reader never ran past the data the sub-blocks hold.
    EXPECT_LE(bit, data.size() * 8);
}

TEST(WbGifMaker, ImageDataOf255BytesIsOneFullBlockWithoutAnEmptyOne) {
    // Pixels 0, 1, 2 ... never repeat a pair: every pixel but the first writes a 9-bit code, so
    // n pixels give n + 2 codes. 224 pixels make 2034 bits, 255 bytes; 225 make 256 bytes.
    const auto exact = Encode(IndexedBitmap(224, 1, [](int x, int) { return x; }));
    // There are 226 codes: the clear code, 223 for pixels 2 to 224, the last prefix and the end
    // code. Their 2034 bits round up to 255 bytes, one full sub-block, followed directly by the
    // terminator at 1048 and the trailer at 1049.
    ASSERT_EQ(exact.size(), 792u + 256 + 2);
    EXPECT_EQ(exact[792], 255);
    EXPECT_EQ(exact[1048], 0x00);
    EXPECT_EQ(exact[1049], 0x3B);

    // 225 pixels make 2043 bits, or 256 bytes: a full block of 255, then a block of 1 whose length
    // byte sits at 1048, with the terminator at 1050.
    const auto over = Encode(IndexedBitmap(225, 1, [](int x, int) { return x; }));
    ASSERT_EQ(over.size(), 792u + 256 + 2 + 2);
    EXPECT_EQ(over[792], 255);
    EXPECT_EQ(over[1048], 1);
    EXPECT_EQ(over[1050], 0x00);
}

TEST(WbGifMaker, EncodesTheTopRowFirst) {
    const auto gif = Encode(IndexedBitmap(1, 2, [](int, int y) { return y == 0 ? 5 : 9; }));
    // The clear code 256 fills the first byte and one bit; the top pixel's code 5 follows.
    EXPECT_EQ(gif[793], 0x00);
    EXPECT_EQ(gif[794], 0x01 | (5 << 1));
}

TEST(WbGifMaker, RefusesBitmapsAGifCannotDescribeBeforeWritingAnything) {
    const struct {
        int32_t width, height;
        const char* message;
    } cases[] = {
        {0, 0, "Cannot write a GIF image of 0 x 0 pixels: the bitmap has no pixels"},
        {0, 5, "Cannot write a GIF image of 0 x 5 pixels: the bitmap has no pixels"},
        {5, 0, "Cannot write a GIF image of 5 x 0 pixels: the bitmap has no pixels"},
        {65536, 1, "Cannot write a GIF image of 65536 x 1 pixels: a GIF image is at most 65535 pixels wide and high"},
        {1, 65536, "Cannot write a GIF image of 1 x 65536 pixels: a GIF image is at most 65535 pixels wide and high"},
    };
    test::TempDir dir;
    const std::string file = dir.File("kept.gif");
    // The file holds "old" before every case, so the check after each refusal shows the file was
    // neither replaced nor truncated.
    test::WriteFileBytes(file, {'o', 'l', 'd'});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const TBitmap bitmap(c.width, c.height, pf8bit);
        TMemoryStream stream;
        try {
            WbGifToStream(bitmap, stream);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // Nothing reaches the stream before the refusal.
        EXPECT_EQ(stream.Size(), 0);
        EXPECT_THROW(WbGifToFile(bitmap, file), Exception);
        EXPECT_EQ(test::ReadFileBytes(file), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
}

TEST(WbGifMaker, TheLargestSidesAreEncoded) {
    // 65535 is the largest value the 16-bit width field can hold.
    const TBitmap bitmap = IndexedBitmap(65535, 1, [](int x, int) { return x % 5; });
    const auto decoded = DecodeGif(Encode(bitmap));
    ASSERT_EQ(decoded.Error, 0);
    EXPECT_EQ(decoded.Width, 65535);
    EXPECT_EQ(test::ColorsOf(decoded), test::ColorsOf(bitmap));
}

TEST(WbGifMaker, WritesAtTheStreamsPositionWithoutSeeking) {
    TMemoryStream stream;
    // The stream already holds three bytes; the GIF must follow them, not overwrite them.
    stream.WriteBuffer("abc", 3);
    WbGifToStream(IndexedBitmap(1, 1, [](int, int) { return 0; }), stream);
    EXPECT_EQ(stream.Size(), 3 + 799);
    EXPECT_EQ(stream.Position(), 3 + 799);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), 9), "abcGIF87a");
}

TEST(WbGifMaker, ColourBitmapsOfFewColoursKeepEveryColour) {
    // x * 8 gives 31 red values and y * 15 gives 8 green values, so 248 distinct colours, within
    // the 256 a GIF table holds.
    TBitmap bitmap(31, 8, pf32bit);  // 248 colours
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 31; ++x) bitmap.SetPixel(x, y, RGB(static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 15), 99));
    const auto decoded = DecodeGif(Encode(bitmap));
    ASSERT_EQ(decoded.Error, 0);
    EXPECT_EQ(test::ColorsOf(decoded), test::ColorsOf(bitmap));
}

TEST(WbGifMaker, GifToFileReplacesAFileAndNamesOneItCannotCreate) {
    test::TempDir dir;
    const std::string file = dir.File("picture.gif");
    // The old file is longer than the new image, so equal bytes after the write show the file was
    // replaced, not overwritten in place.
    test::WriteFileBytes(file, std::vector<uint8_t>(5000, 'x'));
    const TBitmap bitmap = IndexedBitmap(1, 1, [](int, int) { return 0; });
    WbGifToFile(bitmap, file);
    EXPECT_EQ(test::ReadFileBytes(file), Encode(bitmap));

    // The directory does not exist, so creating the file fails and the message carries the
    // system's error text.
    const std::string missing = dir.File("no-such-dir/picture.gif");
    try {
        WbGifToFile(bitmap, missing);
        ADD_FAILURE() << "no exception";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + missing + "\": No such file or directory");
    }
}

TEST(WbGifMaker, AFailedWriteRaisesTheStreamsError) {
    try {
        // Any write to /dev/full fails for lack of space; the stream's EWriteError reaches the
        // caller.
        WbGifToFile(NoiseBitmap(50, 50, 3), "/dev/full");
        ADD_FAILURE() << "no exception";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Cannot write file \"/dev/full\": No space left on device");
    }
}

}  // namespace
}  // namespace wb
