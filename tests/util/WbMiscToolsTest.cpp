/*
 * Tests the helpers of WbMiscTools. These cover HTML text (appending, collapsing lines, Latin-1
 * entities, escaping for a page's charset, request text to UTF-8, stripping tags), hidden-value
 * splitting, colour and hexadecimal conversion, unique IDs, and the image paths that
 * WbMiscToolsStart sets and WbMiscToolsStop empties. The ServerImages fixture calls
 * WbMiscToolsStart, then points the internal path at a temporary "images" directory and the
 * external path at "/img/", so every image test reads files back from there and takes each name
 * from the address after those five characters. Unique IDs and the random generator are
 * process-wide state, so seeding with WbRandSeed makes later draws repeat, and forked children
 * test what threads cannot. The last tests draw with WbDrawString and compare pixels with a
 * picture drawn by hand.
 */
#include "wbforms/util/WbMiscTools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/Pictures.h"
#include "support/Surface.h"
#include "wbforms/content/WbFont.h"

namespace wb {
namespace {

// The first argument is extended in place. An empty text adds nothing, so "<B>", "" and "x" give
// "<B>x" with no separator.
TEST(WbMiscTools, StrToHTMLAppendsWithNothingBetween) {
    std::string markup;
    WbStrToHTML(markup, "<B>");
    WbStrToHTML(markup, "");
    WbStrToHTML(markup, "x");
    EXPECT_EQ(markup, "<B>x");
}

// Every line, an empty one too, gets one leading blank, and the lines' own blanks are kept. So
// {"", "x"} is " " + "" + " " + "x" = "  x", and an empty list gives an empty string.
TEST(WbMiscTools, CollapseStringListPutsOneBlankBeforeEveryLine) {
    const struct {
        TStringList lines;
        const char* expected;
    } cases[] = {
        {{}, ""},
        {{""}, " "},
        {{"a", "b"}, " a b"},
        {{"", "x"}, "  x"},
        {{" keep ", "blanks"}, "  keep  blanks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(WbCollapseStringList(c.lines), c.expected);
    }
}

// Entities come out with no closing semicolon. The markup characters & < > " pass through
// untouched, and a byte below 160 such as 0x9F is left as it is.
TEST(WbMiscTools, MakeLatinHTMLWidensEveryLatin1Character) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"a&b<c>\"", "a&b<c>\""},
        {"caf\xE9", "caf&eacute"},
        {"\xA0\xBF\xC0\xD7\xDF\xF7\xFF", "&nbsp&iquest&Agrave&times&szlig&divide&yuml"},
        {"\xC6\xE6\xD0\xF0\xDE\xFE", "&AElig&aelig&ETH&eth&THORN&thorn"},
        {"\x9F", "\x9F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(WbMakeLatinHTML(c.text), c.expected);
    }
}

// Every code from 160 to 255 must become '&' followed only by letters and digits.
TEST(WbMiscTools, EveryLatin1CharacterHasADistinctLetterName) {
    std::set<std::string> names;
    for (int code = 160; code <= 255; ++code) {
        const std::string entity = WbMakeLatinHTML(std::string(1, static_cast<char>(code)));
        // ASSERT ends the test at the first code that gives no entity, so entity.substr(1) is
        // never reached on a result without '&'.
        ASSERT_EQ(entity[0], '&');
        for (char c : entity.substr(1)) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
        names.insert(entity);
    }
    // 255 - 160 + 1 = 96 codes, so a set of 96 means no two codes share a name.
    EXPECT_EQ(names.size(), 96u);
}

// The double quote becomes the numeric &#34; while the apostrophe stays. A byte such as 0xE9
// passes unchanged when no charset is given.
TEST(WbMiscTools, EscapeHTMLEscapesMarkupCharacters) {
    EXPECT_EQ(WbEscapeHTML("<script>\"a\" & 'b'</script>\xE9"),
              "&lt;script&gt;&#34;a&#34; &amp; 'b'&lt;/script&gt;\xE9");
    EXPECT_EQ(WbEscapeHTML(""), "");
}

// A reference is kept only as "&#" with decimal digits, or "x"/"X" with hexadecimal digits, closed
// by ';', whose value is a character: not zero, not in D800–DFFF, not above 10FFFF. Leading zeros
// are allowed. Anything else has only its '&' escaped, and a 400-digit number counts as beyond the
// last character.
TEST(WbMiscTools, EscapeHTMLKeepsNumericReferencesToCharacters) {
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"decimal", "&#321;ukasz &#26481;&#20140;", "&#321;ukasz &#26481;&#20140;"},
        {"hexadecimal", "&#x141;&#X6771;&#x10FFFF;", "&#x141;&#X6771;&#x10FFFF;"},
        {"leading zeros", "&#0065;&#x000041;", "&#0065;&#x000041;"},
        {"among other text", "<&#8364;>", "&lt;&#8364;&gt;"},
        {"followed by a quote", "&#65;\"", "&#65;&#34;"},
        {"named entity", "&amp;&eacute;", "&amp;amp;&amp;eacute;"},
        {"no semicolon", "&#321 ukasz", "&amp;#321 ukasz"},
        {"no semicolon at the end", "&#321", "&amp;#321"},
        {"no digits", "&#;&#x;", "&amp;#;&amp;#x;"},
        {"hexadecimal digits without x", "&#1F;", "&amp;#1F;"},
        {"a tag inside", "&#60<b>;", "&amp;#60&lt;b&gt;;"},
        {"zero", "&#0;&#x0;", "&amp;#0;&amp;#x0;"},
        {"surrogates", "&#xD800;&#57343;", "&amp;#xD800;&amp;#57343;"},
        {"beyond the last character", "&#x110000;&#1114112;", "&amp;#x110000;&amp;#1114112;"},
        {"huge digit string", "&#" + std::string(400, '9') + ";",
         "&amp;#" + std::string(400, '9') + ";"},
        {"lone ampersand at the end", "a&", "a&amp;"},
        {"lone hash", "&#", "&amp;#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WbEscapeHTML(c.text), c.expected);
    }
}

