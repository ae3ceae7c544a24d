// The table writer against a reference writer that fills the whole cell grid and visits it one
// cell at a time, on thousands of generated layouts: overlaps, duplicates, zero and negative
// sizes, children on the container's own edges, nested panels, and edges near the ends of the
// 32-bit range where the differences wrap. Every byte, every put and every index error must be
// the same.
#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <random>

#include "host/Arithmetic.h"
#include "support/Probe.h"
#include "wbforms/core/WbContainer.h"
#include "wbforms/core/WbLargeArray.h"
#include "wbforms/host/Exception.h"

namespace wb {
namespace {

using test::LogEvents;
using test::TProbe;

// A leaf that may sit on its container's top and left edge, as only a page can otherwise.
class TEdgeProbe : public TProbe {
public:
    using TProbe::TProbe;
    // Calls TWbComponent's SetBounds directly, passing over the SetBounds of the classes in
    // between, so this probe keeps whatever bounds it is given, the container's own top and left
    // edge included.
    void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override {
        TWbComponent::SetBounds(ALeft, ATop, AWidth, AHeight);
    }
};

// ---- The reference writer -------------------------------------------------------------------

void AppendInt(std::string& html, int32_t value) {
    // Twelve characters hold the longest int32 text, "-2147483648". to_chars writes no terminator,
    // so append takes only the range up to ptr.
    char digits[12];
    html.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Declared ahead of use because nested panels make ReferenceTable and ReferencePut call each
// other.
std::string ReferencePut(TWbVisibleComponent& child, std::vector<std::string>& log);

// Puts every edge into sorted x and y scan lists and turns the positive gaps into columns and
// rows. It fills a grid with one entry for each covered cell, marking each child's top-left cell
// as its origin, then walks the grid cell by cell. It is slow, but each step can be checked by eye
// against the writer under test.
std::string ReferenceTable(TWbCustomContainer& container, const std::string& head,
                           const std::string& tail, std::vector<std::string>& log) {
    std::vector<TWbVisibleComponent*> children;
    for (TControl* control : container.ControlList())
        if (auto* child = dynamic_cast<TWbVisibleComponent*>(control)) children.push_back(child);
    TWbScanList xs(XLISTTYPE);
    TWbScanList ys(YLISTTYPE);
    // The container's own edges run from 0 to Width along x and from 0 to Height along y; the
    // second argument carries the other axis's coordinate.
    xs.Add(new TWbScanListMember(nullptr, true, 0, 0));
    xs.Add(new TWbScanListMember(nullptr, false, container.Width(), container.Height()));
    ys.Add(new TWbScanListMember(nullptr, true, 0, 0));
    ys.Add(new TWbScanListMember(nullptr, false, container.Height(), container.Width()));
    // Children go into the lists last one first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        TWbVisibleComponent* c = *it;
        // WrapAdd keeps the sum inside 32 bits, so INT_MAX - 3 plus a width of 10 gives a negative
        // right edge instead of overflowing.
        const int32_t right = WrapAdd(c->Left(), c->Width());
        const int32_t bottom = WrapAdd(c->Top(), c->Height());
        xs.Add(new TWbScanListMember(c, true, c->Left(), c->Top()));
        xs.Add(new TWbScanListMember(c, false, right, bottom));
        ys.Add(new TWbScanListMember(c, true, c->Top(), c->Left()));
        ys.Add(new TWbScanListMember(c, false, bottom, right));
    }
    xs.Sort(ScanListSort);
    ys.Sort(ScanListSort);
    // The grid loops below read each child's RowStart, RowEnd, ColStart and ColEnd, so both lists
    // are notified before the grid is built.
    xs.NotifyComponents();
    ys.NotifyComponents();

    std::string html;
    if (container.IsBackgroundTransparent()) {
        html += "<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=";
    } else {
        html += "<TABLE BGCOLOR=\"#" + WbMakeWebColor(container.GetBackGroundColor()) +
                "\" BORDER=0 CELLSPACING=0 CELLPADDING=0 WIDTH=";
    }
    AppendInt(html, container.Width());
    html += '>';
    html += head;

    // Only a positive gap between neighbouring sorted positions makes a column or row. Coinciding
    // edges give 0, and wrapped edges can give a negative gap; neither adds one. For example,
    // positions 0, 10, 110, 120, 220, 300 give widths 10, 100, 10, 100, 80.
    auto sizes = [](const TWbScanList& list) {
        std::vector<TWbSize> result;
        for (int32_t i = 1; i < list.Count(); ++i) {
            const int32_t gap = WrapSub(list.Member(i)->Position, list.Member(i - 1)->Position);
            if (gap > 0) result.push_back(TWbSize{gap, false});
        }
        return result;
    };
    std::vector<TWbSize> columns = sizes(xs);
    const std::vector<TWbSize> rows = sizes(ys);
    TLargeArray grid(static_cast<int32_t>(columns.size()) + 1, static_cast<int32_t>(rows.size()));
    // Children are visited in control order; where children overlap, the grid keeps whatever the
    // last insert left.
    for (TWbVisibleComponent* child : children) {
        for (int32_t r = child->RowStart(); r < child->RowEnd(); ++r)
            for (int32_t c = child->ColStart(); c < child->ColEnd(); ++c)
                grid.insert(c, r, new TWbGridInfo(child, TWbGridInfo::CoveredCell));
        // A child without positive width and height gets no origin cell, so it is never put.
        if (child->Width() < 1 || child->Height() < 1) continue;
        auto* cell = static_cast<TWbGridInfo*>(
            grid.extract(Wbminimum(child->ColStart(), child->ColEnd()),
                         Wbminimum(child->RowStart(), child->RowEnd())));
        // extract returns null for a cell not in the grid, and then no origin is marked.
        if (cell != nullptr) cell->Kind = TWbGridInfo::OriginCell;
    }

    for (int32_t r = 0; r < static_cast<int32_t>(rows.size()); ++r) {
        const int32_t height = rows[static_cast<size_t>(r)].Pixels;
        html += "<TR VALIGN=\"top\" ALIGN=\"left\">";
        // Counts the run of empty cells whose column width was already written; the run goes out
        // as one <TD></TD> or as one COLSPAN cell when a filled cell is reached.
        int32_t pending = 0;
        auto writeOut = [&] {
            if (pending >= 2) {
                html += "<TD COLSPAN=";
                AppendInt(html, pending);
                html += "></TD>";
            }
            if (pending == 1) html += "<TD></TD>";
            pending = 0;
        };
        for (int32_t c = 0; c < static_cast<int32_t>(columns.size()); ++c) {
            TWbSize& column = columns[static_cast<size_t>(c)];
            const auto* cell = static_cast<const TWbGridInfo*>(grid.extract(c, r));
            if (cell == nullptr) {
                // Column 0 always writes its own cell, because that cell carries the row's HEIGHT.
                // Any column still lacking its WIDTH also writes its own cell, so each column's
                // WIDTH goes out once, in the first row that finds that column empty.
                if (c == 0 || !column.Written) {
                    html += "<TD HEIGHT=";
                    AppendInt(html, height);
                    if (!column.Written) {
                        html += " WIDTH=";
                        AppendInt(html, column.Pixels);
                    }
                    html += " ></TD>";
                } else {
                    ++pending;
                }
                column.Written = true;
                continue;
            }
            writeOut();
            // A covered cell that is not an origin writes nothing, because its origin's ROWSPAN
            // and COLSPAN already take its place.
            if (cell->Kind != TWbGridInfo::OriginCell) continue;
            auto& child = *static_cast<TWbVisibleComponent*>(cell->Control);
            html += "<TD ";
            if (child.Align() == taRight) html += "ALIGN=\"right\"";
            if (child.Align() == taCenter) html += "ALIGN=\"center\"";
            html += " HEIGHT=";
            AppendInt(html, height);
            // When no span is written, a single space is added in its place, so a one-by-one cell
            // reads "<TD  HEIGHT=50    >".
            if (child.CalcRowSpan() >= 2) {
                html += " ROWSPAN=";
                AppendInt(html, child.CalcRowSpan());
            } else {
                html += ' ';
            }
            if (child.CalcColSpan() >= 2) {
                html += " COLSPAN=";
                AppendInt(html, child.CalcColSpan());
            } else {
                html += ' ';
            }
            html += ' ';
            if (!child.IsBackgroundTransparent())
                html += "BGCOLOR=\"#" + WbMakeWebColor(child.GetBackGroundColor()) + '"';
            html += " >";
            html += ReferencePut(child, log);
            html += "</TD>";
        }
        // At the end of a row, two or more pending cells become one COLSPAN cell, and a single
        // pending cell writes nothing. A row with nothing pending closes with an extra <TD></TD>.
        if (pending >= 2) {
            html += "<TD COLSPAN=";
            AppendInt(html, pending);
            html += "></TD>";
        }
        if (pending == 0) html += "<TD></TD>";
        html += "</TR>";
    }
    html += tail;
    html += "</TABLE>";
    return html;
}

// A panel is expanded through ReferenceTable, with its inside text as the head and no tail,
// wrapped in its before and after texts and its "before" and "after" log entries. Any other child
// is written by its own put.
std::string ReferencePut(TWbVisibleComponent& child, std::vector<std::string>& log) {
    auto* panel = dynamic_cast<TWbPanel*>(&child);
    if (panel == nullptr) return child.put();
    log.push_back(panel->Name() + " before");
    std::string html = WbCollapseStringList(panel->GetHTMLBefore());
    html += ReferenceTable(*panel, WbCollapseStringList(panel->GetHTMLInside()), "", log);
    html += WbCollapseStringList(panel->GetHTMLAfter());
    log.push_back(panel->Name() + " after");
    return html;
}

// ---- Generated layouts ----------------------------------------------------------------------

class LayoutMaker {
public:
    // The generator is seeded, so a given seed always builds the same layout and a failing seed
    // can be rerun.
    LayoutMaker(TForm& form, uint32_t seed) : FForm(form), FRandom(seed) {}

