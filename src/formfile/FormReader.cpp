/*
 * Reads a form file's text into a live form. ReadForm first checks that the text starts like a
 * form file, then hands it to a TReader, whose lexer turns bytes into tokens. ReadRoot reads the
 * root header, creates the form, and reads its body: property lines first, then nested objects,
 * each read recursively the same way, then 'end'. Each property line's dotted name is followed
 * through published classes to one property, whose setter gets the typed value; with a recipe,
 * every accepted setter call is noted too. Warn may run only after ReadRoot, once the lexer has
 * seen the whole text.
 */
#include "wbforms/formfile/FormReader.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "formfile/FormLexer.h"
#include "formfile/Spelling.h"
#include "wbforms/formfile/FormRecipe.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/host/Controls.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/SysUtils.h"

namespace wb {

// Compares case-insensitively for ASCII letters only; any other byte compares by its own char
// value. For example, "abc" comes before "ABD" because 'c' < 'd', and neither of "Font" and "FONT"
// is less than the other.
bool TTextLess::operator()(std::string_view A, std::string_view B) const {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : int{c}; };
    return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(),
                                        [&](char x, char y) { return lower(x) < lower(y); });
}

namespace {

enum class TValueKind : uint8_t { Integer, Identifier, String, List, Set };

// One value of a property line, with Kind saying which field holds it. Fields of other kinds keep
// what earlier lines left there, because ReadValue empties only the previous kind's field. Word
// points into the file's text and lives only as long as that text.
struct TValue {
    TValueKind Kind = TValueKind::Integer;
    TFormPosition Position;
    int32_t Integer = 0;
    std::string_view Word;           // an identifier, as the file spells it
    std::string Text;                // a string
    TStringList Lines;               // the strings of a list
    std::vector<std::string> Items;  // the identifiers of a set
};

// Names a value for a message. An identifier is quoted as written; a string, list or set is named
// by its kind only, so messages never repeat long contents.
std::string Describe(const TValue& value) {
    switch (value.Kind) {
        case TValueKind::Integer:
            return "the integer " + std::to_string(value.Integer);
        case TValueKind::Identifier:
            return "'" + std::string(value.Word) + "'";
        case TValueKind::String:
            return "a string";
        case TValueKind::List:
            return "a list";
        case TValueKind::Set:
            return "a set";
    }
    // Reached only for a Kind outside the enumerators listed above.
    return {};
}

// Joins the first count parts with dots, so count must not exceed parts.size(). For example,
// {Font, Color, X} with count 2 gives "Font.Color".
std::string Join(const std::vector<std::string_view>& parts, size_t count) {
    std::string joined;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) joined += '.';
        joined += parts[i];
    }
    return joined;
}

// Gives names such as {"alNone", "alTop"} as "alNone, alTop", for the enumeration message.
std::string NameList(std::span<const char* const> names) {
    std::string list;
    for (const char* name : names) {
        if (!list.empty()) list += ", ";
        list += name;
    }
    return list;
}

// A form file starts, after blanks, with the word that opens its root object. Anything else is
// some other file given by mistake, which deserves to be named as such, with the place and what
// stands there, rather than have its first odd character reported.
bool IsIdentifierChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The first word at the start of text: a name, or up to two other characters ("//", "{").
std::string_view FirstWord(std::string_view text) {
    size_t end = 0;
    // text must not be empty. The only caller passes the text from its first non-blank byte on, so
    // text[0] always exists.
    if (IsIdentifierChar(text[0])) {
        while (end < text.size() && IsIdentifierChar(text[end])) ++end;
        // A name is cut at 40 bytes, so a long run of letters in a foreign file does not flood the
        // message.
        return text.substr(0, std::min<size_t>(end, 40));
    }
    // Other bytes are taken up to two at a time, stopping at a name byte or a blank. "//x" gives
    // "//", "{x" gives "{", and "(*" gives "(*", which is enough to recognise comment marks.
    while (end < 2 && end < text.size() && !IsIdentifierChar(text[end]) &&
           std::string_view(" \t\r\n").find(text[end]) == std::string_view::npos)
        ++end;
    return text.substr(0, end);
}

std::string Found(std::string_view word) {
    // The first byte outside printable ASCII is reported by its number instead, so control or
    // binary bytes never go into the message raw.
    for (const char c : word)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
            return "byte #" + std::to_string(static_cast<unsigned char>(c));
    return "'" + std::string(word) + "'";
}

