#include "designer/ObjectText.h"

#include "wbforms/formfile/FormReader.h"
#include "wbforms/formfile/FormWriter.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/graphics/Graphics.h"
#include "wbforms/host/Exception.h"

namespace wbforms_designer {

using wb::TComponent;
using wb::TPersistent;
using wb::TPropertyInfo;
using wb::TPropertyKind;
using wb::TPublishedClass;

namespace {

// The writer's rules for one object, line for line: FormWriter writes the whole form, and the
// designer's tests hold the two to the same bytes.
class TOwnWriter {
public:
    TOwnWriter(std::string& text, wb::TFormTextEncoding encoding)
        : FText(text), FEncoding(encoding) {}

    void Object(const TComponent& component, int depth) {
        const TPublishedClass& componentClass = ClassOf(component);
        Indent(depth);
        FText += "object ";
        FText += component.Name();
        FText += ": ";
        FText += ClassName(component, componentClass);
        FText += '\n';
        Properties(component, component, componentClass, "", depth + 1);
    }

private:
    static const TPublishedClass& ClassOf(const TComponent& component) {
        const TPublishedClass* found = wb::PublishedClassOf(component);
        // The root is a form of any class, a user's form class included.
        if (dynamic_cast<const wb::TForm*>(&component) != nullptr)
            return found != nullptr ? *found : *wb::FindPublishedClass("TForm");
        if (component.Name().empty())
            throw wb::Exception("a " + component.ClassName() + " has no name; a form file needs one");
        if (found == nullptr || found->Factory() == nullptr)
            throw wb::Exception(component.Name() + ": class " + component.ClassName() +
                                " is not registered for form files");
        return *found;
    }

    static std::string ClassName(const TComponent& component, const TPublishedClass& found) {
        if (const auto* form = dynamic_cast<const wb::TForm*>(&component))
            return form->FormClassName().empty() ? form->ClassName() : form->FormClassName();
        return found.Name();
    }

    void Properties(const TComponent& component, const TPersistent& object,
                    const TPublishedClass& objectClass, const std::string& prefix, int depth) {
        // A property that says when it holds its default is left out then, as WriteForm does.
        for (const TPropertyInfo* property : objectClass.Properties())
            if (!property->IsDefault || !property->IsDefault(object))
                Property(component, object, *property, prefix + property->Name, depth);
    }

    void Property(const TComponent& component, const TPersistent& object,
                  const TPropertyInfo& property, const std::string& name, int depth) {
        std::string value;
        switch (property.Kind) {
            case TPropertyKind::Integer:
                value = std::to_string(property.StoredOrdinal(object));
                break;
            case TPropertyKind::Boolean:
                value = property.StoredOrdinal(object) != 0 ? "True" : "False";
                break;
            case TPropertyKind::Enumeration:
                value = EnumerationName(component, property, name, property.StoredOrdinal(object));
                break;
            case TPropertyKind::Color:
                value = wb::ColorToString(static_cast<wb::TColor>(property.StoredOrdinal(object)));
                break;
            case TPropertyKind::String:
                value = wb::QuoteFormString(property.GetString(object), FEncoding);
                break;
            case TPropertyKind::Strings:
                Lines(property.GetStrings(object), name, depth);
                return;
            case TPropertyKind::Object:
                Nested(component, property.GetObject(object), name, depth);
                return;
            case TPropertyKind::Event:
                if (!property.GetEvent(object)) return;
                value = HandlerName(component, property.GetEvent(object), name);
                break;
        }
        Indent(depth);
        FText += name;
        FText += " = ";
        FText += value;
        FText += '\n';
    }

    static std::string EnumerationName(const TComponent& component, const TPropertyInfo& property,
                                       const std::string& name, int64_t ordinal) {
        if (ordinal < 0 || static_cast<size_t>(ordinal) >= property.ValueNames.size())
            throw wb::Exception(component.Name() + ": " + name + " has no value named " +
                                std::to_string(ordinal));
        return property.ValueNames[static_cast<size_t>(ordinal)];
    }

    static std::string HandlerName(const TComponent& component, const wb::TNotifyEvent& event,
                                   const std::string& name) {
        const auto* binding = event.target<wb::TNamedHandler>();
        if (binding == nullptr)
            throw wb::Exception(component.Name() + ": the handler of " + name +
                                " has no name; assign a TNamedHandler to store it");
        return binding->Name;
    }

