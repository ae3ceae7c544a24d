/*
 * Serializes a form to form-file text. Each object becomes an "object Name: Class" line, then its
 * indented "Name = value" property lines, then its children one level deeper, then "end".
 * WriteForm picks Latin-1 or UTF-8 from the form's byte order mark or any Charset property.
 * TWriter then walks the form's children through FormChildren and each child's controls through
 * ChildControls. Properties follow each published class's order, and object properties recurse
 * with a dotted prefix. Strings pass through QuoteFormString, which mixes quoted runs with #code
 * escapes. Write and WriteHead move the accumulated text out, so each TWriter serves a single
 * call.
 */
#include "wbforms/formfile/FormWriter.h"

#include <vector>

#include "wbforms/formfile/Published.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/SysUtils.h"

namespace wb {

namespace {

// Printable means the ASCII range 32 to 126; everything else is written as a #code escape unless
// it is part of a UTF-8 sequence.
bool IsPrintable(unsigned char c) { return c >= 32 && c < 127; }

// Written at the very start of the text when the form's ByteOrderMark flag is set.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A published string property named Charset that says UTF-8: a page's declaration.
bool DeclaresUtf8(const TComponent& component) {
    // A component without published information, or whose class lacks a Charset property, does not
    // declare UTF-8.
    const TPublishedClass* published = PublishedClassOf(component);
    const TPropertyInfo* charset = published ? published->FindProperty("Charset") : nullptr;
    return charset != nullptr && charset->Kind == TPropertyKind::String &&
           SameText(charset->GetString(component), "UTF-8");
}

class TWriter {
public:
    explicit TWriter(TFormTextEncoding encoding) : FEncoding(encoding) {}
    std::string Write(const TForm& form);
    std::string WriteHead(const TComponent& component);

private:
    void WriteObject(const TComponent& component, const std::string& className,
                     const TPublishedClass& componentClass,
                     const std::vector<const TComponent*>& children, int depth);
    void WriteObjectLine(const TComponent& component, const std::string& className,
                         const TPublishedClass& componentClass, int depth);
    void WriteProperties(const TComponent& component, const TPersistent& object,
                         const TPublishedClass& objectClass, const std::string& prefix, int depth);
    void WriteProperty(const TComponent& component, const TPersistent& object,
                       const TPropertyInfo& property, const std::string& name, int depth);
    void WriteStrings(const TComponent& component, const std::string& name, const TStrings& lines,
                      int depth);
    void WriteChild(const TComponent& child, int depth);
    // Each nesting level adds two spaces.
    void Indent(int depth) { FText.append(static_cast<size_t>(2 * depth), ' '); }
    std::string Quote(const TComponent& component, const std::string& name,
                      const std::string& text) const;