// Nothing when text starts as a form file does; else the error that says where and why not.
std::optional<EFormFileError> NotAFormFile(std::string_view text, const std::string& fileName) {
    // The mark is removed before places are counted, as the lexer also counts columns from after
    // it.
    if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return EFormFileError(fileName, text.empty() ? "not a form file: the file is empty"
                                                     : "not a form file: it holds only blanks");
    const std::string_view word = FirstWord(text.substr(start));
    // 'inherited' and 'inline' count as a form's start here, so that ReadHeader can report them
    // with its own, more precise message.
    if (SameText(word, "object") || SameText(word, "inherited") || SameText(word, "inline"))
        return std::nullopt;
    const std::string_view before = text.substr(0, start);
    const auto line = static_cast<int32_t>(std::count(before.begin(), before.end(), '\n') + 1);
    const size_t lineStart = before.find_last_of('\n');
    const auto column =
        static_cast<int32_t>(start - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1);
    const bool comment = word.starts_with("//") || word.starts_with("{") || word == "(*";
    return EFormFileError(fileName, line, column,
                          "not a form file: expected 'object', found " + Found(word) +
                              (comment ? "; form files have no comments" : ""));
}

// The classes a form file can create, for suggestions.
std::vector<std::string> CreatableClassNames() {
    std::vector<std::string> names;
    // Only classes with a factory can be created, so only those are offered for an unknown class
    // name.
    for (const TPublishedClass* published : PublishedClasses())
        if (published->Factory() != nullptr) names.push_back(published->Name());
    return names;
}

std::vector<std::string> PropertyNames(const TPublishedClass& published) {
    std::vector<std::string> names;
    for (const TPropertyInfo* property : published.Properties()) names.push_back(property->Name);
    return names;
}

// "; did you mean 'Font.Color'?": the closest names of the level where the path went wrong,
// shown with the part of the path that was right.
std::string SuggestProperty(const std::vector<std::string_view>& parts, size_t wrong,
                            const std::vector<std::string>& names) {
    // Suggestions come from the names of the level where lookup failed, prefixed with the parts
    // before it. With parts {Font, Colr} and wrong 1, a match "Color" is offered as "Font.Color"
    // against "Font.Colr". With no close name, the result is empty.
    const std::vector<std::string> closest = ClosestNames(parts[wrong], names);
    std::vector<std::string> paths;
    const std::string prefix = wrong == 0 ? std::string() : Join(parts, wrong) + ".";
    for (const std::string& name : closest) paths.push_back(prefix + name);
    return paths.empty() ? std::string() : DidYouMean(prefix + std::string(parts[wrong]), paths);
}

// One object line with its name and class, as the file spells them.
struct THeader {
    // Name and ClassName are views into the text, so they are valid only while that text lives.
    TFormPosition Position;  // of the keyword 'object'
    std::string_view Name;
    TFormPosition NamePosition;
    std::string_view ClassName;
};

// A property line: the dotted name, as the file spells it, and where it starts.
struct TPropertyPath {
    TFormPosition Position;
    std::vector<std::string_view> Parts;
};

// One reader per text, holding the lexer and the state of the object being read. FOptions is held
// by reference, so the options must outlive the reader.
class TReader {
public:
    // The encoding is chosen from the whole text before the first token is read. The byte-order
    // mark is noted from the raw text, so the form and the recipe can keep it.
    TReader(std::string_view text, const std::string& fileName, const TFormReadOptions& options,
            TFormRecipe* recipe)
        : FLexer(text, fileName, FormTextEncoding(text)), FOptions(options), FRecipe(recipe),
          FByteOrderMark(text.starts_with(kUtf8ByteOrderMark)) {}

    std::unique_ptr<TForm> ReadRoot();
    // Says, when there is a listener, what is worth saying of the form just read.
    void Warn() const;

private:
    std::unique_ptr<TForm> CreateForm(const THeader& header);
    THeader ReadHeader();
    void ReadBody(TComponent& component, const TPublishedClass& componentClass,
                  TFormPosition start);
    void ReadChild(TComponent& parent);
    TComponent& CreateChild(const THeader& header, const TPublishedClass& childClass);
    void Place(TComponent& child, TComponent& parent, const THeader& header);

