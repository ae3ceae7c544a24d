#include "check/FormTextEdit.h"

#include <algorithm>
#include <map>
#include <optional>

#include "formfile/FormLexer.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/SysUtils.h"

namespace wbcheck {

namespace {

using wb::TFormLexer;
using wb::TFormPosition;
using wb::TFormTokenKind;

// Where an object's own lines lie in the text.
struct TObjectPlace {
    size_t HeaderLineEnd = 0;     // after the line end of its "object" line
    size_t LastPropertyEnd = 0;   // after the line end of its last own property, or the header's
    std::string Indent;           // of its own property lines
    bool IndentSeen = false;      // taken from a property line, not guessed from the header
    std::map<std::string, std::pair<size_t, size_t>> Values;  // lower-case name: value's bytes
};

// Byte offsets of the starts of lines, for the lexer's line and column.
class TLineStarts {
public:
    explicit TLineStarts(std::string_view Text) {
        FStarts.push_back(0);
        for (size_t i = 0; i < Text.size(); ++i)
            if (Text[i] == '\n') FStarts.push_back(i + 1);
    }
    size_t Offset(TFormPosition Position) const {
        return FStarts[static_cast<size_t>(Position.Line - 1)] + static_cast<size_t>(Position.Column - 1);
    }
    // After the line end of the line that holds Offset.
    size_t LineEnd(std::string_view Text, size_t Offset) const {
        const size_t end = Text.find('\n', Offset);
        return end == std::string_view::npos ? Text.size() : end + 1;
    }

private:
    std::vector<size_t> FStarts;
};

// Walks the text with the form-file lexer: objects, their own property lines and the byte
// range of each plain property's value.
class TPlaceReader {
public:
    TPlaceReader(std::string_view Text, const std::string& FileName)
        : FText(Text), FLines(Text), FLexer(Text, FileName) {}

    std::map<std::string, TObjectPlace> Read() {
        ReadObject(0);
        return std::move(FPlaces);
    }

private:
    void Expect(bool Condition, const char* What) {
        if (!Condition) FLexer.Error(FLexer.Current().Position, std::string("expected ") + What);
    }

    void ReadObject(size_t Depth) {
        Expect(FLexer.IsKeyword("object") || FLexer.IsKeyword("inherited"), "'object'");
        const size_t headerStart = FLines.Offset(FLexer.Current().Position);
        FLexer.Next();
        Expect(FLexer.Current().Kind == TFormTokenKind::Identifier, "an object name");
        const std::string name = wb::LowerCase(FLexer.Spelling());
        FLexer.Next();
        Expect(FLexer.IsSymbol(':'), "':'");
        FLexer.Next();
        Expect(FLexer.Current().Kind == TFormTokenKind::Identifier, "a class name");
        TObjectPlace place;
        place.HeaderLineEnd = FLines.LineEnd(FText, headerStart);
        place.LastPropertyEnd = place.HeaderLineEnd;
        const size_t lineStart = FText.rfind('\n', headerStart == 0 ? 0 : headerStart - 1);
        const size_t column = headerStart - (lineStart == std::string_view::npos ? 0 : lineStart + 1);
        place.Indent = std::string(column + 2, ' ');
        FLexer.Next();
        while (!FLexer.IsKeyword("end")) {
            Expect(FLexer.Current().Kind != TFormTokenKind::EndOfFile, "'end'");
            if (FLexer.IsKeyword("object") || FLexer.IsKeyword("inherited"))
                ReadObject(Depth + 1);
            else
                ReadProperty(place);
        }
        FLexer.Next();
        FPlaces.emplace(name, std::move(place));
    }

