/*
 * Turns the designer's HTTP requests into calls on TDesigner and answers with JSON, PNG or HTML.
 * Handle checks the page name and then sends reads to Get and changes to Post. Post parses the
 * body, takes the client's base version under TDesigner::TBasedOn and dispatches by path to
 * Measured, the engine calls, Files or Change; each reads its fields in a fixed order and answers
 * with the change and the designer's state. Each kind of failure is turned into a status in one
 * place, and the pictures of controls and of the whole form are painted here, the preview being
 * kept until the designer's revision moves.
 */
#include "designer/DesignApi.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>

#include "designer/DesignJson.h"
#include "designer/DesignerAssets.h"
#include "designer/Palette.h"
#include "designer/TextCoding.h"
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

namespace {

// A request the API cannot take: answered 400 with the message.
class EBadRequest : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text beyond Latin-1 given to a property: the answer names the character, the components
// and the property, so that the page can offer a way to write it.
class ECharacterRefused : public wb::Exception {
public:
    // Components names one component, or the first with "and N more". The four fields are sent
    // back by Post beside the message, with "markup": true.
    ECharacterRefused(const ENotLatin1& character, std::string components, std::string property)
        : wb::Exception(components + ": " + property + ": " + character.Named() +
                        " is not a Latin-1 character, and a form file holds Latin-1 texts only"),
          Character(character.Character()),
          Code(character.Code()),
          Components(std::move(components)),
          Property(std::move(property)) {}

    std::string Character;
    uint32_t Code;
    std::string Components;
    std::string Property;
};

// A byte sequence that is no UTF-8 (a file name in another encoding) shows as U+FFFD
// instead of failing the answer.
THttpResponse JsonResponse(int status, const json& body) {
    // An indent of -1 writes compact JSON, ensure_ascii false keeps UTF-8 as bytes, and the
    // replace handler turns an invalid sequence into U+FFFD instead of throwing.
    return {status, "application/json", body.dump(-1, ' ', false, json::error_handler_t::replace)};
}

// A message quotes the form's texts, UTF-8 or Latin-1, and file names, which are UTF-8: what
// reads as UTF-8 goes as it is.
std::string MessageText(const std::string& message) {
    // Text that is already valid UTF-8 is kept; anything else goes through ToUtf8, so a message
    // never makes the JSON dump fail.
    return wb::IsUtf8(message) ? message : ToUtf8(message);
}

THttpResponse ErrorResponse(int status, const std::string& message) {
    return JsonResponse(status, json{{"error", MessageText(message)}});
}

// The page's document in its own character set: a page that declares none is Latin-1.
std::string HtmlType(const wb::TWbPage& page) {
    return page.IsUtf8() ? "text/html; charset=utf-8" : "text/html; charset=iso-8859-1";
}

// --- Requests --------------------------------------------------------------------------------

const json& Field(const json& request, const char* name) {
    // A missing field is the client's mistake, so it raises EBadRequest (400), not a wb::Exception
    // (422).
    const auto found = request.find(name);
    if (found == request.end()) throw EBadRequest(std::string("the request needs '") + name + "'");
    return *found;
}

std::string TextField(const json& request, const char* name,
                      const TTextCoding& coding = TTextCoding()) {
    // Only JSON strings are taken. Names, classes and parents use the default coding; pasted text
    // passes the designer's coding, and either way the text goes through FromPage.
    const json& value = Field(request, name);
    if (!value.is_string()) throw EBadRequest(std::string("'") + name + "' must be a string");
    return coding.FromPage(value.get<std::string>());
}

int32_t IntField(const json& request, const char* name) {
    const json& value = Field(request, name);
    // is_number_integer holds for signed and unsigned JSON numbers. An unsigned value above
    // INT64_MAX turns negative when read as int64_t (2^64 - 1 reads as -1 and passes both bounds),
    // so it is also checked as uint64_t. 3000000000 fails the upper bound, and -5 passes.
    if (!value.is_number_integer() || value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
        value.get<int64_t>() > std::numeric_limits<int32_t>::max() ||
        (value.is_number_unsigned() && value.get<uint64_t>() > INT32_MAX))
        throw EBadRequest(std::string("'") + name + "' must be a 32-bit integer");
    return value.get<int32_t>();
}

TPropertyValue ValueField(const json& request, const TTextCoding& coding) {
    const json& value = Field(request, "value");
    if (value.is_boolean()) return value.get<bool>();
    // An unsigned number above INT64_MAX is refused as too large through wb::Exception (422)
    // instead of EBadRequest; the others become int64_t. Floating-point numbers, null and objects
    // fall through to the final refusal.
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            throw wb::Exception("the number " + value.dump() + " is too large");
        return static_cast<int64_t>(value.get<uint64_t>());
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_string()) return coding.FromPage(value.get<std::string>());
    if (value.is_array()) {
        std::vector<std::string> lines;
        for (const json& line : value) {
            if (!line.is_string()) throw EBadRequest("a list value holds strings only");
            lines.push_back(coding.FromPage(line.get<std::string>()));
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
        // Each name is passed through ToLatin1 before it reaches the designer, as component names
        // are in the other requests.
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
    // A request without "bounds" is one bounds object; with "bounds", an empty list gives no
    // bounds at all.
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
    // A missing field takes fallback, but a present one must still be a 32-bit integer, so {"dx":
    // "3"} is refused instead of being read as 0.
    return request.contains(name) ? IntField(request, name) : fallback;
}

// {base}: the version of the form the page last heard of.
std::optional<int64_t> BaseField(const json& request) {
    const auto found = request.find("base");
    if (found == request.end()) return std::nullopt;
    if (!found->is_number_integer()) throw EBadRequest("'base' must be a whole number");
    return found->get<int64_t>();
}

bool FlagField(const json& request, const char* name) {
    const auto found = request.find(name);
    // An absent flag means false; a present non-Boolean value, such as 1 or the string "true", is
    // refused.
    if (found == request.end()) return false;
    if (!found->is_boolean()) throw EBadRequest(std::string("'") + name + "' must be true or false");
    return found->get<bool>();
}

// A page names itself with a short token of its own making.
bool IsPageName(const std::string& page) {
    // An empty name passes, so a request without the X-Wbforms-Page header (FPage empty) is
    // accepted.
    return page.size() <= 64 && std::all_of(page.begin(), page.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
           });
}

// A form file beside the designed one: a plain name ending in .dfm, not hidden.
bool IsFormName(const std::string& name) {
    // name.size() > 4 together with the leading-dot test refuses ".dfm" alone. SameText lets
    // ".DFM" count. A name without '/' or NUL stays a single entry of the designed file's
    // directory.
    return !name.empty() && name.size() <= 255 && name[0] != '.' &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos &&
           name.size() > 4 && wb::SameText(name.substr(name.size() - 4), ".dfm");
}

std::string DirectoryOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    // The trailing slash is kept: "forms/main.dfm" gives "forms/", and a bare "main.dfm" gives an
    // empty string, which Forms reads as "." and Beside joins as a name relative to the current
    // directory.
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

json BoxJson(const wbcheck::TBox& box) {
    return json{{"x", box.X}, {"y", box.Y}, {"w", box.W}, {"h", box.H}};
}

std::string PngBytes(const wb::TBitmap& picture) {
    wb::TMemoryStream png;
    wb::SavePngToStream(picture, png);
    // Copies the PNG stream's bytes into a string for the response body.
    return std::string(reinterpret_cast<const char*>(png.Memory()),
                       static_cast<size_t>(png.Size()));
}

wb::TCanvas* CanvasOf(wb::TControl& control) {
    // Only custom and graphic controls have a canvas here. For any other control the pointer is
    // null, and PaintOnto leaves the picture as it was.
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
        // The clip rectangle is the picture's area in the control's coordinates. With at = (-10,
        // -20) on a 100 x 50 picture it is (10, 20, 110, 70), so the control paints only what the
        // picture shows.
        FCanvas.SetClipRect(wb::Rect(-at.X, -at.Y, picture.Width() - at.X, picture.Height() - at.Y));
    }
    // The canvas is detached in the destructor, so it is handed back even when paint throws and
    // keeps no pointer to a picture that is about to go.
    ~TPaintOnto() { FCanvas.SetBitmap(nullptr); }
    TPaintOnto(const TPaintOnto&) = delete;
    TPaintOnto& operator=(const TPaintOnto&) = delete;

private:
    wb::TCanvas& FCanvas;
};