// What a browser sends for a page's letters goes back into that page as those letters: on a
// Latin-1 page the bytes 128 to 159 are windows-1252's characters (a browser sends the euro
// sign as 128), which a page shows by reference and never as a control character; on a UTF-8
// page UTF-8 stays, and a byte that is no UTF-8 becomes U+FFFD.
TEST(WbMiscTools, EscapeHTMLWritesWhatThePagesCharsetCannotHoldAsCharacters) {
    // The UTF-8 bytes of U+FFFD, put in once for each byte that is not UTF-8.
    const std::string replacement = "\xEF\xBF\xBD";
    // An empty charset is treated as Latin-1, and "utf-8" matches like "UTF-8". On UTF-8 every bad
    // byte gives its own replacement: the two bytes of a cut sequence give two, the overlong pair
    // gives two, the surrogate's three bytes give three. A reference typed on a UTF-8 page is
    // escaped, not kept.
    const struct {
        const char* name;
        std::string text;
        std::string charset;
        std::string expected;
    } cases[] = {
        {"the euro sign on a Latin-1 page", "5 \x80", "", "5 &#8364;"},
        {"windows-1252 quotes and dashes", "\x93" "a\x94 \x96 \x85", "ISO-8859-1",
         "&#8220;a&#8221; &#8211; &#8230;"},
        {"a code windows-1252 leaves unused", "\x81\x8D\x8F\x90\x9D", "",
         "&#65533;&#65533;&#65533;&#65533;&#65533;"},
        {"Latin-1 letters stay", "Caf\xE9 \xA0\xFF", "", "Caf\xE9 \xA0\xFF"},
        {"UTF-8 on a UTF-8 page", "\xC5\x81ukasz \xE6\x9D\xB1\xE4\xBA\xAC \xE2\x82\xAC", "UTF-8",
         "\xC5\x81ukasz \xE6\x9D\xB1\xE4\xBA\xAC \xE2\x82\xAC"},
        {"a Latin-1 byte on a UTF-8 page", "Caf\xE9!", "utf-8", "Caf" + replacement + "!"},
        {"a sequence cut short", "\xE2\x82<", "UTF-8", replacement + replacement + "&lt;"},
        {"an overlong slash", "\xC0\xAF", "UTF-8", replacement + replacement},
        {"a surrogate", "\xED\xA0\x80", "UTF-8", replacement + replacement + replacement},
        {"mark-up on a UTF-8 page", "<b>\"&", "UTF-8", "&lt;b&gt;&#34;&amp;"},
        {"a reference typed on a UTF-8 page", "&#321;", "UTF-8", "&amp;#321;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WbEscapeHTML(c.text, c.charset), c.expected);
    }
}

// A request's value as UTF-8, for storing or mailing, whatever page it came from.
TEST(WbMiscTools, RequestTextToUTF8GivesWhatWasTyped) {
    // Under Latin-1 each byte is widened to UTF-8 (0xE9 to C3 A9) and 128 becomes the euro sign.
    // Well-formed numeric references become their characters, but "&#321 " without ';' and named
    // entities stay as typed. On a UTF-8 page references stay literal and only bad bytes are
    // replaced.
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string value;
        std::string charset;
        std::string expected;
    } cases[] = {
        {"Latin-1 letters", "Caf\xE9", "", "Caf\xC3\xA9"},
        {"the euro sign a browser sends as 128", "\x80 5", "", "\xE2\x82\xAC 5"},
        {"references for letters the page lacks", "&#321;ukasz &#x6771;&#20140;", "ISO-8859-1",
         "\xC5\x81ukasz \xE6\x9D\xB1\xE4\xBA\xAC"},
        {"no reference", "&#321 &amp;", "", "&#321 &amp;"},
        {"UTF-8 as it came", "\xC5\x81ukasz &#321;", "UTF-8", "\xC5\x81ukasz &#321;"},
        {"a byte that is no UTF-8", "a\xE9" "b", "UTF-8", "a" + replacement + "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WbRequestTextToUTF8(c.value, c.charset), c.expected);
    }
}

// Everything from '<' to the next '>' goes, and an unclosed '<' drops the rest of the text ("x<y"
// gives "x"). A '>' with no '<' before it stays.
TEST(WbMiscTools, StripHTMLRemovesTags) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a<b>c", "ac"},         {"x<y", "x"},  {"1<b>2</b>3", "123"}, {"plain > text", "plain > text"},
        {"a ><b>c", "a >"},      {"<>", ""},    {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WbstripHTML(c.text), c.expected);
    }
}