    void ReadProperty(TObjectPlace& Place) {
        Expect(FLexer.Current().Kind == TFormTokenKind::Identifier, "a property name");
        if (!Place.IndentSeen) {
            Place.Indent = std::string(static_cast<size_t>(FLexer.Current().Position.Column - 1), ' ');
            Place.IndentSeen = true;
        }
        std::string name(FLexer.Spelling());
        FLexer.Next();
        while (FLexer.IsSymbol('.')) {
            FLexer.Next();
            Expect(FLexer.Current().Kind == TFormTokenKind::Identifier, "a property name");
            name += ".";
            name += FLexer.Spelling();
            FLexer.Next();
        }
        Expect(FLexer.IsSymbol('='), "'='");
        FLexer.Next();
        const size_t valueStart = FLines.Offset(FLexer.Current().Position);
        SkipValue();
        const size_t valueEnd = EndOfValue(valueStart);
        Place.Values[wb::LowerCase(name)] = {valueStart, valueEnd};
        Place.LastPropertyEnd = FLines.LineEnd(FText, valueEnd == 0 ? 0 : valueEnd - 1);
    }

    // A value: a string joined with '+', a list in parentheses, a set in brackets, or one token.
    void SkipValue() {
        const auto skipUntil = [this](char Close) {
            for (FLexer.Next(); !FLexer.IsSymbol(Close); FLexer.Next())
                Expect(FLexer.Current().Kind != TFormTokenKind::EndOfFile, "the end of the value");
            FLexer.Next();
        };
        if (FLexer.IsSymbol('(')) return skipUntil(')');
        if (FLexer.IsSymbol('[')) return skipUntil(']');
        Expect(FLexer.Current().Kind != TFormTokenKind::EndOfFile, "a value");
        FLexer.Next();
        while (FLexer.IsSymbol('+')) {
            FLexer.Next();
            FLexer.Next();
        }
    }

    // The end of the value's bytes: before the blanks and line ends that come ahead of the next
    // token.
    size_t EndOfValue(size_t Start) const {
        size_t end = FLexer.Current().Kind == TFormTokenKind::EndOfFile
                         ? FText.size()
                         : FLines.Offset(FLexer.Current().Position);
        while (end > Start && std::string_view(" \t\r\n").find(FText[end - 1]) != std::string_view::npos)
            --end;
        return end;
    }

    std::string_view FText;
    TLineStarts FLines;
    TFormLexer FLexer;
    std::map<std::string, TObjectPlace> FPlaces;
};

// One change of the text: the bytes From..To become Text.
struct TSplice {
    size_t From, To;
    std::string Text;
};

}  // namespace

std::string EditFormText(std::string_view Text, const std::string& FileName,
                         const std::vector<TPropertyEdit>& Edits) {
    const std::map<std::string, TObjectPlace> places = TPlaceReader(Text, FileName).Read();
    std::vector<TSplice> splices;
    for (const TPropertyEdit& edit : Edits) {
        const auto place = places.find(wb::LowerCase(edit.Object));
        if (place == places.end())
            throw wb::Exception(FileName + ": no object named '" + edit.Object + "' to change");
        const std::string& value = edit.Value;
        const auto& values = place->second.Values;
        if (const auto at = values.find(wb::LowerCase(edit.Property)); at != values.end())
            splices.push_back({at->second.first, at->second.second, value});
        else
            splices.push_back({place->second.LastPropertyEnd, place->second.LastPropertyEnd,
                               place->second.Indent + edit.Property + " = " + value + "\n"});
    }
    // From the end back, so that earlier offsets hold; lines added at one place keep the edits'
    // order.
    std::stable_sort(splices.begin(), splices.end(),
                     [](const TSplice& a, const TSplice& b) { return a.From > b.From; });
    std::string edited(Text);
    for (size_t i = 0; i < splices.size();) {
        size_t j = i;
        std::string inserted;
        while (j < splices.size() && splices[j].From == splices[i].From && splices[j].From == splices[j].To)
            inserted += splices[j++].Text;
        if (j > i) {
            edited.insert(splices[i].From, inserted);
            i = j;
            continue;
        }
        edited.replace(splices[i].From, splices[i].To - splices[i].From, splices[i].Text);
        ++i;
    }
    return edited;
}

}  // namespace wbcheck
