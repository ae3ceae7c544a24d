/*
 * Holds an ordered list of text lines in a vector<string>, with indexed access that throws
 * EStringListError outside the valid range. Assign copies the lines of any other TStrings and
 * passes every other source to TPersistent's refusal. Text joins the lines with a newline after
 * each one.
 */
#include "wbforms/host/TStrings.h"

#include <algorithm>

#include "wbforms/host/Exception.h"

namespace wb {

void TStrings::CheckIndex(int32_t Index, int32_t Limit) const {
    if (Index < 0 || Index >= Limit) throw EStringListError(Index);
}

const std::string& TStrings::Get(int32_t Index) const {
    CheckIndex(Index, Count());
    return FLines[static_cast<size_t>(Index)];
}

void TStrings::Put(int32_t Index, std::string Line) {
    CheckIndex(Index, Count());
    FLines[static_cast<size_t>(Index)] = std::move(Line);
}

int32_t TStrings::Add(std::string Line) {
    FLines.push_back(std::move(Line));
    return Count() - 1;
}

// Index == Count() appends, as with TList.
void TStrings::Insert(int32_t Index, std::string Line) {
    CheckIndex(Index, Count() + 1);
    FLines.insert(FLines.begin() + Index, std::move(Line));
}

void TStrings::Delete(int32_t Index) {
    CheckIndex(Index, Count());
    FLines.erase(FLines.begin() + Index);
}

// The comparison is exact and case-sensitive, and the first match wins.
int32_t TStrings::IndexOf(const std::string& Line) const {
    const auto found = std::find(FLines.begin(), FLines.end(), Line);
    return found == FLines.end() ? -1 : static_cast<int32_t>(found - FLines.begin());
}

// The overload is chosen by the dynamic type of Source, so a TStrings passed as a TPersistent
// still has its lines copied.
void TStrings::Assign(const TPersistent& Source) {
    if (const auto* source = dynamic_cast<const TStrings*>(&Source))
        Assign(*source);
    else
        TPersistent::Assign(Source);
}

void TStrings::Assign(const TStrings& Source) {
    // Assigning a list to itself is skipped, so the lines are not copied onto themselves.
    if (&Source != this) FLines = Source.FLines;
}

// Every line, the last one included, ends with '\n': {"a", "b"} gives "a\nb\n", and an empty list
// gives "".
std::string TStrings::Text() const {
    std::string text;
    for (const auto& line : FLines) {
        text += line;
        text += '\n';
    }
    return text;
}

TStringList::TStringList(std::initializer_list<std::string> Lines) {
    for (const auto& line : Lines) Add(line);
}

}  // namespace wb
