/*
 * Checks TCanvas drawing on a TBitmap: fills, rectangles, ellipses and lines that leave out their
 * right, bottom or end pixels, wide and dashed pens, pen modes, origin and clip rectangle,
 * coordinates near the int32 limits, system colours, StretchDraw, 8-bit palettes and text. Most
 * figure tests go through ExpectFigures, which draws each case on a fresh white bitmap with a red
 * brush and compares a character picture made through kLegend. The expected pictures show the
 * default pen drawing black one pixel wide. Text tests use TextDrawing, whose yellow brush and red
 * font tell the text cell apart from the ink and from the white outside it.
 */
#include "wbforms/graphics/Canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/Surface.h"
#include "wbforms/graphics/Bitmaps.h"

namespace wb {
namespace {

using test::CountColor;
using test::Filled;
using test::Picture;
using test::SamePixels;

// The characters Picture writes for each colour the tests expect in their pictures.
const std::map<TColor, char> kLegend = {{clWhite, '.'}, {clBlack, '#'}, {clRed, 'r'}, {clBlue, 'b'}, {clLime, 'g'}};

// One drawing on a white picture of the given size and the rows of characters it must produce, top
// row first.
struct FigureCase {
    const char* name;
    int32_t width;
    int32_t height;
    std::function<void(TCanvas&)> draw;
    std::vector<std::string> expected;
};

// A fresh bitmap for each case keeps one drawing from showing through in the next.
void ExpectFigures(const std::vector<FigureCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap = Filled(c.width, c.height, clWhite);
        TCanvas canvas(bitmap);
        canvas.Brush().SetColor(clRed);
        c.draw(canvas);
        EXPECT_EQ(Picture(bitmap, kLegend), c.expected);
    }
}

TEST(TCanvas, FiguresLeaveOutTheirRightAndBottomEdges) {
    // FillRect(1, 1, 5, 4) covers x 1..4 and y 1..3; a Rectangle's frame lies on that same area
    // and the brush fills inside it, and corners given in either order draw the same.
    ExpectFigures({
        {"fill", 7, 5, [](TCanvas& c) { c.FillRect(Rect(1, 1, 5, 4)); },
         {".......", ".rrrr..", ".rrrr..", ".rrrr..", "......."}},
        {"rectangle", 7, 5, [](TCanvas& c) { c.Rectangle(1, 1, 5, 4); },
         {".......", ".####..", ".#rr#..", ".####..", "......."}},
        {"rectangle given corner to corner backwards", 7, 5, [](TCanvas& c) { c.Rectangle(5, 4, 1, 1); },
         {".......", ".####..", ".#rr#..", ".####..", "......."}},
        {"fill of a rectangle turned inside out", 4, 2, [](TCanvas& c) { c.FillRect(Rect(3, 1, 1, 2)); },
         {"....", "...."}},
        {"rectangle of one pixel", 3, 3, [](TCanvas& c) { c.Rectangle(1, 1, 2, 2); },
         {"...", ".#.", "..."}},
        {"ellipse", 9, 7, [](TCanvas& c) { c.Ellipse(0, 0, 9, 7); },
         {"..#####..", ".#rrrrr#.", "#rrrrrrr#", "#rrrrrrr#", "#rrrrrrr#", ".#rrrrr#.", "..#####.."}},
    });
}

TEST(TCanvas, LinesLeaveOutTheirEndPoint) {
    auto line = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        return [=](TCanvas& c) {
            c.MoveTo(x0, y0);
            c.LineTo(x1, y1);
        };
    };
    // From (5, 1) to (1, 1) the pixels 5..2 are drawn; in the shallow case rows 0, 1 and 2 take x
    // 0..1, 2..4 and 5, and the end point (6, 2) is left out.
    ExpectFigures({
        {"to the right", 7, 3, line(1, 1, 5, 1), {".......", ".####..", "......."}},
        {"to the left", 7, 3, line(5, 1, 1, 1), {".......", "..####.", "......."}},
        {"down", 3, 5, line(1, 0, 1, 4), {".#.", ".#.", ".#.", ".#.", "..."}},
        {"diagonal", 5, 5, line(0, 0, 4, 4), {"#....", ".#...", "..#..", "...#.", "....."}},
        {"shallow", 7, 3, line(0, 0, 6, 2), {"##.....", "..###..", ".....#."}},
        {"steep, upwards", 3, 6, line(0, 5, 2, 0), {"...", "..#", ".#.", ".#.", "#..", "#.."}},
        {"no length", 3, 3, line(1, 1, 1, 1), {"...", "...", "..."}},
    });
}