    void ReadProperty(TComponent& component, const TPublishedClass& componentClass,
                      size_t& nextProperty);
    void ReadPropertyPath(TPropertyPath& path);
    void Apply(TComponent& component, const TPublishedClass& componentClass,
               const TPropertyPath& path, const TValue& value, size_t& nextProperty);
    void ApplyValue(const TComponent& component, TPersistent& target, const TPropertyInfo& property,
                    const TValue& value);
    void ApplyOrdinal(const TComponent& component, TPersistent& target,
                      const TPropertyInfo& property, const TValue& value);
    void ApplyEvent(const TComponent& component, TPersistent& target, const TPropertyInfo& property,
                    const TValue& value);

    // Notes the setter call just made, when a recipe is being filled.
    template <class V>
    void Record(const V& value) {
        // FCurrent and FPath name the component and the chain of properties that lead to the one
        // just set. A recipe therefore sees each value where it belongs.
        if (FRecipe != nullptr) FRecipe->AddProperty(FCurrent, FPath, TFormRecipe::TValue(value));
    }
    void RecordLines(const TStrings& lines) {
        // Copies the lines only when a recipe exists, so reading without one costs no copy.
        if (FRecipe != nullptr) Record(std::vector<std::string>(lines.begin(), lines.end()));
    }

    void ReadValue(TValue& value);
    void ReadStringSum(std::string& text);
    void ReadList(TValue& value);
    void ReadSet(TValue& value);

    // The identifier as the file spells it; the view lives as long as the text.
    std::string_view ExpectIdentifier(const char* what);
    // The same, which passes Symbol too when it follows, and says whether it did (else the
    // token after the identifier is current).
    bool ExpectIdentifierBefore(char symbol, const char* what, std::string_view& spelling);
    void ExpectSymbol(char symbol);

    // Every reader error goes through the lexer, so it raises EFormFileError with the file name
    // and place. The second overload prefixes the component's name.
    [[noreturn]] void Error(TFormPosition position, const std::string& reason) const {
        FLexer.Error(position, reason);
    }
    [[noreturn]] void Error(TFormPosition position, const TComponent& component,
                            const std::string& reason) const {
        FLexer.Error(position, component.Name() + ": " + reason);
    }
    [[noreturn]] void WrongType(const TComponent& component, const TPropertyInfo& property,
                                const TValue& value, const char* expected) const {
        Error(value.Position, component,
              "expected " + std::string(expected) + " for " + property.Name + ", found " +
                  Describe(value));
    }

    TFormLexer FLexer;
    const TFormReadOptions& FOptions;
    // The form being read; not owned here. It is set by ReadRoot before any child is created, and
    // CreateChild and Place rely on it.
    TForm* FForm = nullptr;
    // The number of nested object levels open below the root.
    int FDepth = 0;
    TFormRecipe* FRecipe;
    bool FByteOrderMark;
    // Children get indexes in the order their object lines appear. FCurrent is the index of the
    // one whose body is being read.
    int32_t FCreated = 0;   // components created so far
    int32_t FCurrent = -1;  // the index of the component being read; -1: the form
    std::vector<const TPropertyInfo*> FPath;  // the properties that lead to the one being set
    // The line being read; kept from line to line, so that their buffers are reused.
    TPropertyPath FLinePath;
    TValue FLineValue;
};

// The form is marked as loading before its body is read, and so is each child as it is created.
// The form and every component it owns are unmarked only after the whole file has been read. If an
// error is thrown, the form is destroyed by its unique_ptr without being unmarked.
std::unique_ptr<TForm> TReader::ReadRoot() {
    const THeader header = ReadHeader();
    std::unique_ptr<TForm> form = CreateForm(header);
    FForm = form.get();
    form->SetName(std::string(header.Name));
    form->SetByteOrderMark(FByteOrderMark);
    if (FRecipe != nullptr) {
        FRecipe->SetRoot(FindPublishedClass(header.ClassName), std::string(header.ClassName),
                         std::string(header.Name), FOptions.Designing);
        FRecipe->SetByteOrderMark(FByteOrderMark);
    }
    if (FOptions.Designing) form->SetDesigning(true);
    form->SetLoading(true);
    const TPublishedClass* formClass = PublishedClassOf(*form);
    // A plain form made for an unregistered class has no published class of its own, so it is read
    // with TForm's properties.
    if (formClass == nullptr) formClass = FindPublishedClass("TForm");
    ReadBody(*form, *formClass, header.Position);
    // Nothing may follow the root's 'end'.
    if (FLexer.Current().Kind != TFormTokenKind::EndOfFile)
        Error(FLexer.Current().Position, "expected the end of the file after the form's 'end'");
    form->SetLoading(false);
    for (int32_t i = 0; i < form->ComponentCount(); ++i) form->Components(i)->SetLoading(false);
    return form;
}

