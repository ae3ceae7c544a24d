#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "designer/Designer.h"
#include "designer/LiveCheck.h"
#include "http/HttpServer.h"
#include "wbforms/graphics/Graphics.h"

namespace wbforms_designer {

using THttpResponse = wbhttp::THttpAnswer;

// Paints the form's design surface as a PNG file's bytes.
using TPreviewPainter = std::function<std::string(wb::TForm& Form)>;

// The design surface as `wbforms preview` paints it: every component's own paint, children over
// their parents, on the form's colour. Raises wb::Exception for a form without area or wider or
// taller than 8192 pixels.
std::string PaintPreviewPng(wb::TForm& Form);

// Where a control's picture shows what lies under it: the pixels its paint left alone. The page
// takes this colour out of the picture.
inline constexpr wb::TColor kUnpainted = wb::RGB(1, 254, 3);

// A control's own design-time picture, without its children, as a PNG file's bytes; the pixels
// it does not paint are kUnpainted. Raises wb::Exception for a control without area or wider or
// taller than 8192 pixels.
std::string PaintComponentPng(wb::TControl& Control);

// The designer's HTTP interface, without the server: a request in, a response out.
//
//   GET  /                          the designer's page (and its script and style sheet)
//   GET  /api/form                  the form: every component with its place and properties
//   GET  /api/palette               the palette pages and their components
//   GET  /api/palette/NAME.bmp      a palette bitmap
//   GET  /api/preview.png           the design surface as the components paint it
//   GET  /api/picture/NAME.png      one control's own picture (see PaintComponentPng)
//   GET  /api/html                  the HTML of the form's first page
//   GET  /api/live.html             the same measured where it loads (see LiveCheck.h)
//
// Every change below may carry {base}: the form's version (state.version) that the page last
// heard of. A change that touches a component changed after it, by another page, is refused
// with 409 {error, stale, changed: [names]} and nothing changes; otherwise its answer holds,
// besides what it touched, every component changed since base (and the names of those gone),
// so the page catches up with what it missed.
//
//   POST /api/create   {class, parent, left, top}
//   POST /api/bounds   {name, left, top, width, height} or {bounds: [{name, left, ...}, ...]}
//   POST /api/nudge    {names, dx, dy, dw, dh}       moves and sizes from where they are
//   POST /api/parent   {name, parent, left, top}     into another container
//   POST /api/order    {name, where}                 front, back, forward or backward
//   POST /api/property {name, property, value}
//   POST /api/delete   {name} or {names}
//   POST /api/copy     {names}                       answers {text}, which paste takes
//   POST /api/paste    {text, parent, dx, dy}
//   POST /api/undo     {}
//   POST /api/redo     {}
//   POST /api/recovery {recover}                     takes or discards FORM.unsaved
//   POST /api/save     {overwrite}                   409 {conflict} when the file changed
//   POST /api/measure  {version, figures}            the departures of the live page from the
//                                                    design: {page, left, top, departures, notes}
//                                                    or {stale} for a page of an older version
//   POST /api/fit      {version, figures, names}     fits the named components, or
//                      {version, figures, all, again} one round of fitting all; answers
//                                                    {change, state, report, agrees, again},
//                                                    409 {stale} for an older version
//
// Bodies are JSON in UTF-8; the form's texts are Latin-1 and are converted both ways (a
// character beyond Latin-1 is refused). A change answers {change, state}: change holds only
// the components it touched (each with its place and properties) and the names of those it
// removed, so an answer's size follows the change, not the form. A refused change answers
// 422 with {error: message} and the form stays as it was. Not thread-safe: the server calls it
// under one lock.
class TDesignApi {
public:
    // Painter may be empty: the surface then has no preview picture.
    TDesignApi(TDesigner& Designer, TPreviewPainter Painter);

    THttpResponse Handle(const std::string& Method, const std::string& Path,
                         const std::string& Body);

private:
    THttpResponse Get(const std::string& Path);
    THttpResponse Post(const std::string& Path, const std::string& Body);
    THttpResponse Preview();
    THttpResponse Picture(const std::string& Name);
    THttpResponse Html();
    THttpResponse LiveHtml();
    THttpResponse Measured(bool Fitting, const nlohmann::json& Request,
                           std::optional<int64_t> Base);
    THttpResponse Measure(const std::string& Figures);
    THttpResponse Fit(const nlohmann::json& Request, const std::string& Figures,
                      std::optional<int64_t> Base);
    THttpResponse Change(const std::string& Path, const nlohmann::json& Request,
                         std::optional<int64_t> Base);

    TDesigner& FDesigner;
    TPreviewPainter FPainter;
    TLiveFitter FFitter;
    int64_t FPreviewRevision = 0;
    std::string FPreview;
};

}  // namespace wbforms_designer
