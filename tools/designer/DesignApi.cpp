#include "designer/DesignApi.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "designer/DesignerAssets.h"
#include "designer/Palette.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/graphics/Canvas.h"
#include "wbforms/graphics/DesignSurface.h"
#include "wbforms/graphics/Graphics.h"
#include "wbforms/graphics/PngFile.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/Streams.h"
#include "wbforms/host/SysUtils.h"

namespace wbforms_designer {

using nlohmann::json;
using wb::TComponent;
using wb::TControl;
using wb::TPropertyInfo;
using wb::TPropertyKind;

namespace {

// A request the API cannot take: answered 400 with the message.
class EBadRequest : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --- Latin-1 and UTF-8 -----------------------------------------------------------------------

std::string ToUtf8(std::string_view latin1) {
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

// The JSON parser has checked that the text is well-formed UTF-8.
std::string ToLatin1(std::string_view utf8) {
    std::string latin1;
    latin1.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            latin1 += static_cast<char>(byte);
        } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size()) {
            latin1 += static_cast<char>(((byte & 0x03) << 6) |
                                        (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            throw wb::Exception("the text holds a character that a form file cannot store (only "
                                "the Latin-1 characters can be stored)");
        }
    }
    return latin1;
}

// A byte sequence that is no UTF-8 (a file name in another encoding) shows as U+FFFD
// instead of failing the answer.
THttpResponse JsonResponse(int status, const json& body) {
    return {status, "application/json", body.dump(-1, ' ', false, json::error_handler_t::replace)};
}

THttpResponse ErrorResponse(int status, const std::string& latin1Message) {
    return JsonResponse(status, json{{"error", ToUtf8(latin1Message)}});
}

// --- The form as JSON ------------------------------------------------------------------------

json PropertiesJson(const wb::TPersistent& object, const wb::TPublishedClass& objectClass);

std::string HandlerName(const wb::TNotifyEvent& event) {
    if (!event) return "";
    const auto* binding = event.target<wb::TNamedHandler>();
    return binding != nullptr ? binding->Name : "";
}

// The colour as the inspector's colour chooser shows it, when it is a plain RGB colour.
json RgbOf(wb::TColor color) {
    if (color < 0 || color > 0xFFFFFF) return nullptr;
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", wb::GetRValue(color), wb::GetGValue(color),
                  wb::GetBValue(color));
    return text;
}

json PropertyJson(const wb::TPersistent& object, const TPropertyInfo& property) {
    json entry{{"name", property.Name}};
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
            entry["value"] = wb::ColorToString(color);
            entry["rgb"] = RgbOf(color);
            break;
        }
        case TPropertyKind::String:
            entry["kind"] = "string";
            entry["value"] = ToUtf8(property.GetString(object));
            break;
        case TPropertyKind::Strings: {
            entry["kind"] = "strings";
            json lines = json::array();
            const wb::TStrings& strings = property.GetStrings(object);
            for (int32_t i = 0; i < strings.Count(); ++i) lines.push_back(ToUtf8(strings[i]));
            entry["value"] = std::move(lines);
            break;
        }
        case TPropertyKind::Object: {
            entry["kind"] = "object";
            const wb::TPersistent& nested = property.GetObject(object);
            const wb::TPublishedClass* nestedClass = wb::PublishedClassOf(nested);
            entry["class"] = nested.ClassName();
            entry["properties"] =
                nestedClass != nullptr ? PropertiesJson(nested, *nestedClass) : json::array();
            break;
        }
        case TPropertyKind::Event:
            entry["kind"] = "event";
            entry["value"] = HandlerName(property.GetEvent(object));
            break;
    }
    return entry;
}

json PropertiesJson(const wb::TPersistent& object, const wb::TPublishedClass& objectClass) {
    json properties = json::array();
    for (const TPropertyInfo* property : objectClass.Properties())
        properties.push_back(PropertyJson(object, *property));
    return properties;
}

// The child order: later children lie over earlier ones.
int64_t IndexInParent(const TControl& control) {
    if (control.Parent() == nullptr) return 0;
    const auto& siblings = control.Parent()->ControlList();
    return std::find(siblings.begin(), siblings.end(), &control) - siblings.begin();
}