// The root is the form: TForm, or a class that is not registered (the user's TForm1), which
// loads as a plain form that remembers its class name.
std::unique_ptr<TForm> TReader::CreateForm(const THeader& header) {
    // An unregistered root class becomes a plain TForm that remembers the name, for example a
    // user's TForm1. A registered class is used only if its factory, called without an owner,
    // makes a form.
    const TPublishedClass* rootClass = FindPublishedClass(header.ClassName);
    if (rootClass == nullptr) {
        auto form = std::make_unique<TForm>();
        form->SetFormClassName(std::string(header.ClassName));
        return form;
    }
    if (rootClass->Factory() != nullptr) {
        std::unique_ptr<TComponent> created(rootClass->Factory()(nullptr));
        if (dynamic_cast<TForm*>(created.get()) != nullptr)
            return std::unique_ptr<TForm>(static_cast<TForm*>(created.release()));
    }
    // Reached for a registered class that has no factory or whose object is not a form. An object
    // created and rejected is destroyed by its unique_ptr when Error throws.
    Error(header.Position, "the root object must be a form, not a " + rootClass->Name());
}

THeader TReader::ReadHeader() {
    THeader header;
    header.Position = FLexer.Current().Position;
    // These keywords pass NotAFormFile and ReadBody, and are refused only here.
    if (FLexer.IsKeyword("inherited") || FLexer.IsKeyword("inline"))
        Error(header.Position, "'" + std::string(FLexer.Spelling()) + "' objects are not supported");
    if (!FLexer.IsKeyword("object")) Error(header.Position, "expected 'object'");
    FLexer.Next();
    header.NamePosition = FLexer.Current().Position;
    // "Button1: TButton" passes the ':' without making a token of it. With more blanks or a line
    // end before the ':', it arrives as a token of its own, and ExpectSymbol takes it or raises
    // the error.
    if (!ExpectIdentifierBefore(':', "the object's name", header.Name)) ExpectSymbol(':');
    header.ClassName = ExpectIdentifier("the object's class");
    return header;
}

// Property lines, then the nested objects, then 'end'.
void TReader::ReadBody(TComponent& component, const TPublishedClass& componentClass,
                       TFormPosition start) {
    // Once a nested object has been read, property lines are refused. This keeps the order:
    // properties, then objects, then 'end'.
    bool nested = false;
    // Each body starts its own search for the next property at its class's first property.
    size_t nextProperty = 0;
    for (;;) {
        const TFormToken& token = FLexer.Current();
        // The message points back to where the unclosed object started, since the end of the file
        // says little.
        if (token.Kind == TFormTokenKind::EndOfFile)
            Error(token.Position, "missing 'end' of " + component.Name() + " (object at " +
                                      std::to_string(start.Line) + ":" +
                                      std::to_string(start.Column) + ")");
        if (FLexer.IsKeyword("end")) {
            FLexer.Next();
            return;
        }
        if (FLexer.IsKeyword("object") || FLexer.IsKeyword("inherited") ||
            FLexer.IsKeyword("inline")) {
            ReadChild(component);
            nested = true;
        } else if (token.Kind == TFormTokenKind::Identifier && !nested) {
            ReadProperty(component, componentClass, nextProperty);
        } else {
            Error(token.Position,
                  nested ? "expected 'object' or 'end'" : "expected a property, 'object' or 'end'");
        }
    }
}

void TReader::ReadChild(TComponent& parent) {
    // Checked before the increment, so at most kMaxFormDepth levels of objects can be nested below
    // the root. After an error the reader is abandoned, so an undone increment does no harm.
    if (FDepth == kMaxFormDepth)
        Error(FLexer.Current().Position,
              "objects nested more than " + std::to_string(kMaxFormDepth) + " levels deep");
    ++FDepth;
    const THeader header = ReadHeader();
    const TPublishedClass* childClass = FindPublishedClass(header.ClassName);
    if (childClass == nullptr)
        Error(header.Position, "unknown class '" + std::string(header.ClassName) + "'" +
                                   DidYouMean(header.ClassName, CreatableClassNames()));
    if (childClass->Factory() == nullptr)
        Error(header.Position, "class '" + childClass->Name() + "' cannot be created in a form");
    TComponent& child = CreateChild(header, *childClass);
    Place(child, parent, header);
    // The recipe gets the parent's index, taken before FCurrent moves to the child.
    if (FRecipe != nullptr) FRecipe->AddComponent(*childClass, std::string(header.Name), FCurrent);
    const int32_t parentIndex = FCurrent;
    // For example, a root holding A, with B inside A, then C gives A 0, B 1 and C 2. The recorded
    // parents are -1, 0 and -1, and FCurrent is restored to the parent after each body.
    FCurrent = FCreated++;
    ReadBody(child, *childClass, header.Position);
    FCurrent = parentIndex;
    --FDepth;
}

