// wbforms preview FORM -o OUT.png [--component NAME]: the design-time preview of a form file.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Command.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/graphics/DesignSurface.h"
#include "wbforms/graphics/PngFile.h"
#include "wbforms/host/Exception.h"
#include "wbforms/util/WbMiscTools.h"

namespace wbforms_cli {

namespace {

constexpr const char* kUsage =
    "usage: wbforms preview FORM -o OUT.png [--component NAME]\n"
    "\n"
    "Loads the form file FORM and paints it as the form designer shows it: every component\n"
    "paints its own preview in its rectangle, children over their parents, on the form's\n"
    "colour. Of a form with several pages only the first is painted, as render writes only\n"
    "the first. With --component, only the component NAME and what lies inside it are painted.\n"
    "A form without its own Width or Height is as wide or as tall as its components reach.\n"
    "The picture is written as the PNG file OUT.png, replacing a file of that name only once it\n"
    "is complete (a failed write leaves the old file as it was). A picture\n"
    "wider or taller than 8192 pixels is refused. Event handlers named in the form are ignored.\n"
    "Standard error says what was written.\n";

// The largest picture a preview makes, across and down.
constexpr int32_t kLargestSide = 8192;

struct TArguments {
    std::string FormFile;
    std::string Output;
    std::string Component;  // empty: the whole form
};

TArguments ParseArguments(const std::vector<std::string>& args) {
    TArguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--component" || args[i] == "-o") {
            const bool output = args[i] == "-o";
            if (i + 1 == args.size())
                throw UsageError(args[i] + (output ? " needs a file name" : " needs a component name"));
            std::string& value = output ? parsed.Output : parsed.Component;
            if (!value.empty()) throw UsageError(args[i] + " given twice");
            value = args[++i];
        } else {
            TakeFormFile(args[i], parsed.FormFile);
        }
    }
    if (parsed.FormFile.empty()) throw UsageError("no form file given");
    if (parsed.Output.empty()) throw UsageError("no output file given (-o OUT.png)");
    return parsed;
}

// A form file written by hand, or by a program, often leaves out the form's own size: the
// page then is as large as what is on it, as a browser shows it.
void SizeByComponents(wb::TControl& form) {
    auto* container = dynamic_cast<wb::TWinControl*>(&form);
    if (container == nullptr || (form.Width() > 0 && form.Height() > 0)) return;
    int64_t right = 0, bottom = 0;
    for (int32_t i = 0; i < container->ControlCount(); ++i) {
        const wb::TControl& child = *container->Controls(i);
        right = std::max(right, int64_t{child.Left()} + child.Width());
        bottom = std::max(bottom, int64_t{child.Top()} + child.Height());
    }
    const auto clamp = [](int64_t value) { return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX)); };
    form.SetBounds(form.Left(), form.Top(), form.Width() > 0 ? form.Width() : clamp(right),
                   form.Height() > 0 ? form.Height() : clamp(bottom));
}

// The pages after the first lie where they were designed, often over the first: the preview
// shows the one page that render and cgi write.
void KeepFirstPageOnly(const wb::TFormFile& file) {
    WarnOfSeveralPages(file);
    const wb::TWbPage* first = file.FindFirst<wb::TWbPage>();
    const std::vector<wb::TControl*> onForm = file.Form().ControlList();
    for (wb::TControl* control : onForm)
        if (auto* page = dynamic_cast<wb::TWbPage*>(control); page && page != first)
            page->SetParent(nullptr);
}

wb::TControl& ChooseControl(const wb::TFormFile& file, const std::string& name) {
    if (!name.empty()) return ChooseComponent<wb::TControl>(file, name, kPageOrPart);
    KeepFirstPageOnly(file);
    SizeByComponents(file.Form());
    return file.Form();
}

// The control's picture; a control without area, or too large a one, is bad input.
wb::TBitmap Paint(const wb::TFormFile& file, wb::TControl& control) {
    const std::string what = &control == &file.Form() ? std::string("the form") : control.Name();
    const std::string size = std::to_string(control.Width()) + " x " + std::to_string(control.Height());
    if (control.Width() <= 0 || control.Height() <= 0)
        throw wb::Exception(file.FileName() + ": " + what + " is " + size + " pixels: nothing to paint; give it a Width and a Height");
    if (control.Width() > kLargestSide || control.Height() > kLargestSide)
        throw wb::Exception(file.FileName() + ": " + what + " is " + size + " pixels: a preview is at most " +
                            std::to_string(kLargestSide) + " pixels across and down; make it smaller, or "
                            "preview a part with --component");
    try {
        return wb::PaintDesignSurface(control);
    } catch (const wb::Exception& e) {
        throw wb::Exception(file.FileName() + ": " + what + ": " + e.Message());
    }
}

int Run(const std::vector<std::string>& args) {
    const TArguments parsed = ParseArguments(args);
    // The package starts before its forms load, as in the host.
    wb::WbMiscToolsStart();
    wb::TMemoryStream png;
    std::string size;
    try {
        const wb::TFormFile file = wb::TFormFile::Load(parsed.FormFile, CommandReadOptions());
        const wb::TBitmap picture = Paint(file, ChooseControl(file, parsed.Component));
        size = std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) + " pixels";
        wb::SavePngToStream(picture, png);
    } catch (const wb::Exception& e) {
        ReportError(e.Message());
        return kBadInput;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(png.Memory()),
                                 static_cast<size_t>(png.Size()));
    if (!WriteOutputFile(parsed.Output, bytes)) return kBadInput;
    ReportWritten(parsed.Output, size);
    return kSuccess;
}

}  // namespace

extern const Command kPreviewCommand = {
    "preview",
    "paint the design-time preview of a form file as a PNG picture",
    kUsage,
    Run,
};

}  // namespace wbforms_cli
