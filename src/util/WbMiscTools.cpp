/*
 * Text, colour, naming and image helpers for the components' HTML output. Text goes out through
 * WbEscapeHTML or WbMakeLatinHTML, and browser requests come back in through WbRequestTextToUTF8;
 * both choose UTF-8 handling or Latin-1/windows-1252 handling from the page's charset. A picture
 * becomes either a GIF file in the internal image directory, named from the seeded random
 * generator and returned under the external path, or an inline base64 data URI.
 * WbCleanupTempResources later deletes old files with the same "AG*.gif" names. WbMiscToolsStart
 * seeds the generator, resets the unique-ID counter and sets both image paths, and WbMiscToolsStop
 * clears the paths again.
 */
#include "wbforms/util/WbMiscTools.h"

#include "wbforms/host/SysUtils.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <memory>
#include <string_view>

#include "host/Arithmetic.h"
#include "wbforms/content/WbFont.h"
#include "wbforms/gif/WbGifMaker.h"

namespace wb {

namespace {

// The HTML 3.2 entity names of the Latin-1 characters 160 to 255, in code order.
constexpr std::array<const char*, 96> kLatinEntities = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Any character that is not a hexadecimal digit counts as 0, so Wbhextoint never fails on bad
// input.
int32_t HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// Shared by every caller in the process, in any thread (the designer renders its page in its
// check's thread while it serves it); the package's start sets it to 0.
std::atomic<int32_t> gUniqueIDCounter{0};

// A directory path that ends in "/" when set by WbMiscToolsStart; new file names are appended to
// it directly, and an empty value makes WbGenerateServerImage return "".
std::string gInternalImagePath;
// The prefix put before each returned server image name, so the page links to the file through the
// web server's path rather than the disk path.
std::string gExternalImagePath;

// ---- Random file names ----

constexpr uint64_t kRandomRange = 99999999;  // numbers 0 to 99,999,998
// After this many name collisions in a row, WriteUnderNewName passes the creation error on.
constexpr int kMaxNameAttempts = 100;

// Generator state, advanced on every draw; gRandomSeeded stays false until WbRandSeed runs, and
// the first RandomNumber call then seeds it from the clock.
uint64_t gRandomState = 0;
bool gRandomSeeded = false;

// Adds a fixed increment to State and scrambles the result, so each call both moves the state on
// and returns a well-mixed 64-bit value.
uint64_t SplitMix64(uint64_t& State) {
    uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Seconds and nanoseconds folded into one signed count, so that two times can be compared by
// subtraction.
int64_t ClockNanoseconds(clockid_t Clock) {
    timespec now{};
    clock_gettime(Clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Two processes started in the same second still get different seeds: the process id is mixed
// in with the clock.
void SeedFromClock() {
    // The first draw is taken from the wall clock alone; the advanced mixer then takes the process
    // id in its upper half and the monotonic clock, and the two draws are combined into the seed.
    uint64_t mixer = static_cast<uint64_t>(ClockNanoseconds(CLOCK_REALTIME));
    const uint64_t a = SplitMix64(mixer);
    mixer ^= static_cast<uint64_t>(getpid()) << 32;
    mixer ^= static_cast<uint64_t>(ClockNanoseconds(CLOCK_MONOTONIC));
    WbRandSeed(a ^ SplitMix64(mixer));
}

uint64_t RandomNumber() {
    // Callers that never used WbRandSeed still get a seeded generator on their first name.
    if (!gRandomSeeded) SeedFromClock();
    return SplitMix64(gRandomState) % kRandomRange;
}

// ---- Directories ----

bool DirectoryExists(const std::string& Path) {
    // stat follows links, so a link to a directory also counts as an existing directory.
    struct stat status {};
    return stat(Path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Everything up to and including the last "/"; empty when there is none.
std::string ParentPart(const std::string& Path) {
    const auto slash = Path.rfind('/');
    return slash == std::string::npos ? std::string() : Path.substr(0, slash + 1);
}

// Makes every missing level of the path, from the top down. A relative path reaches an empty
// parent at its first missing level, which raises. A directory that cannot be made shows when
// the file is written.
void ForceDirectories(std::string Path) {
    // An empty path is only reached by recursion from a relative path, or when the image path was
    // never set; both raise, and WbGenerateServerImage turns that into "".
    if (Path.empty()) throw Exception("Cannot create directory");
    // The trailing "/" is dropped so that ParentPart returns the level above and not the path
    // itself; for example, "/srv/img/" becomes "/srv/img", whose parent is "/srv/".
    if (Path.back() == '/') Path.pop_back();
    if (Path.size() < 3 || DirectoryExists(Path) || ParentPart(Path) == Path) return;
    // The parents are made first, because mkdir creates only one level.
    ForceDirectories(ParentPart(Path));
    mkdir(Path.c_str(), 0777);
}

// The executable's directory with its trailing "/"; empty when the system does not tell.
std::string ExecutableDirectory() {
    char name[PATH_MAX];
    // readlink does not end the name with a null character, so only the returned length is used.
    // For example, "/opt/app/bin" gives "/opt/app/".
    const ssize_t length = readlink("/proc/self/exe", name, sizeof name - 1);
    if (length <= 0) return "";
    return ParentPart(std::string(name, static_cast<size_t>(length)));
}

// ---- Server images ----

std::unique_ptr<TBitmap> StretchedCopy(const TBitmap& Bitmap, int32_t Width, int32_t Height) {
    auto stretched = std::make_unique<TBitmap>(0, 0, Bitmap.PixelFormat());
    // An 8-bit bitmap stores palette indexes, so the copy needs the same palette for those indexes
    // to keep their colours.
    if (Bitmap.PixelFormat() == pf8bit) stretched->SetPalette(Bitmap.Palette());
    stretched->SetSize(Width, Height);
    stretched->StretchCopy(Rect(0, 0, Width, Height), Bitmap);
    return stretched;
}

// Writes the picture into a file of a new name in Directory and returns the name. A partly
// written file is removed.
std::string WriteUnderNewName(const TBitmap& Picture, const std::string& Directory) {
    // Each pass draws a new random name; only an already existing file (EEXIST) leads to another
    // try.
    for (int attempt = 1;; ++attempt) {
        const std::string name = WbGenerateRandomFilename("AG", "gif");
        const std::string path = Directory + name;
        std::unique_ptr<TFileStream> file;
        try {
            file = std::make_unique<TFileStream>(path, fmCreateNew);
        } catch (const EFCreateError& e) {
            if (e.ErrorCode() == EEXIST && attempt < kMaxNameAttempts) continue;
            throw;
        }
        try {
            WbGifToStream(Picture, *file);
        } catch (...) {
            // The stream is closed before the file is unlinked.
            file.reset();
            unlink(path.c_str());
            throw;
        }
        return name;
    }
}

// A file name pattern that matches Text literally.
std::string LiteralPattern(const std::string& Text) {
    std::string pattern;
    for (const char c : Text) {
        // A backslash before each wildcard character makes fnmatch compare that character
        // literally.
        if (c == '*' || c == '?' || c == '[' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// Directories and files whose owner may not write them (the read-only files) are not deleted.
bool Deletable(const struct stat& Status) {
    // lstat's status is passed in, so a symbolic link is judged by itself: the link is deleted
    // whatever its mode bits, and its target is left alone.
    return !S_ISDIR(Status.st_mode) && (S_ISLNK(Status.st_mode) || (Status.st_mode & S_IWUSR) != 0);
}

int64_t ModificationNanoseconds(const struct stat& Status) {
    return static_cast<int64_t>(Status.st_mtim.tv_sec) * 1000000000 + Status.st_mtim.tv_nsec;
}

// The font height of an HTML font size, the cell height in pixels.
int32_t HeightOfSize(int32_t Size) {
    static constexpr int32_t kHeights[] = {13, 16, 18, 21, 27, 36};
    // For example, size 3 gives 18 pixels; any size outside 1 to 6 gives 8.
    return Size >= 1 && Size <= 6 ? kHeights[Size - 1] : 8;
}

void SetStyle(TFontStyles& Styles, TFontStyle Style, bool On) {
    if (On)
        Styles.Include(Style);
    else
        Styles.Exclude(Style);
}

// Where a text of TextWidth pixels begins in Rect: never left of the rectangle.
int32_t AlignedStart(const TRect& Rect, int32_t TextWidth, t_WbTextAlign Align) {
    // With Left 10 and Right 110, a 40-pixel text starts at 10 when left-aligned, at 40 when
    // centred (10+50-20) and at 70 when right-aligned; a 150-pixel right-aligned text would start
    // at -40 and is held at 10.
    const int32_t width = WrapSub(Rect.Right, Rect.Left);
    int32_t start = Rect.Left;
    if (Align == taCenter)
        start = WrapSub(WrapAdd(Rect.Left, width / 2), TextWidth / 2);
    else if (Align == taRight)
        start = WrapSub(WrapAdd(Rect.Left, width), TextWidth);
    return start < Rect.Left ? Rect.Left : start;
}

// The value of a digit in the base (10 or 16), or -1.
int DigitValue(char c, unsigned base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A browser sends a character that the page's encoding lacks as a numeric character reference.
// The length of the well-formed reference at the start of Text ("&#" decimal digits ";" or
// "&#x" hexadecimal digits ";") when it names a character (not 0, not a surrogate, at most
// 10FFFF), else 0. Such a reference is only ever text, so it may stay as the user sent it.
size_t NumericReferenceLength(std::string_view Text) {
    // For example, "&#233;x" reads digits from 2 to 4, finds ";" at 5 and returns 6; "&#x20AC;"
    // returns 8; "&#;" and "&#65" (no ";") return 0.
    if (!Text.starts_with("&#")) return 0;
    size_t at = 2;
    const bool hex = at < Text.size() && (Text[at] == 'x' || Text[at] == 'X');
    if (hex) ++at;
    const unsigned base = hex ? 16 : 10;
    const size_t firstDigit = at;
    uint32_t code = 0;
    for (; at < Text.size(); ++at) {
        const int digit = DigitValue(Text[at], base);
        if (digit < 0) break;
        code = code * base + static_cast<uint32_t>(digit);
        // The check inside the loop stops the code at 0x10FFFF*16+15 at most, so the uint32_t
        // never overflows on long digit runs.
        if (code > 0x10FFFF) return 0;
    }
    if (at == firstDigit || at == Text.size() || Text[at] != ';') return 0;
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return at + 1;
}

// The characters browsers send for the bytes 128 to 159 of a Latin-1 page: windows-1252's;
// U+FFFD where it leaves a code unused.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Only the name UTF-8 (any case) selects UTF-8 handling; every other charset, including spellings
// such as "UTF8", is treated as Latin-1 with windows-1252 bytes 128 to 159.
bool IsUtf8Page(const std::string& Charset) { return SameText(Charset, "UTF-8"); }

// The character a numeric reference of the given length names (NumericReferenceLength).
char32_t ReferencedCharacter(std::string_view Reference) {
    // Reference must already have passed NumericReferenceLength; the loop stops before the final
    // ";", so "&#x41;" gives 0x41.
    const bool hex = Reference[2] == 'x' || Reference[2] == 'X';
    const unsigned base = hex ? 16 : 10;
    char32_t code = 0;
    for (size_t at = hex ? 3 : 2; at + 1 < Reference.size(); ++at)
        code = code * base + static_cast<char32_t>(DigitValue(Reference[at], base));
    return code;
}

}  // namespace

void WbStrToHTML(std::string& Markup, const std::string& Text) { Markup += Text; }

// Each line is preceded by a space, so {"a", "b"} gives " a b" and an empty list gives "".
std::string WbCollapseStringList(const TStrings& Lines) {
    std::string collapsed;
    for (const auto& line : Lines) {
        collapsed += ' ';
        collapsed += line;
    }
    return collapsed;
}

std::string WbMakeLatinHTML(const std::string& Text) {
    std::string result;
    result.reserve(Text.size());
    for (const char c : Text) {
        const auto code = static_cast<unsigned char>(c);
        // Bytes 160 to 255 index the entity table at code minus 160; for example, 160 becomes "&"
        // followed by "nbsp", and bytes below 160 are copied unchanged.
        if (code >= 160) {
            result += '&';
            result += kLatinEntities[code - 160];
        } else {
            result += c;
        }
    }
    return result;
}

std::string WbEscapeHTML(const std::string& Text, const std::string& Charset) {
    const bool utf8 = IsUtf8Page(Charset);
    std::string result;
    result.reserve(Text.size());
    for (size_t i = 0; i < Text.size();) {
        // On a non-UTF-8 page a well-formed numeric reference is copied as it stands, so "&#8364;"
        // is not turned into "&amp;#8364;"; on a UTF-8 page its "&" is escaped like any other.
        const size_t reference = utf8 ? 0 : NumericReferenceLength(std::string_view(Text).substr(i));
        if (reference > 0) {
            result.append(Text, i, reference);
            i += reference;
            continue;
        }
        const auto byte = static_cast<unsigned char>(Text[i]);
        if (utf8 && byte >= 0x80) {
            // A whole valid UTF-8 sequence is copied unescaped; a length of 0 puts U+FFFD in the
            // output and moves on by a single byte, so the loop always advances.
            const size_t length = Utf8SequenceLength(Text, i);
            if (length == 0) AppendUtf8(result, 0xFFFD);
            else result.append(Text, i, length);
            i += std::max<size_t>(length, 1);
            continue;
        }
        switch (byte) {
            case '&': result += "&amp;"; break;
            case '<': result += "&lt;"; break;
            case '>': result += "&gt;"; break;
            // The double quote is written as a numeric reference so that the result can also be
            // placed inside a quoted attribute value.
            case '"': result += "&#34;"; break;
            default:
                // Only on a non-UTF-8 page: byte 0x80 becomes "&#8364;" (the euro sign), and bytes
                // from 0xA0 up are left as they are.
                if (byte >= 0x80 && byte < 0xA0)
                    result += "&#" + std::to_string(kWindows1252[byte - 0x80]) + ";";
                else
                    result += Text[i];
        }
        ++i;
    }
    return result;
}

std::string WbRequestTextToUTF8(const std::string& Value, const std::string& Charset) {
    std::string text;
    text.reserve(Value.size());
    const bool utf8 = IsUtf8Page(Charset);
    for (size_t i = 0; i < Value.size();) {
        const auto byte = static_cast<unsigned char>(Value[i]);
        if (utf8) {
            const size_t length = Utf8SequenceLength(Value, i);
            if (length == 0) AppendUtf8(text, 0xFFFD);
            else text.append(Value, i, length);
            i += std::max<size_t>(length, 1);
        } else if (const size_t reference = NumericReferenceLength(std::string_view(Value).substr(i))) {
            AppendUtf8(text, ReferencedCharacter(std::string_view(Value).substr(i, reference)));
            i += reference;
        } else {
            AppendUtf8(text, byte >= 0x80 && byte < 0xA0 ? kWindows1252[byte - 0x80] : byte);
            ++i;
        }
    }
    return text;
}

std::string WbstripHTML(std::string Text) {
    // Each pass searches again from the start because erasing shifts the positions; a "<" with no
    // ">" anywhere drops the rest of the text.
    for (auto open = Text.find('<'); open != std::string::npos; open = Text.find('<')) {
        const auto close = Text.find('>');
        if (close != std::string::npos && close > open)
            Text.erase(open, close - open + 1);
        else
            Text.erase(open);
    }
    return Text;
}

void WbExtractHiddenValues(const std::string& Line, std::string& Name, std::string& Value) {
    // The split is at the first "=", so "a=b=c" gives Name "a" and Value "b=c"; a line without "="
    // leaves both outputs untouched.
    const auto equals = Line.find('=');
    if (equals == std::string::npos) return;
    Name = Line.substr(0, equals);
    Value = Line.substr(equals + 1);
}

std::string Wbinttohex(int32_t Value) {
    // Only the low 24 bits are written, as six upper-case digits: 255 gives "0000FF", and -1 gives
    // "FFFFFF".
    const auto bits = static_cast<uint32_t>(Value);
    std::string digits(6, '0');
    for (int i = 0; i < 6; ++i) digits[static_cast<size_t>(5 - i)] = kHexDigits[(bits >> (4 * i)) & 0xF];
    return digits;
}

std::string WbMakeWebColor(TColor Color) {
    std::string digits = Wbinttohex(Color);  // blue, green, red
    // Swapping the first and last digit pairs turns the blue-green-red order into the
    // red-green-blue order of HTML; pure red, 0x0000FF, gives "FF0000".
    std::swap(digits[0], digits[4]);
    std::swap(digits[1], digits[5]);
    return digits;
}

int32_t Wbhextoint(const std::string& Text) {
    // Any length other than six gives 0; "FF0000" gives 16711680, which fits the 24 bits that
    // Wbinttohex writes.
    if (Text.size() != 6) return 0;
    int32_t value = 0;
    for (const char c : Text) value = value * 16 + HexDigitValue(c);
    return value;
}

int32_t Wbminimum(int32_t A, int32_t B) { return B < A ? B : A; }

// Relaxed ordering is enough, because only the distinctness of the numbers matters. For example,
// prefix "wb" gives "wb0" after the package starts, then "wb1".
std::string WbGetUniqueID(const std::string& Prefix) {
    // An atomic addition wraps past the largest number as WrapAdd does.
    return Prefix + std::to_string(gUniqueIDCounter.fetch_add(1, std::memory_order_relaxed));
}

int32_t WbDrawString(const std::string& Text, const TWbFont& Font, TCanvas& Canvas, const TRect& Rect,
                     TColor BackColor, t_WbTextAlign Align) {
    // The whole rectangle is filled with the background first, so the text is drawn over a cleared
    // cell; the canvas keeps the font and pen set here after the call.
    Canvas.Brush().SetColor(BackColor);
    Canvas.FillRect(Rect);
    Canvas.Font().SetName(Font.PrimaryFont());
    TFontStyles styles = Canvas.Font().Style();
    SetStyle(styles, fsBold, Font.Bold());
    SetStyle(styles, fsItalic, Font.Italic());
    SetStyle(styles, fsUnderline, Font.Underline());
    SetStyle(styles, fsStrikeOut, Font.Strikeout());
    Canvas.Font().SetStyle(styles);
    Canvas.Font().SetHeight(HeightOfSize(Font.GetFontSize()));
    Canvas.Pen().SetStyle(psDash);
    Canvas.Font().SetColor(Font.Color());
    const int32_t start = AlignedStart(Rect, Canvas.TextWidth(Text), Align);
    Canvas.TextRect(Rect, start, WrapAdd(Rect.Top, 1), Text);
    // Adding "W" gives an empty text the height of one line as well.
    return Canvas.TextHeight(Text + "W");
}

void WbSetInternalImagePath(const std::string& Path) { gInternalImagePath = Path; }
std::string WbGetInternalImagePath() { return gInternalImagePath; }
void WbSetExternalImagePath(const std::string& Path) { gExternalImagePath = Path; }
std::string WbGetExternalImagePath() { return gExternalImagePath; }

// After a given seed the sequence of generated names repeats, because every later draw depends
// only on gRandomState.
void WbRandSeed(uint64_t Seed) {
    gRandomState = Seed;
    gRandomSeeded = true;
}

// The two numbers are not padded, so a name looks like "AG4711_80235.gif" and its length varies.
std::string WbGenerateRandomFilename(const std::string& Prefix, const std::string& Extension) {
    const uint64_t first = RandomNumber();
    const uint64_t second = RandomNumber();
    return Prefix + std::to_string(first) + "_" + std::to_string(second) + "." + Extension;
}

std::string WbGenerateServerImage(const TBitmap& Bitmap, int32_t Width, int32_t Height, bool Stretch) {
    try {
        // With an empty internal path, ForceDirectories raises and the result is ""; otherwise it
        // is the external path plus the new name, such as "\images\AG12_34.gif".
        const std::string directory = gInternalImagePath;
        ForceDirectories(directory);
        std::unique_ptr<TBitmap> stretched;
        if (Stretch) stretched = StretchedCopy(Bitmap, Width, Height);
        return gExternalImagePath + WriteUnderNewName(Stretch ? *stretched : Bitmap, directory);
    } catch (...) {
        return "";
    }
}

std::string WbGenerateDataImage(const TBitmap& Bitmap, int32_t Width, int32_t Height, bool Stretch) {
    try {
        std::unique_ptr<TBitmap> stretched;
        if (Stretch) stretched = StretchedCopy(Bitmap, Width, Height);
        TMemoryStream gif;
        WbGifToStream(Stretch ? *stretched : Bitmap, gif);
        const std::string_view bytes(reinterpret_cast<const char*>(gif.Memory()),
                                     static_cast<size_t>(gif.Size()));
        // No file is written; the GIF is embedded in the page, so this works without an image
        // directory.
        return "data:image/gif;base64," + WbBase64(bytes);
    } catch (...) {
        return "";
    }
}

std::string WbBase64(std::string_view Bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Four characters for every started group of three bytes: five bytes reserve eight.
    text.reserve((Bytes.size() + 2) / 3 * 4);
    for (size_t at = 0; at < Bytes.size(); at += 3) {
        const size_t count = std::min<size_t>(3, Bytes.size() - at);
        uint32_t group = 0;
        for (size_t i = 0; i < 3; ++i)
            group = group << 8 | (i < count ? static_cast<uint8_t>(Bytes[at + i]) : 0u);
        for (size_t i = 0; i < 4; ++i)
            text += i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
    return text;
}

void WbCleanupTempResources(int32_t AgeMinutes, int32_t MaxCount) {
    const std::string& path = gInternalImagePath;
    const auto slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // The file-name part of the internal path is matched literally before "AG*.gif"; the usual
    // path ends in "/", so that part is empty and the pattern is "AG*.gif". An empty path scans
    // the current directory.
    const std::string pattern = LiteralPattern(path.substr(directory.size())) + "AG*.gif";
    DIR* search = opendir(directory.empty() ? "." : directory.c_str());
    if (search == nullptr) return;
    const int64_t now = ClockNanoseconds(CLOCK_REALTIME);
    // The age is computed in 128 bits because minutes times 6e10 can exceed int64 for large
    // AgeMinutes; 30 minutes is 1.8e12 nanoseconds.
    const __int128 age = static_cast<__int128>(AgeMinutes) * 60 * 1000000000;
    int32_t deleted = 0;
    // At most MaxCount files are deleted per call, and a MaxCount of zero or less deletes none;
    // files that fail to unlink do not count.
    while (deleted < MaxCount) {
        const dirent* entry = readdir(search);
        if (entry == nullptr) break;
        if (fnmatch(pattern.c_str(), entry->d_name, 0) != 0) continue;
        const std::string file = directory + entry->d_name;
        struct stat status {};
        if (lstat(file.c_str(), &status) != 0) continue;
        if (now - ModificationNanoseconds(status) > age && Deletable(status) && unlink(file.c_str()) == 0)
            ++deleted;
    }
    closedir(search);
}

void WbMiscToolsStart() {
    SeedFromClock();
    // The counter restarts, so IDs repeat across a stop and a start but not within one run.
    gUniqueIDCounter = 0;
    const std::string directory = ExecutableDirectory();
    gInternalImagePath = directory.empty() ? std::string() : directory + "images/";
    // The external path uses backslashes, unlike the "/" paths used on disk.
    gExternalImagePath = "\\images\\";
}

void WbMiscToolsStop() {
    // Once these are cleared, server images come back as "" until the next start.
    gInternalImagePath.clear();
    gExternalImagePath.clear();
}

}  // namespace wb
