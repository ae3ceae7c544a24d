#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wbforms_designer {

// An object of a form file in canonical text: where its block lies, what it holds itself and
// where it stands among its parent's objects. The designer reads its changes off the text: two
// texts differ in an object exactly when its own lines, its parent or its place differ.
struct TTextObject {
    std::string Name;
    std::string ClassName;
    std::string Parent;  // empty for the form
    int Depth = 0;
    int Index = 0;       // among the objects of its parent
    size_t Begin = 0;    // the "object" line
    size_t End = 0;      // after the "end" line
    std::string Own;     // its header and property lines, without its nested objects
};

// The objects of a canonical form file, in file order (the form first).
std::vector<TTextObject> ParseFormText(std::string_view Text);

struct TTextDiff {
    std::vector<std::string> Changed;  // new or different, in the new text's order
    std::vector<std::string> Removed;
};

TTextDiff DiffFormTexts(const std::vector<TTextObject>& Before,
                        const std::vector<TTextObject>& After);

// The blocks of the named objects (names compared without regard to case) as a fragment at
// depth 0; an object inside another named one comes with it and not again.
std::string CopyFragment(std::string_view Text, const std::vector<TTextObject>& Objects,
                         const std::vector<std::string>& Names);

// Text with Fragment's objects put at the end of Parent's objects: every object renamed by
// NewName(class name), each top-level object's Left and Top moved by Dx, Dy. Gives the new
// names of the top-level objects.
std::string InsertFragment(std::string_view Text, const std::vector<TTextObject>& Objects,
                           std::string_view Fragment, const std::string& Parent, int32_t Dx,
                           int32_t Dy, const std::vector<std::string>& TakenNames,
                           std::vector<std::string>& NewNames);

enum class TOrder { Front, Back, Forward, Backward };

// Text with the named object's block moved among its parent's objects: the last (front), the
// first (back), one later or one earlier. The text is unchanged when the object stands there.
std::string ReorderObject(std::string_view Text, const std::vector<TTextObject>& Objects,
                          const std::string& Name, TOrder Where);

}  // namespace wbforms_designer
