#pragma once

#include <chrono>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "designer/Designer.h"
#include "designer/DropFit.h"
#include "designer/EngineCheck.h"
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

// A part of a control's picture, in the control's pixels.
struct TPicturePart {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// A control's own design-time picture, without its children, as a PNG file's bytes, whole or
// the Part of it; the pixels it does not paint are kUnpainted. Raises wb::Exception for a part
// that is not inside the control, or is empty, or wider or taller than 8192 pixels.
std::string PaintComponentPng(wb::TControl& Control, std::optional<TPicturePart> Part = {});

// The designer's HTTP interface, without the server: a request in, a response out.
//
// Every request may name the page (tab or window) that sends it, in X-Wbforms-Page (letters,
// digits, '-' and '_', at most 64): each page has undo and redo of its own, and the toolbar's
// state (DesignJson.h) is the page's.
//
//   GET  /                          the designer's page (and its script and style sheet)
//   GET  /api/form                  the form: every component with its place and properties;
//                                   with ?places=1 the places alone
//   GET  /api/components?names=A,B  those components with their properties: {components}
//   GET  /api/changes?since=V       what changed after version V: {change, state}, as a change
//                                   answers, or {change: {reload}} when V is too old to tell
//   GET  /api/events?since=V&disk=D held until the form's version passes V or whether the file
//                                   changed on disk is no longer D (0 or 1), at most kEventHold:
//                                   {version, disk}
//   GET  /api/forms                 the form files beside this one: {forms: [NAME.dfm, ...]}
//   GET  /api/palette               the palette pages and their components
//   GET  /api/palette/NAME.bmp      a palette bitmap
//   GET  /api/preview.png           the design surface as the components paint it
//   GET  /api/picture/NAME.png      one control's own picture (see PaintComponentPng), or with
//                                   ?x=&y=&w=&h= a part of it
//   GET  /api/html                  the HTML of the form's first page
//   GET  /api/live.html             the same measured where it loads (see LiveCheck.h)
//
// Every change below may carry {base}: the form's version (state.version) that the page last
// heard of. A change that touches a component changed after it, by another page, is refused
// with 409 {error, stale, changed: [names]} and nothing changes; otherwise its answer holds,
// besides what it touched, every component changed since base (and the names of those gone),
// so the page catches up with what it missed.
//
//   POST /api/create   {class, parent, left, top}   fitted for every engine MeasureForDrops
//                                                    measured, in the same step
//   POST /api/bounds   {name, left, top, width, height} or {bounds: [{name, left, ...}, ...]}
//   POST /api/nudge    {names, dx, dy, dw, dh}       moves and sizes from where they are
//   POST /api/parent   {name, parent, left, top}     into another container
//   POST /api/order    {name, where}                 front, back, forward or backward
//   POST /api/property {name or names, property, value}   one step for all the names; on a
//                                                    Latin-1 form a text beyond it is refused: 422
//                                                    {error, character, code, component,
//                                                    property, markup}
//   POST /api/delete   {name} or {names}
//   POST /api/copy     {names}                       answers {text}, which paste takes
//   POST /api/paste    {text, parent, dx, dy, keepNames}   keepNames: a cut is pasted
//   POST /api/undo     {}                            the page's own last step
//   POST /api/redo     {}
//   POST /api/recovery {file, recover}               takes or discards a rescue file
//   POST /api/save     {overwrite, as}               409 {conflict} when the file changed, or
//                                                    when the file named by as (NAME.dfm beside
//                                                    this one) is there
//   POST /api/reload   {}                            the form as the file on disk holds it
//   POST /api/open     {file, discard}               designs NAME.dfm beside this one instead;
//                                                    409 {unsaved} when changes would be lost
//   POST /api/measure  {version, figures}            the departures of the live page from the
//                                                    design: {page, left, top, departures, notes}
//                                                    or {stale} for a page of an older version
//   POST /api/fit      {version, figures, names, join}  fits the named components (join: as
//                                                    part of the page's last step), or
//                      {version, figures, all, again} one round of fitting all; answers
//                                                    {change, state, report, agrees, again},
//                                                    409 {stale} for an older version
//   POST /api/engines  {fit}                         checks (with fit: fits) the form as it is in
//                                                    every installed browser engine, in a thread
//                                                    of its own; 409 while one is under way
//   GET  /api/engines                                what that check is doing or found: {state:
//                                                    idle, running, done or failed, progress,
//                                                    version, current, engines, missing,
//                                                    departures: [{engine, name, text, designed,
//                                                    cell, content}], fitted, report, agrees,
//                                                    error, dropsFitFor: the engines a drop is
//                                                    fitted for}
//   POST /api/engines/apply {}                       takes a finished fit into the form, one
//                                                    step; 409 when the form changed since
//
// Bodies are JSON in UTF-8; a Latin-1 form's texts are converted both ways, a UTF-8 form's
// (a page declares Charset = 'UTF-8') go as they are (see TTextCoding). A change
// answers {change, state}: change holds only the components it touched (each with its place
// and properties) and the names of those it removed, so an answer's size follows the change,
// not the form. A refused change answers 422 with {error: message} and the form stays as it
// was. Not thread-safe: the server calls it from one thread.
class TDesignApi {
public:
    // How long GET /api/events waits for news: well within the server's deadline of a request.
    static constexpr std::chrono::milliseconds kEventHold{5000};

