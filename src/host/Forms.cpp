/*
 * Publishes TForm below TWinControl, without the abstract flag the control classes carry.
 */
#include "wbforms/host/Forms.h"

#include "wbforms/formfile/Published.h"

namespace wb {

void TForm::Publish() {
    Published<TForm>("TForm", "TWinControl")
        .Summary("the root of a form file: it owns every component of the file and holds the "
                 "pages");
}

}  // namespace wb