    // Fills the container with up to maxChildren children; wide layouts take some of their
    // edges from near the ends of the 32-bit range.
    void Fill(TWbCustomContainer& container, int depth, bool wide, std::vector<std::string>& log) {
        container.SetBounds(1, 1, Size(wide), Size(wide));
        if (Chance(3)) container.SetBackGroundColor(Colour());
        // Allows up to 27 children at the top level and up to 7 in each nested panel.
        const int count = static_cast<int>(FRandom() % (depth == 0 ? 28u : 8u));
        for (int i = 0; i < count; ++i) Add(container, depth, wide, log);
    }

private:
    void Add(TWbCustomContainer& container, int depth, bool wide, std::vector<std::string>& log) {
        TWbVisibleComponent* child = nullptr;
        // Panels are made only at depths 0 and 1, so panels nest at most three deep, counting the
        // top one.
        if (depth < 2 && Chance(6)) {
            auto* panel = new TWbPanel(&FForm);
            panel->GetHTMLBefore().Add(Numbered('b', FNext));
            panel->GetHTMLInside().Add("i");
            Name(*panel);
            panel->SetParent(&container);
            // Fill gives the panel a size, but the SetBounds further down replaces it, so the
            // panel's own children may lie outside it.
            Fill(*panel, depth + 1, false, log);
            child = panel;
        } else {
            child = Chance(4) ? new TEdgeProbe(&FForm) : new TProbe(&FForm);
            Name(*child);
            child->SetParent(&container);
        }
        LogEvents(*child, log);
        if (Chance(3)) child->SetBackGroundColor(Colour());
        child->SetAlign(static_cast<t_WbTextAlign>(FRandom() % 4));
        const auto& siblings = container.ControlList();
        // The index stops one short of the end, which leaves out the child just added.
        if (siblings.size() >= 2 && Chance(8)) {  // the very rectangle of an earlier sibling
            const TControl& other = *siblings[FRandom() % (siblings.size() - 1)];
            child->SetBounds(other.Left(), other.Top(), other.Width(), other.Height());
            return;
        }
        child->SetBounds(Place(wide), Place(wide), Extent(wide), Extent(wide));
    }