// The split is at the first '=' only, so "a=b=c" gives value "b=c". A line with no '=' leaves both
// outputs as they were, which is why they start as "kept name" and "kept value".
TEST(WbMiscTools, ExtractHiddenValuesSplitsAtTheFirstEquals) {
    const struct {
        const char* line;
        const char* name;
        const char* value;
    } cases[] = {
        {"a=b=c", "a", "b=c"},
        {"=x", "", "x"},
        {"a=", "a", ""},
        {"novalue", "kept name", "kept value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string name = "kept name";
        std::string value = "kept value";
        WbExtractHiddenValues(c.line, name, value);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(value, c.value);
    }
}

// Wbinttohex writes the low 24 bits as six upper-case digits: -1 and 0x1FFFFFFF give FFFFFF, and
// 0x8000000F gives 00000F. WbMakeWebColor swaps the first and last digit pairs of that, so
// 0x0000FF gives FF0000 and 0x123456 gives 563412.
TEST(WbMiscTools, ColoursAndHexadecimalDigits) {
    const struct {
        int32_t value;
        const char* hex;
        const char* web;
    } cases[] = {
        {0, "000000", "000000"},
        {16777215, "FFFFFF", "FFFFFF"},
        {255, "0000FF", "FF0000"},
        {16711680, "FF0000", "0000FF"},
        {0x123456, "123456", "563412"},
        {-1, "FFFFFF", "FFFFFF"},
        {static_cast<int32_t>(0x8000000F), "00000F", "0F0000"},
        {536870911, "FFFFFF", "FFFFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Wbinttohex(c.value), c.hex);
        EXPECT_EQ(WbMakeWebColor(c.value), c.web);
    }
}

// Only a text of exactly six characters is read, so five, seven or none give 0. Case does not
// matter, and a non-hexadecimal character counts as 0: in "00001g" the '1' weighs 16 and the 'g'
// adds nothing.
TEST(WbMiscTools, HexToIntReadsSixDigitsOnly) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"FFFFFF", 16777215}, {"abcdef", 11259375}, {"00001g", 16}, {"12345", 0},
        {"1234567", 0},       {"00000F", 15},       {"f00000", 15728640}, {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Wbhextoint(c.text), c.value);
    }
    // The round trip holds for any value inside 24 bits.
    for (int32_t value : {0, 1, 0xABCDEF, 0xFFFFFF, 0x7F7F7F})
        EXPECT_EQ(Wbhextoint(Wbinttohex(value)), value);
}

TEST(WbMiscTools, MinimumPrefersTheFirstWhenEqual) {
    EXPECT_EQ(Wbminimum(3, 3), 3);
    EXPECT_EQ(Wbminimum(4, -2), -2);
    // The extreme pair checks the comparison at both limits of int.
    EXPECT_EQ(Wbminimum(INT_MIN, INT_MAX), INT_MIN);
}

TEST(WbMiscTools, UniqueIDsShareOneCounterAcrossPrefixes) {
    // The counter is shared by every prefix. The number after "MAP" (read from index 3) is
    // followed by the next two, whatever prefix asks, and an empty prefix gives the bare number.
    const std::string first = WbGetUniqueID("MAP");
    const int32_t n = std::stoi(first.substr(3));
    EXPECT_EQ(WbGetUniqueID("X"), "X" + std::to_string(n + 1));
    EXPECT_EQ(WbGetUniqueID(""), std::to_string(n + 2));
}

// The designer renders its page in its check's thread while it serves it in the main one: no
// number is given twice, or a page could name two image maps alike.
TEST(WbMiscTools, UniqueIDsTakenInTwoThreadsAtOnceAreAllDifferent) {
    // Two threads take 100000 IDs each. A number given twice would shrink the set below 200000.
    constexpr int kEach = 100000;
    std::vector<std::string> first(kEach);
    std::vector<std::string> second(kEach);
    const auto take = [](std::vector<std::string>& ids) {
        for (std::string& id : ids) id = WbGetUniqueID("MAP");
    };
    // std::ref passes the vector itself; std::thread would otherwise copy it and the thread's IDs
    // would be lost.
    std::thread other(take, std::ref(second));
    take(first);
    other.join();
    std::set<std::string> all(first.begin(), first.end());
    all.insert(second.begin(), second.end());
    EXPECT_EQ(all.size(), size_t{2 * kEach});
}

