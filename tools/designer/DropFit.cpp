/*
 * Measures, once per run and in a thread of its own, what each palette control needs when just
 * dropped, then fits dropped controls from those figures. SamplePage builds a form holding one
 * fresh instance of every visible palette class except pages, stacked on a page or, when the page
 * refuses one, in an input form on it. Work opens every engine through FOpener, measures that
 * page, keeps each class's figures with their component pointers cleared, and publishes them under
 * FLock along with FDone. Fit copies a class's figures, points them at the dropped control,
 * combines them across engines and fits the control within its own page.
 */
#include "designer/DropFit.h"

#include <memory>

#include "check/FormFit.h"
#include "check/Interrupts.h"
#include "wbforms/core/WbContainer.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/forms/WbInputForm.h"
#include "wbforms/forms/WbTextArea.h"
#include "wbforms/forms/WbTextInputField.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/Forms.h"
#include "wbforms/host/Palette.h"

namespace wbforms_designer {

namespace {

// The page each control of the palette lies on, one under another; a field that only an input
// form takes lies in one.
struct TSamplePage {
    // The form is on the heap, so Page and Fields stay valid when the sample is returned by value.
    std::unique_ptr<wb::TForm> Form = std::make_unique<wb::TForm>(nullptr);
    wb::TWbPage* Page = nullptr;
    wb::TWbInputForm* Fields = nullptr;
    // Each bottom is where the next control of that holder goes; PlaceIn advances it by the
    // control's height plus a 10 margin.
    int32_t PageBottom = 10;
    int32_t FieldsBottom = 10;
};

template <class T>
T* Make(wb::TForm& form, const std::string& name) {
    auto* made = new T(nullptr);
    form.InsertComponent(made);
    made->SetName(name);
    return made;
}

// Puts Control below the others of Holder; false when Holder refuses it.
bool PlaceIn(wb::TControl& control, wb::TWinControl& holder, int32_t& bottom) {
    // A holder that does not accept the control throws here; false lets SamplePage try the input
    // form next.
    try {
        control.SetParent(&holder);
    } catch (const wb::Exception&) {
        return false;
    }
    // For example, with bottom 10 and a control 25 high, the control goes at top 10 and bottom
    // becomes 45.
    control.SetBounds(10, bottom, control.Width(), control.Height());
    bottom += control.Height() + 10;
    return true;
}

TSamplePage SamplePage() {
    TSamplePage sample;
    sample.Form->SetName("Samples");
    sample.Page = Make<wb::TWbPage>(*sample.Form, "HolderPage");
    sample.Page->SetParent(sample.Form.get());
    sample.Fields = Make<wb::TWbInputForm>(*sample.Form, "HolderFields");
    sample.Fields->SetParent(sample.Page);
    // Names run Sample1, Sample2 and so on; Work keeps only measures whose component name starts
    // with "Sample", which leaves out HolderPage and HolderFields.
    int index = 0;
    for (const wb::TPaletteEntry& entry : wb::Palette()) {
        const wb::TPublishedClass* published = entry.ComponentClass;
        // An entry without a published class or factory cannot make an instance, so it is skipped.
        if (published == nullptr || published->Factory() == nullptr) continue;
        std::unique_ptr<wb::TComponent> made(published->Factory()(nullptr));
        auto* control = dynamic_cast<wb::TWbVisibleComponent*>(made.get());
        // Non-visible components and pages are freed by the unique_ptr on continue; pages are
        // excluded because the sample page is itself the one page measured.
        if (control == nullptr || dynamic_cast<wb::TWbPage*>(control) != nullptr) continue;
        // The form gets the control before the unique_ptr lets go of it.
        sample.Form->InsertComponent(control);
        made.release();
        control->SetName("Sample" + std::to_string(++index));
        if (!PlaceIn(*control, *sample.Page, sample.PageBottom) &&
            !PlaceIn(*control, *sample.Fields, sample.FieldsBottom))
            delete control;
    }
    // For example, with PageBottom 300 and FieldsBottom 100, the input form sits at top 300 and is
    // 110 high, and the page is 430 high.
    sample.Fields->SetBounds(10, sample.PageBottom, 1000, sample.FieldsBottom + 10);
    sample.Page->SetBounds(0, 0, 1200, sample.PageBottom + sample.FieldsBottom + 30);
    return sample;
}

// Nearest TWbPage among the ancestors; nullptr when the control lies on no page, which makes Fit
// return "".
wb::TWbCustomContainer* PageOf(wb::TControl& control) {
    for (wb::TControl* at = control.Parent(); at != nullptr; at = at->Parent())
        if (auto* page = dynamic_cast<wb::TWbPage*>(at)) return page;
    return nullptr;
}

}  // namespace

TDropMeasures::TDropMeasures(TEngineCheck::TOpener Opener) : FOpener(std::move(Opener)) {
    if (!FOpener) FOpener = [](const std::string& name) { return wbcheck::OpenEngine(name); };
}

TDropMeasures::~TDropMeasures() {
    // No thread was started, so there is nothing to interrupt or join.
    if (!FThread.joinable()) return;
    bool done = false;
    {
        const std::lock_guard<std::mutex> lock(FLock);
        done = FDone;
    }
    // FDone is read under the lock because Work sets it; engines are interrupted only while
    // measuring is still under way.
    if (!done) wbcheck::InterruptEngines();
    FThread.join();
}

void TDropMeasures::Start() {
    // A second call does nothing while the thread object is joinable.
    if (!FThread.joinable()) FThread = std::thread([this] { Work(); });
}

void TDropMeasures::Wait() {
    if (FThread.joinable()) FThread.join();
}

std::vector<std::string> TDropMeasures::Engines() const {
    const std::lock_guard<std::mutex> lock(FLock);
    return FDone ? FEngines : std::vector<std::string>();
}

// A failure leaves no figures: drops are fitted in the designer's own browser only, as before.
void TDropMeasures::Work() {
    // Results are built in locals and published together under the lock at the end, so readers
    // never see part of them.
    std::vector<std::string> engines;
    std::map<std::string, std::vector<wbcheck::TMeasure>> byClass;
    try {
        TSamplePage sample = SamplePage();
        std::vector<std::unique_ptr<wbcheck::TEngine>> open;
        for (const std::string& name : wbcheck::EngineNames()) {
            // An engine that fails to open is skipped, so engines lists only opened ones, in the
            // same order as open and as the measures.
            try {
                open.push_back(FOpener(name));
                engines.push_back(name);
            } catch (const wb::Exception&) {
            }
        }
        std::vector<wbcheck::TEngine*> pointers;
        for (const auto& engine : open) pointers.push_back(engine.get());
        wbcheck::TEngineMeasures measures;
        try {
            if (!pointers.empty()) measures = wbcheck::MeasureInEngines(*sample.Page, pointers);
        } catch (const wb::Exception&) {
            measures.clear();
        }
        wbcheck::CloseEngines(open);
        for (const auto& perEngine : measures)
            for (wbcheck::TMeasure m : perEngine) {
                // The class and name are read and the pointer cleared because the sample
                // components end with sample at the end of the try.
                const std::string className = m.Component->ClassName();
                const bool isSample = m.Component->Name().starts_with("Sample");
                m.Component = nullptr;
                if (isSample) byClass[className].push_back(m);
            }
        // No measures means no engine is reported.
        if (measures.empty()) engines.clear();
    } catch (const wb::Exception&) {
        engines.clear();
        byClass.clear();
    }
    const std::lock_guard<std::mutex> lock(FLock);
    FEngines = std::move(engines);
    FByClass = std::move(byClass);
    FDone = true;
}

bool TDropMeasures::Knows(const std::string& ClassName) const {
    const std::lock_guard<std::mutex> lock(FLock);
    const auto found = FByClass.find(ClassName);
    // A class counts only with one measure per engine: with 2 engines measured but 1 measure kept
    // for it, Knows is false.
    return FDone && found != FByClass.end() && found->second.size() == FEngines.size();
}

std::string TDropMeasures::Fit(wb::TControl& Control, const std::function<void()>& Grows) const {
    auto* visible = dynamic_cast<wb::TWbVisibleComponent*>(&Control);
    wb::TWbCustomContainer* page = PageOf(Control);
    if (visible == nullptr || page == nullptr) return {};
    std::vector<wbcheck::TMeasure> perEngine;
    {
        const std::lock_guard<std::mutex> lock(FLock);
        const auto found = FByClass.find(Control.ClassName());
        if (!FDone || found == FByClass.end() || found->second.size() != FEngines.size()) return {};
        // The figures are copied so the lock is released before combining and fitting.
        perEngine = found->second;
    }
    std::vector<const wbcheck::TMeasure*> pointers;
    for (wbcheck::TMeasure& m : perEngine) {
        // The copies are pointed at the dropped control so that CombineEngines and FitComponent
        // act on it.
        m.Component = visible;
        pointers.push_back(&m);
    }
    const wbcheck::TMeasure combined = wbcheck::CombineEngines(pointers);
    // A field that takes a smaller Size keeps its box; any other fit may grow it.
    const bool sized =
        (dynamic_cast<wb::TWbTextInputField*>(visible) != nullptr && combined.FitFirst > 0) ||
        (dynamic_cast<wb::TWbTextArea*>(visible) != nullptr && combined.FitFirst > 0 &&
         combined.FitSecond > 0);
    const bool grows = combined.NaturalW > Control.Width() || combined.NaturalH > Control.Height();
    // Grows runs only when a callback is given, before FitComponent changes the box.
    if (!sized && grows && Grows) Grows();
    return wbcheck::FitComponent(combined, *page);
}

}  // namespace wbforms_designer