void PaintOnto(wb::TControl& control, wb::TBitmap& picture, wb::TPoint at) {
    if (wb::TCanvas* canvas = CanvasOf(control)) {
        TPaintOnto onto(*canvas, picture, at);
        // A control on a page that declares UTF-8 draws its text as UTF-8.
        canvas->SetTextUtf8(control.TextIsUtf8());
        control.paint();
    }
}

// What lies under Control where it stands: the form's colour and its containers' paint, each
// container with its corner where it lies from Control's.
void PaintUnder(wb::TControl& control, wb::TBitmap& picture, const TPicturePart& part) {
    wb::TCanvas face(picture);
    // The form's face colour fills the picture first, and it stays wherever no container paints.
    face.Brush().SetColor(wb::clFormFace);
    face.FillRect(wb::Rect(0, 0, picture.Width(), picture.Height()));
    std::vector<wb::TControl*> containers;
    // Collects the parents from the outermost one below the form down to Control's own parent. The
    // form, the only control without a parent, is left out, and its face colour stands in for it.
    for (wb::TControl* at = control.Parent(); at != nullptr && at->Parent() != nullptr;
         at = at->Parent())
        containers.insert(containers.begin(), at);
    // x and y start at the control's position in the top container's coordinates, negated and
    // shifted by the part. For a control at 30,40 inside a panel at 100,50 on the form, with the
    // part at 0,0, they are -130,-90.
    int64_t x = -int64_t{part.X};
    int64_t y = -int64_t{part.Y};
    for (const wb::TControl* at = &control; at->Parent() != nullptr; at = at->Parent()) {
        x -= at->Left();
        y -= at->Top();
    }
    // Adding each container's offset, outermost first, gives that container's corner relative to
    // the part. In the example above, the panel is painted at -30,-40.
    for (wb::TControl* container : containers) {
        x += container->Left();
        y += container->Top();
        // The sums are kept in int64_t so that they cannot overflow; a corner that does not fit in
        // 32 bits is skipped instead of cast.
        if (x < INT32_MIN || y < INT32_MIN || x > INT32_MAX || y > INT32_MAX) continue;
        PaintOnto(*container, picture, wb::Point(static_cast<int32_t>(x), static_cast<int32_t>(y)));
    }
}

}  // namespace

