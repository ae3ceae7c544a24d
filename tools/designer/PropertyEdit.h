#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "wbforms/host/TComponent.h"

namespace wbforms_designer {

// A value the object inspector gives a property: a number (Integer, Color, Enumeration by
// index), a Boolean, a text (String, Event handler name, Enumeration or Color by name) or lines
// (Strings).
using TPropertyValue = std::variant<int64_t, bool, std::string, std::vector<std::string>>;

// Sets the published property Path of Component (dotted through owned objects, Font.Size; a
// string list also as Lines.Strings) through its setter. Colours are taken by name (clWhite),
// as a decimal or $hexadecimal number, or as #RRGGBB; enumerations by name or index; events by
// the handler's name (empty clears). Raises wb::Exception naming the component and the property
// for an unknown property and for a value of the wrong kind or out of range.
void SetPath(wb::TComponent& Component, const std::string& Path, const TPropertyValue& Value);

}  // namespace wbforms_designer
