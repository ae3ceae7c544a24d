#pragma once

#include <cstdint>
#include <functional>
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

// Fragment (objects at depth 0, as Copy gives them) with every object named anew and its
// top-level objects' Left and Top moved by Dx, Dy. An object gets the first name of its class's
// kind (WbText1, WbText2, ...) that IsTaken refuses; with KeepNames it keeps its own name
// unless IsTaken says that one is taken. Gives the names of the top-level objects in NewNames.
std::string RenameFragment(std::string_view Fragment, int32_t Dx, int32_t Dy,
                           const std::function<bool(const std::string&)>& IsTaken, bool KeepNames,
                           std::vector<std::string>& NewNames);

enum class TOrder { Front, Back, Forward, Backward };

}  // namespace wbforms_designer
