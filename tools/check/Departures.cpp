/*
 * Judges each measured component against its designed box and reports what it finds. Judge turns
 * one TMeasure (a designed box, with an optional cell and content box) into a TDeparture. It tests
 * distances against the tolerance where edges are painted, but keeps the laid-out figures for
 * reporting. FindDepartures keeps the departing entries, DescribeDepartures writes them as text
 * lines, and MeasuresAsJson writes every measure. In all three, the first measure is taken as the
 * root: only its cell is judged.
 */
#include "check/Departures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace wbcheck {

namespace {

// The largest of the four edge distances. For example, X 10 and W 100 against X 12 and W 100 gives
// left 2 and right 110 against 112, so 2.
double EdgeShift(const TBox& a, const TBox& b) {
    return std::max({std::abs(a.X - b.X), std::abs(a.Y - b.Y), std::abs(a.Right() - b.Right()),
                     std::abs(a.Bottom() - b.Bottom())});
}

// The browser lays a page out in fractions of a pixel but paints every edge on the nearest whole
// pixel. Edges are compared where they are painted: a column laid out at 127.98 by the table's
// sharing out of widths still shows on pixel 128, where it was designed. The figures reported
// stay as laid out.
double Painted(double edge) { return std::floor(edge + 0.5); }

// Rounds the edges, not the size, so the width can change. For example, X 10.4 and W 20.3 paints
// from 10 to round(30.7) = 31, giving width 21.
TBox PaintedBox(const TBox& box) {
    const double x = Painted(box.X), y = Painted(box.Y);
    return {x, y, Painted(box.Right()) - x, Painted(box.Bottom()) - y};
}

// A distance as laid out, when it is beyond the tolerance where it is painted; else 0.
double Beyond(double laidOut, double painted, double tolerance) {
    // The test is strict and uses the painted distance. With tolerance 1, laid out 2.4 and painted
    // 2 gives 2.4, while painted 1 gives 0. A negative distance (the content inside the box) is
    // reported as 0.
    return painted > tolerance ? std::max(laidOut, 0.0) : 0;
}

// A measure without a cell departs in nothing. The root's content is never judged, only its cell.
TDeparture Judge(const TMeasure& m, double tolerance, bool isRoot) {
    TDeparture d{.Measure = &m};
    if (!m.Cell) return d;
    d.CellShift = Beyond(EdgeShift(*m.Cell, m.Designed),
                         EdgeShift(PaintedBox(*m.Cell), m.Designed), tolerance);
    if (!m.Content || isRoot) return d;
    const TBox& box = m.Designed;
    const TBox& c = *m.Content;
    const TBox p = PaintedBox(c);
    // Each side is positive when the content reaches outward past the designed edge. Box.X - c.X
    // is positive when the content starts left of the box.
    d.PastLeft = Beyond(box.X - c.X, box.X - p.X, tolerance);
    d.PastTop = Beyond(box.Y - c.Y, box.Y - p.Y, tolerance);
    d.PastRight = Beyond(c.Right() - box.Right(), p.Right() - box.Right(), tolerance);
    d.PastBottom = Beyond(c.Bottom() - box.Bottom(), p.Bottom() - box.Bottom(), tolerance);
    return d;
}

// Figures as a user reads them: whole pixels without a fraction, else one decimal.
std::string Px(double value) {
    char text[32];
    // For example, 12.03 gives "12", 12.96 gives "13" and 12.94 gives "12.9".
    if (std::abs(value - std::round(value)) < 0.05)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string Size(const TBox& box) { return Px(box.W) + " x " + Px(box.H); }

// Called only when ContentTooLarge, which needs a nonzero Past side and so a Content box. The
// first part starts with ", " and later ones with " and ". For example, content 120 x 50 in a 100
// x 60 box gives ", 20 px too wide". Content that fits in size but sits shifted reports its
// largest Past side as "out of it".
std::string Overflow(const TDeparture& d) {
    const TBox& content = *d.Measure->Content;
    const TBox& box = d.Measure->Designed;
    std::string text;
    const auto add = [&](double past, const char* what) {
        text += (text.empty() ? ", " : " and ") + Px(past) + " px " + what;
    };
    if (content.W > box.W) add(content.W - box.W, "too wide");
    if (content.H > box.H) add(content.H - box.H, "too high");
    if (text.empty())
        add(std::max({d.PastLeft, d.PastTop, d.PastRight, d.PastBottom}), "out of it");
    return text;
}

std::string Describe(const TDeparture& d) {
    const TMeasure& m = *d.Measure;
    std::string line = m.Component->Name() + ": ";
    if (d.ContentTooLarge())
        line += Size(*m.Content) + " in a " + Size(m.Designed) + " box" + Overflow(d);
    if (d.CellShift > 0) {
        // Separates the two parts only when both are present.
        if (d.ContentTooLarge()) line += "; ";
        line += "cell " + Size(*m.Cell) + " at " + Px(m.Cell->X) + "," + Px(m.Cell->Y) +
                ", designed " + Size(m.Designed) + " at " + Px(m.Designed.X) + "," +
                Px(m.Designed.Y) + ", " + Px(d.CellShift) + " px off";
    }
    return line + "\n";
}

// The shortest text that reads back as the same number.
std::string Number(double value) {
    char text[32];
    // to_chars without a format writes the shortest text that round-trips. A double's shortest
    // form fits in 32 chars.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
        } else if (c >= 0x80) {  // Latin-1 as UTF-8
            quoted += static_cast<char>(0xC0 | (c >> 6));
            quoted += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

std::string BoxJson(const std::optional<TBox>& box) {
    // An absent cell or content is written as JSON null. Designed converts to an engaged optional.
    if (!box) return "null";
    return "{\"x\": " + Number(box->X) + ", \"y\": " + Number(box->Y) + ", \"w\": " +
           Number(box->W) + ", \"h\": " + Number(box->H) + "}";
}

}  // namespace

std::vector<TDeparture> FindDepartures(const std::vector<TMeasure>& Measures, double Tolerance) {
    std::vector<TDeparture> found;
    for (size_t i = 0; i < Measures.size(); ++i) {
        // Index 0 is the root, as in MeasuresAsJson. Departures keep the order of the measures.
        const TDeparture d = Judge(Measures[i], Tolerance, i == 0);
        if (d.CellShift > 0 || d.ContentTooLarge()) found.push_back(d);
    }
    return found;
}

std::string DescribeDepartures(const std::vector<TDeparture>& Departures) {
    std::string text;
    // Keyed by container name, so the summary lines come out sorted by name, each holding the
    // largest shift among that container's cells. Components whose parent is not a
    // TWbCustomContainer are left out of the summary.
    std::map<std::string, double> shifts;
    for (const TDeparture& d : Departures) {
        text += Describe(d);
        const auto* parent = dynamic_cast<const wb::TWbCustomContainer*>(
            d.Measure->Component->Parent());
        if (d.CellShift > 0 && parent != nullptr)
            shifts[parent->Name()] = std::max(shifts[parent->Name()], d.CellShift);
    }
    for (const auto& [container, shift] : shifts)
        text += "cells of " + container + " shift by up to " + Px(shift) + " px\n";
    return text;
}

std::string MeasuresAsJson(const std::vector<TMeasure>& Measures, double Tolerance) {
    std::string json = "[";
    for (size_t i = 0; i < Measures.size(); ++i) {
        const TMeasure& m = Measures[i];
        // The departs flag repeats FindDepartures' test, so the JSON and the text report agree. An
        // empty input gives "[\n]\n".
        const TDeparture d = Judge(m, Tolerance, i == 0);
        json += i == 0 ? "\n" : ",\n";
        json += "  {\"name\": " + JsonString(m.Component->Name()) +
                ", \"class\": " + JsonString(m.Component->ClassName()) +
                ",\n   \"designed\": " + BoxJson(m.Designed) +
                ",\n   \"cell\": " + BoxJson(m.Cell) +
                ",\n   \"content\": " + BoxJson(m.Content) +
                ",\n   \"departs\": " + (d.CellShift > 0 || d.ContentTooLarge() ? "true" : "false") +
                "}";
    }
    return json + "\n]\n";
}

}  // namespace wbcheck
