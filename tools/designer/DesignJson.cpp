/*
 * Turns the designer's form, palette and changes into the JSON its browser page reads. FormJson
 * walks the controls from the form through AddTree, parents before children, then adds the
 * components outside that tree. ComponentJson gives each component its place and, on request, its
 * published properties, which PropertiesJson and PropertyJson build kind by kind, recursing into
 * nested objects. ChangeJson answers an edit with only the touched and removed components, adding
 * what other pages changed since the page's last version. Texts go out through the form's
 * TTextCoding or ToUtf8.
 */
#include "designer/DesignJson.h"

#include <algorithm>
#include <cstdio>

#include "designer/Palette.h"
#include "designer/TextCoding.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/graphics/DesignSurface.h"
#include "wbforms/host/SysUtils.h"

namespace wbforms_designer {

using nlohmann::json;
using wb::TComponent;
using wb::TControl;
using wb::TPropertyInfo;
using wb::TPropertyKind;

namespace {

// Declared ahead because PropertyJson calls it for nested object properties, which makes the two
// recurse into each other.
json PropertiesJson(const wb::TPersistent& object, const wb::TPublishedClass& objectClass,
                    const TTextCoding& coding);

// Gives "" both for an unassigned event and for one whose target is not a TNamedHandler, so the
// inspector shows no name for either.
std::string HandlerName(const wb::TNotifyEvent& event) {
    if (!event) return "";
    const auto* binding = event.target<wb::TNamedHandler>();
    return binding != nullptr ? binding->Name : "";
}

// The colour as the inspector's colour chooser shows it, when it is a plain RGB colour.
json RgbOf(wb::TColor color) {
    // Values outside 0 to 0xFFFFFF become JSON null, leaving the chooser without an RGB value. The
    // buffer holds '#', six hex digits and the terminator.
    if (color < 0 || color > 0xFFFFFF) return nullptr;
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", wb::GetRValue(color), wb::GetGValue(color),
                  wb::GetBValue(color));
    return text;
}

json PropertyJson(const wb::TPersistent& object, const TPropertyInfo& property,
                  const TTextCoding& coding) {
    json entry{{"name", property.Name}};
    // Every kind sets "kind" and "value"; integers add their bounds, enumerations their names, and
    // objects their class and nested properties.
    switch (property.Kind) {
        case TPropertyKind::Integer:
            entry["kind"] = "integer";
            entry["value"] = property.GetOrdinal(object);
            entry["min"] = property.Min;
            entry["max"] = property.Max;
            break;
        case TPropertyKind::Boolean:
            entry["kind"] = "boolean";
            entry["value"] = property.GetOrdinal(object) != 0;
            break;
        case TPropertyKind::Enumeration: {
            entry["kind"] = "enumeration";
            const int64_t index = property.GetOrdinal(object);
            const auto& names = property.ValueNames;
            // An index inside the name list is sent as its name; any other index is sent as the
            // bare number, so 5 with three names shows 5.
            entry["value"] = index >= 0 && index < static_cast<int64_t>(names.size())
                                 ? json(names[static_cast<size_t>(index)])
                                 : json(index);
            entry["names"] = json(std::vector<std::string>(names.begin(), names.end()));
            break;
        }
        case TPropertyKind::Color: {
            // What the form file stores: a transparent component shows clNone, not the colour
            // of the container it shows through.
            entry["kind"] = "color";
            const auto color = static_cast<wb::TColor>(property.StoredOrdinal(object));
            entry["value"] = ColorText(color);
            entry["rgb"] = RgbOf(color);
            break;
        }
        case TPropertyKind::String:
            entry["kind"] = "string";
            entry["value"] = coding.ToPage(property.GetString(object));
            break;
        case TPropertyKind::Strings: {
            entry["kind"] = "strings";
            json lines = json::array();
            const wb::TStrings& strings = property.GetStrings(object);
            // Each line goes through the coding on its own, so the page receives an array of
            // strings and not one joined text.
            for (int32_t i = 0; i < strings.Count(); ++i) lines.push_back(coding.ToPage(strings[i]));
            entry["value"] = std::move(lines);
            break;
        }
        case TPropertyKind::Object: {
            entry["kind"] = "object";
            const wb::TPersistent& nested = property.GetObject(object);
            // A nested object with no published class is sent with its class name and an empty
            // property list.
            const wb::TPublishedClass* nestedClass = wb::PublishedClassOf(nested);
            entry["class"] = nested.ClassName();
            entry["properties"] =
                nestedClass != nullptr ? PropertiesJson(nested, *nestedClass, coding) : json::array();
            break;
        }
        case TPropertyKind::Event:
            entry["kind"] = "event";
            entry["value"] = HandlerName(property.GetEvent(object));
            break;
    }
    return entry;
}

json PropertiesJson(const wb::TPersistent& object, const wb::TPublishedClass& objectClass,
                    const TTextCoding& coding) {
    json properties = json::array();
    for (const TPropertyInfo* property : objectClass.Properties())
        properties.push_back(PropertyJson(object, *property, coding));
    return properties;
}

// The child order: later children lie over earlier ones.
int64_t IndexInParent(const TControl& control) {
    // A control with no parent counts as index 0. The result is the control's position in its
    // parent's ControlList, which sets the painting order.
    if (control.Parent() == nullptr) return 0;
    const auto& siblings = control.Parent()->ControlList();
    return std::find(siblings.begin(), siblings.end(), &control) - siblings.begin();
}

const TComponent* FindIn(const wb::TForm& form, const std::string& name) {
    // The form's own name is checked first, and only other names are looked up among its
    // components.
    if (wb::SameText(form.Name(), name)) return &form;
    return form.FindComponent(name);
}

void AddOnce(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

json Utf8List(const std::vector<std::string>& names) {
    json list = json::array();
    for (const std::string& name : names) list.push_back(ToUtf8(name));
    return list;
}

}  // namespace

// The host writes a colour without a name as a number; the inspector shows the number as the
// host's designers do, blue, green and red from the left.
std::string ColorText(wb::TColor Color) {
    // A name that starts with a digit or '-' is a bare number and is rewritten in hex. For
    // example, 0x00FF8000 becomes "$00FF8000", and -1 is cast to unsigned and becomes "$FFFFFFFF".
    // Empty and named results pass unchanged.
    const std::string named = wb::ColorToString(Color);
    if (named.empty() || (named[0] != '-' && (named[0] < '0' || named[0] > '9'))) return named;
    char text[12];
    std::snprintf(text, sizeof text, "$%08X", static_cast<uint32_t>(Color));
    return text;
}

json ComponentJson(const TComponent& component, const TTextCoding& coding, bool properties) {
    const auto* control = dynamic_cast<const TControl*>(&component);
    json entry{{"name", coding.ToPage(component.Name())}, {"class", component.ClassName()}};
    if (control != nullptr) {
        entry["parent"] = control->Parent() != nullptr ? json(coding.ToPage(control->Parent()->Name())) : json();
        entry["index"] = IndexInParent(*control);
        entry["left"] = control->Left();
        entry["top"] = control->Top();
        entry["width"] = control->Width();
        entry["height"] = control->Height();
        entry["control"] = true;
        // Both conditions are needed because AddTree descends only into TWinControl children, so a
        // drop target must be one.
        entry["acceptsControls"] = control->ControlStyle().Contains(wb::csAcceptsControls) &&
                                   dynamic_cast<const wb::TWinControl*>(control) != nullptr;
    } else {
        entry["parent"] = nullptr;
        entry["index"] = 0;
        // Non-visual components carry only their design position, with no size.
        entry["left"] = component.DesignLeft();
        entry["top"] = component.DesignTop();
        entry["control"] = false;
        entry["acceptsControls"] = false;
    }
    if (!properties) return entry;
    const wb::TPublishedClass* componentClass = wb::PublishedClassOf(component);
    // A component whose class has no published class falls back to TForm's property list.
    if (componentClass == nullptr) componentClass = wb::FindPublishedClass("TForm");
    entry["properties"] = PropertiesJson(component, *componentClass, coding);
    return entry;
}

namespace {

// Parents before their children, children in their parent's order: the order of painting.
void AddTree(json& components, const TControl& control, const TTextCoding& coding,
             bool properties) {
    // Pre-order: the control is added before its children, in their ControlList order.
    components.push_back(ComponentJson(control, coding, properties));
    if (const auto* container = dynamic_cast<const wb::TWinControl*>(&control))
        for (const TControl* child : container->ControlList())
            AddTree(components, *child, coding, properties);
}

}  // namespace

json StateJson(TDesigner& designer, const std::string& page) {
    json recoveries = json::array();
    for (const TRescueFile& rescue : designer.Recoveries())
        recoveries.push_back(json{{"file", rescue.File}, {"time", rescue.Time}});
    // The warning is sent only for a form whose texts are not UTF-8; otherwise it is empty.
    return json{{"file", designer.FileName()},
                {"modified", designer.Modified()},
                {"exists", designer.Exists()},
                {"canUndo", designer.CanUndo(page)},
                {"canRedo", designer.CanRedo(page)},
                {"undo", ToUtf8(designer.UndoLabel(page))},
                {"redo", ToUtf8(designer.RedoLabel(page))},
                {"revision", designer.Revision()},
                {"version", designer.Version()},
                {"disk", designer.ChangedOnDisk()},
                {"recoveries", std::move(recoveries)},
                {"utf8", designer.Coding().Utf8()},
                {"warning", designer.Coding().Utf8() ? std::string() : designer.Warning()}};
}

json FormJson(TDesigner& designer, const std::string& page, bool preview, bool properties) {
    const wb::TForm& form = designer.Form();
    json components = json::array();
    // The coding is taken once and used for every component in the form.
    const TTextCoding coding = designer.Coding();
    AddTree(components, form, coding, properties);
    // Non-visual components, and controls that lie on no parent.
    for (int32_t i = 0; i < form.ComponentCount(); ++i) {
        const TComponent* component = form.Components(i);
        const auto* control = dynamic_cast<const TControl*>(component);
        // Catches every component AddTree cannot reach: components that are not controls, and
        // controls without a parent.
        if (control == nullptr || control->Parent() == nullptr)
            components.push_back(ComponentJson(*component, coding, properties));
    }
    // File names are UTF-8 on the systems the designer runs on.
    const wb::TColor face = wb::ColorToRGB(wb::clFormFace);
    return json{{"file", designer.FileName()},
                {"form", ToUtf8(form.Name())},
                {"face", RgbOf(face)},
                {"state", StateJson(designer, page)},
                {"preview", preview},
                {"components", std::move(components)}};
}

json PaletteJson() {
    json pages = json::array();
    for (const wb::TPaletteEntry& entry : wb::Palette()) {
        // Pages in the order they first appear; a page's components in registration order.
        auto page = std::find_if(pages.begin(), pages.end(),
                                 [&](const json& each) { return each["name"] == entry.Page; });
        // A page is created the first time one of its entries appears, so the page order follows
        // the palette's registration order.
        if (page == pages.end())
            page = pages.insert(pages.end(), json{{"name", entry.Page}, {"components", json::array()}});
        (*page)["components"].push_back(
            json{{"class", entry.ComponentClass->Name()},
                 {"bitmap", entry.BitmapName},
                 {"image", PaletteBitmapFile(entry.BitmapName).empty()
                               ? json()
                               : json("/api/palette/" + entry.BitmapName + ".bmp")}});
    }
    return json{{"pages", std::move(pages)}};
}

json ChangeJson(const TDesigner& designer, const TChange& change, std::optional<int64_t> base) {
    // These are copies because the loop below appends the other pages' changes to them.
    std::vector<std::string> names = change.Touched;
    std::vector<std::string> removed = change.Removed;
    std::vector<std::string> repainted = change.Repainted;
    std::vector<std::string> elsewhere;
    const std::optional<std::vector<std::string>> since =
        base ? designer.ChangedSince(*base) : std::vector<std::string>();
    if (!since) return json{{"reload", true}, {"component", ToUtf8(change.Component)}};
    // Names already in this change's own lists are skipped. A name still on the form is added to
    // touched and repainted; a name no longer on the form is added to removed.
    for (const std::string& name : *since) {
        const bool own = std::find(names.begin(), names.end(), name) != names.end() ||
                         std::find(removed.begin(), removed.end(), name) != removed.end();
        if (own) continue;
        elsewhere.push_back(name);
        if (FindIn(designer.Form(), name) != nullptr) {
            names.push_back(name);
            AddOnce(repainted, name);
        } else {
            removed.push_back(name);
        }
    }
    json touched = json::array();
    // Names no longer on the form are left out of touched; each touched component is sent with its
    // properties.
    for (const std::string& name : names)
        if (const TComponent* component = FindIn(designer.Form(), name))
            touched.push_back(ComponentJson(*component, designer.Coding()));
    return json{{"component", ToUtf8(change.Component)},
                {"created", Utf8List(change.Created)},
                {"touched", std::move(touched)},
                {"removed", Utf8List(removed)},
                {"repainted", Utf8List(repainted)},
                {"elsewhere", Utf8List(elsewhere)},
                {"surfaceChanged", change.SurfaceChanged}};
}

}  // namespace wbforms_designer
