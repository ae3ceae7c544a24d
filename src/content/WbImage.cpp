/*
 * Picture control that starts at 100 by 100 with an empty image path and accepts child controls,
 * so image maps can be placed on it. Publish lists its picture address, link and stretch
 * properties for form files.
 */
#include "wbforms/content/WbImage.h"

#include "wbforms/formfile/Published.h"

namespace wb {

TWbImage::TWbImage(TComponent* AOwner) : TWbCustomImage(AOwner) {
    SetWidth(100);
    SetHeight(100);
    SetImagePath("");
    SetContainer(true);
}

void TWbImage::Publish() {
    Published<TWbImage>("TWbImage", "TWbCustomImage")
        .Summary("a picture (IMG), on which image maps make areas links")
        .Str("ImagePath", &TWbImage::ImagePath, &TWbImage::SetImagePath)
        .Help("address of the picture (SRC)")
        .Str("Link", &TWbImage::Link, &TWbImage::SetLink)
        .Help("address the picture links to; ignored while it holds image maps")
        .Bool("Stretch", &TWbImage::Stretch, &TWbImage::setstretch)
        .Help("True: the browser scales the picture to Width and Height");
}

}  // namespace wb