// The control is painted over what lies under it, as on the design surface, so that its edges
// blend as they do there; the pixels its paint left as they were are then marked unpainted.
std::string PaintComponentPng(wb::TControl& Control, std::optional<TPicturePart> Part) {
    constexpr int32_t kLargestSide = 8192;
    // Without a part, the whole control is pictured.
    const TPicturePart part = Part.value_or(TPicturePart{0, 0, Control.Width(), Control.Height()});
    // The sums are taken in 64 bits, so X + Width cannot overflow int32 before the comparison.
    const bool inside = part.X >= 0 && part.Y >= 0 && part.Width > 0 && part.Height > 0 &&
                        int64_t{part.X} + part.Width <= Control.Width() &&
                        int64_t{part.Y} + part.Height <= Control.Height();
    if (!inside || part.Width > kLargestSide || part.Height > kLargestSide)
        throw wb::Exception(Control.Name() + " is " + std::to_string(Control.Width()) + " x " +
                            std::to_string(Control.Height()) + " pixels: a picture of " +
                            std::to_string(part.Width) + " x " + std::to_string(part.Height) +
                            " at " + std::to_string(part.X) + "," + std::to_string(part.Y) +
                            " is not one of it from 1 to 8192 pixels across and down");
    // The same background is painted twice: once alone as the reference, and once as the ground
    // the control paints over.
    wb::TBitmap under(part.Width, part.Height, wb::pf24bit);
    PaintUnder(Control, under, part);
    wb::TBitmap picture(part.Width, part.Height, wb::pf24bit);
    PaintUnder(Control, picture, part);
    PaintOnto(Control, picture, wb::Point(-part.X, -part.Y));
    const size_t rowBytes = static_cast<size_t>(picture.Width()) * 3;
    // Each pixel left equal to the background becomes kUnpainted. A pixel the control painted in
    // exactly the background's colour is marked too, because the comparison cannot tell the two
    // apart.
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
    // The form's size is held to the same range of 1 to 8192 before PaintDesignSurface draws it.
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

namespace {

int64_t VersionParameter(const wbhttp::THttpRequest& request, const char* name) {
    const std::optional<std::string> text = request.QueryParameter(name);
    // Only plain digits are taken, from 1 to 18 of them, so stoll stays below 10^18 and cannot
    // overflow, and signs and spaces are refused. A missing parameter is refused too. Picture also
    // reads its coordinates through this function.
    if (!text || text->empty() || text->size() > 18 ||
        text->find_first_not_of("0123456789") != std::string::npos)
        throw EBadRequest(std::string("'") + name + "' must be a whole number");
    return std::stoll(*text);
}

}  // namespace

// FDesigner is a reference, so the designer must outlive this object. FFitter works on the same
// designer, and Opener is given to both FEngines and FDropMeasures.
TDesignApi::TDesignApi(TDesigner& Designer, TPreviewPainter Painter, TEngineCheck::TOpener Opener)
    : FDesigner(Designer), FPainter(std::move(Painter)), FFitter(Designer),
      FEngines(Opener), FDropMeasures(std::move(Opener)) {}

// Builds a request for callers that have no parsed HTTP request. The target is split at the first
// '?' into path and query, and a non-empty Page becomes the x-wbforms-page header that the other
// Handle reads.
THttpResponse TDesignApi::Handle(const std::string& Method, const std::string& Target,
                                 const std::string& Body, const std::string& Page) {
    wbhttp::THttpRequest request;
    request.Method = Method;
    request.Target = Target;
    const size_t query = Target.find('?');
    request.Path = Target.substr(0, query);
    request.Query = query == std::string::npos ? std::string() : Target.substr(query + 1);
    request.Body = Body;
    if (!Page.empty()) request.Headers.emplace_back("x-wbforms-page", Page);
    return Handle(request);
}

THttpResponse TDesignApi::Handle(const wbhttp::THttpRequest& Request) {
    const std::string* page = Request.Header("x-wbforms-page");
    // FPage is set for the whole request. StateJson, TBasedOn and FormJson in the steps below read
    // it from here instead of taking it as a parameter.
    FPage = page != nullptr ? *page : std::string();
    try {
        if (!IsPageName(FPage))
            throw EBadRequest("X-Wbforms-Page names a page with at most 64 letters, digits, '-' "
                              "and '_'");
        if (Request.Method == "GET" || Request.Method == "HEAD") return Get(Request);
        if (Request.Method == "POST") return Post(Request.Path, Request.Body);
        return ErrorResponse(405, "the designer answers GET and POST only");
    } catch (const EBadRequest& e) {
        return ErrorResponse(400, e.what());
    } catch (const ENotLatin1& e) {
        // ENotLatin1's message is sent as it is, while the other messages pass through
        // MessageText.
        return JsonResponse(422, json{{"error", e.Message()}});
    } catch (const wb::EInOutError& e) {
        return ErrorResponse(500, e.Message());
    } catch (const wb::Exception& e) {
        return ErrorResponse(422, e.Message());
    }
}

bool TDesignApi::News(int64_t Version, bool Disk) {
    // There is news when the form has moved past the client's version, or when the on-disk flag
    // differs from what the client last saw. With since 5 and disk 0, version 6 gives true, and
    // version 5 with the file changed on disk also gives true.
    return FDesigner.Version() > Version || FDesigner.ChangedOnDisk() != Disk;
}

// A control's own picture, without its children: they have theirs. A large control is asked
// for a part at a time (x, y, w, h): what shows of it.
THttpResponse TDesignApi::Picture(const std::string& Name, const wbhttp::THttpRequest& Request) {
    // A designer built without a painter answers 404 here, as Preview does.
    if (!FPainter) return ErrorResponse(404, "this designer paints no previews");
    const wb::TForm& form = FDesigner.Form();
    // Only controls can be pictured; a non-visual component of that name is reported as missing
    // too.
    auto* control = dynamic_cast<wb::TControl*>(form.FindComponent(Name));
    if (control == nullptr) return ErrorResponse(404, "no control named '" + Name + "'");
    std::optional<TPicturePart> part;
    // A part is read only when w is given. x, y, w and h are then all required, non-negative and
    // at most INT32_MAX, and PaintComponentPng checks them against the control.
    if (Request.QueryParameter("w")) {
        const auto number = [&](const char* name) {
            const int64_t value = VersionParameter(Request, name);
            if (value > INT32_MAX) throw EBadRequest(std::string("'") + name + "' is too large");
            return static_cast<int32_t>(value);
        };
        part = TPicturePart{number("x"), number("y"), number("w"), number("h")};
    }
    return {200, "image/png", PaintComponentPng(*control, part)};
}

THttpResponse TDesignApi::Get(const wbhttp::THttpRequest& Request) {
    const std::string& path = Request.Path;
    // The fourth argument of FormJson is false only for places=1; any other value, or none, leaves
    // it true.
    if (path == "/api/form")
        return JsonResponse(200, FormJson(FDesigner, FPage, FPainter != nullptr,
                                          Request.QueryParameter("places") != "1"));
    if (path == "/api/components") return Components(Request);
    if (path == "/api/changes") return Changes(Request);
    if (path == "/api/events") return Events(Request);
    if (path == "/api/forms") return Forms();
    if (path == "/api/engines") return Engines();
    if (path == "/api/palette") return JsonResponse(200, PaletteJson());
    if (path == "/api/preview.png") return Preview();
    if (path == "/api/html") return Html();
    if (path == "/api/live.html") return LiveHtml();
    const std::string picturePrefix = "/api/picture/";
    // The name between the prefix and ".png" goes through ToLatin1 before the lookup.
    if (path.starts_with(picturePrefix) && path.ends_with(".png"))
        return Picture(ToLatin1(path.substr(picturePrefix.size(),
                                            path.size() - picturePrefix.size() - 4)),
                       Request);
    const std::string bitmapPrefix = "/api/palette/";
    if (path.starts_with(bitmapPrefix) && path.ends_with(".bmp")) {
        const std::string name =
            path.substr(bitmapPrefix.size(), path.size() - bitmapPrefix.size() - 4);
        std::string bitmap = PaletteBitmapFile(name);
        if (bitmap.empty()) return ErrorResponse(404, "no palette bitmap named '" + name + "'");
        return {200, "image/bmp", std::move(bitmap)};
    }
    // Any other path is looked up among the built-in assets, with "/" standing for the designer's
    // page.
    if (const TAsset* asset = FindAsset(path == "/" ? "/designer.html" : path))
        return {200, asset->ContentType, std::string(asset->Bytes)};
    return ErrorResponse(404, "nothing at " + path);
}


// The named components with their properties: what the inspector shows of a form read with
// places alone.
THttpResponse TDesignApi::Components(const wbhttp::THttpRequest& Request) {
    constexpr size_t kMostNames = 10000;
    const std::string names = Request.QueryParameter("names").value_or("");
    json components = json::array();
    // The names are split at commas: "a,b" gives "a" and "b", "a," gives "a" and an empty last
    // name, and an empty parameter gives no components. The loop ends once at passes names.size().
    for (size_t at = 0; at <= names.size() && !names.empty();) {
        const size_t comma = std::min(names.find(',', at), names.size());
        const std::string name = ToLatin1(names.substr(at, comma - at));
        // The limit is checked before each lookup against the components found so far, so names
        // that match nothing do not count toward it.
        if (components.size() == kMostNames)
            throw EBadRequest("'names' names at most " + std::to_string(kMostNames) + " components");
        const wb::TForm& form = FDesigner.Form();
        // The form answers to its own name, compared by SameText, before its components are
        // searched.
        const wb::TComponent* component =
            wb::SameText(form.Name(), name) ? &form : form.FindComponent(name);
        if (component != nullptr)
            components.push_back(ComponentJson(*component, FDesigner.Coding()));
        at = comma + 1;
    }
    return JsonResponse(200, json{{"components", std::move(components)}});
}

// What other pages changed since the page last heard of the form, as a change answers it.
THttpResponse TDesignApi::Changes(const wbhttp::THttpRequest& Request) {
    const int64_t since = VersionParameter(Request, "since");
    // The change is what ChangeJson builds from an empty TChange and the given version.
    return JsonResponse(200, json{{"change", ChangeJson(FDesigner, TChange{}, since)},
                                  {"state", StateJson(FDesigner, FPage)}});
}

// Held until there is news; the server asks again after every change and every tick.
THttpResponse TDesignApi::Events(const wbhttp::THttpRequest& Request) {
    // The page has shown the form by the time it waits for news: the browsers that measure the
    // palette start now, and do not hold up its first load.
    if (FDropsWanted) FDropMeasures.Start();
    const int64_t since = VersionParameter(Request, "since");
    // disk=1 says the client knows the file changed on disk; any other value counts as not
    // knowing.
    const bool disk = Request.QueryParameter("disk") == "1";
    const bool news = News(since, disk);
    THttpResponse answer = JsonResponse(
        200, json{{"version", FDesigner.Version()}, {"disk", FDesigner.ChangedOnDisk()}});
    // Hold is set only when there is no news; with news, the answer goes at once.
    if (!news) answer.Hold = kEventHold;
    return answer;
}

// The form files of the directory, by name: what the page offers to open.
THttpResponse TDesignApi::Forms() {
    const std::string directory = DirectoryOf(FDesigner.FileName());
    std::vector<std::string> forms;
    // A directory that cannot be opened gives an empty list, not an error.
    if (DIR* listing = opendir(directory.empty() ? "." : directory.c_str())) {
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            struct stat status{};
            // stat follows links and is given the full path, so only regular files, or links to
            // them, are listed.
            if (IsFormName(name) && stat((directory + name).c_str(), &status) == 0 &&
                S_ISREG(status.st_mode))
                forms.push_back(name);
            // A directory of many thousand forms is not a designer's directory.
            if (forms.size() >= 10000) break;
        }
        closedir(listing);
    }
    // readdir gives no set order; sorting keeps the list the same from one ask to the next.
    std::sort(forms.begin(), forms.end());
    json list = json::array();
    for (const std::string& name : forms) list.push_back(name);
    return JsonResponse(200, json{{"forms", std::move(list)}});
}