// Created without an owner and given to the form once it is complete, so the form's placement
// check sees the finished object; until the form has it, the reader owns it.
TComponent& TReader::CreateChild(const THeader& header, const TPublishedClass& childClass) {
    // If the form refuses the object, the unique_ptr still holds it and destroys it when Error
    // throws. Ownership is released only once InsertComponent has succeeded.
    std::unique_ptr<TComponent> created(childClass.Factory()(nullptr));
    try {
        FForm->InsertComponent(created.get());
    } catch (const Exception& e) {
        Error(header.Position, std::string(header.Name) + ": " + e.Message());
    }
    TComponent& child = *created.release();
    const std::string name(header.Name);
    try {
        child.SetName(name);
    } catch (const Exception& e) {
        // When another component already holds the name, a plain duplicate message replaces the
        // setter's own.
        Error(header.NamePosition, FForm->FindComponent(name) != nullptr
                                       ? "a component named '" + name +
                                             "' already exists; give each component a name of "
                                             "its own"
                                       : e.Message());
    }
    // Cleared again in ReadRoot once the whole file has been read.
    child.SetLoading(true);
    return child;
}

void TReader::Place(TComponent& child, TComponent& parent, const THeader& header) {
    TControl* control = child.AsControl();
    // A component that is not a control can sit only directly in the form. A control needs a
    // parent that is a windowed control.
    if (control == nullptr) {
        if (&parent != FForm)
            Error(header.Position, child,
                  "a " + child.ClassName() + " is not a control; only the form can hold it");
        return;
    }
    TWinControl* container = parent.AsWinControl();
    if (container == nullptr)
        Error(header.Position, child, parent.Name() + " cannot hold controls");
    try {
        // A refusal by SetParent, for example a parent that does not accept this control, is
        // reported at the object line.
        control->SetParent(container);
    } catch (const Exception& e) {
        Error(header.Position, child, e.Message());
    }
}

void TReader::ReadProperty(TComponent& component, const TPublishedClass& componentClass,
                           size_t& nextProperty) {
    // The path and the value are both read before Apply runs, so setters run with the lexer
    // already at the next line's first token.
    TPropertyPath& path = FLinePath;
    ReadPropertyPath(path);
    TValue& value = FLineValue;
    ReadValue(value);
    try {
        Apply(component, componentClass, path, value, nextProperty);
    } catch (const EFormFileError&) {
        throw;
    } catch (const Exception& e) {
        // A setter that refuses the value.
        Error(value.Position, component, e.Message());
    }
}

// The dotted name and the '=' after it.
void TReader::ReadPropertyPath(TPropertyPath& path) {
    path.Parts.clear();
    path.Position = FLexer.Current().Position;
    const char* what = "a property name";
    for (;;) {
        // emplace_back makes the slot that the spelling fills. True means the '=' came right after
        // the name, within one blank, and was passed. "Font.Color = clRed" ends on Color, after
        // taking the '.' as a token.
        if (ExpectIdentifierBefore('=', what, path.Parts.emplace_back())) return;
        if (!FLexer.IsSymbol('.')) break;
        FLexer.Next();
        what = "a property name after '.'";
    }
    // An '=' after more blanks or a line end arrives as a token; anything else is an error here.
    ExpectSymbol('=');
}

// A written file holds a component's properties in the order of its class, leaving out some:
// the next one is looked for a few places on from the last one found, by its name alone,
// before the class is asked.
const TPropertyInfo* FindNext(const TPublishedClass& componentClass, std::string_view name,
                              size_t& next) {
    // For example, with properties [Align, Caption, Color, Font, Height] and next 1, "Font" is
    // found at 3 and next becomes 4. A name outside the four-place window is asked of the class
    // without moving next, so one out-of-order line does not cost the lines after it.
    constexpr size_t kAhead = 4;
    const std::vector<const TPropertyInfo*>& properties = componentClass.Properties();
    for (size_t at = next; at < properties.size() && at < next + kAhead; ++at) {
        if (SameText(properties[at]->Name, name)) {
            next = at + 1;
            return properties[at];
        }
    }
    return componentClass.FindProperty(name);
}

