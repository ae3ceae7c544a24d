/*
 * Reads form files in canonical text line by line. A line whose content begins with "object "
 * opens an object, a line reading "end" closes the innermost open one, and every other line joins
 * that object's own text. ParseFormText builds the list that DiffFormTexts compares by
 * case-insensitive name. RenameFragment rewrites a pasted fragment's headers with fresh names and
 * shifts the Left and Top of its top-level objects. Offsets recorded in TTextObject are byte
 * positions in the text that was parsed.
 */
#include "designer/FormText.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <unordered_set>

#include "wbforms/host/Exception.h"
#include "wbforms/host/SysUtils.h"

namespace wbforms_designer {

namespace {

// A line of the text: where it starts and ends (before its line break), and its indentation.
struct TLine {
    // Next is where the following line starts: one past the '\n', or the text's size on a last
    // line that has none.
    size_t Begin;
    size_t End;
    size_t Next;
    size_t Indent;
};

TLine LineAt(std::string_view text, size_t at) {
    const size_t end = std::min(text.find('\n', at), text.size());
    // Only spaces count as indentation, not tabs.
    size_t indent = at;
    while (indent < end && text[indent] == ' ') ++indent;
    return {at, end, end == text.size() ? end : end + 1, indent - at};
}

std::string_view Content(std::string_view text, const TLine& line) {
    return text.substr(line.Begin + line.Indent, line.End - line.Begin - line.Indent);
}

// "object NAME: CLASS" gives the name and the class. String items and binary data never
// start with "object " or read "end": they are quoted or hexadecimal.
bool IsHeader(std::string_view content) { return content.starts_with("object "); }
bool IsEnd(std::string_view content) { return content == "end"; }

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

void ReadHeader(std::string_view content, TTextObject& object) {
    // 7 is the length of "object ", which IsHeader has already matched. Without a colon, the whole
    // rest is the name and the class stays empty.
    const std::string_view rest = content.substr(7);
    const size_t colon = rest.find(':');
    object.Name = std::string(Trimmed(rest.substr(0, colon)));
    object.ClassName =
        colon == std::string_view::npos ? std::string() : std::string(Trimmed(rest.substr(colon + 1)));
}

// Upper-casing makes "wbText1" and "WbText1" one key, both in diffs and in renaming.
std::string Key(const std::string& name) { return wb::UpperCase(name); }

std::string Indentation(int depth) { return std::string(static_cast<size_t>(depth) * 2, ' '); }

// The first free name of the class's kind: TWbText gives WbText1, WbText2, ...
std::string FreeName(const std::string& className,
                     const std::function<bool(const std::string&)>& isTaken) {
    // The leading T is dropped only when something follows it: "TWbEdit" gives WbEdit1, "Label"
    // gives Label1 and "T" gives T1. Counting starts at 1 on every call and goes on until IsTaken
    // refuses.
    const std::string stem = className.size() > 1 && (className[0] == 'T' || className[0] == 't')
                                 ? className.substr(1)
                                 : className;
    for (int number = 1;; ++number) {
        std::string name = stem + std::to_string(number);
        if (!isTaken(name)) return name;
    }
}

// A "Left = N" or "Top = N" line of a top-level object of a fragment, moved by Delta.
bool MoveCoordinate(std::string& line, const char* property, int32_t delta) {
    // The two-space prefix matches only a property line of a depth-0 object. Nested objects' lines
    // are indented further and keep their coordinates. A value stoll cannot read leaves the line
    // as it was but still returns true. The sum is clamped: 2147483600 + 100 becomes INT32_MAX.
    const std::string prefix = std::string("  ") + property + " = ";
    if (!line.starts_with(prefix)) return false;
    try {
        const long long value = std::stoll(line.substr(prefix.size()));
        line = prefix + std::to_string(std::clamp<long long>(value + delta, INT32_MIN, INT32_MAX));
    } catch (const std::exception&) {
    }
    return true;
}

}  // namespace

std::vector<TTextObject> ParseFormText(std::string_view Text) {
    std::vector<TTextObject> objects;
    // Indices rather than pointers, since push_back on objects may reallocate.
    std::vector<size_t> open;        // the objects whose "end" is still to come
    // The first entry counts top-level objects, so the form gets Index 0 and a second top-level
    // object gets Index 1.
    std::vector<int> childCount{0};  // per open object, and one for the top
    for (size_t at = 0; at < Text.size();) {
        const TLine line = LineAt(Text, at);
        const std::string_view content = Content(Text, line);
        if (IsHeader(content)) {
            TTextObject object;
            ReadHeader(content, object);
            object.Depth = static_cast<int>(open.size());
            object.Parent = open.empty() ? std::string() : objects[open.back()].Name;
            object.Index = childCount.back()++;
            object.Begin = line.Begin;
            // Own begins with the header line itself, line break included.
            object.Own.assign(Text.substr(line.Begin, line.Next - line.Begin));
            open.push_back(objects.size());
            childCount.push_back(0);
            objects.push_back(std::move(object));
        } else if (IsEnd(content) && !open.empty()) {
            objects[open.back()].End = line.Next;
            open.pop_back();
            childCount.pop_back();
        } else if (!open.empty()) {
            objects[open.back()].Own.append(Text.substr(line.Begin, line.Next - line.Begin));
        }
        at = line.Next;
    }
    return objects;
}

TTextDiff DiffFormTexts(const std::vector<TTextObject>& Before,
                        const std::vector<TTextObject>& After) {
    std::map<std::string, const TTextObject*> then;
    // When two objects of Before share a key, the later one is kept.
    for (const TTextObject& object : Before) then[Key(object.Name)] = &object;
    TTextDiff diff;
    for (const TTextObject& object : After) {
        const auto found = then.find(Key(object.Name));
        if (found == then.end()) {
            diff.Changed.push_back(object.Name);
            continue;
        }
        const TTextObject& old = *found->second;
        // The exact Name is compared too, so a change of case alone counts as a change.
        if (old.Own != object.Own || old.Parent != object.Parent || old.Index != object.Index ||
            old.Name != object.Name)
            diff.Changed.push_back(object.Name);
        then.erase(found);
    }
    // Removed names come in key order, not file order.
    for (const auto& [key, object] : then) diff.Removed.push_back(object->Name);
    return diff;
}

// Names are compared without regard to case, as the form compares them; a name given in this
// fragment is taken for the rest of it.
std::string RenameFragment(std::string_view Fragment, int32_t Dx, int32_t Dy,
                           const std::function<bool(const std::string&)>& IsTaken, bool KeepNames,
                           std::vector<std::string>& NewNames) {
    // given holds the keys handed out earlier in this fragment. Two pasted TWbText objects
    // therefore get WbText1 and WbText2 even though IsTaken knows neither name.
    std::unordered_set<std::string> given;
    const auto taken = [&](const std::string& name) {
        return given.contains(Key(name)) || IsTaken(name);
    };
    std::string result;
    result.reserve(Fragment.size() + Fragment.size() / 8);
    for (size_t at = 0; at < Fragment.size();) {
        const TLine line = LineAt(Fragment, at);
        std::string text(Fragment.substr(line.Begin, line.End - line.Begin));
        const std::string_view content = Content(Fragment, line);
        if (IsHeader(content)) {
            TTextObject object;
            ReadHeader(content, object);
            // An empty or taken name is replaced even with KeepNames.
            const bool keep = KeepNames && !object.Name.empty() && !taken(object.Name);
            std::string name = keep ? object.Name : FreeName(object.ClassName, taken);
            if (line.Indent == 0) NewNames.push_back(name);
            // The indentation is rebuilt as Indent / 2 levels, so an indent of 3 becomes 2 spaces.
            // Any text after the class, such as a trailing carriage return, is dropped.
            text = Indentation(static_cast<int>(line.Indent / 2)) + "object " + name + ": " +
                   object.ClassName;
            given.insert(Key(name));
        } else if (!MoveCoordinate(text, "Left", Dx)) {
            MoveCoordinate(text, "Top", Dy);
        }
        result += text;
        result += '\n';
        at = line.Next;
    }
    return result;
}

}  // namespace wbforms_designer
