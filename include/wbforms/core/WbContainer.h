#pragma once

#include <string>
#include <vector>

#include "wbforms/core/WbScanList.h"
#include "wbforms/core/WbVisibleComponent.h"

namespace wb {

// The order of a scan list: by Position, then by OtherPosition; the difference of the two
// values, wrapped to 32 bits as the host computes it.
int32_t ScanListSort(TObject* Item1, TObject* Item2);

// The base of the page, the panel and the input form: a container that renders its children
// as one borderless table reproducing their designed rectangles.
class TWbCustomContainer : public TWbVisibleComponent {
public:
    // The deepest nesting of containers that renders: one more raises an Exception naming the
    // container, before the stack could run out. Form files stop far earlier (kMaxFormDepth).
    static constexpr int32_t MaxNesting = 1000;

    explicit TWbCustomContainer(TComponent* AOwner);

    // Registers the class; it publishes nothing of its own.
    static void Publish();

    // The children as a table: AHead right after the TABLE start tag, ATail right before
    // "</TABLE>". Calls each child's put once, in table order. A child that an event handler
    // destroys or moves out of this container before its cell is written is left out, its
    // cells empty; a child added meanwhile shows in the next rendering.
    std::string IterateChildren(const std::string& AHead, const std::string& ATail);
    // The same table, appended to Html; nested containers write into the same Html.
    void WriteTable(std::string& Html, const std::string& AHead, const std::string& ATail);

    struct TRendering;

protected:
    void ChildLeaving(TControl* AControl) override;

private:
    void LayOut(const std::vector<TWbComponent*>& children, std::vector<int32_t>& columns,
                std::vector<int32_t>& rows);
    void LayOutWrapping(const std::vector<TWbComponent*>& children,
                        std::vector<int32_t>& columns, std::vector<int32_t>& rows);

    TRendering* FRendering = nullptr;
};

}  // namespace wb