// Follows a dotted name through the owned objects it names to the property it sets.
void TReader::Apply(TComponent& component, const TPublishedClass& componentClass,
                    const TPropertyPath& path, const TValue& value, size_t& nextProperty) {
    TPersistent* target = &component;
    const TPublishedClass* targetClass = &componentClass;
    const auto unknown = [&](std::string suggestion) {
        Error(path.Position, component,
              "unknown property '" + Join(path.Parts, path.Parts.size()) + "'" + suggestion);
    };
    // FPath is rebuilt for each line, so Record sees only this line's chain.
    FPath.clear();
    for (size_t i = 0; i < path.Parts.size(); ++i) {
        // Only the first part benefits from the class's order. Deeper parts are always looked up
        // by name.
        const TPropertyInfo* property = i == 0
                                            ? FindNext(componentClass, path.Parts[0], nextProperty)
                                            : targetClass->FindProperty(path.Parts[i]);
        if (property == nullptr) unknown(SuggestProperty(path.Parts, i, PropertyNames(*targetClass)));
        FPath.push_back(property);
        const bool last = i + 1 == path.Parts.size();
        // Named only in messages: joined when one is written.
        const auto name = [&] { return Join(path.Parts, i + 1); };
        if (property->Kind == TPropertyKind::Object) {
            if (last)
                Error(path.Position, component,
                      name() + " is an object: set its properties as " + name() + ".PROPERTY");
            // Descends into the owned object. Its class must be registered, since the next part is
            // looked up in it.
            target = &property->GetObject(*target);
            targetClass = PublishedClassOf(*target);
            if (targetClass == nullptr)
                Error(path.Position, component,
                      "the class " + target->ClassName() + " of " + name() + " is not registered");
        } else if (property->Kind == TPropertyKind::Strings) {
            if (last)
                Error(path.Position, component,
                      name() + " is a string list: write " + name() + ".Strings = ( ... )");
            // A string list takes exactly one more part, "Strings", for example "Lines.Strings".
            // "Lines.Strng" gets "Lines.Strings" suggested; a longer path gets no suggestion. The
            // "Strings" part is not added to FPath.
            if (i + 2 != path.Parts.size() || !SameText(path.Parts[i + 1], "Strings"))
                unknown(i + 2 == path.Parts.size() ? SuggestProperty(path.Parts, i + 1, {"Strings"})
                                                   : std::string());
            ApplyValue(component, *target, *property, value);
            return;
        } else {
            // A plain property must be the last part of the path.
            if (!last) unknown({});
            ApplyValue(component, *target, *property, value);
        }
    }
}

void TReader::ApplyValue(const TComponent& component, TPersistent& target,
                         const TPropertyInfo& property, const TValue& value) {
    switch (property.Kind) {
        case TPropertyKind::String:
            // Each kind checks the value's kind before its setter runs. Record follows the setter,
            // so a value the setter refuses by throwing is never recorded.
            if (value.Kind != TValueKind::String) WrongType(component, property, value, "a string");
            property.SetString(target, value.Text);
            Record(value.Text);
            return;
        case TPropertyKind::Strings: {
            if (value.Kind != TValueKind::List)
                WrongType(component, property, value, "a list of strings in parentheses");
            property.SetStrings(target, value.Lines);
            RecordLines(value.Lines);
            return;
        }
        case TPropertyKind::Event:
            ApplyEvent(component, target, property, value);
            return;
        // Apply never passes an object property here: it either raises an error or descends into
        // the object.
        case TPropertyKind::Object:  // reached through dotted names only
            return;
        default:
            ApplyOrdinal(component, target, property, value);
    }
}