// ---- Server images ----

TEST(WbMiscTools, StartSetsThePathsAndTheCounterAndStopEmptiesThePaths) {
    // Start puts the internal path beside the running executable, read here through
    // /proc/self/exe, as "<its directory>/images/". It sets the external path with backslashes and
    // restarts the counter so the next ID is MAP0.
    WbMiscToolsStart();
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(WbGetInternalImagePath(), executable.substr(0, executable.rfind('/')) + "/images/");
    EXPECT_EQ(WbGetExternalImagePath(), "\\images\\");
    EXPECT_EQ(WbGetUniqueID("MAP"), "MAP0");
    WbSetInternalImagePath("/srv/x");  // stored as given
    EXPECT_EQ(WbGetInternalImagePath(), "/srv/x");
    WbMiscToolsStop();
    EXPECT_EQ(WbGetInternalImagePath(), "");
    EXPECT_EQ(WbGetExternalImagePath(), "");
}

TEST(WbMiscTools, RandomFileNamesHaveTwoNumbersBelow99999999) {
    // Prefix, number, '_', number, extension. Each number has no leading zero and at most eight
    // digits.
    const std::regex pattern("AG(0|[1-9][0-9]{0,7})_(0|[1-9][0-9]{0,7})\\.gif");
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        const std::string name = WbGenerateRandomFilename("AG", "gif");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(name, match, pattern)) << name;
        EXPECT_LT(std::stoll(match[1]), 99999999);
        EXPECT_LT(std::stoll(match[2]), 99999999);
        names.insert(name);
    }
    // 200 draws with no repeat.
    EXPECT_EQ(names.size(), 200u);

    // The same seed gives the same name again.
    WbRandSeed(7);
    const std::string first = WbGenerateRandomFilename("p", "e");
    WbRandSeed(7);
    EXPECT_EQ(WbGenerateRandomFilename("p", "e"), first);
}

// Each test starts the tools fresh. SetUp does not create the images directory, so tests that put
// files there first make it themselves, while WbGenerateServerImage is shown to make it.
class ServerImages : public ::testing::Test {
protected:
    void SetUp() override {
        WbMiscToolsStart();
        WbSetInternalImagePath(Images() + "/");
        WbSetExternalImagePath("/img/");
    }
    void TearDown() override { WbMiscToolsStop(); }

    std::string Images() const { return dir.File("images"); }