    TFormTextEncoding FEncoding;
    // Holds the text built so far; it is moved out when writing finishes.
    std::string FText;
};

// The form's own children: what it owns and what lies on nothing or on the form, in the order
// it owns them (the file order of a loaded form), then controls on the form that it does not
// own.
std::vector<const TComponent*> FormChildren(const TForm& form) {
    std::vector<const TComponent*> children;
    for (int32_t i = 0; i < form.ComponentCount(); ++i) {
        const TComponent* owned = form.Components(i);
        const auto* control = dynamic_cast<const TControl*>(owned);
        // A control owned by the form but placed on another control is skipped here, because its
        // parent writes it through ChildControls.
        if (control == nullptr || control->Parent() == nullptr || control->Parent() == &form)
            children.push_back(owned);
    }
    for (const TControl* control : form.ControlList())
        if (control->Owner() != &form) children.push_back(control);
    return children;
}

std::vector<const TComponent*> ChildControls(const TComponent& component) {
    std::vector<const TComponent*> children;
    // Only windowed controls have children; any other component's object holds only properties.
    if (const auto* container = dynamic_cast<const TWinControl*>(&component))
        children.assign(container->ControlList().begin(), container->ControlList().end());
    return children;
}

// The form is of any class, a user's form class included.
const TPublishedClass& FormClass(const TForm& form) {
    const TPublishedClass* formClass = PublishedClassOf(form);
    return formClass != nullptr ? *formClass : *FindPublishedClass("TForm");
}

std::string FormClassName(const TForm& form) {
    // A form built from a recipe without a published class carries its recorded class name, which
    // wins over ClassName.
    return form.FormClassName().empty() ? form.ClassName() : form.FormClassName();
}

const TPublishedClass& ChildClass(const TComponent& child) {
    const TPublishedClass* childClass = PublishedClassOf(child);
    if (child.Name().empty())
        throw Exception("a " + child.ClassName() + " has no name; a form file needs one");
    // The factory is required because the reader creates each child through it.
    if (childClass == nullptr || childClass->Factory() == nullptr)
        throw Exception(child.Name() + ": class " + child.ClassName() +
                        " is not registered for form files");
    return *childClass;
}

std::string TWriter::Write(const TForm& form) {
    if (form.ByteOrderMark()) FText += kByteOrderMark;
    WriteObject(form, FormClassName(form), FormClass(form), FormChildren(form), 0);
    return std::move(FText);
}

std::string TWriter::WriteHead(const TComponent& component) {
    // For a form, the head uses the form's class name and published class; any other component
    // must pass the ChildClass checks. Neither case writes children or "end".
    if (const auto* form = dynamic_cast<const TForm*>(&component)) {
        WriteObjectLine(*form, FormClassName(*form), FormClass(*form), 0);
    } else {
        const TPublishedClass& componentClass = ChildClass(component);
        WriteObjectLine(component, componentClass.Name(), componentClass, 0);
    }
    return std::move(FText);
}

void TWriter::WriteObject(const TComponent& component, const std::string& className,
                          const TPublishedClass& componentClass,
                          const std::vector<const TComponent*>& children, int depth) {
    // The object line and its properties come before the children, and "end" closes the object at
    // its own indent.
    WriteObjectLine(component, className, componentClass, depth);
    for (const TComponent* child : children) WriteChild(*child, depth + 1);
    Indent(depth);
    FText += "end\n";
}

void TWriter::WriteObjectLine(const TComponent& component, const std::string& className,
                              const TPublishedClass& componentClass, int depth) {
    Indent(depth);
    FText += "object ";
    FText += component.Name();
    FText += ": ";
    FText += className;
    FText += '\n';
    // The component is passed twice: once for naming in error messages, and once as the object
    // whose properties are read.
    WriteProperties(component, component, componentClass, "", depth + 1);
}

void TWriter::WriteChild(const TComponent& child, int depth) {
    const TPublishedClass& childClass = ChildClass(child);
    WriteObject(child, childClass.Name(), childClass, ChildControls(child), depth);
}

void TWriter::WriteProperties(const TComponent& component, const TPersistent& object,
                              const TPublishedClass& objectClass, const std::string& prefix,
                              int depth) {
    // A property is written when it has no IsDefault test or when the test reports a non-default
    // value.
    for (const TPropertyInfo* property : objectClass.Properties())
        if (!property->IsDefault || !property->IsDefault(object))
            WriteProperty(component, object, *property, prefix + property->Name, depth);
}

void TWriter::WriteProperty(const TComponent& component, const TPersistent& object,
                            const TPropertyInfo& property, const std::string& name, int depth) {
    std::string value;
    switch (property.Kind) {
        case TPropertyKind::Integer:
            value = std::to_string(property.StoredOrdinal(object));
            break;
        case TPropertyKind::Boolean:
            value = property.StoredOrdinal(object) != 0 ? "True" : "False";
            break;
        case TPropertyKind::Enumeration: {
            const int64_t ordinal = property.StoredOrdinal(object);
            // The ordinal indexes ValueNames, so an ordinal of 2 with two names throws rather than
            // writing anything.
            if (ordinal < 0 || static_cast<size_t>(ordinal) >= property.ValueNames.size())
                throw Exception(component.Name() + ": " + name + " has no value named " +
                                std::to_string(ordinal));
            value = property.ValueNames[static_cast<size_t>(ordinal)];
            break;
        }
        case TPropertyKind::Color:
            value = ColorToString(static_cast<TColor>(property.StoredOrdinal(object)));
            break;
        case TPropertyKind::String:
            value = Quote(component, name, property.GetString(object));
            break;
        // With lines "a" and "b" at depth 1 the output is two spaces, then Lines.Strings = (, then
        // each quoted line on its own line indented four spaces, with ")" placed directly after
        // 'b'. An empty list gives "Lines.Strings = ()".
        case TPropertyKind::Strings:
            Indent(depth);
            FText += name;
            FText += ".Strings = (";
            WriteStrings(component, name, property.GetStrings(object), depth + 1);
            FText += ")\n";
            return;
        case TPropertyKind::Object: {
            // A nested object gets no line of its own. Its properties are written at the same
            // depth with a prefix such as "Font.", giving "Font.Size".
            const TPersistent& nested = property.GetObject(object);
            const TPublishedClass* nestedClass = PublishedClassOf(nested);
            if (nestedClass == nullptr)
                throw Exception(component.Name() + ": the class " + nested.ClassName() + " of " +
                                name + " is not registered for form files");
            WriteProperties(component, nested, *nestedClass, name + ".", depth);
            return;
        }
        case TPropertyKind::Event: {
            const TNotifyEvent& event = property.GetEvent(object);
            // An empty handler writes nothing. Only a TNamedHandler target can be stored, and its
            // name is written unquoted.
            if (!event) return;
            const auto* binding = event.target<TNamedHandler>();
            if (binding == nullptr)
                throw Exception(component.Name() + ": the handler of " + name +
                                " has no name; assign a TNamedHandler to store it");
            value = binding->Name;
            break;
        }
    }
    Indent(depth);
    FText += name;
    FText += " = ";
    FText += value;
    FText += '\n';
}

void TWriter::WriteStrings(const TComponent& component, const std::string& name,
                           const TStrings& lines, int depth) {
    for (const auto& line : lines) {
        FText += '\n';
        Indent(depth);
        FText += Quote(component, name, line);
    }
}

std::string TWriter::Quote(const TComponent& component, const std::string& name,
                           const std::string& text) const {
    try {
        return QuoteFormString(text, FEncoding);
    } catch (const Exception& e) {
        // A quoting failure is rethrown with the component and property names in front of its
        // message.
        throw Exception(component.Name() + ": " + name + " " + e.Message());
    }
}

}  // namespace

TFormTextEncoding FormEncoding(const TForm& Form) {
    // UTF-8 is chosen when the form has a byte order mark, or when the form or any component it
    // owns declares Charset UTF-8; otherwise Latin-1 is used.
    if (Form.ByteOrderMark() || DeclaresUtf8(Form)) return TFormTextEncoding::Utf8;
    for (int32_t i = 0; i < Form.ComponentCount(); ++i)
        if (DeclaresUtf8(*Form.Components(i))) return TFormTextEncoding::Utf8;
    return TFormTextEncoding::Latin1;
}

// Printable text goes inside quotes; of UTF-8 text every character beyond ASCII too, whole.
std::string QuoteFormString(const std::string& Text, TFormTextEncoding Encoding) {
    // Empty text still needs a value, so it becomes a pair of quotes.
    if (Text.empty()) return "''";
    const bool utf8 = Encoding == TFormTextEncoding::Utf8;
    std::string quoted;
    bool inQuotes = false;
    // For "it's" followed by a newline in Latin-1, the result is 'it''s'#10. The apostrophe is
    // doubled inside the quotes, and the newline closes the run and becomes #10.
    for (size_t i = 0; i < Text.size();) {
        const auto code = static_cast<unsigned char>(Text[i]);
        size_t length = IsPrintable(code) ? 1 : 0;
        if (utf8 && code >= 0x80) {
            // A length of 0 means the bytes at i do not form a valid sequence; otherwise the whole
            // sequence is copied inside quotes. The error position is 1-based.
            length = Utf8SequenceLength(Text, i);
            if (length == 0)
                throw Exception("holds byte #" + std::to_string(code) + " at " +
                                std::to_string(i + 1) +
                                ", which is not UTF-8: a page with Charset = 'UTF-8' holds UTF-8 "
                                "text only");
        }
        // In Latin-1, bytes of 127 and above are not printable either, so they are escaped by
        // their code.
        if (length == 0) {
            if (inQuotes) quoted += '\'';
            inQuotes = false;
            quoted += '#';
            quoted += std::to_string(code);
            ++i;
            continue;
        }
        if (!inQuotes) quoted += '\'';
        inQuotes = true;
        quoted.append(Text, i, length);
        // Only a single quote is doubled; the first byte of a multi-byte UTF-8 sequence is never a
        // quote.
        if (Text[i] == '\'') quoted += '\'';
        i += length;
    }
    if (inQuotes) quoted += '\'';
    return quoted;
}

std::string WriteForm(const TForm& Form) { return TWriter(FormEncoding(Form)).Write(Form); }

// Unlike WriteForm, the caller supplies the encoding here.
std::string WriteObjectHead(const TComponent& Component, TFormTextEncoding Encoding) {
    return TWriter(Encoding).WriteHead(Component);
}

}  // namespace wb