THttpResponse TDesignApi::Post(const std::string& Path, const std::string& Body) {
    json request;
    try {
        // An empty body counts as {}, for commands such as undo and redo that need no fields.
        request = Body.empty() ? json::object() : json::parse(Body);
    } catch (const json::exception& e) {
        throw EBadRequest(std::string("the request is not JSON: ") + e.what());
    }
    if (!request.is_object()) throw EBadRequest("the request must be a JSON object");
    // base is read before the dispatch, so every command below runs under the same TBasedOn.
    const std::optional<int64_t> base = BaseField(request);
    try {
        // The guard holds the client's base and page while the command runs. An EStaleChange
        // raised under it becomes a 409 that lists the changed components in UTF-8.
        const TDesigner::TBasedOn based(FDesigner, base, FPage);
        if (Path == "/api/measure" || Path == "/api/fit")
            return Measured(Path == "/api/fit", request, base);
        if (Path == "/api/engines") return StartEngines(request);
        if (Path == "/api/engines/apply") return ApplyEngineFit(base);
        if (Path == "/api/recovery" || Path == "/api/save" || Path == "/api/reload" ||
            Path == "/api/open")
            return Files(Path, request, base);
        return Change(Path, request, base);
    } catch (const EStaleChange& e) {
        json changed = json::array();
        for (const std::string& name : e.Changed()) changed.push_back(ToUtf8(name));
        return JsonResponse(409, json{{"error", MessageText(e.Message())},
                                      {"stale", true},
                                      {"changed", std::move(changed)}});
    } catch (const ECharacterRefused& e) {
        // markup true goes with the refused character, because every text property is mark-up and
        // can hold a character reference.
        return JsonResponse(422, json{{"error", e.Message()},
                                      {"character", e.Character},
                                      {"code", e.Code},
                                      {"component", e.Components},
                                      {"property", e.Property},
                                      {"markup", true}});
    }
}