// The second line starts at the first one's end, which it draws; the last pixel drawn is x 4.
TEST(TCanvas, LineToMovesThePen) {
    TBitmap bitmap = Filled(6, 3, clWhite);
    TCanvas canvas(bitmap);
    canvas.MoveTo(0, 1);
    canvas.LineTo(3, 1);
    EXPECT_EQ(canvas.PenPos().X, 3);
    canvas.LineTo(5, 1);
    // The corner where one line ends and the next begins is drawn once, by the second line.
    EXPECT_EQ(Picture(bitmap, kLegend), (std::vector<std::string>{"......", "#####.", "......"}));
}

TEST(TCanvas, WidePensCoverThePathAndThePixelsBeforeIt) {
    auto wide = [](int32_t width, TPenStyle style, std::function<void(TCanvas&)> draw) {
        return [=](TCanvas& c) {
            c.Pen().SetWidth(width);
            c.Pen().SetStyle(style);
            draw(c);
        };
    };
    auto line = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        return [=](TCanvas& c) {
            c.MoveTo(x0, y0);
            c.LineTo(x1, y1);
        };
    };
    // The frame runs over x 1..6 and y 1..5; the wider pen grows it outwards on the edge or
    // inwards with psInsideFrame.
    auto rectangle = [](TCanvas& c) { c.Rectangle(1, 1, 7, 6); };
    ExpectFigures({
        {"2 pixels, across", 8, 5, wide(2, psSolid, line(2, 2, 6, 2)),
         {"........", ".#####..", ".#####..", "........", "........"}},
        {"2 pixels, down", 5, 6, wide(2, psSolid, line(3, 1, 3, 5)),
         {"..##.", "..##.", "..##.", "..##.", "..##.", "....."}},
        {"3 pixels, across", 8, 5, wide(3, psSolid, line(2, 2, 5, 2)),
         {"........", ".#####..", ".#####..", ".#####..", "........"}},
        {"a dashed pen wider than 1 pixel draws solid", 30, 3, wide(2, psDash, line(1, 1, 28, 1)),
         {std::string(28, '#') + "..", std::string(28, '#') + "..", std::string(30, '.')}},
        {"rectangle, 2 pixels on its edge", 8, 7, wide(2, psSolid, rectangle),
         {"#######.", "#######.", "##rrr##.", "##rrr##.", "#######.", "#######.", "........"}},
        {"rectangle, 2 pixels inside the frame", 8, 7, wide(2, psInsideFrame, rectangle),
         {"........", ".######.", ".######.", ".##rr##.", ".######.", ".######.", "........"}},
        {"ellipse, 2 pixels inside the frame", 8, 8,
         wide(2, psInsideFrame, [](TCanvas& c) { c.Ellipse(0, 0, 8, 8); }),
         {"..####..", ".######.", "###rr###", "##rrrr##", "##rrrr##", "###rr###", ".######.", "..####.."}},
    });
}

TEST(TCanvas, DashesAre18PixelsWithGapsOf6RunningOnFromLineToLine) {
    const std::string dashes = std::string(18, '#') + std::string(6, '.') + std::string(18, '#') +
                               std::string(6, '.') + std::string(12, '#') + "..";
    auto dashed = [](std::function<void(TCanvas&)> draw) {
        return [=](TCanvas& c) {
            c.Pen().SetStyle(psDash);
            draw(c);
        };
    };
    // The pattern runs on through LineTo joins, so three lines draw just as one line does.
    ExpectFigures({
        {"one line", 62, 1, dashed([](TCanvas& c) {
             c.MoveTo(0, 0);
             c.LineTo(60, 0);
         }),
         {dashes}},
        {"three lines", 62, 1, dashed([](TCanvas& c) {
             c.MoveTo(0, 0);
             c.LineTo(10, 0);
             c.LineTo(20, 0);
             c.LineTo(60, 0);
         }),
         {dashes}},
        {"MoveTo starts the pattern again", 62, 1, dashed([](TCanvas& c) {
             c.MoveTo(0, 0);
             c.LineTo(20, 0);
             c.MoveTo(20, 0);
             c.LineTo(60, 0);
         }),
         {std::string(18, '#') + ".." + std::string(18, '#') + std::string(6, '.') + std::string(16, '#') + ".."}},
    });
}

