// The cost of painting the design-time preview of a whole form: 50 components of every kind on
// a page, most of them with text, painted into one picture as the designer shows them. The
// first text loads its faces; the figures are for a warm process, where a designer repaints.
#include <benchmark/benchmark.h>

#include <string>

#include "wbforms/content/WbImage.h"
#include "wbforms/content/WbImageMap.h"
#include "wbforms/content/WbJavaApplet.h"
#include "wbforms/content/WbText.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/core/WbPanel.h"
#include "wbforms/forms/WbCheckBox.h"
#include "wbforms/forms/WbDropDownlist.h"
#include "wbforms/forms/WbInputForm.h"
#include "wbforms/forms/WbListBox.h"
#include "wbforms/forms/WbRadioButton.h"
#include "wbforms/forms/WbSubmitButton.h"
#include "wbforms/forms/WbTextArea.h"
#include "wbforms/forms/WbTextInputField.h"
#include "wbforms/graphics/DesignSurface.h"
#include "wbforms/graphics/PngFile.h"
#include "wbforms/host/Forms.h"

namespace {

using namespace wb;

// Passes the form to the constructor, names each component "C" followed by the count after
// incrementing it, so the first is C1, names stay unique and count ends as the number made; only
// position is set, so callers wanting a size call SetBounds.
template <class T>
T* Add(TForm& form, TWinControl& parent, int& count, int32_t left, int32_t top) {
    auto* component = new T(&form);
    component->SetName("C" + std::to_string(++count));
    component->SetParent(&parent);
    component->SetLeft(left);
    component->SetTop(top);
    return component;
}

// A page of 50 components: texts in three faces and several sizes and styles, a form with every
// kind of control holding text, panels, images with image maps and applets.
struct OrderForm {
    TForm form;
    int count = 0;

    // Adds 50 components in all: page 1, texts 12, input form 1, its 26 controls, panels 4, images
    // 2 with one image map each, applets 2.
    OrderForm() {
        form.SetBounds(0, 0, 1000, 760);
        auto* page = Add<TWbPage>(form, form, count, 8, 8);
        page->SetBounds(8, 8, 980, 740);
        page->SetBackGroundColor(clWhite);
        for (int i = 0; i < 12; ++i) {
            // Texts go four to a row, 240 apart, rows 70 apart: i = 5 lands at 250, 80. The third
            // row ends at 150 + 60 = 210, above the input form at 230.
            auto* text = Add<TWbText>(form, *page, count, 10 + (i % 4) * 240, 10 + (i / 4) * 70);
            // Keeps the place Add set and gives the text its size of 230 by 60.
            text->SetBounds(text->Left(), text->Top(), 230, 60);
            text->WriteText(TStringList{"Order <B>number</B> " + std::to_string(i), "Delivery within a week",
                                        "Prices include tax"});
            // Faces cycle every three texts, sizes 1 to 4 every four, and bold on even i: text 4
            // is COURIER NEW, size 1, bold, centred.
            text->GetFont()->SetPrimaryFont(i % 3 == 0 ? "ARIAL" : i % 3 == 1 ? "COURIER NEW" : "MS Sans Serif");
            text->GetFont()->SetFontSize(1 + i % 4);
            text->GetFont()->SetBold(i % 2 == 0);
            text->SetAlign(i % 3 == 0 ? taLeft : i % 3 == 1 ? taCenter : taRight);
        }
        // Its controls take the input form as parent, so their places count from its corner.
        auto* order = Add<TWbInputForm>(form, *page, count, 10, 230);
        order->SetBounds(10, 230, 600, 500);
        order->SetBackGroundColor(clSilver);
        for (int i = 0; i < 5; ++i)
            Add<TWbTextInputField>(form, *order, count, 10, 10 + i * 30)->SetValue("Field value " + std::to_string(i));
        for (int i = 0; i < 3; ++i) {
            auto* area = Add<TWbTextArea>(form, *order, count, 150 + i * 150, 10);
            area->SetBounds(area->Left(), 10, 140, 140);
            area->SetColumns(15);
            area->SetValue(TStringList{"first line", "second line", "third line of the note"});
        }
        for (int i = 0; i < 5; ++i) Add<TWbCheckBox>(form, *order, count, 10 + i * 30, 170)->SetChecked(i % 2 == 0);
        for (int i = 0; i < 5; ++i) Add<TWbRadioButton>(form, *order, count, 170 + i * 30, 170)->SetChecked(i == 2);
        for (int i = 0; i < 3; ++i) {
            auto* list = Add<TWbDropDownlist>(form, *order, count, 10 + i * 140, 210);
            list->SetOptions(TStringList{"s=Small", "m=Medium", "l=Large"});
            list->SetSelected(i);
        }
        for (int i = 0; i < 3; ++i)
            Add<TWbListBox>(form, *order, count, 10 + i * 200, 250)
                ->SetOptions(TStringList{"a=Apples", "b=Bananas", "c=Cherries", "d=Dates"});
        for (int i = 0; i < 2; ++i) Add<TWbSubmitButton>(form, *order, count, 10 + i * 80, 340)->Setvalue("Send");
        for (int i = 0; i < 4; ++i) {
            auto* panel = Add<TWbPanel>(form, *page, count, 620, 230 + i * 85);
            panel->SetBounds(620, 230 + i * 85, 170, 80);
            panel->SetBackGroundColor(i == 0 ? clYellow : WbTransparentColor);
        }
        for (int i = 0; i < 2; ++i) {
            auto* image = Add<TWbImage>(form, *page, count, 800, 230 + i * 120);
            // Made by hand because its parent is the image, but numbered with the same count so
            // its name stays unique.
            auto* area = new TWbImageMap(&form);
            area->SetName("C" + std::to_string(++count));
            area->SetParent(image);
            area->SetBounds(10, 10, 50, 25);
        }
        // Applets and images are placed but get no text, so they add no faces to load.
        for (int i = 0; i < 2; ++i) Add<TWbJavaApplet>(form, *page, count, 620 + i * 180, 570)->SetBounds(620 + i * 180, 570, 170, 150);
    }
};

void BM_PaintFormPreview(benchmark::State& state) {
    OrderForm order;
    // The bitmap takes the form's 1000 by 760 and is painted over in every round, so the loop
    // times painting alone.
    TBitmap surface(order.form.Width(), order.form.Height());
    PaintDesignSurface(order.form, surface);  // loads the faces
    for (auto _ : state) {
        PaintDesignSurface(order.form, surface);
        benchmark::DoNotOptimize(surface.ScanLine(0));
    }
    // order.count is 50 here, shown beside the time so the cost per component can be read off.
    state.counters["components"] = order.count;
}
BENCHMARK(BM_PaintFormPreview)->Unit(benchmark::kMillisecond);

// What the preview command adds: the picture as a PNG file in memory.
void BM_PaintAndEncodePreview(benchmark::State& state) {
    OrderForm order;
    // The picture of this first paint is thrown away; only the face loading is wanted before
    // timing.
    PaintDesignSurface(order.form);
    for (auto _ : state) {
        TMemoryStream png;
        // Here each round makes a new picture, paints it and encodes it into a new stream, so the
        // difference from BM_PaintFormPreview is the encoding plus making the picture.
        SavePngToStream(PaintDesignSurface(order.form), png);
        benchmark::DoNotOptimize(png.Memory());
    }
}
BENCHMARK(BM_PaintAndEncodePreview)->Unit(benchmark::kMillisecond);

}  // namespace

// The library's own main, which reads the usual --benchmark_ flags such as --benchmark_filter.
BENCHMARK_MAIN();