json ComponentJson(const TComponent& component) {
    const auto* control = dynamic_cast<const TControl*>(&component);
    json entry{{"name", component.Name()}, {"class", component.ClassName()}};
    if (control != nullptr) {
        entry["parent"] = control->Parent() != nullptr ? json(control->Parent()->Name()) : json();
        entry["index"] = IndexInParent(*control);
        entry["left"] = control->Left();
        entry["top"] = control->Top();
        entry["width"] = control->Width();
        entry["height"] = control->Height();
        entry["control"] = true;
        entry["acceptsControls"] = control->ControlStyle().Contains(wb::csAcceptsControls) &&
                                   dynamic_cast<const wb::TWinControl*>(control) != nullptr;
    } else {
        entry["parent"] = nullptr;
        entry["index"] = 0;
        entry["left"] = component.DesignLeft();
        entry["top"] = component.DesignTop();
        entry["control"] = false;
        entry["acceptsControls"] = false;
    }
    const wb::TPublishedClass* componentClass = wb::PublishedClassOf(component);
    if (componentClass == nullptr) componentClass = wb::FindPublishedClass("TForm");
    entry["properties"] = PropertiesJson(component, *componentClass);
    return entry;
}

// Parents before their children, children in their parent's order: the order of painting.
void AddTree(json& components, const TControl& control) {
    components.push_back(ComponentJson(control));
    if (const auto* container = dynamic_cast<const wb::TWinControl*>(&control))
        for (const TControl* child : container->ControlList()) AddTree(components, *child);
}

// What the toolbar shows; every answer carries it.
json StateJson(const TDesigner& designer) {
    return json{{"modified", designer.Modified()},
                {"exists", designer.Exists()},
                {"canUndo", designer.CanUndo()},
                {"canRedo", designer.CanRedo()},
                {"revision", designer.Revision()},
                {"version", designer.Version()},
                {"recovery", designer.Recovery()}};
}

json FormJson(const TDesigner& designer, bool preview) {
    const wb::TForm& form = designer.Form();
    json components = json::array();
    AddTree(components, form);
    // Non-visual components, and controls that lie on no parent.
    for (int32_t i = 0; i < form.ComponentCount(); ++i) {
        const TComponent* component = form.Components(i);
        const auto* control = dynamic_cast<const TControl*>(component);
        if (control == nullptr || control->Parent() == nullptr)
            components.push_back(ComponentJson(*component));
    }
    // File names are UTF-8 on the systems the designer runs on.
    const wb::TColor face = wb::ColorToRGB(wb::clFormFace);
    return json{{"file", designer.FileName()},
                {"form", form.Name()},
                {"face", RgbOf(face)},
                {"state", StateJson(designer)},
                {"preview", preview},
                {"components", std::move(components)}};
}

