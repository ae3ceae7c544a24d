// The palette bitmaps, drawn as 32 rows of 32 characters, top row first. Each character is one
// pixel, a colour of the 16-colour palette:
//
//   '#' black  'r' maroon  'g' green  'o' olive   'n' navy  'p' purple   't' teal  ' ' silver
//   '+' gray   'R' red     'G' lime   'Y' yellow  'B' blue  'M' fuchsia  'C' aqua  'w' white
//
// The drawings become bitmaps when the package is compiled: a row of another length or a
// character outside the legend stops the build.
#include "package/WbPaletteBitmaps.h"

#include <array>
#include <stdexcept>

#include "wbforms/host/SysUtils.h"

namespace wb {

namespace {

// The legend: the character of each palette index, and the palette's colours as red, green, blue.
constexpr std::string_view kLegend = "#rgonpt +RGYBMCw";
// Row i is the colour of kLegend[i], as red, green, blue. MakeBitmap writes the rows as the
// bitmap's colour table in this order, so the 4-bit pixel value i shows the colour of row i. The
// two arrays must stay in the same order.
constexpr uint8_t kColors[16][3] = {
    {0, 0, 0},       {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128},   // # r g o n
    {128, 0, 128},   {0, 128, 128}, {192, 192, 192},                         // p t ' '
    {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255},   // + R G Y B
    {255, 0, 255},   {0, 255, 255}, {255, 255, 255},                         // M C w
};

// The length of each drawn row and the number of rows in each drawing, also written as the width
// and the height.
constexpr int kSide = 32;
// The size of the Windows BITMAPINFOHEADER, which is the first thing written. No file header
// precedes it.
constexpr size_t kHeaderSize = 40;
// Sixteen colour table entries of four bytes each: blue, green, red and a zero byte.
constexpr size_t kPaletteSize = 16 * 4;
// 32 pixels at 4 bits each make 16 bytes. Bitmap rows are padded to multiples of 4 bytes, and 16
// already is one, so no padding bytes are written.
constexpr size_t kRowSize = kSide / 2;  // two pixels a byte, already a multiple of 4 bytes

using TBitmapBytes = std::array<uint8_t, kPaletteBitmapSize>;
// 40 + 64 + 32 * 16 = 616. The array size equals the number of bytes MakeBitmap writes, so its
// write position ends exactly at the last byte.
static_assert(kHeaderSize + kPaletteSize + kSide * kRowSize == kPaletteBitmapSize);

// The palette index of every character, -1 outside the legend: looked up once per pixel, so that
// the drawings stay well within the compiler's budget for constant evaluation.
constexpr std::array<int8_t, 256> kIndexOf = [] {
    // Filled with -1 first, so every character not in kLegend maps to -1.
    std::array<int8_t, 256> index{};
    index.fill(-1);
    // The position in kLegend becomes the palette index: '+' is at position 8, so kIndexOf['+'] =
    // 8. The cast to unsigned char keeps a char with its high bit set within 128..255 instead of
    // giving a negative index.
    for (size_t i = 0; i < kLegend.size(); ++i)
        index[static_cast<unsigned char>(kLegend[i])] = static_cast<int8_t>(i);
    return index;
}();

// A throw reached during constant evaluation makes the initializer of kBitmaps non-constant, which
// is how a bad character fails the build.
constexpr uint8_t PaletteIndex(char Pixel) {
    // The same unsigned cast as in the table's construction. ' ' yields 7 and 'w' yields 15.
    const int8_t index = kIndexOf[static_cast<unsigned char>(Pixel)];
    if (index < 0) throw std::invalid_argument("a pixel outside the legend");
    return static_cast<uint8_t>(index);
}

// Builds the 616 bytes in order: the header, the colour table, then the pixel rows bottom up.
// Rows[0] is the top row as drawn.
constexpr TBitmapBytes MakeBitmap(const std::string_view (&Rows)[kSide]) {
    TBitmapBytes bytes{};
    // The write position, advanced by put and by the pixel loop.
    size_t at = 0;
    // Writes the low Size bytes of value, least significant first, which is the byte order of the
    // bitmap header. put(40, 4) writes 28 00 00 00 in hex, and put(1, 2) writes 01 00.
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes[at++] = static_cast<uint8_t>(value >> (8 * i));
    };
    // The header's first field is its own size.
    put(kHeaderSize, 4);
    put(kSide, 4);              // width
    // A positive height marks a bottom-up bitmap, which is why the row loop starts from the last
    // drawn row.
    put(kSide, 4);              // height, positive: the bottom row comes first
    put(1, 2);                  // planes
    put(4, 2);                  // bits per pixel
    put(0, 4);                  // uncompressed
    // 32 rows of 16 bytes give 512.
    put(kSide * kRowSize, 4);   // size of the pixels
    put(0, 4);                  // pixels per metre, across and down
    put(0, 4);
    // All 16 colour table entries are in use.
    put(16, 4);                 // colours used
    put(0, 4);                  // colours important: all
    // Olive {128, 128, 0} becomes 0x808000 and is written as 00 80 80 00: blue, green, red, then
    // the zero byte.
    for (const auto& color : kColors) put(color[2] | color[1] << 8 | color[0] << 16, 4);
    // The last drawn row, which is the bottom of the picture, is written first, and the top row
    // last.
    for (int row = kSide - 1; row >= 0; --row) {
        // The length is checked before any pixel is read, so Rows[row][x + 1] stays within the 32
        // characters.
        if (Rows[row].size() != kSide) throw std::invalid_argument("a row that is not 32 pixels");
        // Two pixels go into each byte, the left one in the high 4 bits. "#w" gives 0 << 4 | 15 =
        // 0x0F, and " +" gives 7 << 4 | 8 = 0x78.
        for (int x = 0; x < kSide; x += 2)
            bytes[at++] = static_cast<uint8_t>(PaletteIndex(Rows[row][x]) << 4 |
                                               PaletteIndex(Rows[row][x + 1]));
    }
    // Here the write position stands at 616, the end of the array.
    return bytes;
}

// Pairs a name with its finished bitmap, and is the record WbFindPaletteBitmap searches.
struct TPaletteBitmap {
    // The key that lookups compare with SameText.
    const char* Name;
    TBitmapBytes Bytes;
};

// Every entry is built while compiling, 616 bytes each, so a wrong row length or a character
// outside the legend in any drawing stops the constant initialization. The order of the entries is
// the order in which WbPaletteBitmapNames lists them.
constexpr TPaletteBitmap kBitmaps[] = {
    // A web page: a sheet with a folded corner, a title bar, a picture and lines of text.
    {"TWBPAGE", MakeBitmap({
        "                                ",
        "     ################           ",
        "     #wwwwwwwwwwwwww##          ",
        "     #wnnnnnnnnnnnww#w#         ",
        "     #wnwwwwwwnnnnww#ww#        ",
        "     #wnnnnnnnnnnnww#www#       ",
        "     #wwwwwwwwwwwwww#wwww#      ",
        "     #wwwwwwwwwwwwww#######     ",
        "     #w+++++++++++wwwwwwww#+    ",
        "     #wwwwwwwwwwwwwwwwwwww#+    ",
        "     #wwwwwwwwwwwwwwwwwwww#+    ",
        "     #wCCCCCCCw+++++++++ww#+    ",
        "     #wCCCYYCCwwwwwwwwwwww#+    ",
        "     #wCCCYYCCw+++++++wwww#+    ",
        "     #wCCCCCCCwwwwwwwwwwww#+    ",
        "     #wGGGGGGGw+++++++++ww#+    ",
        "     #wGGGGGGGwwwwwwwwwwww#+    ",
        "     #wGGGGGGGw++++++wwwww#+    ",
        "     #wwwwwwwwwwwwwwwwwwww#+    ",
        "     #wwwwwwwwwwwwwwwwwwww#+    ",
        "     #w+++++++++++++++++ww#+    ",
        "     #wwwwwwwwwwwwwwwwwwww#+    ",
        "     #w++++++++++++++wwwww#+    ",
        "     #wwwwwwwwwwwwwwwwwwww#+    ",
        "     #w++++++++++++++++www#+    ",
        "     #wwwwwwwwwwwwwwwwwwww#+    ",
        "     #wBBBBBBBBww+++++++ww#+    ",
        "     #wwwwwwwwwwwwwwwwwwww#+    ",
        "     #wwwwwwwwwwwwwwwwwwww#+    ",
        "     #wwwwwwwwwwwwwwwwwwww#+    ",
        "     ######################+    ",
        "      ++++++++++++++++++++++    ",
    })},
    // An image map: a picture with two outlined areas and the pointing hand of a link.
    {"TWBIMAGEMAP", MakeBitmap({
        "                                ",
        " ############################## ",
        " #CCCCCCCCCCCCCCCCCCCCCCCCCCCC# ",
        " #CCCCCCCCCCCCCCCCCCCCCCCCCCCC# ",
        " #CRCRCRCRCRCRCRCCCCCCCCCCCCCC# ",
        " #CCCCCCYYYCCCCCCCCCCCCCCCCCCC# ",
        " #CRCCCYYYYYCCCRCCCCCCCCCCCCCC# ",
        " #CCCCYYYYYYYCCCCCCCCCCCCCCCCC# ",
        " #CRCCYYYY##YCCRCCCCCCCCCCCCCC# ",
        " #CCCCYYY#ww#CCCCCCCCCCCCCCCCC# ",
        " #CRCCCYY#ww#CCRCCCCCCCCCCCCCC# ",
        " #CCCCCCY#ww###CCCCCCCCCCCCCCC# ",
        " #CRCCCCC#ww#ww##CCCCCCCCCCCCC# ",
        " #CCCCCC##ww#ww#w#CCCCCCCCCCCC# ",
        " #CRCCCC#wwwwwwww#CCCCCCCCCCCC# ",
        " #CCCCCC#wwwwwwww#CCCCCCCCCCCC# ",
        " #CRCRCRC#wwwwww#CCCCCCCCCCCCC# ",
        " #CCCCCCCC#wwwww#BCBCBCBCBCBBC# ",
        " #CCCCCCCC#######CCCCCCCCCCCCC# ",
        " #CCCCGGGGGGGCCCCBCCCCCCCCCCBC# ",
        " #CCCGGGGGGGGGCCCCCCCCCCCCCCCC# ",
        " #CCGGGGGGGGGGGGCBCCCCCCCCCCBC# ",
        " #CGGGGGGGGGGGGGGCCCCCCCCCCCCC# ",
        " #ggGGGGGGGGGGGGGBCCggggggCCBC# ",
        " #gggGGGGGGGGGGGGGGggggggggCGG# ",
        " #ggggGGGGGGGGGGGBggggggggggBG# ",
        " #ggggggGGGGGGGGgggggggggggggg# ",
        " #gggggggGGGGGGggBgBgBgBgBgBBg# ",
        " #gggggggggggggggggggggggggggg# ",
        " #gggggggggggggggggggggggggggg# ",
        " ############################## ",
        "                                ",
    })},
    // A panel: a raised slab holding a smaller panel.
    {"TWBPANEL", MakeBitmap({
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "  wwwwwwwwwwwwwwwwwwwwwwwwwww#  ",
        "  w                         +#  ",
        "  w CCCCCCCCCCCCCCCCCCCCCCC +#  ",
        "  w Ctttttttttttttttttttttt +#  ",
        "  w Ctttttttttttttttttttttt +#  ",
        "  w Ctttttttttttttttttttttt +#  ",
        "  w Ctttwwwwwwwwwwwwww#tttt +#  ",
        "  w CtttwYYYYYYYYYYYY+#tttt +#  ",
        "  w CtttwYYYYYYYYYYYY+#tttt +#  ",
        "  w CtttwYooooooooooY+#tttt +#  ",
        "  w CtttwYYYYYYYYYYYY+#tttt +#  ",
        "  w CtttwYoooooooYYYY+#tttt +#  ",
        "  w CtttwYYYYYYYYYYYY+#tttt +#  ",
        "  w CtttwYoooooooooYY+#tttt +#  ",
        "  w CtttwYYYYYYYYYYYY+#tttt +#  ",
        "  w Ctttw+++++++++++++#tttt +#  ",
        "  w Cttt###############tttt +#  ",
        "  w Ctttttttttttttttttttttt +#  ",
        "  w Ctttttttttttttttttttttt +#  ",
        "  w Ctttttttttttttttttttttt +#  ",
        "  w Ctttttttttttttttttttttt +#  ",
        "  w                         +#  ",
        "  w++++++++++++++++++++++++++#  ",
        "  ############################  ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
    })},
    // Formatted text: a large letter, small letters and lines of text in several styles.
    {"TWBTEXT", MakeBitmap({
        "++++++++++++++++++++++++++++++++",
        "+wwwwwwwwwwwwwwwwwwwwwwwwwwwwww+",
        "+wwwwwwwwwwwwwwwwwwwwwwwwwwwwww+",
        "+wwwwwwnnwwwwwwwwwwwwwwwwwwwwww+",
        "+wwwwwwnnwwwwwwwwwwwwwwwwwwwwww+",
        "+wwwwwnnnnwwwwwwwwwwwwwwwwwwwww+",
        "+wwwwwnwwnwwwwwwwwwwwwwwwwwwwww+",
        "+wwwwnnwwnnwwwwwwwwwwwwwwwwwwww+",
        "+wwwwnwwwwnwwwwwwwwnwwwwwwwwwww+",
        "+wwwnnnnnnnnwwwnnwwnwwwwnnwwwww+",
        "+wwwnnwwwwnnwwwwwnwnnnwnwwwwwww+",
        "+wwnnwwwwwwnnwwnwnwnwnwnwwwwwww+",
        "+wwnnwwwwwwnnwwwnnwnnnwwnnwwwww+",
        "+wwwwwwwwwwwwwwwwwwwwwwwwwwwwww+",
        "+wwwwwwwwwwwwwwwwwwwwwwwwwwwwww+",
        "+wwwwwwwwwwwwwwwwwwwwwwwwwwwwww+",
        "+ww##########################ww+",
        "+ww##########################ww+",
        "+wwwwwwwwwwwwwwwwwwwwwwwwwwwwww+",
        "+wwwwwwwwwwwwwwwwwwwwwwwwwwwwww+",
        "+ww####################wwwwwwww+",
        "+wwwwwwwwwwwwwwwwwwwwwwwwwwwwww+",
        "+wwwwwwwwwwwwwwwwwwwwwwwwwwwwww+",
        "+wwRRRRRRRRRRRRRRRRRRRRRRRwwwww+",
        "+wwwwwwwwwwwwwwwwwwwwwwwwwwwwww+",
        "+wwwwwwwwwwwwwwwwwwwwwwwwwwwwww+",
        "+wwBBBBBBBBBBBBBBBwwwwwwwwwwwww+",
        "+wwBBBBBBBBBBBBBBBwwwwwwwwwwwww+",
        "+wwwwwwwwwwwwwwwwwwwwwwwwwwwwww+",
        "+wwwwwwwwwwwwwwwwwwwwwwwwwwwwww+",
        "+wwwwwwwwwwwwwwwwwwwwwwwwwwwwww+",
        "++++++++++++++++++++++++++++++++",
    })},
    // An input form: a window with two labelled fields and a button.
    {"TWBINPUTFORM", MakeBitmap({
        "                                ",
        " tttttttttttttttttttttttttttttt ",
        " tttttttttttttttttttttttttttttt ",
        " tttttttttttttttttttttttttttttt ",
        " ttttwwwwwwwwwwwttttttttttttttt ",
        " ttttwwwwwwwwtttttttttttttttttt ",
        " tttttttttttttttttttttttttttttt ",
        " tt                          tt ",
        " tt                          tt ",
        " tt        ++++++++++++++++w tt ",
        " tt        +############## w tt ",
        " tt ###### +#wwwwwwwwwwwww w tt ",
        " tt        +#wwwwwwwwwwwww w tt ",
        " tt        +               w tt ",
        " tt        wwwwwwwwwwwwwwwww tt ",
        " tt                          tt ",
        " tt        ++++++++++++++++w tt ",
        " tt        +############## w tt ",
        " tt ###### +#wwwwwwwwwwwww w tt ",
        " tt        +#wwwwwwwwwwwww w tt ",
        " tt        +               w tt ",
        " tt        wwwwwwwwwwwwwwwww tt ",
        " tt                          tt ",
        " tt             wwwwwwwwwww# tt ",
        " tt             w         +# tt ",
        " tt             w  ###### +# tt ",
        " tt             w++++++++++# tt ",
        " tt             ############ tt ",
        " tt                          tt ",
        " tttttttttttttttttttttttttttttt ",
        " tttttttttttttttttttttttttttttt ",
        "                                ",
    })},
    // A check box: a sunken box with a check mark, and its label.
    {"TWBCHECKBOX", MakeBitmap({
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "   +++++++++++++++w             ",
        "   +############# w             ",
        "   +#wwwwwwwwwwww w             ",
        "   +#wwwwwwwwww#w w             ",
        "   +#wwwwwwwww##w w             ",
        "   +#wwwwwwww###w w             ",
        "   +#w#wwwww###ww w             ",
        "   +#w##www###www w  #########  ",
        "   +#w###w###wwww w  #######    ",
        "   +#ww#####wwwww w             ",
        "   +#www###wwwwww w             ",
        "   +#wwww#wwwwwww w             ",
        "   +#wwwwwwwwwwww w             ",
        "   +#wwwwwwwwwwww w             ",
        "   +              w             ",
        "   wwwwwwwwwwwwwwww             ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
    })},
    // A text input field: a sunken field with text and the text cursor.
    {"TWBTEXTINPUTFIELD", MakeBitmap({
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        " +++++++++++++++++++++++++++++w ",
        " +########################### w ",
        " +#wwwwwwwwwwwwwwwwwwwwwwwwww w ",
        " +#wwwwwwwwwwwwww###wwwwwwwww w ",
        " +#wwwwww#wwwwwwww#wwwwwwwwww w ",
        " +#ww##ww#wwww##ww#wwwwwwwwww w ",
        " +#wwww#w###w#wwww#wwwwwwwwww w ",
        " +#ww#w#w#w#w#wwww#wwwwwwwwww w ",
        " +#www##w###ww##ww#wwwwwwwwww w ",
        " +#wwwwwwwwwwwwwww#wwwwwwwwww w ",
        " +#wwwwwwwwwwwwww###wwwwwwwww w ",
        " +#wwwwwwwwwwwwwwwwwwwwwwwwww w ",
        " +                            w ",
        " wwwwwwwwwwwwwwwwwwwwwwwwwwwwww ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
    })},
    // A text area: a tall field with several lines and a scroll bar.
    {"TWBTEXTAREA", MakeBitmap({
        "                                ",
        " +++++++++++++++++++++++++++++w ",
        " +########################### w ",
        " +#wwwwwwwwwwwwwwwwwwwwwwwww# w ",
        " +#wwwwwwwwwwwwwwwwwwwww   +# w ",
        " +#w#################www ##+# w ",
        " +#wwwwwwwwwwwwwwwwwwwww##### w ",
        " +#wwwwwwwwwwwwwwwwwwwww++++# w ",
        " +#w#############wwwwww###### w ",
        " +#wwwwwwwwwwwwwwwwwwwww w w  w ",
        " +#wwwwwwwwwwwwwwwwwwwwwwwww# w ",
        " +#w##################ww   +# w ",
        " +#wwwwwwwwwwwwwwwwwwwww   +# w ",
        " +#wwwwwwwwwwwwwwwwwwwww   +# w ",
        " +#w##########wwwwwwwwww++++# w ",
        " +#wwwwwwwwwwwwwwwwwwww###### w ",
        " +#wwwwwwwwwwwwwwwwwwww w w w w ",
        " +#w################wwww w w  w ",
        " +#wwwwwwwwwwwwwwwwwwww w w w w ",
        " +#wwwwwwwwwwwwwwwwwwwww w w  w ",
        " +#w############wwwwwww w w w w ",
        " +#wwwwwwwwwwwwwwwwwwwww w w  w ",
        " +#wwwwwwwwwwwwwwwwwwww w w w w ",
        " +#w#################wwwwwww# w ",
        " +#wwwwwwwwwwwwwwwwwwwww   +# w ",
        " +#wwwwwwwwwwwwwwwwwwwww##### w ",
        " +#w#######wwwwwwwwwwwww ##+# w ",
        " +#wwwwwwwwwwwwwwwwwwwww++++# w ",
        " +#wwwwwwwwwwwwwwwwwwww###### w ",
        " +                            w ",
        " wwwwwwwwwwwwwwwwwwwwwwwwwwwwww ",
        "                                ",
    })},
    // A submit button: a button labelled OK and the mouse pointer on it.
    {"TWBSUBMITBUTTON", MakeBitmap({
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        " ############################## ",
        " #wwwwwwwwwwwwwwwwwwwwwwwwwww## ",
        " #w                         +## ",
        " #w                         +## ",
        " #w      ####    ##  ##     +## ",
        " #w     ##  ##   ## ##      +## ",
        " #w     ##  ##   ####       +## ",
        " #w     ##  ##   ###        +## ",
        " #w     ##  ##   ####       +## ",
        " #w     ##  ##   ## ##      +## ",
        " #w      ####    ##  ##     +## ",
        " #w                   ##    +## ",
        " #w                   #w#   +## ",
        " #w+++++++++++++++++++#ww#+++## ",
        " ######################www##### ",
        " ######################wwww#### ",
        "                      #wwwww#   ",
        "                      #www####  ",
        "                      #w#w#     ",
        "                      ## #w#    ",
        "                          #w#   ",
        "                           ##   ",
        "                                ",
        "                                ",
    })},
    // A radio button: a sunken circle with its dot, and its label.
    {"TWBRADIOBUTTON", MakeBitmap({
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "        ++++++                  ",
        "      ++++##++++                ",
        "     ++###ww###+w               ",
        "    ++##wwwwww# ww              ",
        "    +##wwwwwwww  w              ",
        "   ++#www####www ww             ",
        "   ++#ww######ww ww             ",
        "   +#www######www w  #########  ",
        "   +#www######www w  #######    ",
        "   ++#ww######ww ww             ",
        "   ++#www####www ww             ",
        "    +##wwwwwwww  w              ",
        "    ++  wwwwww  ww              ",
        "     ww   ww   ww               ",
        "      wwww  wwww                ",
        "        wwwwww                  ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
    })},
    // A list box: lines of a list, one selected, and a scroll bar.
    {"TWBLISTBOX", MakeBitmap({
        "                                ",
        "                                ",
        " +++++++++++++++++++++++++++++w ",
        " +########################### w ",
        " +#wwwwwwwwwwwwwwwwwwwwwwwww# w ",
        " +#wwwwwwwwwwwwwwwwwwwww   +# w ",
        " +#w##############wwwwww ##+# w ",
        " +#wwwwwwwwwwwwwwwwwwwww##### w ",
        " +#wwwwwwwwwwwwwwwwwwwww++++# w ",
        " +#wwwwwwwwwwwwwwwwwwww###### w ",
        " +#w###########wwwwwwww w w w w ",
        " +#wwwwwwwwwwwwwwwwwwwww w w  w ",
        " +#nnnnnnnnnnnnnnnnnnnnwwwww# w ",
        " +#nnnnnnnnnnnnnnnnnnnnw   +# w ",
        " +#nwwwwwwwwwwwwwnnnnnnw   +# w ",
        " +#nnnnnnnnnnnnnnnnnnnnw   +# w ",
        " +#nnnnnnnnnnnnnnnnnnnnw++++# w ",
        " +#wwwwwwwwwwwwwwwwwwww###### w ",
        " +#w#############wwwwww w w w w ",
        " +#wwwwwwwwwwwwwwwwwwwww w w  w ",
        " +#wwwwwwwwwwwwwwwwwwww w w w w ",
        " +#wwwwwwwwwwwwwwwwwwwww w w  w ",
        " +#w#########wwwwwwwwwwwwwww# w ",
        " +#wwwwwwwwwwwwwwwwwwwww   +# w ",
        " +#wwwwwwwwwwwwwwwwwwwww##### w ",
        " +#wwwwwwwwwwwwwwwwwwwww ##+# w ",
        " +#w############wwwwwwww++++# w ",
        " +#wwwwwwwwwwwwwwwwwwww###### w ",
        " +                            w ",
        " wwwwwwwwwwwwwwwwwwwwwwwwwwwwww ",
        "                                ",
        "                                ",
    })},
    // An applet: a steaming cup in a window.
    {"TWBJAVAAPPLET", MakeBitmap({
        "                                ",
        " ############################## ",
        " #nnnnnnnnnnnnnnnnnnnnnnnnnnnn# ",
        " #nnnnnnnnnnnnnnnnnnnnnnnn   n# ",
        " #nnnnnnnnnnnnnnnnnnnnnnnn   n# ",
        " #nnnnnnnnnnnnnnnnnnnnnnnnnnnn# ",
        " #wwwwwwwwwwwwwwwwwwwwwwwwwwww# ",
        " #wwwwwwwwwwwwwwwwwwwwwwwwwwww# ",
        " #wwwwwwwww+www+ww+wwwwwwwwwww# ",
        " #wwwwwwwww+ww+www+wwwwwwwwwww# ",
        " #wwwwwwww+www+wwww+wwwwwwwwww# ",
        " #wwwwwwww+wwww+www+wwwwwwwwww# ",
        " #wwwwwwwww+www+ww+wwwwwwwwwww# ",
        " #wwwwwwwww+ww+www+wwwwwwwwwww# ",
        " #wwwwwwww+www+wwww+wwwwwwwwww# ",
        " #wwwwwwwwwwwwwwwwwwwwwwwwwwww# ",
        " #wwwwwooooooooooooooowwwwwwww# ",
        " #wwwwwrrrrrrrrrrrrrrrwwwwwwww# ",
        " #wwwwwrrrrrrrrrrrrrrrrrrrwwww# ",
        " #wwwwwrrrrrrrrrrrrrrrrwwrwwww# ",
        " #wwwwwrrrrrrrrrrrrrrrrwwrwwww# ",
        " #wwwwwrrrrrrrrrrrrrrrrwwrwwww# ",
        " #wwwwwrrrrrrrrrrrrrrrrrrrwwww# ",
        " #wwwwwrrrrrrrrrrrrrrrwwwwwwww# ",
        " #wwwwwrrrrrrrrrrrrrrrwwwwwwww# ",
        " #wwwwwrrrrrrrrrrrrrrrwwwwwwww# ",
        " #wwwwwwrrrrrrrrrrrrrwwwwwwwww# ",
        " #ww+++++++++++++++++++++++www# ",
        " #www+++++++++++++++++++++wwww# ",
        " #wwwwwwwwwwwwwwwwwwwwwwwwwwww# ",
        " ############################## ",
        "                                ",
    })},
    // An image: a framed picture of the sun over green hills.
    {"TWBIMAGE", MakeBitmap({
        "                                ",
        "                                ",
        "                                ",
        " wwwwwwwwwwwwwwwwwwwwwwwwwwwww# ",
        " w                           +# ",
        " w                           +# ",
        " w  ######################## +# ",
        " w  #CCCCCCCCCCCCCCCCCCCCCC# +# ",
        " w  #CCCCCCCCCCCCCCCCCCCCCC# +# ",
        " w  #CCCCCCCCCCCCCCCCCCCCCC# +# ",
        " w  #CCCCCCYYYCCCCCCCCCCCCC# +# ",
        " w  #CCCCCYYYYYCCCCCCCCCCCC# +# ",
        " w  #CCCCYYYYYYYCCCCCCCCCCC# +# ",
        " w  #CCCCYYYYYYYCCCCCCCCCCC# +# ",
        " w  #CCCCGGGGGGGCCCCCCCCCCC# +# ",
        " w  #CCCGGGGGGGGGCCCCCCCCCC# +# ",
        " w  #CCGGGGGGGGGGGGCCCCCCCC# +# ",
        " w  #CGGGGGGGGGGGGGGCCCCCCC# +# ",
        " w  #ggGGGGGGGGGGGGGGCCgggg# +# ",
        " w  #gggGGGGGGGGGGGGGGggggg# +# ",
        " w  #ggggGGGGGGGGGGGggggggg# +# ",
        " w  #ggggggGGGGGGGGgggggggg# +# ",
        " w  #gggggggGGGGGGggggggggg# +# ",
        " w  #gggggggggggggggggggggg# +# ",
        " w  #gggggggggggggggggggggg# +# ",
        " w  ######################## +# ",
        " w                           +# ",
        " w++++++++++++++++++++++++++++# ",
        " ############################## ",
        "                                ",
        "                                ",
        "                                ",
    })},
    // A drop-down list: a field with its arrow button and the list dropped below.
    {"TWBDROPDOWNLIST", MakeBitmap({
        "                                ",
        "                                ",
        "                                ",
        " +++++++++++++++++++++++++++++w ",
        " +########################### w ",
        " +#wwwwwwwwwwwwwwwwwwwwwwwww# w ",
        " +#wwwwwwwwwwwwwwwwww      +# w ",
        " +#w#############wwww #####+# w ",
        " +#w###########wwwwww  ### +# w ",
        " +#wwwwwwwwwwwwwwwwww   #  +# w ",
        " +#wwwwwwwwwwwwwwwwww+++++++# w ",
        " +                  ######### w ",
        " wwwwwwwwwwwwwwwwwwwwwwwwwwwwww ",
        " ############################## ",
        " #wwwwwwwwwwwwwwwwwwwwwwwwwwww# ",
        " #wwwwwwwwwwwwwwwwwwwwwwwwwwww# ",
        " #ww###############wwwwwwwwwww# ",
        " #wwwwwwwwwwwwwwwwwwwwwwwwwwww# ",
        " #wwwwwwwwwwwwwwwwwwwwwwwwwwww# ",
        " #nnnnnnnnnnnnnnnnnnnnnnnnnnnn# ",
        " #nnnnnnnnnnnnnnnnnnnnnnnnnnnn# ",
        " #nnwwwwwwwwwwwwwwwwwnnnnnnnnn# ",
        " #nnnnnnnnnnnnnnnnnnnnnnnnnnnn# ",
        " #nnnnnnnnnnnnnnnnnnnnnnnnnnnn# ",
        " #wwwwwwwwwwwwwwwwwwwwwwwwwwww# ",
        " #wwwwwwwwwwwwwwwwwwwwwwwwwwww# ",
        " #ww############wwwwwwwwwwwwww# ",
        " #wwwwwwwwwwwwwwwwwwwwwwwwwwww# ",
        " #wwwwwwwwwwwwwwwwwwwwwwwwwwww# ",
        " ############################## ",
        "                                ",
        "                                ",
    })},
    // The CGI gateway: a terminal with a prompt, and a gear.
    {"TWBCGI", MakeBitmap({
        "                                ",
        "                                ",
        "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwww#",
        "w                             +#",
        "w nnnnnnnnnnnnnnnnnnnnnnnnnnnn+#",
        "w nnnnnnnnnnnnnnnnnnnnnnnnwwwn+#",
        "w nnnnnnnnnnnnnnnnnnnnnnnnnnnn+#",
        "w ############################+#",
        "w ############################+#",
        "w ##GGG#GGG#GGG###############+#",
        "w ##G###G####G################+#",
        "w ##G###G#G##G################+#",
        "w ##G###G#G##G################+#",
        "w ##GGG#GGG#GGG###############+#",
        "w ####################  ######+#",
        "w ################  ##  ##  ##+#",
        "w ##G#############          ##+#",
        "w ###G#############        ###+#",
        "w ####G############   ##   ###+#",
        "w ###G###########    ####    #+#",
        "w ##G###GGG######    ####    #+#",
        "w #################   ##   ###+#",
        "w #################        ###+#",
        "w ################          ##+#",
        "w ################  ##  ##  ##+#",
        "w ####################  ######+#",
        "w ############################+#",
        "w ############################+#",
        "w++++++++++++++++++++++++++++++#",
        "################################",
        "                                ",
        "                                ",
    })},
    // A file field: a document with an arrow going up, over a name box and its button.
    {"TWBFILEINPUTFIELD", MakeBitmap({
        "                                ",
        "                                ",
        "           ########             ",
        "           #wwwwww##            ",
        "           #wwwwww#w#           ",
        "           #wwwwww####          ",
        "           #wwwwBwwww#          ",
        "           #wwwBBBwww#          ",
        "           #wwBwBwBww#          ",
        "           #wwwwBwwww#          ",
        "           #wwwwBwwww#          ",
        "           #wwwwBwwww#          ",
        "           #wwwwwwwww#          ",
        "           ###########          ",
        "                                ",
        " ++++++++++++++++++ wwwwwwwwww# ",
        " +################w w        +# ",
        " +#wwwwwwwwwwwwwwww w        +# ",
        " +#wwwwwwwwwwwwwwww w        +# ",
        " +#wwwwwwwwwwwwwwww w ## ## #+# ",
        " +#wwwwwwwwwwwwwwww w ## ## #+# ",
        " +#wwwwwwwwwwwwwwww w        +# ",
        " +#wwwwwwwwwwwwwwww w        +# ",
        " +                w w++++++++## ",
        " wwwwwwwwwwwwwwwwww ########### ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
    })},
};

}  // namespace

// Searches the entries in order with SameText and returns the bytes of the first match. When no
// name matches, it returns an empty span, which WbPackageFindBitmap turns into a null pointer and
// a size of 0. The span refers to the static table, so it stays valid for the program's life.
std::span<const uint8_t> WbFindPaletteBitmap(std::string_view Name) {
    for (const TPaletteBitmap& bitmap : kBitmaps)
        if (SameText(bitmap.Name, Name)) return bitmap.Bytes;
    return {};
}

// Lists the names in the table's order. Each view refers to a string literal, so it never dangles.
std::vector<std::string_view> WbPaletteBitmapNames() {
    std::vector<std::string_view> names;
    for (const TPaletteBitmap& bitmap : kBitmaps) names.push_back(bitmap.Name);
    return names;
}

}  // namespace wb
