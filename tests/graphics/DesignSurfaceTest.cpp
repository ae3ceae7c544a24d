/*
 * Checks PaintDesignSurface, which paints a form or a single control, with its children, into a
 * bitmap. The Painter controls fill a huge rectangle in one colour and record their canvas origin
 * and paint count. Each pixel of the result therefore tells which control the surface let paint
 * there, and the recorded origin tells where its canvas was set up. Picture turns the bitmap into
 * rows of characters through kLegend.
 */
#include "wbforms/graphics/DesignSurface.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/Surface.h"
#include "wbforms/host/Forms.h"

namespace wb {
namespace {

using test::Picture;

// A control that paints far beyond its own rectangle in one colour, and notes where its canvas
// was set up: what it shows of itself is what the surface let it paint.
template <class Base>
class Painter : public Base {
public:
    Painter(TComponent* owner, TColor color) : Base(owner), FColor(color) {}

    void paint() override {
        TCanvas& canvas = this->Canvas();
        // Read before drawing, in the surface's pixel coordinates; the tests compare it with where
        // the control lands in the picture.
        origin = canvas.Origin();
        canvas.Brush().SetColor(FColor);
        // Far larger than any control here, so every edge seen in a picture comes from the
        // clipping the surface sets up.
        canvas.FillRect(Rect(-1000, -1000, 1000, 1000));
        ++paints;
    }