json PaletteJson() {
    json pages = json::array();
    for (const wb::TPaletteEntry& entry : wb::Palette()) {
        // Pages in the order they first appear; a page's components in registration order.
        auto page = std::find_if(pages.begin(), pages.end(),
                                 [&](const json& each) { return each["name"] == entry.Page; });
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

const wb::TComponent* FindIn(const wb::TForm& form, const std::string& name) {
    if (wb::SameText(form.Name(), name)) return &form;
    return form.FindComponent(name);
}

// --- Requests --------------------------------------------------------------------------------

const json& Field(const json& request, const char* name) {
    const auto found = request.find(name);
    if (found == request.end()) throw EBadRequest(std::string("the request needs '") + name + "'");
    return *found;
}

std::string TextField(const json& request, const char* name) {
    const json& value = Field(request, name);
    if (!value.is_string()) throw EBadRequest(std::string("'") + name + "' must be a string");
    return ToLatin1(value.get<std::string>());
}

int32_t IntField(const json& request, const char* name) {
    const json& value = Field(request, name);
    if (!value.is_number_integer() || value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
        value.get<int64_t>() > std::numeric_limits<int32_t>::max() ||
        (value.is_number_unsigned() && value.get<uint64_t>() > INT32_MAX))
        throw EBadRequest(std::string("'") + name + "' must be a 32-bit integer");
    return value.get<int32_t>();
}

TPropertyValue ValueField(const json& request) {
    const json& value = Field(request, "value");
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            throw wb::Exception("the number " + value.dump() + " is too large");
        return static_cast<int64_t>(value.get<uint64_t>());
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_string()) return ToLatin1(value.get<std::string>());
    if (value.is_array()) {
        std::vector<std::string> lines;
        for (const json& line : value) {
            if (!line.is_string()) throw EBadRequest("a list value holds strings only");
            lines.push_back(ToLatin1(line.get<std::string>()));
        }
        return lines;
    }
    throw EBadRequest("'value' must be a whole number, a Boolean, a string or a list of strings");
}

std::vector<std::string> NamesField(const json& request) {
    const json& value = Field(request, "names");
    if (!value.is_array()) throw EBadRequest("'names' must be a list of names");
    std::vector<std::string> names;
    for (const json& name : value) {
        if (!name.is_string()) throw EBadRequest("'names' must be a list of names");
        names.push_back(ToLatin1(name.get<std::string>()));
    }
    return names;
}

TBounds BoundsField(const json& request) {
    TBounds bounds;
    bounds.Name = TextField(request, "name");
    bounds.Left = IntField(request, "left");
    bounds.Top = IntField(request, "top");
    bounds.Width = IntField(request, "width");
    bounds.Height = IntField(request, "height");
    return bounds;
}

// {name, left, top, width, height}, or {bounds: [such, ...]} for several at once.
std::vector<TBounds> BoundsList(const json& request) {
    if (!request.contains("bounds")) return {BoundsField(request)};
    const json& list = request["bounds"];
    if (!list.is_array()) throw EBadRequest("'bounds' must be a list");
    std::vector<TBounds> bounds;
    for (const json& each : list) {
        if (!each.is_object()) throw EBadRequest("'bounds' must be a list of objects");
        bounds.push_back(BoundsField(each));
    }
    return bounds;
}

TOrder OrderField(const json& request) {
    const std::string where = TextField(request, "where");
    if (where == "front") return TOrder::Front;
    if (where == "back") return TOrder::Back;
    if (where == "forward") return TOrder::Forward;
    if (where == "backward") return TOrder::Backward;
    throw EBadRequest("'where' is front, back, forward or backward");
}

int32_t IntFieldOr(const json& request, const char* name, int32_t fallback) {
    return request.contains(name) ? IntField(request, name) : fallback;
}

void AddOnce(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

// Only what changed: the components the change touched, as the surface and the inspector
// show them, and the names of the ones that are gone. A change based on an older version
// brings along what other pages changed since (elsewhere), to be painted anew.
json ChangeJson(const TDesigner& designer, const TChange& change, std::optional<int64_t> base) {
    std::vector<std::string> names = change.Touched;
    std::vector<std::string> removed = change.Removed;
    std::vector<std::string> repainted = change.Repainted;
    std::vector<std::string> elsewhere;
    const std::vector<std::string> since = base ? designer.ChangedSince(*base)
                                                : std::vector<std::string>();
    for (const std::string& name : since) {
        const bool own = std::find(names.begin(), names.end(), name) != names.end() ||
                         std::find(removed.begin(), removed.end(), name) != removed.end();
        if (own) continue;
        elsewhere.push_back(ToUtf8(name));
        if (FindIn(designer.Form(), name) != nullptr) {
            names.push_back(name);
            AddOnce(repainted, name);
        } else {
            removed.push_back(name);
        }
    }
    json touched = json::array();
    for (const std::string& name : names)
        if (const wb::TComponent* component = FindIn(designer.Form(), name))
            touched.push_back(ComponentJson(*component));
    return json{{"component", change.Component},
                {"created", change.Created},
                {"touched", std::move(touched)},
                {"removed", removed},
                {"repainted", repainted},
                {"elsewhere", elsewhere},
                {"surfaceChanged", change.SurfaceChanged}};
}

// {base}: the version of the form the page last heard of.
std::optional<int64_t> BaseField(const json& request) {
    const auto found = request.find("base");
    if (found == request.end()) return std::nullopt;
    if (!found->is_number_integer()) throw EBadRequest("'base' must be a whole number");
    return found->get<int64_t>();
}

json BoxJson(const wbcheck::TBox& box) {
    return json{{"x", box.X}, {"y", box.Y}, {"w", box.W}, {"h", box.H}};
}

std::string PngBytes(const wb::TBitmap& picture) {
    wb::TMemoryStream png;
    wb::SavePngToStream(picture, png);
    return std::string(reinterpret_cast<const char*>(png.Memory()),
                       static_cast<size_t>(png.Size()));
}

wb::TCanvas* CanvasOf(wb::TControl& control) {
    if (auto* custom = dynamic_cast<wb::TCustomControl*>(&control)) return &custom->Canvas();
    if (auto* graphic = dynamic_cast<wb::TGraphicControl*>(&control)) return &graphic->Canvas();
    return nullptr;
}

// Hands a control's canvas to the picture for one paint, with the control's corner at At, and
// takes it back however the paint ends.
class TPaintOnto {
public:
    TPaintOnto(wb::TCanvas& canvas, wb::TBitmap& picture, wb::TPoint at) : FCanvas(canvas) {
        FCanvas.SetBitmap(&picture);
        FCanvas.SetOrigin(at);
        FCanvas.SetClipRect(wb::Rect(-at.X, -at.Y, picture.Width() - at.X, picture.Height() - at.Y));
    }
    ~TPaintOnto() { FCanvas.SetBitmap(nullptr); }
    TPaintOnto(const TPaintOnto&) = delete;
    TPaintOnto& operator=(const TPaintOnto&) = delete;

private:
    wb::TCanvas& FCanvas;
};

void PaintOnto(wb::TControl& control, wb::TBitmap& picture, wb::TPoint at) {
    if (wb::TCanvas* canvas = CanvasOf(control)) {
        TPaintOnto onto(*canvas, picture, at);
        control.paint();
    }
}

// What lies under Control where it stands: the form's colour and its containers' paint, each
// container with its corner where it lies from Control's.
void PaintUnder(wb::TControl& control, wb::TBitmap& picture) {
    wb::TCanvas face(picture);
    face.Brush().SetColor(wb::clFormFace);
    face.FillRect(wb::Rect(0, 0, picture.Width(), picture.Height()));
    std::vector<wb::TControl*> containers;
    for (wb::TControl* at = control.Parent(); at != nullptr && at->Parent() != nullptr;
         at = at->Parent())
        containers.insert(containers.begin(), at);
    int64_t x = 0;
    int64_t y = 0;
    for (const wb::TControl* at = &control; at->Parent() != nullptr; at = at->Parent()) {
        x -= at->Left();
        y -= at->Top();
    }
    for (wb::TControl* container : containers) {
        x += container->Left();
        y += container->Top();
        if (x < INT32_MIN || y < INT32_MIN || x > INT32_MAX || y > INT32_MAX) continue;
        PaintOnto(*container, picture, wb::Point(static_cast<int32_t>(x), static_cast<int32_t>(y)));
    }
}

}  // namespace

// The control is painted over what lies under it, as on the design surface, so that its edges
// blend as they do there; the pixels its paint left as they were are then marked unpainted.
std::string PaintComponentPng(wb::TControl& Control) {
    constexpr int32_t kLargestSide = 8192;
    if (Control.Width() <= 0 || Control.Height() <= 0 || Control.Width() > kLargestSide ||
        Control.Height() > kLargestSide)
        throw wb::Exception(Control.Name() + " is " + std::to_string(Control.Width()) + " x " +
                            std::to_string(Control.Height()) +
                            " pixels: a picture is from 1 to 8192 pixels across and down");
    wb::TBitmap under(Control.Width(), Control.Height(), wb::pf24bit);
    PaintUnder(Control, under);
    wb::TBitmap picture(Control.Width(), Control.Height(), wb::pf24bit);
    PaintUnder(Control, picture);
    PaintOnto(Control, picture, wb::Point(0, 0));
    const size_t rowBytes = static_cast<size_t>(picture.Width()) * 3;
    for (int32_t row = 0; row < picture.Height(); ++row) {
        uint8_t* painted = picture.ScanLine(row);
        const uint8_t* before = under.ScanLine(row);
        for (size_t i = 0; i < rowBytes; i += 3)
            if (std::equal(painted + i, painted + i + 3, before + i)) {
                const int32_t x = static_cast<int32_t>(i / 3);
                picture.SetPixel(x, row, kUnpainted);
            }
    }
    return PngBytes(picture);
}

std::string PaintPreviewPng(wb::TForm& Form) {
    constexpr int32_t kLargestSide = 8192;
    if (Form.Width() <= 0 || Form.Height() <= 0 || Form.Width() > kLargestSide ||
        Form.Height() > kLargestSide)
        throw wb::Exception("the form is " + std::to_string(Form.Width()) + " x " +
                            std::to_string(Form.Height()) +
                            " pixels: a preview is from 1 to 8192 pixels across and down");
    wb::TMemoryStream png;
    wb::SavePngToStream(wb::PaintDesignSurface(Form), png);
    return std::string(reinterpret_cast<const char*>(png.Memory()),
                       static_cast<size_t>(png.Size()));
}

TDesignApi::TDesignApi(TDesigner& Designer, TPreviewPainter Painter)
    : FDesigner(Designer), FPainter(std::move(Painter)), FFitter(Designer) {}

THttpResponse TDesignApi::Handle(const std::string& Method, const std::string& Path,
                                 const std::string& Body) {
    try {
        if (Method == "GET" || Method == "HEAD") return Get(Path);
        if (Method == "POST") return Post(Path, Body);
        return ErrorResponse(405, "the designer answers GET and POST only");
    } catch (const EBadRequest& e) {
        return ErrorResponse(400, e.what());
    } catch (const wb::EInOutError& e) {
        return ErrorResponse(500, e.Message());
    } catch (const wb::Exception& e) {
        return ErrorResponse(422, e.Message());
    }
}

// A control's own picture, without its children: they have theirs.
THttpResponse TDesignApi::Picture(const std::string& Name) {
    if (!FPainter) return ErrorResponse(404, "this designer paints no previews");
    auto* control = dynamic_cast<wb::TControl*>(
        const_cast<wb::TComponent*>(FindIn(FDesigner.Form(), Name)));
    if (control == nullptr || control == &FDesigner.Form())
        return ErrorResponse(404, "no control named '" + Name + "'");
    return {200, "image/png", PaintComponentPng(*control)};
}

THttpResponse TDesignApi::Get(const std::string& Path) {
    if (Path == "/api/form") return JsonResponse(200, FormJson(FDesigner, FPainter != nullptr));
    if (Path == "/api/palette") return JsonResponse(200, PaletteJson());
    if (Path == "/api/preview.png") return Preview();
    if (Path == "/api/html") return Html();
    if (Path == "/api/live.html") return LiveHtml();
    const std::string picturePrefix = "/api/picture/";
    if (Path.starts_with(picturePrefix) && Path.ends_with(".png"))
        return Picture(ToLatin1(
            Path.substr(picturePrefix.size(), Path.size() - picturePrefix.size() - 4)));
    const std::string bitmapPrefix = "/api/palette/";
    if (Path.starts_with(bitmapPrefix) && Path.ends_with(".bmp")) {
        const std::string name =
            Path.substr(bitmapPrefix.size(), Path.size() - bitmapPrefix.size() - 4);
        std::string bitmap = PaletteBitmapFile(name);
        if (bitmap.empty()) return ErrorResponse(404, "no palette bitmap named '" + name + "'");
        return {200, "image/bmp", std::move(bitmap)};
    }
    if (const TAsset* asset = FindAsset(Path == "/" ? "/designer.html" : Path))
        return {200, asset->ContentType, std::string(asset->Bytes)};
    return ErrorResponse(404, "nothing at " + Path);
}

THttpResponse TDesignApi::Post(const std::string& Path, const std::string& Body) {
    json request;
    try {
        request = Body.empty() ? json::object() : json::parse(Body);
    } catch (const json::exception& e) {
        throw EBadRequest(std::string("the request is not JSON: ") + e.what());
    }
    if (!request.is_object()) throw EBadRequest("the request must be a JSON object");
    const std::optional<int64_t> base = BaseField(request);
    try {
        const TDesigner::TBasedOn based(FDesigner, base);
        if (Path == "/api/measure" || Path == "/api/fit")
            return Measured(Path == "/api/fit", request, base);
        return Change(Path, request, base);
    } catch (const EStaleChange& e) {
        json changed = json::array();
        for (const std::string& name : e.Changed()) changed.push_back(ToUtf8(name));
        return JsonResponse(409, json{{"error", ToUtf8(e.Message())},
                                      {"stale", true},
                                      {"changed", std::move(changed)}});
    }
}

THttpResponse TDesignApi::Change(const std::string& Path, const json& Request,
                                 std::optional<int64_t> Base) {
    // The fields are read in the order the request lists them, so a faulty request always
    // gets the same message.
    TChange change;
    if (Path == "/api/create") {
        const std::string className = TextField(Request, "class");
        const std::string parent = TextField(Request, "parent");
        const int32_t left = IntField(Request, "left");
        const int32_t top = IntField(Request, "top");
        change = FDesigner.Create(className, parent, left, top);
    } else if (Path == "/api/bounds") {
        change = FDesigner.SetBounds(BoundsList(Request));
    } else if (Path == "/api/nudge") {
        const std::vector<std::string> names = NamesField(Request);
        change = FDesigner.Nudge(names, IntFieldOr(Request, "dx", 0), IntFieldOr(Request, "dy", 0),
                                 IntFieldOr(Request, "dw", 0), IntFieldOr(Request, "dh", 0));
    } else if (Path == "/api/parent") {
        const std::string name = TextField(Request, "name");
        const std::string parent = TextField(Request, "parent");
        const int32_t left = IntField(Request, "left");
        const int32_t top = IntField(Request, "top");
        change = FDesigner.Reparent(name, parent, left, top);
    } else if (Path == "/api/order") {
        const std::string name = TextField(Request, "name");
        change = FDesigner.Reorder(name, OrderField(Request));
    } else if (Path == "/api/property") {
        const std::string name = TextField(Request, "name");
        const std::string property = TextField(Request, "property");
        change = FDesigner.SetProperty(name, property, ValueField(Request));
    } else if (Path == "/api/delete") {
        change = Request.contains("names") ? FDesigner.Delete(NamesField(Request))
                                           : FDesigner.Delete(TextField(Request, "name"));
    } else if (Path == "/api/copy") {
        return JsonResponse(200, json{{"text", ToUtf8(FDesigner.Copy(NamesField(Request)))}});
    } else if (Path == "/api/paste") {
        const std::string text = TextField(Request, "text");
        const std::string parent = TextField(Request, "parent");
        change = FDesigner.Paste(text, parent, IntFieldOr(Request, "dx", 0),
                                 IntFieldOr(Request, "dy", 0));
    } else if (Path == "/api/undo") {
        change = FDesigner.Undo();
    } else if (Path == "/api/redo") {
        change = FDesigner.Redo();
    } else if (Path == "/api/recovery") {
        const json& recover = Field(Request, "recover");
        if (!recover.is_boolean()) throw EBadRequest("'recover' must be true or false");
        if (recover.get<bool>())
            change = FDesigner.Recover();
        else
            FDesigner.DiscardRecovery();
    } else if (Path == "/api/save") {
        const bool overwrite = Request.contains("overwrite") && Request["overwrite"] == true;
        try {
            FDesigner.Save(overwrite);
        } catch (const EChangedOnDisk& e) {
            return JsonResponse(409, json{{"error", ToUtf8(e.Message())}, {"conflict", true}});
        }
    } else {
        return ErrorResponse(404, "nothing at " + Path);
    }
    return JsonResponse(200, json{{"change", ChangeJson(FDesigner, change, Base)},
                                  {"state", StateJson(FDesigner)}});
}

// A measurement of an older version of the form is of a page that is gone: it is neither
// judged nor fitted to.
THttpResponse TDesignApi::Measured(bool Fitting, const json& Request,
                                   std::optional<int64_t> Base) {
    constexpr const char* kStale = "the page changed since it was measured";
    const json& version = Field(Request, "version");
    if (!version.is_number_integer()) throw EBadRequest("'version' must be a whole number");
    const std::string figures = TextField(Request, "figures");
    if (version.get<int64_t>() != FDesigner.Version())
        return Fitting ? JsonResponse(409, json{{"stale", true}, {"error", kStale}})
                       : JsonResponse(200, json{{"stale", true}});
    return Fitting ? Fit(Request, figures, Base) : Measure(figures);
}

THttpResponse TDesignApi::Measure(const std::string& Figures) {
    const TLiveJudgement judged = JudgeLivePage(FDesigner, Figures);
    json departures = json::array();
    for (const TLiveDeparture& d : judged.Departures)
        departures.push_back(json{{"name", ToUtf8(d.Name)},
                                  {"text", ToUtf8(d.Text)},
                                  {"designed", BoxJson(d.Designed)},
                                  {"cell", d.Cell ? BoxJson(*d.Cell) : json()},
                                  {"content", d.Content ? BoxJson(*d.Content) : json()},
                                  {"cause", d.Cause}});
    json notes = json::array();
    for (const std::string& note : judged.Notes) notes.push_back(ToUtf8(note));
    return JsonResponse(200, json{{"version", FDesigner.Version()},
                                  {"page", ToUtf8(judged.Page)},
                                  {"left", judged.Left},
                                  {"top", judged.Top},
                                  {"departures", std::move(departures)},
                                  {"notes", std::move(notes)}});
}

THttpResponse TDesignApi::Fit(const json& Request, const std::string& Figures,
                              std::optional<int64_t> Base) {
    const bool all = Request.contains("all") && Request["all"] == true;
    const TLiveFit fit =
        all ? FFitter.FitAll(Figures, Request.contains("again") && Request["again"] == true)
            : FFitter.Fit(Figures, NamesField(Request));
    return JsonResponse(200, json{{"change", ChangeJson(FDesigner, fit.Change, Base)},
                                  {"state", StateJson(FDesigner)},
                                  {"report", ToUtf8(fit.Report)},
                                  {"agrees", fit.Agrees},
                                  {"again", fit.Again}});
}

// The live pane's page: what /api/html gives, measured where it loads.
THttpResponse TDesignApi::LiveHtml() {
    if (FDesigner.FirstPage() == nullptr) return Html();
    try {
        return {200, "text/html; charset=iso-8859-1", LivePage(FDesigner)};
    } catch (const wb::Exception& e) {
        return ErrorResponse(422, e.Message());
    }
}

// Painted once per revision of the surface: a change that asked for no repaint keeps the
// picture.
THttpResponse TDesignApi::Preview() {
    if (!FPainter) return ErrorResponse(404, "this designer paints no previews");
    if (FPreview.empty() || FPreviewRevision != FDesigner.Revision()) {
        FPreview = FPainter(FDesigner.Form());
        FPreviewRevision = FDesigner.Revision();
    }
    return {200, "image/png", FPreview};
}

// The page as the browser gets it; the live view beside the design shows it.
THttpResponse TDesignApi::Html() {
    wb::TWbPage* page = FDesigner.FirstPage();
    if (page == nullptr)
        return {404, "text/plain; charset=utf-8", "The form has no page yet: drop a TWbPage on it."};
    try {
        return {200, "text/html; charset=iso-8859-1", page->put()};
    } catch (const wb::Exception& e) {
        return ErrorResponse(422, page->Name() + ": " + e.Message());
    }
}

}  // namespace wbforms_designer