// A picture with a different colour in every pixel, so that every change shows.
TBitmap Noise(int32_t width, int32_t height) {
    // The fixed seed makes every call return the same picture, which PenModes relies on when it
    // compares a drawn copy with an untouched one.
    TBitmap bitmap(width, height, pf24bit);
    std::mt19937 random(11);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) bitmap.SetPixel(x, y, static_cast<TColor>(random() & 0xFFFFFF));
    return bitmap;
}

// Strokes of every kind the previews draw: a closed path of lines and a tick. Where two lines
// of a wide pen meet, both cover the corner.
void Strokes(TCanvas& canvas) {
    canvas.MoveTo(0, 0);
    canvas.LineTo(0, 29);
    canvas.LineTo(39, 29);
    canvas.LineTo(39, 0);
    canvas.LineTo(0, 0);
    canvas.MoveTo(3, 3);
    canvas.LineTo(30, 20);
    canvas.LineTo(5, 25);
}

void OneLine(TCanvas& canvas) {
    canvas.MoveTo(3, 3);
    canvas.LineTo(30, 20);
}

void OneRectangle(TCanvas& canvas) { canvas.Rectangle(10, 2, 36, 27); }

// Each check runs for pen widths 1 to 3 in solid, dashed and inside-frame styles.
TEST(TCanvas, PenModes) {
    const TBitmap original = Noise(40, 30);
    for (const int32_t width : {1, 2, 3}) {
        for (const TPenStyle style : {psSolid, psDash, psInsideFrame}) {
            SCOPED_TRACE("width " + std::to_string(width) + ", style " + std::to_string(static_cast<int>(style)));
            // Draws the strokes times times with a black pen in the given mode on a fresh noise
            // picture, with a red brush for any fill.
            auto drawn = [&](void (*draw)(TCanvas&), TPenMode mode, int times) {
                TBitmap bitmap = Noise(40, 30);
                TCanvas canvas(bitmap);
                canvas.Brush().SetColor(clRed);
                canvas.Pen().SetWidth(width);
                canvas.Pen().SetStyle(style);
                canvas.Pen().SetMode(mode);
                canvas.Pen().SetColor(clBlack);
                for (int i = 0; i < times; ++i) draw(canvas);
                return bitmap;
            };
            // Drawing the same strokes twice inverts each pixel an even number of times.
            EXPECT_TRUE(SamePixels(drawn(Strokes, pmNot, 2), original)) << "inverting twice restores";
            EXPECT_TRUE(SamePixels(drawn(Strokes, pmNop, 1), original)) << "pmNop changes nothing";

            // One line, or one rectangle's frame over its fill, inverts exactly the pixels the
            // copying pen covers, each once, however wide the pen.
            const TBitmap filled = drawn(OneRectangle, pmNop, 1);
            // The copying pen marks each pixel it covers black; the inverting pen must turn
            // exactly those pixels to their complement in every channel and leave every other
            // pixel as it was.
            for (const auto& [draw, under] : {std::pair{&OneLine, &original}, std::pair{&OneRectangle, &filled}}) {
                const TBitmap copied = drawn(draw, pmCopy, 1);
                const TBitmap inverted = drawn(draw, pmNot, 1);
                int covered = 0;
                for (int32_t y = 0; y < 30; ++y)
                    for (int32_t x = 0; x < 40; ++x) {
                        const bool pen = copied.GetPixel(x, y) == clBlack;
                        covered += pen;
                        const TColor before = under->GetPixel(x, y);
                        EXPECT_EQ(inverted.GetPixel(x, y), pen ? before ^ 0xFFFFFF : before) << x << ", " << y;
                    }
                // Guards against a pass where the pen covered next to nothing.
                EXPECT_GT(covered, 20);
            }
        }
    }
}

