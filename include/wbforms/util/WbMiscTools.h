#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "wbforms/graphics/Bitmaps.h"
#include "wbforms/graphics/Canvas.h"
#include "wbforms/graphics/Graphics.h"
#include "wbforms/host/TStrings.h"

namespace wb {

class TWbFont;

// Horizontal alignment of a component in its table cell and of its preview text.
enum class t_WbTextAlign : uint8_t { taCenter, taLeft, taRight, taNone };
inline constexpr auto taCenter = t_WbTextAlign::taCenter;
inline constexpr auto taLeft = t_WbTextAlign::taLeft;
inline constexpr auto taRight = t_WbTextAlign::taRight;
inline constexpr auto taNone = t_WbTextAlign::taNone;
// The names a form file stores the values by, in the order of the values.
inline constexpr const char* t_WbTextAlignNames[] = {"taCenter", "taLeft", "taRight", "taNone"};

// Appends Text to Markup, with nothing between them.
void WbStrToHTML(std::string& Markup, const std::string& Text);

// The lines joined, each preceded by one blank: "a", "b" give " a b".
std::string WbCollapseStringList(const TStrings& Lines);

// Text with every character from 160 to 255 written as "&" and its entity name, without ";".
std::string WbMakeLatinHTML(const std::string& Text);

// Text with "&", "<", ">" and '"' written as references ("&amp;", "&lt;", "&gt;", "&#34;"): for
// values taken from a request before they become part of a page. Charset is the page's
// (TWbPage::Charset). On a Latin-1 page ("" or "ISO-8859-1") a well-formed numeric character
// reference that names a character ("&#321;", "&#x6771;") stays as it is: that is how a browser
// sends a character the page's encoding lacks, and it shows that character, never mark-up; and
// the bytes 128 to 159, which browsers send for the windows-1252 characters of those codes,
// become those characters' references (128, the euro sign, "&#8364;"; a code windows-1252
// leaves unused "&#65533;"), so that the page shows what was typed and no control character.
// On a UTF-8 page, where a browser sends every character as itself, a reference is what the
// visitor typed and is escaped like any "&"; every byte that is not part of well-formed UTF-8
// becomes U+FFFD.
std::string WbEscapeHTML(const std::string& Text, const std::string& Charset = "");

// A request's value as UTF-8 text, whatever the page's Charset, for a program that stores or
// mails it. From a Latin-1 page: the bytes 128 to 159 as their windows-1252 characters, 160 to
// 255 as Latin-1, and the numeric character references a browser sends for characters the page
// lacks ("&#321;ukasz") as those characters. From a UTF-8 page: the text as it came, every byte
// that is not part of well-formed UTF-8 as U+FFFD (references stay: the visitor typed them).
std::string WbRequestTextToUTF8(const std::string& Value, const std::string& Charset = "");

// Text without its tags; an unclosed "<" removes the rest of the text.
std::string WbstripHTML(std::string Text);

// Splits Line at its first "=" into Name and Value; a line without "=" leaves both unchanged.
void WbExtractHiddenValues(const std::string& Line, std::string& Name, std::string& Value);

// A colour as six upper-case hexadecimal digits in the order red, green, blue, without "#".
std::string WbMakeWebColor(TColor Color);

// The low 24 bits of Value as six upper-case hexadecimal digits.
std::string Wbinttohex(int32_t Value);

// Six hexadecimal digits (any case) as a number; any other length gives 0, and a character that
// is not a digit counts as 0.
int32_t Wbhextoint(const std::string& Text);

int32_t Wbminimum(int32_t A, int32_t B);

// Prefix followed by the process's running number, which then goes up by one.
std::string WbGetUniqueID(const std::string& Prefix);

// ---- Design-time string drawing ----

// Draws Text in one line in the primary face, styles, HTML size (1 to 6: 13, 16, 18, 21, 27 or 36
// pixels high, 8 for any other size) and colour of Font, on BackColor, which fills all of Rect
// first; aligned by Align, beginning at Rect's left edge when it is wider than Rect, one pixel
// below Rect's top, and cut at Rect's edges. Leaves the canvas's pen dashed. Gives the height of
// a line in that font, the same for an empty text, so that a caller can stack lines.
int32_t WbDrawString(const std::string& Text, const TWbFont& Font, TCanvas& Canvas, const TRect& Rect,
                     TColor BackColor, t_WbTextAlign Align);

// ---- Server images ----

// The directory the server images are written to, and the address prefix the browser fetches
// them by. Both are used as prefixes by plain concatenation, so a usable value ends with "/";
// the setters store what they are given.
void WbSetInternalImagePath(const std::string& Path);
std::string WbGetInternalImagePath();
void WbSetExternalImagePath(const std::string& Path);
std::string WbGetExternalImagePath();

// Prefix, a random number, "_", a second random number, "." and Extension; each number lies
// between 0 and 99,999,998.
std::string WbGenerateRandomFilename(const std::string& Prefix, const std::string& Extension);

// Restarts the random numbers of the file names from Seed, so that a program can repeat a
// sequence. WbMiscToolsStart seeds from the clock and the process id instead.
void WbRandSeed(uint64_t Seed);

// Writes Bitmap as a GIF file under a new name "AG<n>_<n>.gif" in the internal image path
// (made first if it is missing) and returns the external image path followed by the name. With
// Stretch the picture is first scaled to Width x Height. The file is created exclusively: a
// name that is taken draws a new one, so no file is ever overwritten. Any failure gives "" and
// leaves no file behind.
std::string WbGenerateServerImage(const TBitmap& Bitmap, int32_t Width, int32_t Height, bool Stretch);

// The same picture without a file: the GIF itself in a "data:image/gif;base64,..." address, to
// give an image component where the address of WbGenerateServerImage would go. Nothing is
// written, so nothing needs cleaning up and any web server in front of any process can serve
// the page; the page grows by four thirds of the GIF's size. Any failure gives "".
std::string WbGenerateDataImage(const TBitmap& Bitmap, int32_t Width, int32_t Height, bool Stretch);

// Bytes in base64 (the standard alphabet, padded with "="), as a data: address carries them.
std::string WbBase64(std::string_view Bytes);

// Deletes, in the internal image path, files matching "AG*.gif" that are older than AgeMinutes,
// at most MaxCount of them. Files that cannot be deleted (directories, write-protected files)
// are skipped and not counted.
void WbCleanupTempResources(int32_t AgeMinutes, int32_t MaxCount);

// The unit's start: seeds the random numbers from the clock and the process id, sets the
// unique-identifier counter to 0, the internal image path to the executable's directory
// followed by "/images/" and the external image path to "\images\". The stop empties both
// paths.
void WbMiscToolsStart();
void WbMiscToolsStop();

}  // namespace wb