    // The names in a directory, sorted.
    static std::vector<std::string> Names(const std::string& directory) {
        // With the error_code overload a missing directory yields no entries instead of throwing,
        // so Names of a directory that was never made is an empty list.
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(directory, ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempDir dir;
};

TEST_F(ServerImages, WritesAGifUnderANewNameAndReturnsItsAddress) {
    const TBitmap bitmap = test::NoiseBitmap(13, 7, 1, 30);
    // Without stretching, the 999 by 999 size is ignored and the picture keeps its 13 by 7 pixels.
    const std::string address = WbGenerateServerImage(bitmap, 999, 999, false);  // size unused
    ASSERT_TRUE(std::regex_match(address, std::regex("/img/AG[0-9]+_[0-9]+\\.gif"))) << address;
    // Drops the five characters of "/img/" to leave the file name.
    const std::string name = address.substr(5);
    EXPECT_EQ(Names(Images()), std::vector<std::string>{name});
    const auto decoded = test::DecodeGif(test::ReadFileBytes(Images() + "/" + name));
    ASSERT_EQ(decoded.Error, 0);
    EXPECT_EQ(test::ColorsOf(decoded), test::ColorsOf(bitmap));
}

TEST_F(ServerImages, StretchesToTheGivenSize) {
    // 2 by 2 stretched to 4 by 3: each column is doubled, the first row fills output row 0 and the
    // second fills rows 1 and 2, as the expected colours show.
    const TBitmap bitmap = test::IndexedBitmap(2, 2, [](int x, int y) { return y * 2 + x; }, {clRed, clLime, clBlue, clYellow});
    const std::string address = WbGenerateServerImage(bitmap, 4, 3, true);
    ASSERT_NE(address, "");
    const auto decoded = test::DecodeGif(test::ReadFileBytes(Images() + "/" + address.substr(5)));
    ASSERT_EQ(decoded.Error, 0);
    EXPECT_EQ(decoded.Width, 4);
    EXPECT_EQ(decoded.Height, 3);
    EXPECT_EQ(test::ColorsOf(decoded), (std::vector<TColor>{clRed, clRed, clLime, clLime,      //
                                                            clBlue, clBlue, clYellow, clYellow,  //
                                                            clBlue, clBlue, clYellow, clYellow}));
    // Only pixel 0 is set; the other two are expected white, and each of the three doubles to two
    // pixels.
    const TBitmap colour = [] {
        TBitmap b(3, 1, pf24bit);
        b.SetPixel(0, 0, RGB(1, 2, 3));
        return b;
    }();
    const std::string wide = WbGenerateServerImage(colour, 6, 1, true);
    const auto widened = test::DecodeGif(test::ReadFileBytes(Images() + "/" + wide.substr(5)));
    EXPECT_EQ(test::ColorsOf(widened), (std::vector<TColor>{RGB(1, 2, 3), RGB(1, 2, 3), clWhite, clWhite, clWhite, clWhite}));
}

// Every failure must return "" and leave the images directory empty. The plain file "file" written
// below blocks "file/images/", and a null bitmap pointer stands for a TBitmap with no pixels.
TEST_F(ServerImages, FailuresGiveTheEmptyStringAndLeaveNoFile) {
    const TBitmap bitmap = test::NoiseBitmap(4, 4, 2);
    const struct {
        const char* name;
        std::string internal;
        const TBitmap* bitmap;
        int32_t width, height;
        bool stretch;
    } cases[] = {
        {"empty internal path", "", &bitmap, 0, 0, false},
        {"relative path that does not exist", "wbforms-no-such-directory/images/", &bitmap, 0, 0, false},
        {"directory that cannot be made", dir.File("file/images/"), &bitmap, 0, 0, false},
        {"bitmap without pixels", Images() + "/", nullptr, 0, 0, false},
        {"stretched to nothing", Images() + "/", &bitmap, 0, 5, true},
        {"stretched to a negative width", Images() + "/", &bitmap, -3, 5, true},
        {"stretched past the largest GIF", Images() + "/", &bitmap, 65536, 1, true},
    };
    test::WriteFileBytes(dir.File("file"), {'x'});
    const TBitmap empty;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WbSetInternalImagePath(c.internal);
        EXPECT_EQ(WbGenerateServerImage(c.bitmap ? *c.bitmap : empty, c.width, c.height, c.stretch), "");
        EXPECT_EQ(Names(Images()), std::vector<std::string>{});
    }
    // The relative path must not be created in the working directory either.
    EXPECT_FALSE(std::filesystem::exists("wbforms-no-such-directory"));
}

// Standard base64 with '+' and '/': one spare byte pads "==", two pad "=".
TEST(WbMiscTools, Base64PadsTheLastGroup) {
    const struct {
        std::string bytes, expected;
    } cases[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},   {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFB\xFF\x00\x3E", 4), "+/8APg=="},  // both extra letters, a zero byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(WbBase64(c.bytes), c.expected);
    }
}

// Each letter adds 6 bits, and a byte is taken whenever 8 or more are pending. For "Zg==": Z = 25
// gives 6 bits, g = 32 gives 25 << 6 | 32 = 1632 with 12 bits, so the byte is 1632 >> 4 = 102 =
// 'f', and 4 bits stay pending until '=' stops the loop. Older bits that shift past 32 are never
// read again, and the uint8_t cast keeps only the low 8.
std::vector<uint8_t> FromBase64(const std::string& Text) {
    const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : Text) {
        if (c == '=') break;
        bits = bits << 6 | static_cast<uint32_t>(alphabet.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return bytes;
}

// The picture of a data: address is the one WbGenerateServerImage would write, and no file is
// made for it.
TEST_F(ServerImages, DataImageCarriesTheGifInTheAddress) {
    // The data address must hold the same bytes as the file WbGenerateServerImage writes for the
    // same bitmap and size. The file is removed afterwards so the last check can demand an empty
    // directory.
    const TBitmap bitmap = test::IndexedBitmap(2, 2, [](int x, int y) { return y * 2 + x; }, {clRed, clLime, clBlue, clYellow});
    const std::string prefix = "data:image/gif;base64,";
    const std::string plain = WbGenerateDataImage(bitmap, 999, 999, false);
    ASSERT_EQ(plain.rfind(prefix, 0), 0u) << plain;
    const auto decoded = test::DecodeGif(FromBase64(plain.substr(prefix.size())));
    ASSERT_EQ(decoded.Error, 0);
    EXPECT_EQ(test::ColorsOf(decoded), test::ColorsOf(bitmap));
    const std::string file = WbGenerateServerImage(bitmap, 999, 999, false);
    EXPECT_EQ(FromBase64(plain.substr(prefix.size())),
              test::ReadFileBytes(Images() + "/" + file.substr(5)));
    std::filesystem::remove(Images() + "/" + file.substr(5));

    const auto stretched = test::DecodeGif(
        FromBase64(WbGenerateDataImage(bitmap, 4, 3, true).substr(prefix.size())));
    EXPECT_EQ(stretched.Width, 4);
    EXPECT_EQ(stretched.Height, 3);
    EXPECT_EQ(WbGenerateDataImage(bitmap, 0, 3, true), "");
    EXPECT_EQ(WbGenerateDataImage(TBitmap(), 0, 0, false), "");
    EXPECT_EQ(Names(Images()), std::vector<std::string>{});
}

TEST_F(ServerImages, MakesEveryMissingLevelAndJoinsAPathWithoutSeparatorAsIs) {
    // All three missing levels a, b and c are made.
    WbSetInternalImagePath(dir.File("a/b/c/"));
    EXPECT_NE(WbGenerateServerImage(test::NoiseBitmap(2, 2, 3), 0, 0, false), "");
    EXPECT_EQ(Names(dir.File("a/b/c")).size(), 1u);

    // Without a trailing separator the path and the name are joined as they stand, so the file is
    // dir/xAG….gif.
    WbSetInternalImagePath(dir.File("x"));  // the directory x is made; the file goes beside it
    const std::string address = WbGenerateServerImage(test::NoiseBitmap(2, 2, 3), 0, 0, false);
    ASSERT_NE(address, "");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("x")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("x" + address.substr(5))));
    EXPECT_EQ(address.substr(5, 2), "AG");
}