TEST(TCanvas, FiguresFillWithTheBrushWhateverThePenMode) {
    // With pmNop the rectangle is only its fill; with pmNot its frame inverts the fill.
    TBitmap nop = Filled(8, 6, clWhite);
    TCanvas canvas(nop);
    canvas.Brush().SetColor(clRed);
    canvas.Pen().SetMode(pmNop);
    // The rectangle fills x 1..6 by y 1..4.
    canvas.Rectangle(1, 1, 7, 5);
    EXPECT_EQ(Picture(nop, kLegend), (std::vector<std::string>{"........", ".rrrrrr.", ".rrrrrr.", ".rrrrrr.",
                                                                ".rrrrrr.", "........"}));
    TBitmap inverted = Filled(8, 6, clWhite);
    TCanvas second(inverted);
    second.Brush().SetColor(clRed);
    second.Pen().SetMode(pmNot);
    // The 6 x 4 frame has 16 pixels and the inside 8; 16 cyan shows that the fill covers the frame
    // too and the frame inverts it.
    second.Rectangle(1, 1, 7, 5);
    const TColor cyan = clRed ^ 0xFFFFFF;
    EXPECT_EQ(CountColor(inverted, cyan), 16);
    EXPECT_EQ(CountColor(inverted, clRed), 8);
}

TEST(TCanvas, OriginAndClipRectangle) {
    TBitmap bitmap = Filled(10, 8, clWhite);
    TCanvas canvas(bitmap);
    // The origin moves canvas (0, 0) to device (3, 2), so the clip rectangle (0, 0, 4, 3) lies
    // over device x 3..6 and y 2..4.
    canvas.SetOrigin(Point(3, 2));
    canvas.SetClipRect(Rect(0, 0, 4, 3));
    EXPECT_EQ(canvas.ClipRect().Right, 4);
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(Rect(-100, -100, 100, 100));
    canvas.TextRect(Rect(-10, -10, 50, 50), 0, 0, "WWWW");
    canvas.MoveTo(-5, 0);
    canvas.LineTo(20, 0);
    canvas.Rectangle(2, 1, 30, 30);
    // Nothing outside the clip rectangle: device pixels 3..6 across, 2..4 down.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 10; ++x)
            if (x < 3 || x >= 7 || y < 2 || y >= 5) {
                EXPECT_EQ(bitmap.GetPixel(x, y), clWhite) << x << ", " << y;
            }
    EXPECT_EQ(bitmap.GetPixel(3, 2), clBlack);  // the line at the canvas's row 0
    // The rectangle's corner at canvas (2, 1) lands on device (5, 3).
    EXPECT_EQ(bitmap.GetPixel(5, 3), clBlack);  // the rectangle's frame

    // A clip rectangle beyond the bitmap is cut to it; a new bitmap resets origin and clip.
    canvas.SetClipRect(Rect(-50, -50, 500, 500));
    // The clip is cut to the bitmap in canvas coordinates: 0 - 3 = -3 on the left and 10 - 3 = 7
    // on the right.
    EXPECT_EQ(canvas.ClipRect().Left, -3);
    EXPECT_EQ(canvas.ClipRect().Right, 7);
    // Setting the bitmap again resets origin and clip to the whole picture.
    canvas.SetBitmap(&bitmap);
    EXPECT_EQ(canvas.Origin().X, 0);
    EXPECT_EQ(canvas.ClipRect().Right, 10);

    // Without a bitmap a canvas draws nothing and fails at nothing.
    TCanvas nowhere;
    nowhere.FillRect(Rect(0, 0, 10, 10));
    nowhere.LineTo(10, 10);
    nowhere.TextOut(0, 0, "text");
    // LineTo without a bitmap leaves the pen where it was.
    EXPECT_EQ(nowhere.PenPos().Y, 0);
}

