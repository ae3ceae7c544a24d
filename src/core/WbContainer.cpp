#include "wbforms/core/WbContainer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/WbPositionRanks.h"
#include "core/WbTableGrid.h"
#include "host/Arithmetic.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/host/Exception.h"

namespace wb {

// The children of one rendering of a container, in the host's order. An entry becomes nullptr
// when its child leaves the container, destroyed or moved, before the table is complete.
struct TWbCustomContainer::TRendering {
    std::vector<TWbComponent*> Children;
    TRendering* Outer;
};

namespace {

thread_local int32_t gNesting = 0;

// One cell's tag gathered on the stack and appended to the output at once. A large table is
// tens of thousands of short cells, and appending each piece on its own costs more than the
// bytes it adds.
class CellTag {
public:
    template <size_t N>
    void Add(const char (&text)[N]) {
        std::memcpy(FEnd, text, N - 1);
        FEnd += N - 1;
    }
    void Add(std::string_view text) {
        std::memcpy(FEnd, text.data(), text.size());
        FEnd += text.size();
    }
    void Add(int32_t value) { FEnd = std::to_chars(FEnd, FText + sizeof FText, value).ptr; }
    void AppendTo(std::string& html) const {
        html.append(FText, static_cast<size_t>(FEnd - FText));
    }

private:
    // The longest tag: a labelled child cell with alignment, spans and a colour (about 130).
    char FText[192];
    char* FEnd = FText;
};

class NestingGuard {
public:
    explicit NestingGuard(const TWbCustomContainer& container) {
        if (gNesting >= TWbCustomContainer::MaxNesting)
            throw Exception("Containers are nested more than " +
                            std::to_string(TWbCustomContainer::MaxNesting) +
                            " deep: cannot render " + container.Name());
        ++gNesting;
    }
    ~NestingGuard() { --gNesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

// A child's rectangle as the layout reads it, taken from the child once.
struct Box {
    int32_t Left;
    int32_t Top;
    int32_t Right;
    int32_t Bottom;
    bool HasArea;
};

// The web components among the container's controls, and their rectangles, in one pass over
// the children: a large page's children are read from memory once for both.
std::vector<Box> WebChildren(const TWinControl& container, std::vector<TWbComponent*>& children) {
    std::vector<Box> boxes;
    children.reserve(container.ControlList().size());
    boxes.reserve(container.ControlList().size());
    for (TControl* control : container.ControlList()) {
        TWbComponent* c = control->AsWebComponent();
        if (c == nullptr) continue;
        children.push_back(c);
        boxes.push_back(Box{c->Left(), c->Top(), WrapAdd(c->Left(), c->Width()),
                            WrapAdd(c->Top(), c->Height()), c->Width() >= 1 && c->Height() >= 1});
    }
    return boxes;
}

// The positions along one axis: 0, the container's extent and every child's two edges.
std::vector<int32_t> AxisPositions(int32_t extent, const std::vector<Box>& boxes,
                                   int32_t Box::*start, int32_t Box::*end) {
    std::vector<int32_t> positions(2 * boxes.size() + 2);
    positions[1] = extent;
    for (size_t i = 0; i < boxes.size(); ++i) {
        positions[2 * i + 2] = boxes[i].*start;
        positions[2 * i + 3] = boxes[i].*end;
    }
    return positions;
}

// ScanListSort's order as plain integers: where no difference wraps, the index of a position
// is its rank among the distinct positions.
struct PlainAxes {
    PlainAxes(const TWbCustomContainer& container, const std::vector<Box>& boxes)
        : Xs(AxisPositions(container.Width(), boxes, &Box::Left, &Box::Right)),
          Ys(AxisPositions(container.Height(), boxes, &Box::Top, &Box::Bottom)) {}

    // Whether positions are so far apart that their difference wraps, which makes
    // ScanListSort's order differ from plain comparison. Both scan lists hold all of them: the
    // container's Width and Height, and every child's four edges.
    bool DifferencesCanWrap() const {
        const int64_t low = std::min(Xs.Lowest(), Ys.Lowest());
        const int64_t high = std::max(Xs.Highest(), Ys.Highest());
        return high - low > INT32_MAX;
    }

    void Finish() {
        Xs.Finish();
        Ys.Finish();
    }

    TWbPositionRanks Xs;
    TWbPositionRanks Ys;
};

std::vector<int32_t> ListGaps(const TWbScanList& list) {
    std::vector<int32_t> gaps;
    for (int32_t i = 1; i < list.Count(); ++i) {
        const int32_t gap = WrapSub(list.Member(i)->Position, list.Member(i - 1)->Position);
        if (gap > 0) gaps.push_back(gap);
    }
    return gaps;
}

void AddEdges(TWbScanList& list, TWbComponent* control, int32_t start, int32_t end,
              int32_t otherStart, int32_t otherEnd) {
    list.Add(new TWbScanListMember(control, true, start, otherStart));
    list.Add(new TWbScanListMember(control, false, end, otherEnd));
}

// The labels of the measuring copy that is being written on this thread, if any.
thread_local TWbCellLabels* gLabels = nullptr;

// ID="PREFIXn" and a blank, when a measuring copy is being written.
void WriteLabel(CellTag& tag, const char (&prefix)[4], const TWbVisibleComponent& component) {
    if (gLabels == nullptr) return;
    tag.Add("ID=\"");
    tag.Add(prefix);
    tag.Add(gLabels->Label(component));
    tag.Add("\" ");
}

void WriteBackground(CellTag& tag, const TWbVisibleComponent& component) {
    tag.Add("BGCOLOR=\"#");
    tag.Add(WbMakeWebColor(component.GetBackGroundColor()));
    tag.Add("\"");
}

void WriteTableStart(std::string& html, const TWbCustomContainer& container) {
    CellTag tag;
    tag.Add("<TABLE ");
    WriteLabel(tag, "wbt", container);
    if (!container.IsBackgroundTransparent()) {
        WriteBackground(tag, container);
        tag.Add(" ");
    }
    tag.Add("BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=");
    tag.Add(container.Width());
    tag.Add(">");
    tag.AppendTo(html);
}

template <size_t N>
void WriteSpan(CellTag& tag, const char (&attribute)[N], int32_t span) {
    if (span >= 2) {
        tag.Add(attribute);
        tag.Add(span);
    } else {
        tag.Add(" ");
    }
}

// Width: the cell's own width, written when the container asks for it (CellWidths); 0 for none.
void WriteChildCell(std::string& html, TWbVisibleComponent& child, int32_t rowHeight,
                    int32_t width) {
    CellTag tag;
    tag.Add("<TD ");
    WriteLabel(tag, "wbc", child);
    if (child.Align() == taRight) tag.Add("ALIGN=\"right\"");
    if (child.Align() == taCenter) tag.Add("ALIGN=\"center\"");
    tag.Add(" HEIGHT=");
    tag.Add(rowHeight);
    if (width > 0) {
        tag.Add(" WIDTH=");
        tag.Add(width);
    }
    WriteSpan(tag, " ROWSPAN=", child.CalcRowSpan());
    WriteSpan(tag, " COLSPAN=", child.CalcColSpan());
    tag.Add(" ");
    if (!child.IsBackgroundTransparent()) WriteBackground(tag, child);
    tag.Add(" >");
    tag.AppendTo(html);
    child.PutInto(html);
    html += "</TD>";
}

// The table's rows from the grid's runs. An empty cell is written on its own when it is the
// first of its row or the first empty cell of its column (which carries the column's WIDTH);
// every other one joins the pending run, which is written from its length.
class RowWriter {
public:
    RowWriter(std::string& html, std::vector<int32_t> columns, std::vector<TWbComponent*>& children,
              bool cellWidths)
        : FHtml(html), FColumns(std::move(columns)), FChildren(children), FCellWidths(cellWidths),
          FNextUnwritten(FColumns.size() + 1), FLeftOut(children.size(), false) {
        for (size_t c = 0; c < FNextUnwritten.size(); ++c)
            FNextUnwritten[c] = static_cast<int32_t>(c);
    }

    void Write(const std::vector<TWbTableGrid::Run>& runs, int32_t height) {
        FHeight = height;
        FHtml += "<TR VALIGN=\"top\" ALIGN=\"left\">";
        int32_t column = 0;
        for (const TWbTableGrid::Run& run : runs) {
            if (FLeftOut[static_cast<size_t>(run.Child)] || (run.Origin && LeavesNow(run.Child)))
                continue;  // its cells stay empty
            WriteEmpty(column, run.Begin);
            column = run.End;
            WritePending();
            if (run.Origin) WriteOrigin(run);
        }
        WriteEmpty(column, static_cast<int32_t>(FColumns.size()));
        if (FPending >= 2) WriteSpanning();
        if (FPending == 0) FHtml += "<TD></TD>";
        FPending = 0;
        FHtml += "</TR>";
    }

    // Makes room for the rows still to come as the rows so far project them, instead of letting
    // the output double: a put's peak memory then stays near its output. The first row, which
    // carries most columns' widths, is left out of the projection.
    void MakeRoom(int32_t row, int32_t rowCount) {
        if (row == 1) FAfterFirstRow = FHtml.size();
        const size_t perRow =
            row < 2 ? 0 : (FHtml.size() - FAfterFirstRow) / static_cast<size_t>(row - 1);
        if (FHtml.capacity() - FHtml.size() >= 2 * perRow + 256) return;
        const size_t projected =
            FHtml.size() + perRow * static_cast<size_t>(rowCount - row) * 17 / 16 + 256;
        std::string grown;
        grown.reserve(std::max(projected, FHtml.size() + FHtml.size() / 4));
        grown += FHtml;
        FHtml.swap(grown);
    }

private:
    // A child that left the container since the layout is left out from its origin on.
    bool LeavesNow(int32_t child) {
        if (FChildren[static_cast<size_t>(child)] != nullptr) return false;
        FLeftOut[static_cast<size_t>(child)] = true;
        return true;
    }

    void WriteOrigin(const TWbTableGrid::Run& run) {
        TWbVisibleComponent* visible = FChildren[static_cast<size_t>(run.Child)]->AsVisible();
        if (visible == nullptr) return;
        const bool oneColumn = visible->CalcColSpan() < 2;
        WriteChildCell(FHtml, *visible, FHeight,
                       FCellWidths && oneColumn ? FColumns[static_cast<size_t>(run.Begin)] : 0);
    }

    void WriteEmpty(int32_t begin, int32_t end) {
        if (begin >= end) return;
        int32_t alone = 0;
        if (begin == 0) {
            WriteEmptyCell(0);
            ++alone;
        }
        for (int32_t c = NextUnwritten(begin == 0 ? 1 : begin); c < end; c = NextUnwritten(c + 1)) {
            WriteEmptyCell(c);
            ++alone;
        }
        FPending += end - begin - alone;
    }

    void WriteEmptyCell(int32_t column) {
        CellTag tag;
        tag.Add("<TD HEIGHT=");
        tag.Add(FHeight);
        if (FNextUnwritten[static_cast<size_t>(column)] == column) {
            tag.Add(" WIDTH=");
            tag.Add(FColumns[static_cast<size_t>(column)]);
            FNextUnwritten[static_cast<size_t>(column)] = column + 1;
        }
        tag.Add(" ></TD>");
        tag.AppendTo(FHtml);
    }

    // The first column from `column` on whose WIDTH is not written yet, or the column count.
    int32_t NextUnwritten(int32_t column) {
        auto& next = FNextUnwritten;
        while (next[static_cast<size_t>(column)] != column) {
            const int32_t skip = next[static_cast<size_t>(column)];
            next[static_cast<size_t>(column)] = next[static_cast<size_t>(skip)];
            column = skip;
        }
        return column;
    }

    void WritePending() {
        if (FPending >= 2) WriteSpanning();
        if (FPending == 1) FHtml += "<TD></TD>";
        FPending = 0;
    }

    void WriteSpanning() {
        CellTag tag;
        tag.Add("<TD COLSPAN=");
        tag.Add(FPending);
        tag.Add("></TD>");
        tag.AppendTo(FHtml);
    }

    std::string& FHtml;
    size_t FAfterFirstRow = 0;
    std::vector<int32_t> FColumns;
    std::vector<TWbComponent*>& FChildren;
    bool FCellWidths;
    std::vector<int32_t> FNextUnwritten;  // columns.size() stands for "none left"
    std::vector<uint8_t> FLeftOut;  // bytes, not bits: read for every run
    int32_t FHeight = 0;
    int32_t FPending = 0;
};

// While a container writes its table, it hears of children that leave it.
class RenderingScope {
public:
    RenderingScope(TWbCustomContainer::TRendering*& current, TWbCustomContainer::TRendering& rendering)
        : FCurrent(current), FOuter(current) {
        rendering.Outer = current;
        current = &rendering;
    }
    ~RenderingScope() { FCurrent = FOuter; }
    RenderingScope(const RenderingScope&) = delete;
    RenderingScope& operator=(const RenderingScope&) = delete;

private:
    TWbCustomContainer::TRendering*& FCurrent;
    TWbCustomContainer::TRendering* FOuter;
};

}  // namespace

TWbCellLabels::TWbCellLabels() : FOuter(gLabels) { gLabels = this; }

TWbCellLabels::~TWbCellLabels() { gLabels = FOuter; }

int32_t TWbCellLabels::Label(const TWbVisibleComponent& Component) {
    const auto known = std::find(FComponents.begin(), FComponents.end(), &Component);
    if (known != FComponents.end()) return static_cast<int32_t>(known - FComponents.begin());
    FComponents.push_back(&Component);
    return static_cast<int32_t>(FComponents.size()) - 1;
}

int32_t ScanListSort(TObject* Item1, TObject* Item2) {
    const auto& a = *static_cast<const TWbScanListMember*>(Item1);
    const auto& b = *static_cast<const TWbScanListMember*>(Item2);
    if (a.Position != b.Position) return WrapSub(a.Position, b.Position);
    return WrapSub(a.OtherPosition, b.OtherPosition);
}

TWbCustomContainer::TWbCustomContainer(TComponent* AOwner) : TWbVisibleComponent(AOwner) {
    SetContainer(true);
}

void TWbCustomContainer::Publish() {
    Published<TWbCustomContainer>("TWbCustomContainer", "TWbVisibleComponent", kAbstractClass)
        .Summary("a container: its children become one borderless table")
        .Bool("CellWidths", &TWbCustomContainer::CellWidths, &TWbCustomContainer::SetCellWidths)
        .Help("True: every cell carries its column's width, which Safari needs where a text "
              "is wider than its column")
        .Default(false);
}

std::string TWbCustomContainer::IterateChildren(const std::string& AHead,
                                                const std::string& ATail) {
    std::string html;
    WriteTable(html, AHead, ATail);
    return html;
}

void TWbCustomContainer::ChildLeaving(TControl* AControl) {
    for (TRendering* rendering = FRendering; rendering != nullptr; rendering = rendering->Outer)
        for (TWbComponent*& child : rendering->Children)
            if (child == AControl) child = nullptr;
}

void TWbCustomContainer::LayOut(std::vector<TWbComponent*>& children,
                                std::vector<int32_t>& columns, std::vector<int32_t>& rows,
                                TWbTableGrid& grid) {
    const std::vector<Box> boxes = WebChildren(*this, children);
    PlainAxes axes(*this, boxes);
    if (axes.DifferencesCanWrap()) return LayOutWrapping(children, columns, rows, grid);
    axes.Finish();
    columns = axes.Xs.Gaps();
    rows = axes.Ys.Gaps();
    grid.SetSize(static_cast<int32_t>(columns.size()), static_cast<int32_t>(rows.size()),
                 children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        TWbComponent& c = *children[i];
        const Box& b = boxes[i];
        c.FColStart = axes.Xs.Rank(b.Left);
        c.FColEnd = axes.Xs.Rank(b.Right);
        c.FRowStart = axes.Ys.Rank(b.Top);
        c.FRowEnd = axes.Ys.Rank(b.Bottom);
        grid.Place(static_cast<int32_t>(i), c.FColStart, c.FColEnd, c.FRowStart, c.FRowEnd,
                   b.HasArea);
    }
}

// Where differences wrap, the host's own sort decides the order, and the sizes and indices
// follow from that order as the scan lists compute them.
void TWbCustomContainer::LayOutWrapping(const std::vector<TWbComponent*>& children,
                                        std::vector<int32_t>& columns,
                                        std::vector<int32_t>& rows, TWbTableGrid& grid) {
    TWbScanList xs(XLISTTYPE);
    TWbScanList ys(YLISTTYPE);
    AddEdges(xs, nullptr, 0, Width(), 0, Height());
    AddEdges(ys, nullptr, 0, Height(), 0, Width());
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        TWbComponent* c = *child;
        const int32_t right = WrapAdd(c->Left(), c->Width());
        const int32_t bottom = WrapAdd(c->Top(), c->Height());
        AddEdges(xs, c, c->Left(), right, c->Top(), bottom);
        AddEdges(ys, c, c->Top(), bottom, c->Left(), right);
    }
    xs.Sort(ScanListSort);
    ys.Sort(ScanListSort);
    xs.NotifyComponents();
    ys.NotifyComponents();
    columns = ListGaps(xs);
    rows = ListGaps(ys);
    grid.SetSize(static_cast<int32_t>(columns.size()), static_cast<int32_t>(rows.size()),
                 children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        const TWbComponent& c = *children[i];
        grid.Place(static_cast<int32_t>(i), c.ColStart(), c.ColEnd(), c.RowStart(), c.RowEnd(),
                   c.Width() >= 1 && c.Height() >= 1);
    }
}

void TWbCustomContainer::WriteTable(std::string& Html, const std::string& AHead,
                                    const std::string& ATail) {
    const NestingGuard nesting(*this);
    TRendering rendering{{}, nullptr};
    std::vector<int32_t> columns;
    std::vector<int32_t> rows;
    TWbTableGrid grid;
    LayOut(rendering.Children, columns, rows, grid);

    // Less than any table of these children takes; the rows' projection makes the rest of the room.
    Html.reserve(Html.size() + AHead.size() + ATail.size() + 16 * rows.size() +
                 24 * rendering.Children.size() + 64);
    WriteTableStart(Html, *this);
    Html += AHead;
    const RenderingScope scope(FRendering, rendering);
    RowWriter writer(Html, std::move(columns), rendering.Children, FCellWidths);
    const auto rowCount = static_cast<int32_t>(rows.size());
    for (int32_t r = 0; r < rowCount; ++r) {
        writer.MakeRoom(r, rowCount);
        writer.Write(grid.RowRuns(r), rows[static_cast<size_t>(r)]);
    }
    Html += ATail;
    Html += "</TABLE>";
}

}  // namespace wb