void TReader::ApplyOrdinal(const TComponent& component, TPersistent& target,
                           const TPropertyInfo& property, const TValue& value) {
    // Every ordinal kind is turned into one number, checked, and then passed to SetOrdinal.
    int64_t number = 0;
    switch (property.Kind) {
        case TPropertyKind::Integer:
            if (value.Kind != TValueKind::Integer)
                WrongType(component, property, value, "an integer");
            number = value.Integer;
            // The lexer has already kept the value within 32 bits; this checks the property's own
            // range.
            if (number < property.Min || number > property.Max)
                Error(value.Position, component,
                      "value " + std::to_string(number) + " out of range for " + property.Name +
                          " (" + std::to_string(property.Min) + " to " +
                          std::to_string(property.Max) + ")");
            break;
        case TPropertyKind::Boolean:
            if (value.Kind != TValueKind::Identifier ||
                (!SameText(value.Word, "True") && !SameText(value.Word, "False")))
                WrongType(component, property, value, "True or False");
            // Compared without regard to case: "true" gives 1 and "FALSE" gives 0.
            number = SameText(value.Word, "True") ? 1 : 0;
            break;
        case TPropertyKind::Enumeration: {
            const auto& names = property.ValueNames;
            const auto found =
                value.Kind != TValueKind::Identifier
                    ? names.end()
                    : std::find_if(names.begin(), names.end(),
                                   [&](const char* name) { return SameText(name, value.Word); });
            if (found == names.end())
                WrongType(component, property, value, ("one of " + NameList(names)).c_str());
            // The value is the name's index. With names {alNone, alTop, alBottom}, "altop" gives
            // 1.
            number = found - names.begin();
            break;
        }
        case TPropertyKind::Color: {
            TColor color = 0;
            // An integer is taken as the colour as it stands. For example, $80000000 reads as a
            // negative 32-bit value; a name goes through IdentToColor.
            if (value.Kind == TValueKind::Integer)
                color = value.Integer;
            else if (value.Kind != TValueKind::Identifier)
                WrongType(component, property, value, "a colour");
            else if (!IdentToColor(value.Word, color))
                Error(value.Position, component,
                      "unknown colour '" + std::string(value.Word) + "'" +
                          DidYouMean(value.Word, ColorNames()));
            number = color;
            break;
        }
        default:
            // Kinds handled nowhere here are left unset and unrecorded.
            return;
    }
    property.SetOrdinal(target, number);
    Record(number);
}

void TReader::ApplyEvent(const TComponent& component, TPersistent& target,
                         const TPropertyInfo& property, const TValue& value) {
    if (value.Kind != TValueKind::Identifier)
        WrongType(component, property, value, "the name of an event handler");
    // With IgnoreEvents, the binding keeps only the handler's name and a null handler, so the
    // file's names survive without handlers to match them.
    TNamedHandler binding{std::string(value.Word), nullptr};
    if (!FOptions.IgnoreEvents) {
        const auto found = FOptions.Handlers.find(value.Word);
        if (found == FOptions.Handlers.end())
            Error(value.Position, component,
                  "unknown event handler '" + binding.Name + "' for " + property.Name);
        binding.Handler = found->second;
    }
    // Recorded before the binding is moved into the setter.
    Record(binding);
    property.SetEvent(target, std::move(binding));
}

// The value is kept from line to line: only what the last one filled is emptied.
void TReader::ReadValue(TValue& value) {
    // Only the field the previous line filled is emptied; the others are already empty or unused.
    if (value.Kind == TValueKind::String) value.Text.clear();
    if (value.Kind == TValueKind::List) value.Lines.Clear();
    if (value.Kind == TValueKind::Set) value.Items.clear();
    value.Kind = TValueKind::Integer;
    value.Integer = 0;
    const TFormToken& token = FLexer.Current();
    value.Position = token.Position;
    switch (token.Kind) {
        case TFormTokenKind::Integer:
            value.Kind = TValueKind::Integer;
            value.Integer = token.Integer;
            // Integers and identifiers are single tokens. Strings, lists and sets pass their own
            // tokens.
            FLexer.Next();
            return;
        case TFormTokenKind::Identifier:
            value.Kind = TValueKind::Identifier;
            value.Word = FLexer.Spelling();
            FLexer.Next();
            return;
        case TFormTokenKind::String:
            value.Kind = TValueKind::String;
            ReadStringSum(value.Text);
            return;
        case TFormTokenKind::Symbol:
            if (token.Symbol == '(') {
                ReadList(value);
                return;
            }
            if (token.Symbol == '[') {
                ReadSet(value);
                return;
            }
            break;
        case TFormTokenKind::EndOfFile:
            break;
    }
    Error(token.Position, "expected a value");
}

// Strings joined with '+', also across line ends, appended to text.
void TReader::ReadStringSum(std::string& text) {
    // Appends, so the caller must empty text first. Line ends count as blanks to the lexer, so a
    // sum may continue on the next line. "'ab' + 'c'" gives "abc".
    text += FLexer.Current().Text;
    FLexer.Next();
    while (FLexer.IsSymbol('+')) {
        FLexer.Next();
        if (FLexer.Current().Kind != TFormTokenKind::String)
            Error(FLexer.Current().Position, "expected a string after '+'");
        text += FLexer.Current().Text;
        FLexer.Next();
    }
}

