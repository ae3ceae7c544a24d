#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "designer/Designer.h"
#include "wbforms/graphics/Graphics.h"

namespace wbforms_designer {

// The form as the designer's page sees it, in JSON: texts in UTF-8 (a Latin-1 form's converted,
// see TTextCoding), every component with its
// place and its published properties in their declared order.

// A colour as the inspector shows it: its name (clWhite), or $00BBGGRR when it has none.
std::string ColorText(wb::TColor Color);

// {name, class, parent, index, left, top, width, height, control, acceptsControls,
// properties: [{name, kind, value, ...}]}; index is the place among the parent's controls.
// Without Properties, the place alone: what the surface and the tree show.
nlohmann::json ComponentJson(const wb::TComponent& Component, const TTextCoding& Coding,
                             bool Properties = true);

// What the toolbar shows to the page Page: {file, modified, exists, canUndo, canRedo, undo,
// redo (what they would do), revision, version, disk (the file changed on disk), recoveries:
// [{file, time}], utf8 (the form's texts are UTF-8), warning (what reading the file said of a
// Latin-1 form whose text looks like UTF-8, or "")}.
nlohmann::json StateJson(TDesigner& Designer, const std::string& Page);

// {file, form, face, state, preview, components}: parents before their children, then the
// non-visual components; each with its properties, or (without Properties) its place alone,
// which keeps a form of thousands of components quick to read.
nlohmann::json FormJson(TDesigner& Designer, const std::string& Page, bool Preview,
                        bool Properties = true);

// {pages: [{name, components: [{class, bitmap, image}]}]}
nlohmann::json PaletteJson();

// Only what changed: the components the change touched, as the surface and the inspector show
// them, and the names of the ones that are gone. With Base (the version the page last heard of)
// it brings along what other pages changed since (elsewhere), to be shown anew, or {reload}
// when the designer no longer knows (the page reads the whole form).
nlohmann::json ChangeJson(const TDesigner& Designer, const TChange& Change,
                          std::optional<int64_t> Base);

}  // namespace wbforms_designer