TEST_F(ServerImages, NeverOverwritesAFileThatHasTheDrawnName) {
    std::filesystem::create_directory(Images());
    // Seeding 1234 and drawing yields the name the server image will draw first, and that name is
    // filled with "keep" beforehand.
    WbRandSeed(1234);
    const std::string taken = WbGenerateRandomFilename("AG", "gif");
    test::WriteFileBytes(Images() + "/" + taken, {'k', 'e', 'e', 'p'});
    WbRandSeed(1234);  // the server image draws the taken name first
    const std::string address = WbGenerateServerImage(test::NoiseBitmap(3, 3, 4), 0, 0, false);
    ASSERT_NE(address, "");
    EXPECT_NE(address, "/img/" + taken);
    EXPECT_EQ(test::ReadFileBytes(Images() + "/" + taken), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    // The kept file and one new file.
    EXPECT_EQ(Names(Images()).size(), 2u);
}

// Runs Child in Count forked processes at once; each returns the addresses it wrote, one a line.
std::vector<std::string> InChildren(int Count, const std::function<std::string()>& Child) {
    // Each child gets its own pipe and closes the read end. It writes Child's output and leaves
    // with _exit, which runs no atexit handlers, so the test framework does not finish a second
    // time in the child. All children are forked before any is read, so they run at once. The
    // parent closes each write end so its read sees end of file when the child ends, and text
    // after the last newline is dropped.
    std::vector<std::pair<pid_t, int>> children;
    for (int i = 0; i < Count; ++i) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string out = Child();
            const bool written = write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
            _exit(written ? 0 : 1);
        }
        close(fds[1]);
        children.emplace_back(pid, fds[0]);
    }
    std::vector<std::string> lines;
    for (const auto& [pid, fd] : children) {
        std::string out;
        char buffer[256];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
        close(fd);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(out.substr(at, end - at));
    }
    return lines;
}

TEST_F(ServerImages, ProcessesStartedTogetherWriteDifferentFiles) {
    // Started in the same instant, two processes seed differently.
    const auto firstNames = InChildren(2, [] {
        // Each child calls WbMiscToolsStart in the same instant; their first names must still
        // differ.
        WbMiscToolsStart();
        return WbGenerateRandomFilename("AG", "gif") + "\n";
    });
    ASSERT_EQ(firstNames.size(), 2u);
    EXPECT_NE(firstNames[0], firstNames[1]);

    // Even two processes that draw the very same names write separate files: the second to take
    // a name finds it taken and draws again.
    std::filesystem::create_directory(Images());
    // Both children seed 42 and so draw the same names. 50 distinct non-empty addresses and 50
    // decodable files show that no name was written twice. Each bitmap is seeded by its process
    // id, so the two children's pictures differ.
    const auto addresses = InChildren(2, [] {
        WbRandSeed(42);
        const TBitmap bitmap = test::NoiseBitmap(40, 40, static_cast<uint32_t>(getpid()));
        std::string out;
        for (int i = 0; i < 25; ++i) out += WbGenerateServerImage(bitmap, 0, 0, false) + "\n";
        return out;
    });
    ASSERT_EQ(addresses.size(), 50u);
    EXPECT_EQ(std::set<std::string>(addresses.begin(), addresses.end()).size(), 50u);
    EXPECT_EQ(std::count(addresses.begin(), addresses.end(), ""), 0);
    const auto names = Names(Images());
    ASSERT_EQ(names.size(), 50u);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(test::DecodeGif(test::ReadFileBytes(Images() + "/" + name)).Error, 0);
    }
}

