/*
 * Turns what wb::ClassReference and wb::CreatableClasses give about published classes into text:
 * aligned columns for the terminal help of one class or the class list, and a Markdown reference
 * with a linked summary table and a section per class. Both mark with * the properties written
 * only when they differ from their default. Columns, Cell, Code and Anchor are the formatting
 * steps they share.
 */
#include "ClassHelp.h"

#include <algorithm>
#include <vector>

namespace wbforms_cli {

namespace {

using TRow = std::vector<std::string>;

// Rows in columns two blanks apart, each line indented by two blanks; the last column runs on.
std::string Columns(const std::vector<TRow>& rows) {
    // Widths cover only the columns before each row's last, so a long last column never widens the
    // others.
    std::vector<size_t> widths;
    for (const TRow& row : rows)
        for (size_t i = 0; i + 1 < row.size(); ++i) {
            if (widths.size() <= i) widths.push_back(0);
            widths[i] = std::max(widths[i], row[i].size());
        }
    std::string text;
    for (const TRow& row : rows) {
        std::string line = " ";
        for (size_t i = 0; i < row.size(); ++i)
            line += " " + row[i] + (i + 1 < row.size() ? std::string(widths[i] - row[i].size() + 1, ' ') : "");
        // Cuts the blanks that padding or an empty last cell leave; a row of nothing but blanks
        // becomes empty.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + '\n';
    }
    return text;
}

bool AnyOnlyWhenChanged(const wb::TClassReference& reference) {
    return std::any_of(reference.Properties.begin(), reference.Properties.end(),
                       [](const wb::TPropertyReference& p) { return p.OnlyWhenChanged; });
}

std::string Derivation(const wb::TClassReference& reference) {
    std::string text = reference.BaseName.empty() ? "" : "Derived from " + reference.BaseName + "; ";
    return text + (reference.Creatable ? "a form file can hold it."
                                       : "no form file holds it: it lends its properties to the "
                                         "classes derived from it.");
}

// "|" would end a cell of a Markdown table.
std::string Cell(const std::string& text) {
    std::string cell;
    // Example: "a|b" becomes "a\|b".
    for (const char c : text) cell += c == '|' ? std::string("\\|") : std::string(1, c);
    return cell;
}

// An empty default gives an empty cell rather than a pair of empty backquotes.
std::string Code(const std::string& text) { return text.empty() ? "" : "`" + Cell(text) + "`"; }

std::string Anchor(const std::string& name) {
    std::string anchor;
    // Only ASCII capitals are lowered; "TWbPage" becomes "twbpage" for the link to its section.
    for (const char c : name) anchor += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return anchor;
}

std::string MarkdownClass(const wb::TPublishedClass& Class) {
    const wb::TClassReference reference = wb::ClassReference(Class);
    std::string summary = reference.Summary;
    // An ASCII lower-case first letter is made upper-case, as the summary starts a sentence here
    // and is followed by a full stop.
    if (!summary.empty() && summary[0] >= 'a' && summary[0] <= 'z') summary[0] -= 'a' - 'A';
    std::string text = "## " + reference.Name + "\n\n" + summary + ". " + Derivation(reference) +
                       "\n\n";
    text += "| property | type | default | meaning |\n|---|---|---|---|\n";
    for (const wb::TPropertyReference& p : reference.Properties)
        text += "| " + Code(p.Name) + (p.OnlyWhenChanged ? " *" : "") + " | " + Cell(p.Type) +
                " | " + Code(p.Default) + " | " + Cell(p.Help) + " |\n";
    return text + "\n";
}

}  // namespace

std::string ClassHelpText(const wb::TPublishedClass& Class) {
    const wb::TClassReference reference = wb::ClassReference(Class);
    std::string text = reference.Name + ": " + reference.Summary + "\n" + Derivation(reference) +
                       "\n\nIts properties in the order a form file writes them:\n\n";
    std::vector<TRow> rows{{"property", "type", "default", "meaning"}};
    for (const wb::TPropertyReference& p : reference.Properties)
        rows.push_back({p.Name + (p.OnlyWhenChanged ? " *" : ""), p.Type,
                        p.Default.empty() ? "-" : p.Default, p.Help});
    text += Columns(rows);
    if (AnyOnlyWhenChanged(reference))
        text += "\n* written to a form file only when it differs from its default\n";
    return text;
}

std::string ClassListText() {
    std::vector<TRow> rows;
    for (const wb::TPublishedClass* Class : wb::CreatableClasses())
        rows.push_back({Class->Name(), Class->Summary()});
    return "The classes a form file can hold ('wbforms help CLASS' lists the properties of one):\n\n" +
           Columns(rows);
}

std::string ReferenceMarkdown() {
    std::string text =
        "# Form-file reference\n\n"
        "<!-- Made by `wbforms classes --markdown` from the classes' registrations; the build "
        "writes it to build/docs/reference.md and a test checks that this copy is current. -->\n\n"
        "Every class a form file can hold, with its published properties in the order a form file "
        "writes them, the value a new component has, and what each means. `wbforms classes` lists "
        "the classes and `wbforms help CLASS` shows one of them in the terminal; "
        "[form-files.md](form-files.md) describes the format.\n\n"
        "Values are written as a form file writes them: strings in quotes (`''` is empty), lines "
        "as `( ... )`, colours by name (`clNone`: transparent). A property marked * is written "
        "only when it differs from its default, so form files written before it existed keep "
        "their bytes.\n\n"
        "| class | what it is |\n|---|---|\n";
    for (const wb::TPublishedClass* Class : wb::CreatableClasses())
        text += "| [`" + Class->Name() + "`](#" + Anchor(Class->Name()) + ") | " +
                Cell(Class->Summary()) + " |\n";
    text += "\n";
    for (const wb::TPublishedClass* Class : wb::CreatableClasses()) text += MarkdownClass(*Class);
    // Drops the blank line that the last class section ends with, leaving a single trailing
    // newline.
    text.pop_back();
    return text;
}

}  // namespace wbforms_cli
