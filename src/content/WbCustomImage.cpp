/*
 * Renders an image component as HTML in one of three forms. An image with no children and a link
 * becomes an IMG inside an anchor; one with no children and no link becomes a plain IMG; one with
 * children becomes a MAP of rectangular AREAs and an IMG that uses it. The free HTML before and
 * after surrounds each form, and the free text inside goes into the IMG tag of the plain and
 * mapped forms. validateInsert refuses any child that is not a TWbImageMap.
 */
#include "wbforms/content/WbCustomImage.h"

#include "wbforms/formfile/Published.h"

#include "host/Arithmetic.h"
#include "wbforms/content/WbImageMap.h"
#include "wbforms/host/Exception.h"
#include "wbforms/util/WbMiscTools.h"

namespace wb {

namespace {

// One rectangle of the map, in pixels relative to the image; right and bottom are one past
// the last pixel.
void AppendArea(std::string& html, const TWbImageMap& area) {
    html += "<AREA SHAPE=\"RECT\" COORDS=\"";
    html += std::to_string(area.Left());
    html += ',';
    html += std::to_string(area.Top());
    html += ',';
    // Right is Left plus Width, wrapping on overflow: Left 10 and Width 40 give 50.
    html += std::to_string(WrapAdd(area.Left(), area.Width()));
    html += ',';
    html += std::to_string(WrapAdd(area.Top(), area.Height()));
    html += "\" HREF=\"";
    html += area.Link();
    html += "\" ALT=\"";
    html += area.AltText();
    html += "\"> ";
}

}  // namespace

TWbCustomImage::TWbCustomImage(TComponent* AOwner) : TWbVisibleComponent(AOwner) {}

void TWbCustomImage::setstretch(bool Value) {
    FStretch = Value;
    invalidate();
}

void TWbCustomImage::Publish() {
    // Registered as an abstract class with only a summary.
    Published<TWbCustomImage>("TWbCustomImage", "TWbVisibleComponent", kAbstractClass)
        .Summary("a picture");
}

std::string TWbCustomImage::put() {
    ActivateBeforePutEvent();
    const std::string size = SizeAttributes();
    std::string html = WbCollapseStringList(GetHTMLBefore());
    // The link is used only without children; an image with areas ignores FLink.
    if (ControlCount() == 0 && !FLink.empty())
        AppendLinkedImage(html, size);
    else if (ControlCount() == 0)
        AppendPlainImage(html, size);
    else
        AppendMappedImage(html, size);
    // The after-HTML is added through WbStrToHTML, while the before-HTML starts the string.
    WbStrToHTML(html, WbCollapseStringList(GetHTMLAfter()));
    ActivateAfterPutEvent();
    return html;
}

void TWbCustomImage::validateInsert(TComponent* AComponent) {
    // Raises for any other component, so a non-map child is refused when it is inserted.
    if (dynamic_cast<TWbImageMap*>(AComponent) == nullptr)
        throw Exception("Only imagemaps can be put on images");
}

std::string TWbCustomImage::SizeAttributes() const {
    // Without stretching no size is written, and the string is empty.
    if (!FStretch) return {};
    // A 100 by 50 image gives "WIDTH =100 HEIGHT =50 ".
    return "WIDTH =" + std::to_string(Width()) + " HEIGHT =" + std::to_string(Height()) + " ";
}

// The free text inside has no place in this form.
void TWbCustomImage::AppendLinkedImage(std::string& html, const std::string& size) const {
    html += "<A HREF=\"";
    html += FLink;
    html += "\"><IMG SRC=\"";
    html += FImagePath;
    html += "\" ";
    html += size;
    html += " BORDER=0></A>";
}

void TWbCustomImage::AppendPlainImage(std::string& html, const std::string& size) {
    html += "<IMG SRC=\"";
    html += FImagePath;
    html += "\" ";
    html += size;
    html += " BORDER=0 ";
    html += WbCollapseStringList(GetHTMLInside());
    html += '>';
}

// The image's own Link has no place in this form: the areas carry the links.
void TWbCustomImage::AppendMappedImage(std::string& html, const std::string& size) {
    // The name from WbGetUniqueID ties this MAP to the IMG's USEMAP="#name" below.
    const std::string mapName = WbGetUniqueID("MAP");
    html += "<MAP NAME=\"";
    html += mapName;
    html += "\">";
    for (const TControl* child : ControlList())
        if (const auto* area = dynamic_cast<const TWbImageMap*>(child)) AppendArea(html, *area);
    html += "</MAP><IMG SRC=\"";
    html += FImagePath;
    html += "\" ";
    html += size;
    html += "  BORDER=0 USEMAP=\"#";
    html += mapName;
    html += "\" ";
    html += WbCollapseStringList(GetHTMLInside());
    html += '>';
}

}  // namespace wb
