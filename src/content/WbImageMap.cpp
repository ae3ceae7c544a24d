/*
 * Marks a rectangle of an image as a link area. The control is not opaque and starts 50 by 25 at
 * its current position. It publishes its link and alternative text, and it paints a dashed outline
 * so the area shows while it is placed.
 */
#include "wbforms/content/WbImageMap.h"

#include "host/Arithmetic.h"
#include "wbforms/formfile/Published.h"

namespace wb {

TWbImageMap::TWbImageMap(TComponent* AOwner) : TGraphicControl(AOwner) {
    // Not opaque: the image behind the rectangle shows through.
    TControlStyle style = ControlStyle();
    style.Exclude(csOpaque);
    SetControlStyle(style);
    SetBounds(Left(), Top(), 50, 25);
}

void TWbImageMap::Publish() {
    Published<TWbImageMap>("TWbImageMap", "TGraphicControl")
        .Summary("a rectangle of an image that is a link (AREA); placed on a TWbImage")
        .Str("Link", &TWbImageMap::Link, &TWbImageMap::SetLink)
        .Help("address the area links to (HREF)")
        .Str("AltText", &TWbImageMap::AltText, &TWbImageMap::SetAltText)
        .Help("text that stands for the area (ALT)");
}

void TWbImageMap::paint() {
    TCanvas& canvas = Canvas();
    // The last pixel column and row lie at Width-1 and Height-1, so a 50 by 25 area is outlined
    // from (0,0) to (49,24).
    const int32_t right = WrapSub(Width(), 1);
    const int32_t bottom = WrapSub(Height(), 1);
    canvas.Pen().SetStyle(psDash);
    canvas.MoveTo(0, 0);
    canvas.LineTo(0, bottom);
    canvas.LineTo(right, bottom);
    canvas.LineTo(right, 0);
    canvas.LineTo(0, 0);
}

}  // namespace wb