    TPoint origin;
    int paints = 0;

private:
    TColor FColor;
};

using WindowPainter = Painter<TCustomControl>;
using LightPainter = Painter<TGraphicControl>;

// Creates a painter with the form as owner and places it under parent, with left and top relative
// to that parent.
template <class T>
T* Place(TForm& form, TWinControl& parent, TColor color, int32_t left, int32_t top, int32_t width, int32_t height) {
    auto* control = new T(&form, color);
    control->SetParent(&parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// Silver is what the surface shows where no control paints, as the 100 silver pixels of a bare 10
// by 10 form show.
const std::map<TColor, char> kLegend = {
    {clSilver, '.'}, {clRed, 'r'}, {clBlue, 'b'}, {clLime, 'g'}, {clYellow, 'y'}, {clBlack, '#'}};

TEST(DesignSurface, ChildrenLieOverTheirParentsEachInItsOwnRectangle) {
    TForm form;
    form.SetBounds(100, 100, 12, 8);  // the form's own place on the screen does not count
    auto* outer = Place<WindowPainter>(form, form, clRed, 1, 1, 8, 6);
    auto* inner = Place<WindowPainter>(form, *outer, clBlue, 2, 1, 9, 2);  // sticks out of outer
    auto* light = Place<LightPainter>(form, *outer, clYellow, 4, 4, 2, 1);
    auto* sibling = Place<WindowPainter>(form, form, clLime, 7, 3, 4, 4);  // later: over outer
    const TBitmap picture = PaintDesignSurface(form);
    // Outer covers columns 1 to 8 and rows 1 to 6. Inner starts at (1+2, 1+1) = (3, 2), and its
    // width of 9 would reach column 11 but is cut at outer's last column, 8. Sibling covers
    // columns 7 to 10 over both, and yellow lands at (5, 5).
    EXPECT_EQ(Picture(picture, kLegend), (std::vector<std::string>{
                                             "............",
                                             ".rrrrrrrr...",
                                             ".rrbbbbbb...",
                                             ".rrbbbbgggg.",
                                             ".rrrrrrgggg.",
                                             ".rrrryygggg.",
                                             ".rrrrrrgggg.",
                                             "............",
                                         }));
    // Origins ignore the form's screen place at (100, 100); each is the sum of the offsets of the
    // control and its parents.
    EXPECT_EQ(outer->origin.X, 1);
    EXPECT_EQ(inner->origin.X, 3);
    EXPECT_EQ(inner->origin.Y, 2);
    EXPECT_EQ(light->origin.X, 5);
    EXPECT_EQ(sibling->origin.Y, 3);
    // Every canvas is handed back after its paint.
    for (TCustomControl* control : {static_cast<TCustomControl*>(outer), static_cast<TCustomControl*>(inner)})
        EXPECT_EQ(control->Canvas().Bitmap(), nullptr);
    EXPECT_EQ(light->Canvas().Bitmap(), nullptr);
}

TEST(DesignSurface, AControlPaintsAtTheCornerItIsGiven) {
    TForm form;
    auto* outer = Place<WindowPainter>(form, form, clRed, 50, 60, 4, 3);
    Place<WindowPainter>(form, *outer, clBlue, 1, 1, 2, 1);
    // Painted on its own, the control gets a bitmap of just its size, and its own left and top of
    // (50, 60) are not used.
    const TBitmap alone = PaintDesignSurface(*outer);
    EXPECT_EQ(Picture(alone, kLegend), (std::vector<std::string>{"rrrr", "rbbr", "rrrr"}));

    TBitmap larger = test::Filled(6, 4, clBlack);
    // The control's corner goes to (3, 2) of a 6 by 4 bitmap, so only 3 columns and 2 rows of it
    // fit, and inner's first column lands at x = 4.
    PaintDesignSurface(*outer, larger, Point(3, 2));
    EXPECT_EQ(Picture(larger, kLegend), (std::vector<std::string>{"######", "######", "###rrr", "###rbb"}));
}

TEST(DesignSurface, ControlsWithoutAreaOrOutOfSightAreNotPainted) {
    TForm form;
    form.SetBounds(0, 0, 10, 10);
    auto* empty = Place<WindowPainter>(form, form, clRed, 1, 1, 0, 5);
    auto* insideEmpty = Place<WindowPainter>(form, *empty, clBlue, 0, 0, 3, 3);
    auto* negative = Place<WindowPainter>(form, form, clRed, 1, 1, -4, 5);
    auto* outside = Place<WindowPainter>(form, form, clRed, 20, 1, 5, 5);
    // Its place on the form is 20 - 18 = 2, inside the form, yet it is not painted because its
    // parent is out of sight.
    auto* insideOutside = Place<WindowPainter>(form, *outside, clBlue, -18, 0, 3, 3);
    // Left plus width lies far beyond the int32_t range, and the control must still not be
    // painted.
    auto* far = Place<WindowPainter>(form, form, clRed, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
    const TBitmap picture = PaintDesignSurface(form);
    EXPECT_EQ(test::CountColor(picture, clSilver), 100);
    for (WindowPainter* control : {empty, insideEmpty, negative, outside, insideOutside, far})
        EXPECT_EQ(control->paints, 0);
    EXPECT_TRUE(PaintDesignSurface(*empty).Empty());
}

class FailingPainter : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    void paint() override { throw std::runtime_error("paint failed"); }
};

// A control on a page that declares UTF-8 paints with a canvas that draws UTF-8, whatever lies
// between; elsewhere its canvas draws Latin-1.
TEST(DesignSurface, ControlsOfAUtf8PageDrawUtf8Text) {
    struct TUtf8Page : TCustomControl {
        using TCustomControl::TCustomControl;
        bool TextIsUtf8() const override { return true; }
    };
    struct TNoting : TGraphicControl {
        using TGraphicControl::TGraphicControl;
        void paint() override { utf8 = Canvas().TextUtf8(); }
        bool utf8 = false;
    };
    TForm form;
    form.SetBounds(0, 0, 100, 100);
    TUtf8Page page(&form);
    page.SetParent(&form);
    page.SetBounds(0, 0, 100, 50);
    TCustomControl inner(&form);
    inner.SetParent(&page);
    inner.SetBounds(0, 0, 100, 50);
    TNoting onPage(&form);
    onPage.SetParent(&inner);
    onPage.SetBounds(0, 0, 10, 10);
    TNoting elsewhere(&form);
    elsewhere.SetParent(&form);
    elsewhere.SetBounds(0, 60, 10, 10);
    PaintDesignSurface(form);
    EXPECT_TRUE(onPage.utf8);
    EXPECT_FALSE(elsewhere.utf8);
}

TEST(DesignSurface, AFailedPaintHandsTheCanvasBack) {
    TForm form;
    form.SetBounds(0, 0, 5, 5);
    auto* failing = new FailingPainter(&form);
    failing->SetParent(&form);
    failing->SetBounds(0, 0, 5, 5);
    EXPECT_THROW(PaintDesignSurface(form), std::runtime_error);
    EXPECT_EQ(failing->Canvas().Bitmap(), nullptr);
}

}  // namespace
}  // namespace wb