TEST(TCanvas, FarCoordinatesAreClippedWithoutWalkingThem) {
    TBitmap bitmap = Filled(5, 5, clWhite);
    TCanvas canvas(bitmap);
    canvas.Pen().SetStyle(psDash);
    // 2^31 and 2 * 10^9 pixels of dashes lie before the picture: both leave the pattern 8
    // pixels into a dash at its left edge.
    canvas.MoveTo(INT32_MIN, 2);
    canvas.LineTo(INT32_MAX, 2);
    canvas.MoveTo(-2000000000, -2000000000);
    canvas.LineTo(2000000000, 2000000000);
    EXPECT_EQ(Picture(bitmap, kLegend), (std::vector<std::string>{"#....", ".#...", "#####", "...#.", "....#"}));
    // Figures far larger than the picture fill it.
    canvas.Ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    // The ellipse's fill, in the default brush, covers every pixel, painting over the lines drawn
    // before.
    EXPECT_EQ(CountColor(bitmap, clWhite), 25);
    canvas.Brush().SetColor(clRed);
    canvas.SetOrigin(Point(INT32_MAX, INT32_MAX));
    // With the origin at INT32_MAX the rectangle spans device -1 to INT32_MAX, so its frame lies
    // outside the picture and only red fill shows; this relies on the sum not overflowing.
    canvas.Rectangle(INT32_MIN, INT32_MIN, 0, 0);
    EXPECT_EQ(CountColor(bitmap, clRed), 25);
}

TEST(TCanvas, ColoursOfTheSystemSchemeAndTheTransparentMarker) {
    const struct {
        TColor color;
        TColor shown;
    } cases[] = {
        {clRed, clRed},
        {0x1FFFFFFF, clWhite},                          // the transparent marker
        {static_cast<TColor>(0x8000000F), clSilver},    // button face
        {static_cast<TColor>(0x80000005), clWhite},     // window
        {static_cast<TColor>(0x80000018), 0xE1FFFF},    // info background
        {static_cast<TColor>(0x80000063), clBlack},     // no such system colour
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        // ColorToRGB and the brush fill resolve each colour the same way.
        EXPECT_EQ(ColorToRGB(c.color), c.shown);
        TBitmap bitmap(2, 2);
        TCanvas canvas(bitmap);
        canvas.Brush().SetColor(c.color);
        canvas.FillRect(Rect(0, 0, 2, 2));
        EXPECT_EQ(bitmap.GetPixel(1, 1), c.shown);
    }
}

TEST(TCanvas, StretchDrawTakesThePixelUnderEachCentre) {
    TBitmap source(2, 2);
    source.SetPixel(0, 0, clRed);
    source.SetPixel(1, 0, clBlue);
    source.SetPixel(0, 1, clLime);
    source.SetPixel(1, 1, clBlack);
    TBitmap bitmap = Filled(6, 5, clWhite);
    TCanvas canvas(bitmap);
    // The 4 x 4 rectangle makes each source pixel 2 x 2.
    canvas.StretchDraw(Rect(1, 1, 5, 5), source);
    EXPECT_EQ(Picture(bitmap, kLegend),
              (std::vector<std::string>{"......", ".rrbb.", ".rrbb.", ".gg##.", ".gg##."}));
    canvas.SetClipRect(Rect(0, 0, 2, 6));
    canvas.StretchDraw(Rect(-1, 0, 5, 3), source);  // 3 x 1.5 pixels a source pixel, cut at 2
    // In the 6 x 3 rectangle from -1 each source pixel is 3 wide and 1.5 high: row 0's centre 0.5
    // maps to source row 0 and rows 1 and 2 to row 1, while the clip keeps only columns 0 and 1,
    // both from source column 0.
    EXPECT_EQ(Picture(bitmap, kLegend),
              (std::vector<std::string>{"rr....", "ggrbb.", "ggrbb.", ".gg##.", ".gg##."}));
}

TEST(TCanvas, EightBitBitmapsTakeTheNearestPaletteColour) {
    TBitmap bitmap(4, 1, pf8bit);
    bitmap.SetPalette({clBlack, clWhite, clRed});
    TCanvas canvas(bitmap);
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect(Rect(0, 0, 4, 1));
    canvas.Brush().SetColor(0x0000F0);  // nearly red
    canvas.FillRect(Rect(0, 0, 2, 1));
    canvas.Pen().SetMode(pmNot);
    // The line inverts x 1 and 2 only; its end point x 3 is left out.
    canvas.MoveTo(1, 0);
    canvas.LineTo(3, 0);
    // Red inverted is cyan, whose nearest colour here is white; white inverted is black.
    EXPECT_EQ(Picture(bitmap, {{clBlack, '#'}, {clWhite, '.'}, {clRed, 'r'}}), (std::vector<std::string>{"r.#."}));
}