// Only names starting "AG" and ending ".gif" are deleted, so other.gif and AGold.png stay;
// count("AGold") includes AGold.png, hence 6. The first argument is an age: 600-second files are
// past 5, a 60-second file is not, and with 0 anything written before now goes, but not
// AGfuture.gif with its time in the future. The second argument caps the deletions: 0 or -1
// deletes none and 2 deletes two.
TEST_F(ServerImages, CleanupDeletesOldGeneratedFilesUpToTheMaximum) {
    std::filesystem::create_directory(Images());
    auto make = [&](const std::string& name, int64_t ageSeconds) {
        test::WriteFileBytes(Images() + "/" + name, {'g'});
        test::AgeFile(Images() + "/" + name, ageSeconds);
    };
    auto count = [&](const std::string& prefix) {
        const auto names = Names(Images());
        return std::count_if(names.begin(), names.end(), [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
    };
    for (int i = 0; i < 5; ++i) make("AGold" + std::to_string(i) + ".gif", 600);
    make("AGnew.gif", 60);
    make("AGfuture.gif", -60);
    make("other.gif", 600);
    make("AGold.png", 600);

    WbCleanupTempResources(5, 0);
    EXPECT_EQ(count("AGold"), 6);
    WbCleanupTempResources(5, -1);
    EXPECT_EQ(count("AGold"), 6);
    WbCleanupTempResources(5, 2);
    EXPECT_EQ(count("AGold"), 4);  // AGold.png and two of the five
    WbCleanupTempResources(5, 100);
    EXPECT_EQ(Names(Images()), (std::vector<std::string>{"AGfuture.gif", "AGnew.gif", "AGold.png", "other.gif"}));
    WbCleanupTempResources(0, 100);  // everything written before now
    EXPECT_EQ(Names(Images()), (std::vector<std::string>{"AGfuture.gif", "AGold.png", "other.gif"}));
}

// The directory and the read-only file are skipped and do not count against the cap of 2, so
// AG1.gif and AG2.gif are both deleted.
TEST_F(ServerImages, CleanupSkipsWhatItCannotDeleteWithoutCountingIt) {
    std::filesystem::create_directory(Images());
    std::filesystem::create_directory(Images() + "/AGdir.gif");
    test::AgeFile(Images() + "/AGdir.gif", 600);
    test::WriteFileBytes(Images() + "/AGreadonly.gif", {'r'});
    chmod((Images() + "/AGreadonly.gif").c_str(), 0444);
    test::AgeFile(Images() + "/AGreadonly.gif", 600);
    test::WriteFileBytes(Images() + "/AG1.gif", {'1'});
    test::AgeFile(Images() + "/AG1.gif", 600);
    test::WriteFileBytes(Images() + "/AG2.gif", {'2'});
    test::AgeFile(Images() + "/AG2.gif", 600);

    WbCleanupTempResources(1, 2);
    EXPECT_EQ(Names(Images()), (std::vector<std::string>{"AGdir.gif", "AGreadonly.gif"}));
}

TEST_F(ServerImages, CleanupOfAPathWithoutSeparatorDeletesTheFilesItFound) {
    // With the path ".../x" the search is for "xAG*.gif" beside x; what it finds is deleted, not
    // a file named "x" + the name found.
    for (const char* name : {"xAG1.gif", "xxAG1.gif", "AG1.gif"}) {
        // xxAG1.gif does not start with "xAG" and AG1.gif lacks the x, so only xAG1.gif matches.
        test::WriteFileBytes(dir.File(name), {'g'});
        test::AgeFile(dir.File(name), 600);
    }
    WbSetInternalImagePath(dir.File("x"));
    WbCleanupTempResources(1, 10);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"AG1.gif", "xxAG1.gif"}));

    WbSetInternalImagePath(dir.File("missing/"));
    WbCleanupTempResources(1, 10);  // nothing to search: nothing happens
    EXPECT_EQ(Names(dir.Path()).size(), 2u);
}

// ---- Design-time string drawing ----

// WbDrawString on a white picture.
struct StringDrawing {
    // The bitmap is declared before the canvas so it is built first, before the canvas is bound to
    // it.
    TBitmap bitmap;
    TCanvas canvas;

    StringDrawing() : bitmap(test::Filled(160, 60, clWhite)), canvas(bitmap) {}
};

std::unique_ptr<TWbFont> Font(const std::string& face, int32_t size) {
    auto font = std::make_unique<TWbFont>();
    font->SetPrimaryFont(face);
    font->SetFontSize(size);
    // Red text lets tests count drawn pixels apart from the yellow fill and the white ground.
    font->SetColor(clRed);
    return font;
}

TEST(WbDrawString, GivesTheLineHeightOfTheHTMLSize) {
    // Line heights for HTML sizes 1 to 6. They are the same for every face, for an empty text, and
    // as the returned value.
    const int32_t heights[] = {13, 16, 18, 21, 27, 36};
    for (const char* face : {"ARIAL", "COURIER NEW", "MS Sans Serif"}) {
        for (int32_t size = 1; size <= 6; ++size) {
            for (const char* text : {"Hello", ""}) {
                SCOPED_TRACE(std::string(face) + " size " + std::to_string(size) + " '" + text + "'");
                StringDrawing drawing;
                const int32_t height = WbDrawString(text, *Font(face, size), drawing.canvas, Rect(0, 0, 160, 60), clYellow, taLeft);
                EXPECT_EQ(height, heights[size - 1]);
                EXPECT_EQ(drawing.canvas.Font().Height(), heights[size - 1]);
                EXPECT_EQ(drawing.canvas.Font().Name(), face);
                EXPECT_EQ(drawing.canvas.Font().Color(), clRed);
                EXPECT_EQ(drawing.canvas.Pen().Style(), psDash);
            }
        }
    }
}