THttpResponse TDesignApi::Answer(const TChange& Change, std::optional<int64_t> Base) {
    // This is the usual answer to a change: what changed since Base, and the designer's state for
    // FPage.
    return JsonResponse(200, json{{"change", ChangeJson(FDesigner, Change, Base)},
                                  {"state", StateJson(FDesigner, FPage)}});
}

// The value of a text property is read last: a character it cannot hold is told with the
// components and the property it was meant for. Every text property is mark-up, which a
// character reference (&#8217;) writes in Latin-1.
TChange TDesignApi::SetProperty(const json& Request) {
    const std::vector<std::string> names =
        Request.contains("names") ? NamesField(Request) : std::vector{TextField(Request, "name")};
    const std::string property = TextField(Request, "property");
    TPropertyValue value;
    try {
        value = ValueField(Request, FDesigner.Coding());
    } catch (const ENotLatin1& e) {
        std::string components = names.empty() ? std::string() : names.front();
        // For ["Edit1", "Edit2", "Edit3"], the message names "Edit1 and 2 more".
        if (names.size() > 1) components += " and " + std::to_string(names.size() - 1) + " more";
        throw ECharacterRefused(e, components, property);
    }
    return FDesigner.SetProperty(names, property, value);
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
        // Without figures for the class there is nothing to fit, and nothing more to note.
        change = FDesigner.Create(
            className, parent, left, top,
            FDropMeasures.Knows(className)
                ? TDesigner::TLanded([this](wb::TControl& made, const std::function<void()>& noteAround) {
                      FDropMeasures.Fit(made, noteAround);
                  })
                : nullptr);
    } else if (Path == "/api/bounds") {
        change = FDesigner.SetBounds(BoundsList(Request));
    } else if (Path == "/api/nudge") {
        const std::vector<std::string> names = NamesField(Request);
        // Each delta defaults to 0, so {"names": ["A"], "dx": 4} calls Nudge with 4, 0, 0, 0.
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
        change = SetProperty(Request);
    } else if (Path == "/api/delete") {
        // As in SetProperty, names takes precedence over a single name.
        change = Request.contains("names") ? FDesigner.Delete(NamesField(Request))
                                           : FDesigner.Delete(TextField(Request, "name"));
    } else if (Path == "/api/copy") {
        // Copy changes nothing. It answers the text at once, converted for the page by the
        // designer's coding, without a change or state.
        return JsonResponse(
            200, json{{"text", FDesigner.Coding().ToPage(FDesigner.Copy(NamesField(Request)))}});
    } else if (Path == "/api/paste") {
        // Pasted text is converted through the designer's coding. keepNames is false unless given,
        // and the offsets default to 0.
        const std::string text = TextField(Request, "text", FDesigner.Coding());
        const std::string parent = TextField(Request, "parent");
        change = FDesigner.Paste(text, parent, IntFieldOr(Request, "dx", 0),
                                 IntFieldOr(Request, "dy", 0), FlagField(Request, "keepNames"));
    } else if (Path == "/api/undo") {
        change = FDesigner.Undo();
    } else if (Path == "/api/redo") {
        change = FDesigner.Redo();
    } else {
        // An unknown path answers 404 after the body and base have already been checked.
        return ErrorResponse(404, "nothing at " + Path);
    }
    return Answer(change, Base);
}