void TReader::ReadList(TValue& value) {
    value.Kind = TValueKind::List;
    const TFormPosition opening = FLexer.Current().Position;
    FLexer.Next();
    for (;;) {
        const TFormToken& token = FLexer.Current();
        // Items are separated only by blanks and line ends, and each may be a sum of its own.
        // "('a' 'b' + 'c')" gives the two lines "a" and "bc"; a comma is an error.
        if (token.Kind == TFormTokenKind::String) {
            std::string line;
            ReadStringSum(line);
            value.Lines.Add(std::move(line));
        } else if (FLexer.IsSymbol(')')) {
            FLexer.Next();
            return;
        } else if (token.Kind == TFormTokenKind::EndOfFile) {
            Error(token.Position, "unterminated list: expected ')' to close the list opened at " +
                                      std::to_string(opening.Line) + ":" +
                                      std::to_string(opening.Column));
        } else {
            Error(token.Position, "expected a string or ')'");
        }
    }
}

void TReader::ReadSet(TValue& value) {
    value.Kind = TValueKind::Set;
    const TFormPosition opening = FLexer.Current().Position;
    FLexer.Next();
    // An empty set "[]" is allowed.
    if (FLexer.IsSymbol(']')) {
        FLexer.Next();
        return;
    }
    for (;;) {
        if (FLexer.Current().Kind == TFormTokenKind::EndOfFile)
            Error(FLexer.Current().Position,
                  "unterminated set: expected ']' to close the set opened at " +
                      std::to_string(opening.Line) + ":" + std::to_string(opening.Column));
        // Each element is copied from its spelling into a string of its own.
        value.Items.emplace_back(ExpectIdentifier("a set element"));
        if (FLexer.IsSymbol(']')) {
            FLexer.Next();
            return;
        }
        // At the end of the file the loop goes back to the top. There the error names where the
        // set opened, instead of saying that a ',' was expected.
        if (FLexer.Current().Kind != TFormTokenKind::EndOfFile) ExpectSymbol(',');
    }
}

std::string_view TReader::ExpectIdentifier(const char* what) {
    const TFormToken& token = FLexer.Current();
    if (token.Kind != TFormTokenKind::Identifier)
        Error(token.Position, "expected " + std::string(what));
    // Taken before Next, which moves the token's start on.
    const std::string_view spelling = FLexer.Spelling();
    FLexer.Next();
    return spelling;
}

bool TReader::ExpectIdentifierBefore(char symbol, const char* what, std::string_view& spelling) {
    const TFormToken& token = FLexer.Current();
    if (token.Kind != TFormTokenKind::Identifier)
        Error(token.Position, "expected " + std::string(what));
    spelling = FLexer.Spelling();
    // Unlike ExpectIdentifier, this leaves the following token current when the symbol does not
    // directly follow.
    return FLexer.NextAfterSymbol(symbol);
}

void TReader::ExpectSymbol(char symbol) {
    if (!FLexer.IsSymbol(symbol))
        Error(FLexer.Current().Position, std::string("expected '") + symbol + "'");
    FLexer.Next();
}

void TReader::Warn() const {
    const std::optional<TFormPosition> utf8 = FLexer.LooksLikeUtf8();
    // Says nothing without a listener, or when the lexer saw UTF-8 declared, or a string that is
    // not UTF-8.
    if (!utf8 || !FOptions.Warn) return;
    FOptions.Warn(FLexer.FileName() + ":" + std::to_string(utf8->Line) + ":" +
                  std::to_string(utf8->Column) +
                  ": text looks like UTF-8, which a page without Charset shows as other "
                  "letters; set Charset = 'UTF-8' on the page");
}

}  // namespace

std::unique_ptr<TForm> ReadForm(std::string_view Text, const std::string& FileName,
                                const TFormReadOptions& Options, TFormRecipe* Recipe) {
    // Checked before the lexer is built, so another kind of file is reported by its first word
    // rather than by its first odd byte.
    if (std::optional<EFormFileError> error = NotAFormFile(Text, FileName)) throw *error;
    TReader reader(Text, FileName, Options, Recipe);
    std::unique_ptr<TForm> form = reader.ReadRoot();
    // Runs only when the whole file has been read without error, as the lexer's answer needs the
    // entire text.
    reader.Warn();
    return form;
}

}  // namespace wb
