#include "designer/FormText.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "wbforms/host/Exception.h"
#include "wbforms/host/SysUtils.h"

namespace wbforms_designer {

namespace {

// A line of the text: where it starts and ends (before its line break), and its indentation.
struct TLine {
    size_t Begin;
    size_t End;
    size_t Next;
    size_t Indent;
};

TLine LineAt(std::string_view text, size_t at) {
    const size_t end = std::min(text.find('\n', at), text.size());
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

void ReadHeader(std::string_view content, TTextObject& object) {
    const std::string_view rest = content.substr(7);
    const size_t colon = rest.find(':');
    object.Name = std::string(rest.substr(0, colon));
    object.ClassName = colon == std::string_view::npos
                           ? std::string()
                           : std::string(rest.substr(std::min(colon + 2, rest.size())));
}

std::string Key(const std::string& name) { return wb::UpperCase(name); }

std::string Indentation(int depth) { return std::string(static_cast<size_t>(depth) * 2, ' '); }

// Text's lines with Depth levels of indentation taken off (Depth < 0) or put on.
std::string Reindent(std::string_view text, int depth) {
    std::string result;
    result.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const TLine line = LineAt(text, at);
        std::string_view whole = text.substr(line.Begin, line.End - line.Begin);
        if (depth < 0)
            whole.remove_prefix(std::min(line.Indent, static_cast<size_t>(-depth) * 2));
        else if (!whole.empty())
            result += Indentation(depth);
        result += whole;
        result += '\n';
        at = line.Next;
    }
    return result;
}

const TTextObject& Find(const std::vector<TTextObject>& objects, const std::string& name) {
    for (const TTextObject& object : objects)
        if (wb::SameText(object.Name, name)) return object;
    throw wb::Exception("no component named '" + name + "'");
}

// The first free name of the class's kind: TWbText gives WbText1, WbText2, ...
std::string FreeName(const std::string& className, std::vector<std::string>& taken) {
    const std::string stem = className.size() > 1 && (className[0] == 'T' || className[0] == 't')
                                 ? className.substr(1)
                                 : className;
    for (int number = 1;; ++number) {
        std::string name = stem + std::to_string(number);
        if (std::none_of(taken.begin(), taken.end(),
                         [&](const std::string& each) { return wb::SameText(each, name); })) {
            taken.push_back(name);
            return name;
        }
    }
}

// A "Left = N" or "Top = N" line of a top-level object of a fragment, moved by Delta.
bool MoveCoordinate(std::string& line, const char* property, int32_t delta) {
    const std::string prefix = std::string("  ") + property + " = ";
    if (!line.starts_with(prefix)) return false;
    try {
        const long long value = std::stoll(line.substr(prefix.size()));
        line = prefix + std::to_string(std::clamp<long long>(value + delta, INT32_MIN, INT32_MAX));
    } catch (const std::exception&) {
    }
    return true;
}

// The fragment with every object renamed and its top-level objects moved.
std::string RenameAndMove(std::string_view fragment, int32_t dx, int32_t dy,
                          std::vector<std::string>& taken, std::vector<std::string>& newNames) {
    std::string result;
    for (size_t at = 0; at < fragment.size();) {
        const TLine line = LineAt(fragment, at);
        std::string text(fragment.substr(line.Begin, line.End - line.Begin));
        const std::string_view content = Content(fragment, line);
        if (IsHeader(content)) {
            TTextObject object;
            ReadHeader(content, object);
            const std::string name = FreeName(object.ClassName, taken);
            if (line.Indent == 0) newNames.push_back(name);
            text = Indentation(static_cast<int>(line.Indent / 2)) + "object " + name + ": " +
                   object.ClassName;
        } else if (!MoveCoordinate(text, "Left", dx)) {
            MoveCoordinate(text, "Top", dy);
        }
        result += text;
        result += '\n';
        at = line.Next;
    }
    return result;
}

// Where the "end" line of Object starts.
size_t EndLine(const TTextObject& object) {
    return object.End - (Indentation(object.Depth).size() + 4);
}

}  // namespace

std::vector<TTextObject> ParseFormText(std::string_view Text) {
    std::vector<TTextObject> objects;
    std::vector<size_t> open;        // the objects whose "end" is still to come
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
    for (const TTextObject& object : Before) then[Key(object.Name)] = &object;
    TTextDiff diff;
    for (const TTextObject& object : After) {
        const auto found = then.find(Key(object.Name));
        if (found == then.end()) {
            diff.Changed.push_back(object.Name);
            continue;
        }
        const TTextObject& old = *found->second;
        if (old.Own != object.Own || old.Parent != object.Parent || old.Index != object.Index ||
            old.Name != object.Name)
            diff.Changed.push_back(object.Name);
        then.erase(found);
    }
    for (const auto& [key, object] : then) diff.Removed.push_back(object->Name);
    return diff;
}

std::string CopyFragment(std::string_view Text, const std::vector<TTextObject>& Objects,
                         const std::vector<std::string>& Names) {
    std::string fragment;
    size_t coveredUntil = 0;
    for (const TTextObject& object : Objects) {
        const bool named = std::any_of(Names.begin(), Names.end(), [&](const std::string& name) {
            return wb::SameText(name, object.Name);
        });
        if (!named || object.Begin < coveredUntil || object.Depth == 0) continue;
        fragment += Reindent(Text.substr(object.Begin, object.End - object.Begin), -object.Depth);
        coveredUntil = object.End;
    }
    return fragment;
}

std::string InsertFragment(std::string_view Text, const std::vector<TTextObject>& Objects,
                           std::string_view Fragment, const std::string& Parent, int32_t Dx,
                           int32_t Dy, const std::vector<std::string>& TakenNames,
                           std::vector<std::string>& NewNames) {
    const TTextObject& parent = Find(Objects, Parent);
    std::vector<std::string> taken = TakenNames;
    const std::string objects = RenameAndMove(Fragment, Dx, Dy, taken, NewNames);
    const size_t at = EndLine(parent);
    std::string text(Text.substr(0, at));
    text += Reindent(objects, parent.Depth + 1);
    text += Text.substr(at);
    return text;
}

std::string ReorderObject(std::string_view Text, const std::vector<TTextObject>& Objects,
                          const std::string& Name, TOrder Where) {
    const TTextObject& object = Find(Objects, Name);
    if (object.Depth == 0) throw wb::Exception("the form has no place among other components");
    std::vector<const TTextObject*> siblings;
    for (const TTextObject& each : Objects)
        if (each.Depth == object.Depth && each.Parent == object.Parent) siblings.push_back(&each);
    const int last = static_cast<int>(siblings.size()) - 1;
    int target = object.Index;
    switch (Where) {
        case TOrder::Front: target = last; break;
        case TOrder::Back: target = 0; break;
        case TOrder::Forward: target = std::min(object.Index + 1, last); break;
        case TOrder::Backward: target = std::max(object.Index - 1, 0); break;
    }
    if (target == object.Index) return std::string(Text);
    const std::string_view block = Text.substr(object.Begin, object.End - object.Begin);
    std::string rest = std::string(Text.substr(0, object.Begin)) +
                       std::string(Text.substr(object.End));
    // Where the block goes in the text without it.
    const TTextObject& neighbour = *siblings[static_cast<size_t>(target)];
    const size_t at = target > object.Index ? neighbour.End - block.size() : neighbour.Begin;
    rest.insert(at, block);
    return rest;
}

}  // namespace wbforms_designer