    void Nested(const TComponent& component, const TPersistent& nested, const std::string& name,
                int depth) {
        const TPublishedClass* nestedClass = wb::PublishedClassOf(nested);
        if (nestedClass == nullptr)
            throw wb::Exception(component.Name() + ": the class " + nested.ClassName() + " of " +
                                name + " is not registered for form files");
        Properties(component, nested, *nestedClass, name + ".", depth);
    }

    void Lines(const wb::TStrings& lines, const std::string& name, int depth) {
        Indent(depth);
        FText += name;
        FText += ".Strings = (";
        for (const auto& line : lines) {
            FText += '\n';
            Indent(depth + 1);
            FText += wb::QuoteFormString(line, FEncoding);
        }
        FText += ")\n";
    }

    void Indent(int depth) { FText.append(static_cast<size_t>(2 * depth), ' '); }

    std::string& FText;
    wb::TFormTextEncoding FEncoding;
};

void WriteBlock(std::string& text, const TComponent& component, int depth,
                wb::TFormTextEncoding encoding) {
    TOwnWriter(text, encoding).Object(component, depth);
    for (const TComponent* child : TextChildren(component))
        WriteBlock(text, *child, depth + 1, encoding);
    text.append(static_cast<size_t>(2 * depth), ' ');
    text += "end\n";
}

void CopyProperty(const TPersistent& from, TPersistent& to, const TPropertyInfo& property) {
    switch (property.Kind) {
        case TPropertyKind::Integer:
        case TPropertyKind::Boolean:
        case TPropertyKind::Enumeration:
        case TPropertyKind::Color:
            property.SetOrdinal(to, property.StoredOrdinal(from));
            return;
        case TPropertyKind::String:
            property.SetString(to, property.GetString(from));
            return;
        case TPropertyKind::Strings:
            property.SetStrings(to, property.GetStrings(from));
            return;
        case TPropertyKind::Object:
            CopyProperties(property.GetObject(from), property.GetObject(to));
            return;
        case TPropertyKind::Event:
            property.SetEvent(to, property.GetEvent(from));
            return;
    }
}

}  // namespace

std::string OwnText(const TComponent& Component, wb::TFormTextEncoding Encoding) {
    std::string text;
    TOwnWriter(text, Encoding).Object(Component, 0);
    return text;
}

std::string BlockText(const TComponent& Component, wb::TFormTextEncoding Encoding) {
    std::string text;
    WriteBlock(text, Component, 0, Encoding);
    return text;
}

std::vector<TComponent*> TextChildren(const TComponent& Component) {
    std::vector<TComponent*> children;
    const auto* form = dynamic_cast<const wb::TForm*>(&Component);
    if (form != nullptr) {
        for (int32_t i = 0; i < form->ComponentCount(); ++i) {
            TComponent* owned = form->Components(i);
            const auto* control = dynamic_cast<const wb::TControl*>(owned);
            if (control == nullptr || control->Parent() == nullptr || control->Parent() == form)
                children.push_back(owned);
        }
        for (wb::TControl* control : form->ControlList())
            if (control->Owner() != form) children.push_back(control);
    } else if (const auto* container = dynamic_cast<const wb::TWinControl*>(&Component)) {
        children.assign(container->ControlList().begin(), container->ControlList().end());
    }
    return children;
}

// The blocks go inside a form of their own, after its first line: the reader's places are one
// line off, which the message puts right.
std::unique_ptr<wb::TForm> ReadBlocks(std::string_view Blocks, wb::TFormTextEncoding Encoding) {
    // A byte-order mark makes the reader take the strings as UTF-8: #233 is é then.
    std::string text = Encoding == wb::TFormTextEncoding::Utf8 ? "\xEF\xBB\xBF" : "";
    text += "object WbPieces: TForm\n";
    text.reserve(text.size() + Blocks.size() + 8);
    text += Blocks;
    if (!text.ends_with('\n')) text += '\n';
    text += "end\n";
    try {
        return wb::ReadForm(text, "", {.IgnoreEvents = true, .Designing = true});
    } catch (const wb::EFormFileError& e) {
        if (e.Line() <= 1) throw;
        throw wb::EFormFileError("", e.Line() - 1, e.Column(), e.Reason());
    }
}

void CopyProperties(const TPersistent& From, TPersistent& To) {
    const TPublishedClass* objectClass = wb::PublishedClassOf(From);
    if (objectClass == nullptr && dynamic_cast<const wb::TForm*>(&From) != nullptr)
        objectClass = wb::FindPublishedClass("TForm");
    if (objectClass == nullptr) return;
    for (const TPropertyInfo* property : objectClass->Properties())
        CopyProperty(From, To, *property);
}

}  // namespace wbforms_designer
