/*
 * Writes a panel as a table of its own, without a document around it. Write fires the before-put
 * event, then appends HTMLBefore, the table from WriteTable with HTMLInside at its start, and
 * HTMLAfter, then fires the after-put event. put and PutInto choose between a temporary string and
 * direct appending, as a page does.
 */
#include "wbforms/core/WbPanel.h"

#include <typeinfo>

#include "wbforms/formfile/Published.h"

namespace wb {

void TWbPanel::Publish() {
    Published<TWbPanel>("TWbPanel", "TWbCustomContainer")
        .Summary("a container on a page or in another container: a table of its own");
}

std::string TWbPanel::put() {
    std::string html;
    Write(html);
    return html;
}

void TWbPanel::PutInto(std::string& Html) {
    if (typeid(*this) == typeid(TWbPanel))
        Write(Html);
    else
        Html += put();  // a user's class may have its own put
}

void TWbPanel::Write(std::string& html) {
    ActivateBeforePutEvent();
    html += WbCollapseStringList(GetHTMLBefore());
    WriteTable(html, WbCollapseStringList(GetHTMLInside()), "");
    html += WbCollapseStringList(GetHTMLAfter());
    ActivateAfterPutEvent();
}

}  // namespace wb