std::string TDesignApi::Beside(const std::string& Name) const {
    if (!IsFormName(Name))
        throw EBadRequest("'" + Name + "' is not a form file beside this one: a name that ends "
                          "in .dfm, without a '/', not starting with '.'");
    // With the form at "forms/main.dfm", "other.dfm" becomes "forms/other.dfm".
    return DirectoryOf(FDesigner.FileName()) + Name;
}

// Saving, saving as, reading the file again, opening another, and the rescue files.
THttpResponse TDesignApi::Files(const std::string& Path, const json& Request,
                                std::optional<int64_t> Base) {
    TChange change;
    if (Path == "/api/recovery") {
        const bool recover = FlagField(Request, "recover");
        // Without "file", the first of the designer's recoveries is taken, or an empty name when
        // there are none. With recover true it is restored as a change; otherwise it is discarded
        // and the change stays empty.
        const std::string file = Request.contains("file") ? TextField(Request, "file")
                                 : FDesigner.Recoveries().empty()
                                     ? std::string()
                                     : FDesigner.Recoveries().front().File;
        if (recover)
            change = FDesigner.Recover(file);
        else
            FDesigner.DiscardRecovery(file);
    } else if (Path == "/api/save") {
        const bool overwrite = FlagField(Request, "overwrite");
        try {
            if (Request.contains("as"))
                FDesigner.SaveAs(Beside(TextField(Request, "as")), overwrite);
            else
                FDesigner.Save(overwrite);
        } catch (const EChangedOnDisk& e) {
            // A save refused because the file changed on disk answers 409 with conflict: true;
            // overwrite in the request is passed to the save.
            return JsonResponse(409, json{{"error", MessageText(e.Message())}, {"conflict", true}});
        }
    } else if (Path == "/api/reload") {
        change = FDesigner.ReloadFromDisk();
    } else if (Path == "/api/open") {
        // The name is checked before the test for unsaved changes, so a bad name is refused even
        // when the form is unmodified or discard is set.
        const std::string file = Beside(TextField(Request, "file"));
        if (FDesigner.Modified() && !FlagField(Request, "discard"))
            return JsonResponse(409, json{{"error", "the form has changes that are not saved: "
                                                    "save them first, or open without them"},
                                          {"unsaved", true}});
        FDesigner.Open(file);
        // Opening answers reload: true instead of a change, since the whole form is replaced.
        return JsonResponse(200, json{{"change", json{{"reload", true}}},
                                      {"state", StateJson(FDesigner, FPage)}});
    }
    return Answer(change, Base);
}

