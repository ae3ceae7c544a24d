/*
 * Text component whose constructor only passes the owner on. Publish adds two form-file
 * properties: whether each line ends in a line break, and the lines of text themselves.
 */
#include "wbforms/content/WbText.h"

#include "wbforms/formfile/Published.h"

namespace wb {

TWbText::TWbText(TComponent* AOwner) : TWbCustomText(AOwner) {}

void TWbText::Publish() {
    Published<TWbText>("TWbText", "TWbCustomText")
        .Summary("text in one font, a link when Link is set")
        .Bool("AutoLineBreak", &TWbText::AutoLineBreak, &TWbText::SetAutoLineBreak)
        .Help("True: a line break (<br>) after every line")
        .Strings("Text", &TWbText::readText, &TWbText::WriteText)
        .Help("the lines of text; HTML in them is written as it is");
}

}  // namespace wb