// ---- Text ----

// Text drawn with a font on a white picture, the brush yellow.
struct TextDrawing {
    TBitmap bitmap;
    TCanvas canvas;

    TextDrawing(int32_t width, int32_t height, const std::string& face, int32_t fontHeight, TFontStyles style = {})
        : bitmap(Filled(width, height, clWhite)), canvas(bitmap) {
        canvas.Brush().SetColor(clYellow);
        canvas.Font().SetName(face);
        canvas.Font().SetHeight(fontHeight);
        canvas.Font().SetStyle(style);
        canvas.Font().SetColor(clRed);
    }
};

const char* const kFaces[] = {"ARIAL", "COURIER NEW", "MS Sans Serif"};

// A positive font height is the height of the whole cell, for any text including the empty one.
TEST(TCanvas, TextHeightIsTheCellHeight) {
    for (const char* face : kFaces) {
        for (const int32_t height : {8, 12, 13, 16, 18, 21, 27, 36}) {
            SCOPED_TRACE(std::string(face) + " " + std::to_string(height));
            TextDrawing text(1, 1, face, height);
            // Both calls give the same height, so TextHeight does not depend on the text.
            EXPECT_EQ(text.canvas.TextHeight("W"), height);
            EXPECT_EQ(text.canvas.TextHeight(""), height);
        }
        // A negative height is the character height; the cell adds the internal leading.
        TextDrawing text(1, 1, face, -11);
        EXPECT_GT(text.canvas.TextHeight("W"), 11);
        EXPECT_LE(text.canvas.TextHeight("W"), 15);
    }
}

// Widths add up with no adjustment between characters, the empty text is 0 wide and bold is never
// narrower.
TEST(TCanvas, TextWidthAddsTheCharacters) {
    for (const char* face : kFaces) {
        SCOPED_TRACE(face);
        TextDrawing text(1, 1, face, 16);
        const TCanvas& c = text.canvas;
        EXPECT_EQ(c.TextWidth(""), 0);
        EXPECT_GT(c.TextWidth("W"), 5);
        EXPECT_EQ(c.TextWidth("Wide text"), c.TextWidth("Wide") + c.TextWidth(" ") + c.TextWidth("text"));
        // Each high byte is drawn as a Latin-1 letter and has a width.
        EXPECT_GT(c.TextWidth("\xC4\xE9\xDF"), 0);  // Latin-1 letters
        TextDrawing bold(1, 1, face, 16, {fsBold});
        EXPECT_GE(bold.canvas.TextWidth("Wide text"), c.TextWidth("Wide text"));
    }
    TextDrawing courier(1, 1, "COURIER NEW", 16);
    // Courier New is fixed-pitch, so narrow and wide letters take the same width.
    EXPECT_EQ(courier.canvas.TextWidth("iiii"), courier.canvas.TextWidth("WWWW"));
}

// The texts of a UTF-8 page are drawn character by character, not byte by byte: a letter of
// two bytes is one glyph, as wide as the letter is.
TEST(TCanvas, DrawsUtf8TextByItsCharacters) {
    TextDrawing text(1, 1, "ARIAL", 16);
    TCanvas& c = text.canvas;
    // Seven bytes and four characters.
    const std::string lodz = "\xC5\x81\xC3\xB3" "d\xC5\xBA";  // Lodz with its own letters
    // Measured before SetTextUtf8, each of the seven bytes is its own glyph.
    const int32_t asLatin1 = c.TextWidth(lodz);
    c.SetTextUtf8(true);
    EXPECT_EQ(c.TextWidth("\xC5\x81"), c.TextWidth("L")) << "the L with stroke is as wide as L";
    EXPECT_EQ(c.TextWidth(lodz), c.TextWidth("\xC5\x81") + c.TextWidth("\xC3\xB3") +
                                     c.TextWidth("d") + c.TextWidth("\xC5\xBA"));
    EXPECT_NE(c.TextWidth(lodz), asLatin1);
    // A byte that is no UTF-8 is drawn as U+FFFD, never skipped.
    EXPECT_GT(c.TextWidth("\xE9"), 0);
}