// A measurement of an older version of the form is of a page that is gone: it is neither
// judged nor fitted to.
THttpResponse TDesignApi::Measured(bool Fitting, const json& Request,
                                   std::optional<int64_t> Base) {
    constexpr const char* kStale = "the page changed since it was measured";
    const json& version = Field(Request, "version");
    if (!version.is_number_integer()) throw EBadRequest("'version' must be a whole number");
    const std::string figures = TextField(Request, "figures");
    // The fields are read before the version test, so a malformed request is refused even when
    // stale. A stale measure is a plain 200 with stale: true, while a stale fit is a 409.
    if (version.get<int64_t>() != FDesigner.Version())
        return Fitting ? JsonResponse(409, json{{"stale", true}, {"error", kStale}})
                       : JsonResponse(200, json{{"stale", true}});
    return Fitting ? Fit(Request, figures, Base) : Measure(figures);
}

THttpResponse TDesignApi::Measure(const std::string& Figures) {
    const TLiveJudgement judged = JudgeLivePage(FDesigner, Figures);
    json departures = json::array();
    // Each departure carries its designed box, plus the cell and content boxes when the judgement
    // found them, and null otherwise.
    for (const TLiveDeparture& d : judged.Departures)
        departures.push_back(json{{"name", ToUtf8(d.Name)},
                                  {"text", MessageText(d.Text)},
                                  {"designed", BoxJson(d.Designed)},
                                  {"cell", d.Cell ? BoxJson(*d.Cell) : json()},
                                  {"content", d.Content ? BoxJson(*d.Content) : json()},
                                  {"cause", d.Cause}});
    json notes = json::array();
    for (const std::string& note : judged.Notes) notes.push_back(MessageText(note));
    return JsonResponse(200, json{{"version", FDesigner.Version()},
                                  {"page", ToUtf8(judged.Page)},
                                  {"left", judged.Left},
                                  {"top", judged.Top},
                                  {"departures", std::move(departures)},
                                  {"notes", std::move(notes)}});
}

THttpResponse TDesignApi::Fit(const json& Request, const std::string& Figures,
                              std::optional<int64_t> Base) {
    // all must be exactly true. Then only again is read; otherwise names and join pick the
    // controls to fit.
    const bool all = Request.contains("all") && Request["all"] == true;
    const TLiveFit fit = all ? FFitter.FitAll(Figures, FlagField(Request, "again"))
                             : FFitter.Fit(Figures, NamesField(Request), FlagField(Request, "join"));
    return JsonResponse(200, json{{"change", ChangeJson(FDesigner, fit.Change, Base)},
                                  {"state", StateJson(FDesigner, FPage)},
                                  {"report", MessageText(fit.Report)},
                                  {"agrees", fit.Agrees},
                                  {"again", fit.Again}});
}

namespace {

const char* StateName(TEngineReport::TState state) {
    switch (state) {
        case TEngineReport::TState::Idle: return "idle";
        case TEngineReport::TState::Running: return "running";
        case TEngineReport::TState::Done: return "done";
        case TEngineReport::TState::Failed: return "failed";
    }
    // This return covers a value outside the four named states.
    return "idle";
}

json EngineReportJson(const TEngineReport& report, int64_t version) {
    json departures = json::array();
    for (const TEngineDeparture& d : report.Departures)
        departures.push_back(json{{"engine", d.Engine},
                                  {"name", ToUtf8(d.Name)},
                                  {"text", MessageText(d.Text)},
                                  {"designed", BoxJson(d.Designed)},
                                  {"cell", d.Cell ? BoxJson(*d.Cell) : json()},
                                  {"content", d.Content ? BoxJson(*d.Content) : json()}});
    json fitted = json::array();
    for (const TEngineFitted& f : report.Fitted)
        fitted.push_back(json{{"component", ToUtf8(f.Component)}, {"property", f.Property},
                              {"value", f.Value}});
    json missing = json::array();
    for (const std::string& message : report.Missing) missing.push_back(MessageText(message));
    // current tells whether the report was made for the form's present version.
    return json{{"state", StateName(report.State)},
                {"fitting", report.Fitting},
                {"version", report.Version},
                {"current", report.Version == version},
                {"progress", report.Progress},
                {"engines", report.Engines},
                {"missing", std::move(missing)},
                {"departures", std::move(departures)},
                {"fitted", std::move(fitted)},
                {"report", MessageText(report.FitReport)},
                {"agrees", report.Agrees},
                {"error", MessageText(report.Error)}};
}

// Containers before what lies in them: a fitted box is put where its container has grown.
int DepthOf(const wb::TComponent& component) {
    int depth = 0;
    // Counts the parents up to and including the form, so a control placed directly on the form
    // has depth 1. A component that is not a control has depth 0.
    if (const auto* control = dynamic_cast<const wb::TControl*>(&component))
        for (const wb::TControl* at = control->Parent(); at != nullptr; at = at->Parent()) ++depth;
    return depth;
}

// The fitted values on the designer's form: places and sizes through SetBounds, as a fit made
// them, the field sizes through their setters.
std::string PutFitted(wb::TForm& form, const std::vector<TEngineFitted>& fitted) {
    std::map<std::string, std::map<std::string, int64_t>> byComponent;
    // Groups the values by component, then by property; a later value for the same pair replaces
    // an earlier one.
    for (const TEngineFitted& f : fitted) byComponent[f.Component][f.Property] = f.Value;
    std::vector<std::pair<wb::TControl*, const std::map<std::string, int64_t>*>> order;
    for (const auto& [name, values] : byComponent) {
        auto* control = dynamic_cast<wb::TControl*>(&FindDesigned(form, name));
        // A fitted name that is not a control fails the whole fit with an exception, before any
        // value is put.
        if (control == nullptr) throw wb::Exception(name + " is no control");
        order.emplace_back(control, &values);
    }
    // stable_sort keeps the name order of the map among controls of equal depth, so the same
    // report is always put in the same order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return DepthOf(*a.first) < DepthOf(*b.first);
    });
    for (const auto& [control, values] : order) {
        const auto value = [&](const char* name, int32_t now) {
            const auto found = values->find(name);
            // A property that was not fitted keeps its present value, and fitted values are
            // narrowed to int32_t.
            return found == values->end() ? now : static_cast<int32_t>(found->second);
        };
        const wb::TPublishedClass* published = wb::PublishedClassOf(*control);
        // The field sizes are set through the published setters, in the order listed and before
        // SetBounds. A name the class does not publish, or a class with no published information,
        // is passed over.
        for (const char* name : {"Size", "Columns", "Rows", "ListSize", "CellWidths"})
            if (const auto found = values->find(name); found != values->end() && published)
                if (const wb::TPropertyInfo* property = published->FindProperty(name))
                    property->SetOrdinal(*control, found->second);
        control->SetBounds(value("Left", control->Left()), value("Top", control->Top()),
                           value("Width", control->Width()), value("Height", control->Height()));
    }
    // Returns the name of the first control in depth order, or an empty string when nothing was
    // fitted.
    return order.empty() ? std::string() : order.front().first->Name();
}

}  // namespace