// The text at its start, one pixel below the top, drawn by TextRect on the background colour
// over the whole rectangle.
TEST(WbDrawString, AlignsTheTextInTheRectangleNeverLeftOfIt) {
    // Size 2 of ARIAL is height 16 by the table above, so this canvas measures what WbDrawString
    // draws.
    TCanvas measure;
    measure.Font().SetName("ARIAL");
    measure.Font().SetHeight(16);
    const std::string shortText = "Fix";
    const std::string longText = "A line wider than its rectangle";
    const int32_t shortWidth = measure.TextWidth(shortText);
    // Guards the two clamped cases: the long text must really exceed the rectangle's 101 pixels.
    ASSERT_GT(measure.TextWidth(longText), 101);
    const struct {
        const char* name;
        t_WbTextAlign align;
        const std::string& text;
        TRect rect;
        int32_t start;
    } cases[] = {
        {"left", taLeft, shortText, Rect(10, 5, 111, 40), 10},
        {"none", taNone, shortText, Rect(10, 5, 111, 40), 10},
        // Halves cut towards zero: a 20-pixel text in 101 pixels begins at 50 - 10 = 40.
        {"centre", taCenter, shortText, Rect(10, 5, 111, 40), 10 + 101 / 2 - shortWidth / 2},
        {"centre, even width", taCenter, shortText, Rect(10, 5, 110, 40), 10 + 100 / 2 - shortWidth / 2},
        {"right", taRight, shortText, Rect(10, 5, 111, 40), 111 - shortWidth},
        {"centre, wider than the rectangle", taCenter, longText, Rect(10, 5, 111, 40), 10},
        {"right, wider than the rectangle", taRight, longText, Rect(10, 5, 111, 40), 10},
        {"rectangle below the picture's top", taLeft, shortText, Rect(0, 30, 160, 60), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StringDrawing drawing;
        WbDrawString(c.text, *Font("ARIAL", 2), drawing.canvas, c.rect, clYellow, c.align);

        StringDrawing expected;
        expected.canvas.Brush().SetColor(clYellow);
        expected.canvas.Font().SetName("ARIAL");
        expected.canvas.Font().SetHeight(16);
        expected.canvas.Font().SetColor(clRed);
        expected.canvas.TextRect(c.rect, c.start, c.rect.Top + 1, c.text);
        EXPECT_TRUE(test::SamePixels(drawing.bitmap, expected.bitmap));
        EXPECT_GT(test::CountColor(drawing.bitmap, clRed), 10);
        // The whole rectangle is filled, nothing outside it is touched.
        const int32_t area = (c.rect.Right - c.rect.Left) * (c.rect.Bottom - c.rect.Top);
        EXPECT_EQ(test::CountColor(drawing.bitmap, c.rect, clYellow) + test::CountColor(drawing.bitmap, c.rect, clRed), area);
        EXPECT_EQ(test::CountColor(drawing.bitmap, clWhite), 160 * 60 - area);
    }
}

TEST(WbDrawString, StylesOfAnEarlierDrawingDoNotSurvive) {
    const auto everything = Font("ARIAL", 3);
    everything->SetBold(true);
    everything->SetItalic(true);
    everything->SetUnderline(true);
    everything->SetStrikeout(true);
    const auto plain = Font("ARIAL", 3);
    for (const bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold after all styles" : "plain after all styles");
        plain->SetBold(bold);
        StringDrawing drawing;
        WbDrawString("Styled", *everything, drawing.canvas, Rect(0, 0, 160, 60), clYellow, taLeft);
        WbDrawString("Styled", *plain, drawing.canvas, Rect(0, 0, 160, 60), clYellow, taLeft);
        // Only the plain font's bold survives; italic, underline and strikeout from the first
        // drawing are cleared.
        EXPECT_EQ(drawing.canvas.Font().Style(), bold ? TFontStyles{fsBold} : TFontStyles{});

        StringDrawing fresh;
        WbDrawString("Styled", *plain, fresh.canvas, Rect(0, 0, 160, 60), clYellow, taLeft);
        // The second fill covers the first text completely, so the picture equals one drawn only
        // with the plain font.
        EXPECT_TRUE(test::SamePixels(drawing.bitmap, fresh.bitmap));
    }
}

TEST(WbDrawString, AnEmptyTextOnlyFills) {
    StringDrawing drawing;
    // Size 2 still returns 16. The 45 by 25 rectangle is all yellow and the rest stays white.
    EXPECT_EQ(WbDrawString("", *Font("ARIAL", 2), drawing.canvas, Rect(5, 5, 50, 30), clYellow, taCenter), 16);
    EXPECT_EQ(test::CountColor(drawing.bitmap, clYellow), 45 * 25);
    EXPECT_EQ(test::CountColor(drawing.bitmap, clWhite), 160 * 60 - 45 * 25);
}

}  // namespace
}  // namespace wb