    // Painter may be empty: the surface then has no preview picture. Opener opens the browser
    // engines of a check in every engine (see TEngineCheck).
    TDesignApi(TDesigner& Designer, TPreviewPainter Painter,
               TEngineCheck::TOpener Opener = {});

    // Target is the path with its query, as sent; Page names the page that asks (see above).
    THttpResponse Handle(const std::string& Method, const std::string& Target,
                         const std::string& Body, const std::string& Page = "");
    // The same for a request the server read: its decoded path and query, and X-Wbforms-Page.
    THttpResponse Handle(const wbhttp::THttpRequest& Request);

    // Measures what each palette control needs in every installed engine, in a thread of its
    // own, so that a drop is fitted for all of them at once (see TDropMeasures): once a page
    // first waits for news (GET /api/events), that is once it has shown the form, so that the
    // browsers starting do not hold up its first load. The command asks for it as it starts;
    // until the figures are there, a drop is fitted in the page's own browser only.
    void MeasureForDrops();

    // Whether a page that last heard of the form at Version (and of the file on disk as Disk)
    // has news waiting: a held GET /api/events is answered then.
    bool News(int64_t Version, bool Disk);

private:
    THttpResponse Get(const wbhttp::THttpRequest& Request);
    THttpResponse Post(const std::string& Path, const std::string& Body);
    THttpResponse Preview();
    THttpResponse Picture(const std::string& Name, const wbhttp::THttpRequest& Request);
    THttpResponse Html();
    THttpResponse LiveHtml();
    THttpResponse Changes(const wbhttp::THttpRequest& Request);
    THttpResponse Components(const wbhttp::THttpRequest& Request);
    THttpResponse Events(const wbhttp::THttpRequest& Request);
    THttpResponse Forms();
    THttpResponse Measured(bool Fitting, const nlohmann::json& Request,
                           std::optional<int64_t> Base);
    THttpResponse Measure(const std::string& Figures);
    THttpResponse Fit(const nlohmann::json& Request, const std::string& Figures,
                      std::optional<int64_t> Base);
    THttpResponse Change(const std::string& Path, const nlohmann::json& Request,
                         std::optional<int64_t> Base);
    THttpResponse Files(const std::string& Path, const nlohmann::json& Request,
                        std::optional<int64_t> Base);
    THttpResponse Engines();
    THttpResponse StartEngines(const nlohmann::json& Request);
    THttpResponse ApplyEngineFit(std::optional<int64_t> Base);
    TChange SetProperty(const nlohmann::json& Request);
    THttpResponse Answer(const TChange& Change, std::optional<int64_t> Base);
    std::string Beside(const std::string& Name) const;

    TDesigner& FDesigner;
    TPreviewPainter FPainter;
    TLiveFitter FFitter;
    TEngineCheck FEngines;
    TDropMeasures FDropMeasures;
    bool FDropsWanted = false;
    int64_t FPreviewRevision = 0;
    std::string FPreview;
    // The page the request in hand came from.
    std::string FPage;
};

}  // namespace wbforms_designer