// With where the page lies on the form, as the marks of the live pane are placed.
void TDesignApi::MeasureForDrops() { FDropsWanted = true; }

THttpResponse TDesignApi::Engines() {
    json answer = EngineReportJson(FEngines.Report(), FDesigner.Version());
    int32_t left = 0;
    int32_t top = 0;
    // Adds the offsets of the first page and of each container up to the form, which is left out,
    // giving the page's corner in form coordinates. A page at 8,8 on a panel at 0,40 gives 8,48.
    for (const wb::TControl* at = FDesigner.FirstPage(); at != nullptr && at != &FDesigner.Form();
         at = at->Parent()) {
        left += at->Left();
        top += at->Top();
    }
    answer["left"] = left;
    answer["top"] = top;
    answer["dropsFitFor"] = FDropMeasures.Engines();
    return JsonResponse(200, answer);
}

// The form as it is now goes to the engines' thread as text: that thread never touches the
// designer's form.
THttpResponse TDesignApi::StartEngines(const json& Request) {
    if (FDesigner.FirstPage() == nullptr)
        return ErrorResponse(422, "the form has no page to check: drop a TWbPage on it");
    // The form goes as its text, file name and version, so the report can later be compared with
    // FDesigner.Version(). A false result from Start means a run is already under way.
    if (!FEngines.Start(FDesigner.Text(), FDesigner.FileName(), FDesigner.Version(),
                        FlagField(Request, "fit")))
        return JsonResponse(409, json{{"error", "the engines are at work already: wait for them"},
                                      {"busy", true}});
    return Engines();
}

THttpResponse TDesignApi::ApplyEngineFit(std::optional<int64_t> Base) {
    const TEngineReport report = FEngines.Report();
    // A fit can be taken only from a run that finished and was started with fit.
    if (report.State != TEngineReport::TState::Done || !report.Fitting)
        return ErrorResponse(409, "there is no finished fit in every engine to take");
    if (report.Version != FDesigner.Version())
        return JsonResponse(409, json{{"error", "the form changed while the engines fitted it: "
                                                "fit it again"},
                                      {"stale", true}});
    TChange change;
    // With nothing fitted, no change is made and an empty change is answered with the report.
    if (!report.Fitted.empty())
        change = FDesigner.Change(
            [&](wb::TForm& form) { return PutFitted(form, report.Fitted); },
            "Fit all in every engine");
    return JsonResponse(200, json{{"change", ChangeJson(FDesigner, change, Base)},
                                  {"state", StateJson(FDesigner, FPage)},
                                  {"report", MessageText(report.FitReport)},
                                  {"agrees", report.Agrees}});
}

// The live pane's page: what /api/html gives, measured where it loads.
THttpResponse TDesignApi::LiveHtml() {
    // Without a page, it answers as Html does, with the 404 text.
    if (FDesigner.FirstPage() == nullptr) return Html();
    try {
        return {200, HtmlType(*FDesigner.FirstPage()), LivePage(FDesigner)};
    } catch (const wb::Exception& e) {
        return ErrorResponse(422, e.Message());
    }
}

// Painted once per revision of the surface: a change that asked for no repaint keeps the
// picture.
THttpResponse TDesignApi::Preview() {
    if (!FPainter) return ErrorResponse(404, "this designer paints no previews");
    // A painting is made when none is held or the designer's revision has moved since the last
    // one.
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
        // The body is the result of the page's put(), and a failure there is a 422 that names the
        // page.
        return {200, HtmlType(*page), page->put()};
    } catch (const wb::Exception& e) {
        return ErrorResponse(422, page->Name() + ": " + e.Message());
    }
}

}  // namespace wbforms_designer