    // Built by appending: GCC 12 warns wrongly about a literal + std::string here.
    static std::string Numbered(char prefix, int number) {
        std::string text(1, prefix);
        text += std::to_string(number);
        return text;
    }
    void Name(TComponent& component) { component.SetName(Numbered('C', FNext++)); }
    bool Chance(uint32_t oneIn) { return FRandom() % oneIn == 0; }
    // Any 24-bit colour value.
    TColor Colour() { return static_cast<TColor>(FRandom() % 0x1000000); }

    int32_t Far() {
        // Values near both ends of the 32-bit range, so that sums and differences of edges wrap.
        static constexpr int32_t kFar[] = {INT_MAX, INT_MAX - 3, INT_MIN, INT_MIN + 5,
                                           INT_MAX / 2 + 7, -(INT_MAX / 2) - 9};
        return kFar[FRandom() % std::size(kFar)];
    }
    // Few distinct values, so that edges coincide often.
    int32_t Place(bool wide) {
        if (wide && Chance(4)) return Far();
        // Multiples of 5 from 0 to 60.
        return static_cast<int32_t>(FRandom() % 13) * 5;
    }
    int32_t Extent(bool wide) {
        if (wide && Chance(4)) return Far();
        // One extent in ten is negative, from 0 down to -19.
        if (Chance(10)) return -static_cast<int32_t>(FRandom() % 20);
        return static_cast<int32_t>(FRandom() % 9) * 5;
    }
    int32_t Size(bool wide) {
        if (wide && Chance(5)) return Far();
        // One size in fifteen is zero, which tests containers with no rows or no columns.
        if (Chance(15)) return 0;
        return 10 + static_cast<int32_t>(FRandom() % 12) * 5;
    }

    TForm& FForm;
    std::mt19937 FRandom;
    int FNext = 0;
};

struct Rendering {
    std::string html;
    std::string error;
    std::vector<std::string> log;
};

template <class Render>
Rendering Capture(std::vector<std::string>& log, Render render) {
    Rendering result;
    log.clear();
    try {
        result.html = render();
    } catch (const EListError& error) {
        result.error = error.what();
    }
    result.log = log;
    return result;
}

TEST(TableWriterLayouts, MatchTheReferenceWriterByteForByte) {
    // Every fourth seed builds a wide layout, with far edges.
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        SCOPED_TRACE(seed);
        TForm form;
        auto* panel = new TWbPanel(&form);
        panel->SetName("Top");
        std::vector<std::string> log;
        LayoutMaker(form, seed).Fill(*panel, 0, seed % 4 == 0, log);
        const Rendering actual =
            Capture(log, [&] { return panel->IterateChildren("<H>", "<T>"); });
        const Rendering expected =
            Capture(log, [&] { return ReferenceTable(*panel, "<H>", "<T>", log); });
        // The error is compared first, since html is empty whenever a rendering threw. ASSERT
        // stops the test at the first seed that differs.
        ASSERT_EQ(actual.error, expected.error);
        ASSERT_EQ(actual.html, expected.html);
        ASSERT_EQ(actual.log, expected.log);
    }
}

}  // namespace
}  // namespace wb