// The cell is x 4..4+width by y 5..20, since a font height of 16 is the cell height; inside it
// every pixel is brush yellow or ink red, and outside nothing changes.
TEST(TCanvas, TextOutDrawsOnTheBrushInTheCellAndMovesThePen) {
    TextDrawing text(80, 30, "ARIAL", 16);
    const int32_t width = text.canvas.TextWidth("Hello");
    text.canvas.TextOut(4, 5, "Hello");
    // The pen moves past the text on its row.
    EXPECT_EQ(text.canvas.PenPos().X, 4 + width);
    EXPECT_EQ(text.canvas.PenPos().Y, 5);
    int ink = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 80; ++x) {
            const TColor color = text.bitmap.GetPixel(x, y);
            const bool inCell = x >= 4 && x < 4 + width && y >= 5 && y < 5 + 16;
            if (inCell)
                EXPECT_TRUE(color == clYellow || color == clRed) << x << ", " << y;
            else
                EXPECT_EQ(color, clWhite) << x << ", " << y;
            ink += color == clRed;
        }
    // Guards against text that drew no ink.
    EXPECT_GT(ink, 40);
}

TEST(TCanvas, TextRectFillsTheRectangleAndCutsTheText) {
    TextDrawing text(60, 30, "ARIAL", 16);
    // The text starts at (0, 2), outside the rectangle's left and top edges, so only the part
    // within (5, 5, 25, 18) shows, on the rectangle's yellow fill.
    text.canvas.TextRect(Rect(5, 5, 25, 18), 0, 2, "WWWWWW");
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            const TColor color = text.bitmap.GetPixel(x, y);
            if (x >= 5 && x < 25 && y >= 5 && y < 18)
                EXPECT_TRUE(color == clYellow || color == clRed) << x << ", " << y;
            else
                EXPECT_EQ(color, clWhite) << x << ", " << y;
        }
    EXPECT_GT(CountColor(text.bitmap, clRed), 20);
    // The same text unclipped is wider than the rectangle: the cut took ink away.
    TextDrawing whole(80, 30, "ARIAL", 16);
    whole.canvas.TextOut(0, 2, "WWWWWW");
    EXPECT_GT(CountColor(whole.bitmap, clRed), CountColor(text.bitmap, clRed));
}

// The rows of the text's cell whose every pixel, across the text's width, is ink.
std::vector<int32_t> FullRows(const TextDrawing& text, int32_t width, int32_t height) {
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < height; ++y)
        if (CountColor(text.bitmap, Rect(0, y, width, y + 1), clRed) == width) rows.push_back(y);
    return rows;
}

TEST(TCanvas, FontStyles) {
    const std::string sample = "Hi yo";
    TextDrawing regular(80, 30, "ARIAL", 27);
    regular.canvas.TextOut(0, 0, sample);
    const int32_t width = regular.canvas.TextWidth(sample);
    EXPECT_TRUE(FullRows(regular, width, 27).empty());

    TextDrawing underlined(80, 30, "ARIAL", 27, {fsUnderline});
    underlined.canvas.TextOut(0, 0, sample);
    const auto under = FullRows(underlined, width, 27);
    ASSERT_FALSE(under.empty());
    // Row 18 is two thirds of the 27-pixel cell.
    EXPECT_GT(under.front(), 27 * 2 / 3) << "below the baseline";

    TextDrawing struck(80, 30, "ARIAL", 27, {fsStrikeOut});
    struck.canvas.TextOut(0, 0, sample);
    const auto through = FullRows(struck, width, 27);
    ASSERT_FALSE(through.empty());
    // Between rows 6 and 20 of the cell, i.e. within the letters' height.
    EXPECT_GT(through.front(), 27 / 4);
    EXPECT_LT(through.back(), 27 * 3 / 4) << "through the letters";

    TextDrawing bold(80, 30, "ARIAL", 27, {fsBold});
    bold.canvas.TextOut(0, 0, sample);
    // Bold lays down more than a quarter more ink than regular.
    EXPECT_GT(CountColor(bold.bitmap, clRed), CountColor(regular.bitmap, clRed) * 5 / 4);

    TextDrawing italic(80, 30, "ARIAL", 27, {fsItalic});
    italic.canvas.TextOut(0, 0, sample);
    EXPECT_FALSE(SamePixels(italic.bitmap, regular.bitmap));
}

}  // namespace
}  // namespace wb
