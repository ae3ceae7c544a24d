/*
 * Turns single components of a form into form-file text and back, so that a change to a few
 * components never has to write or read the whole form. BlockText writes a component's head
 * through the form writer, then recurses through TextChildren, which picks the objects the file
 * nests inside that component; OwnText writes the head alone. ReadBlocks reads such text by
 * wrapping it in a form of its own and mapping error positions back onto the caller's text.
 * CopyProperties walks an object's published class and hands each property value to another object
 * through its setter.
 */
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

// Each object's head as the form writer writes it, indented to the object's depth.
void WriteBlock(std::string& text, const TComponent& component, int depth,
                wb::TFormTextEncoding encoding) {
    // The head may run over several lines; each of them gets 2 * depth extra blanks in front, so
    // at depth 1 the head starts "  object ...".
    const std::string head = wb::WriteObjectHead(component, encoding);
    for (size_t at = 0; at < head.size();) {
        const size_t end = head.find('\n', at) + 1;
        text.append(static_cast<size_t>(2 * depth), ' ');
        text.append(head, at, end - at);
        at = end;
    }
    // Children come after the head and before this object's "end", one level deeper.
    for (const TComponent* child : TextChildren(component))
        WriteBlock(text, *child, depth + 1, encoding);
    // The closing "end" is indented to the same depth as its object's head.
    text.append(static_cast<size_t>(2 * depth), ' ');
    text += "end\n";
}

void CopyProperty(const TPersistent& from, TPersistent& to, const TPropertyInfo& property) {
    switch (property.Kind) {
        case TPropertyKind::Integer:
        case TPropertyKind::Boolean:
        case TPropertyKind::Enumeration:
        case TPropertyKind::Color:
            // Ordinal kinds are copied as the stored number, so an enumeration or a colour never
            // passes through its name.
            property.SetOrdinal(to, property.StoredOrdinal(from));
            return;
        case TPropertyKind::String:
            property.SetString(to, property.GetString(from));
            return;
        case TPropertyKind::Strings:
            property.SetStrings(to, property.GetStrings(from));
            return;
        case TPropertyKind::Object:
            // An object property is not replaced. Its existing sub-object in To receives the
            // properties of From's sub-object, recursively.
            CopyProperties(property.GetObject(from), property.GetObject(to));
            return;
        case TPropertyKind::Event:
            property.SetEvent(to, property.GetEvent(from));
            return;
    }
}

}  // namespace

std::string OwnText(const TComponent& Component, wb::TFormTextEncoding Encoding) {
    return wb::WriteObjectHead(Component, Encoding);
}

std::string BlockText(const TComponent& Component, wb::TFormTextEncoding Encoding) {
    std::string text;
    WriteBlock(text, Component, 0, Encoding);
    return text;
}

// The form needs its own rule because it owns components that lie on other containers, and the
// file writes those under their containers rather than at the top.
std::vector<TComponent*> TextChildren(const TComponent& Component) {
    std::vector<TComponent*> children;
    const auto* form = dynamic_cast<const wb::TForm*>(&Component);
    if (form != nullptr) {
        for (int32_t i = 0; i < form->ComponentCount(); ++i) {
            TComponent* owned = form->Components(i);
            const auto* control = dynamic_cast<const wb::TControl*>(owned);
            // An owned component goes under the form when it is not a control, has no parent, or
            // lies on the form itself. A control on another container is left for that container's
            // list.
            if (control == nullptr || control->Parent() == nullptr || control->Parent() == form)
                children.push_back(owned);
        }
        // Controls that lie on the form but are owned by something else come after all the owned
        // ones.
        for (wb::TControl* control : form->ControlList())
            if (control->Owner() != form) children.push_back(control);
    } else if (const auto* container = dynamic_cast<const wb::TWinControl*>(&Component)) {
        // Any other container lists its controls in their own order; a component that is not a
        // container has no children.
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
    // Without a final newline, the closing "end" would join the last line of Blocks.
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
    // A form whose own class has no published class is copied by TForm's properties. Any other
    // object without a published class is left as it is.
    if (objectClass == nullptr && dynamic_cast<const wb::TForm*>(&From) != nullptr)
        objectClass = wb::FindPublishedClass("TForm");
    if (objectClass == nullptr) return;
    for (const TPropertyInfo* property : objectClass->Properties())
        CopyProperty(From, To, *property);
}

}  // namespace wbforms_designer
