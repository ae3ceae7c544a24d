#pragma once

#include <string>
#include <vector>

#include "wbforms/core/WbScanList.h"
#include "wbforms/core/WbVisibleComponent.h"

namespace wb {

class TWbTableGrid;

// The order of a scan list: by Position, then by OtherPosition; the difference of the two
// values, wrapped to 32 bits as the host computes it.
int32_t ScanListSort(TObject* Item1, TObject* Item2);

// The measuring mode of the table writer. While an object of this class lives, every container
// that renders on its thread writes ID="wbtN" into its TABLE tag and ID="wbcN" into the cell of
// each child, N the component's place in Components(). An ID changes nothing in the layout, so
// a browser lays the labelled copy out exactly as the page itself, and a script can find each
// component's cell. Objects nest; the innermost one labels.
class TWbCellLabels {
public:
    TWbCellLabels();
    ~TWbCellLabels();
    TWbCellLabels(const TWbCellLabels&) = delete;
    TWbCellLabels& operator=(const TWbCellLabels&) = delete;

    // The labelled components, in the order the writer first met them.
    const std::vector<const TWbVisibleComponent*>& Components() const { return FComponents; }
    // The number of Component, which is added when it has none yet.
    int32_t Label(const TWbVisibleComponent& Component);

private:
    TWbCellLabels* FOuter;
    std::vector<const TWbVisibleComponent*> FComponents;
};

// The base of the page, the panel and the input form: a container that renders its children
// as one borderless table reproducing their designed rectangles.
class TWbCustomContainer : public TWbVisibleComponent {
public:
    // The deepest nesting of containers that renders: one more raises an Exception naming the
    // container, before the stack could run out. Form files stop far earlier (kMaxFormDepth).
    static constexpr int32_t MaxNesting = 1000;

    explicit TWbCustomContainer(TComponent* AOwner);

    // Registers the class with CellWidths, which this project added (False by default, and
    // then not written to form files).
    static void Publish();

    // Whether every cell of one column carries the column's width itself, not only the table's
    // first row: in quirks mode WebKit (Safari) drops the width of a column that holds a text
    // wider on one line than the column, and when two columns of a table lose theirs, it shares
    // their room out by the texts' lengths and every cell beside them moves. False writes the
    // table exactly as the system always did.
    bool CellWidths() const { return FCellWidths; }
    void SetCellWidths(bool Value) { FCellWidths = Value; }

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
    // Finds the children, writes each one's grid indices into it, places it in the grid and
    // gives the column widths and row heights.
    void LayOut(std::vector<TWbComponent*>& children, std::vector<int32_t>& columns,
                std::vector<int32_t>& rows, TWbTableGrid& grid);
    void LayOutWrapping(const std::vector<TWbComponent*>& children,
                        std::vector<int32_t>& columns, std::vector<int32_t>& rows,
                        TWbTableGrid& grid);

    TRendering* FRendering = nullptr;
    bool FCellWidths = false;
};

}  // namespace wb
