/*
 * Tests of the behaviour every TWbVisibleComponent shares: default size and the edge clamp,
 * refusal of bad placements, transparent components showing the nearest colour, HTML lists copied
 * into the component, and put() firing OnBeforePut before any property is read, checked for each
 * component type. They also check that repaint requests reach the surface only while the form is
 * designing, and that the generic design-time preview paints the name on the background colour
 * inside a dashed outline, the same way each time.
 */
#include "wbforms/core/WbVisibleComponent.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "support/Probe.h"
#include "support/Surface.h"
#include "wbforms/content/WbImage.h"
#include "wbforms/content/WbImageMap.h"
#include "wbforms/content/WbJavaApplet.h"
#include "wbforms/content/WbText.h"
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
#include "wbforms/host/Exception.h"

namespace wb {
namespace {

using test::LogEvents;
using test::Place;
using test::TProbe;

TEST(TWbVisibleComponent, Defaults) {
    TForm form;
    TWbVisibleComponent component(&form);
    EXPECT_EQ(component.Width(), 300);
    EXPECT_EQ(component.Height(), 300);
    // The constructor's sizing passed the edge clamp, as every new component's does.
    EXPECT_EQ(component.Left(), 1);
    EXPECT_EQ(component.Top(), 1);
    // A new component is transparent and so shows an ancestor's colour, as a later test traces.
    EXPECT_TRUE(component.IsBackgroundTransparent());
    EXPECT_EQ(component.Align(), taLeft);
    EXPECT_EQ(component.GetHTMLBefore().Count() + component.GetHTMLInside().Count() +
                  component.GetHTMLAfter().Count(),
              0);
    // A component that is only constructed has no container.
    EXPECT_FALSE(component.GetContainer());
}

TEST(TWbVisibleComponent, EdgeClampSparesOnlyThePage) {
    TForm form;
    auto* text = new TProbe(&form);
    auto* page = new TWbPage(&form);
    EXPECT_EQ(page->Left(), 0);  // a new page was never clamped
    EXPECT_EQ(page->Top(), 0);
    // The clamp raises any position below 1 to 1: left 0 and top -5 here, and left -100 below, all
    // become 1.
    text->SetBounds(0, -5, 10, 10);
    page->SetBounds(0, -5, 10, 10);
    EXPECT_EQ((std::array{text->Left(), text->Top(), text->Width(), text->Height()}),
              (std::array{1, 1, 10, 10}));
    // The page keeps both values, the negative top included.
    EXPECT_EQ((std::array{page->Left(), page->Top()}), (std::array{0, -5}));
    text->SetLeft(-100);
    text->SetWidth(-20);  // sizes pass unchanged, even negative ones
    EXPECT_EQ(text->Left(), 1);
    EXPECT_EQ(text->Width(), -20);
}

TEST(TWbVisibleComponent, PlacementRefusalsLeaveTheNewcomerOutside) {
    TForm form;
    // Leaf is a probe in the panel; it is the receiver for the non-container cases.
    auto* panel = Place<TWbPanel>(form, form, "Panel", 1, 1, 100, 100);
    auto* leaf = Place<TProbe>(form, *panel, "Leaf", 1, 1, 10, 10);
    auto* plainControl = new TWinControl(&form);
    auto* imageMap = new TWbImageMap(&form);
    auto* webComponent = new TProbe(&form);
    const struct {
        const char* name;
        TWinControl* receiver;
        TControl* newcomer;
        const char* message;
    } cases[] = {
        {"web component on a leaf", leaf, webComponent,
         "Cannot place component in a non-container"},
        {"host control on a panel", panel, plainControl,
         "It\xB4s only possible to place Web-Components here"},
        {"image map on a panel", panel, imageMap, "Imagemaps can only be put on images"},
        {"image map on a leaf", leaf, imageMap, "Imagemaps can only be put on images"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Each refused pairing makes SetParent throw an Exception carrying the message of its
            // case.
            c.newcomer->SetParent(c.receiver);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // The refusal comes before the newcomer is attached, so it ends with no parent.
        EXPECT_EQ(c.newcomer->Parent(), nullptr);
    }
    // Only Leaf has been accepted by the panel so far, and nothing by Leaf.
    EXPECT_EQ(panel->ControlCount(), 1);
    EXPECT_EQ(leaf->ControlCount(), 0);
    webComponent->SetParent(panel);  // a web component in a container is welcome
    EXPECT_EQ(panel->ControlCount(), 2);
}

TEST(TWbVisibleComponent, TransparentComponentsShowTheNearestColour) {
    TForm form;
    auto* page = Place<TWbPage>(form, form, "Page", 0, 0, 100, 100);
    auto* panel = Place<TWbPanel>(form, *page, "Panel", 1, 1, 50, 50);
    auto* inner = Place<TProbe>(form, *panel, "Inner", 1, 1, 10, 10);
    // With no coloured ancestor, a transparent panel reports the transparent marker itself.
    page->SetBackGroundColor(WbTransparentColor);
    EXPECT_EQ(panel->GetBackGroundColor(), WbTransparentColor);

    page->SetBackGroundColor(clWhite);
    EXPECT_EQ(panel->GetBackGroundColor(), clWhite);
    // Inner is transparent too and reaches through the panel to the page's white.
    EXPECT_EQ(inner->GetBackGroundColor(), clWhite);
    // The panel still counts as transparent; resolving the inherited colour does not change the
    // flag.
    EXPECT_TRUE(panel->IsBackgroundTransparent());

    panel->SetBackGroundColor(clRed);
    // Once the panel has its own colour, it is the nearest colour for Inner.
    EXPECT_EQ(inner->GetBackGroundColor(), clRed);
    panel->SetIsBackgroundTransparent(true);  // asks for a repaint and nothing else
    EXPECT_EQ(panel->GetBackGroundColor(), clRed);
}

TEST(TWbVisibleComponent, HTMLListsAreCopiedNotShared) {
    TForm form;
    TProbe component(&form);
    // The component's own list, kept to check that the setter fills it in place.
    TStrings& own = component.GetHTMLBefore();
    TStringList lines{"<CENTER>", "<B>"};
    // SetHTMLBefore copies the lines into the existing list, so changing the source later leaves
    // the component unchanged.
    component.SetHTMLBefore(lines);
    lines.Put(0, "changed");
    EXPECT_EQ(&component.GetHTMLBefore(), &own);
    ASSERT_EQ(own.Count(), 2);
    EXPECT_EQ(own[0], "<CENTER>");
}

TEST(TWbVisibleComponent, BasePutFiresBothEventsAndWritesNothing) {
    TForm form;
    TWbVisibleComponent component(&form);
    component.SetName("C");
    std::vector<std::string> log;
    LogEvents(component, log);
    // The base class writes nothing, yet still fires both events around its empty rendering.
    EXPECT_EQ(component.put(), "");
    EXPECT_EQ(log, (std::vector<std::string>{"C before", "C after"}));
}

// One property of one component, changed by the component's own OnBeforePut: the change must
// show in the very rendering that fired the handler.
struct BeforePutChange {
    std::string name;
    // Creates the component on the form passed in and applies any preparation.
    std::function<TWbVisibleComponent*(TForm&)> make;
    // Runs from OnBeforePut during the second rendering.
    std::function<void(TWbVisibleComponent&)> change;
    // A substring that only the changed rendering must contain.
    std::string shows;
};

// Wraps type-specific lambdas so that cases for different component types fit one array; the
// static_cast back to T holds because make always creates a T.
template <class T>
BeforePutChange Change(std::string name, std::function<void(T&)> prepare,
                       std::function<void(T&)> change, std::string shows) {
    return {std::move(name),
            [prepare](TForm& form) {
                auto* component = new T(&form);
                prepare(*component);
                return component;
            },
            [change](TWbVisibleComponent& component) { change(static_cast<T&>(component)); },
            std::move(shows)};
}

template <class T>
BeforePutChange Change(std::string name, std::function<void(T&)> change, std::string shows) {
    // The form with no preparation, for changes that alter a fresh component.
    return Change<T>(std::move(name), [](T&) {}, std::move(change), std::move(shows));
}

TEST(TWbVisibleComponent, EveryPropertyIsReadAfterOnBeforePut) {
    // The unchecked cases prepare a checked box, so clearing it changes the output to a tag with
    // no checked attribute.
    const BeforePutChange cases[] = {
        Change<TWbCheckBox>("check box checked", [](auto& c) { c.SetChecked(true); }, "checked"),
        Change<TWbCheckBox>("check box unchecked", [](auto& c) { c.SetChecked(true); },
                            [](auto& c) { c.SetChecked(false); }, "value=\"\"  >"),
        Change<TWbCheckBox>("check box value", [](auto& c) { c.SetValue("yes"); }, "value=\"yes\""),
        Change<TWbRadioButton>("radio button checked", [](auto& c) { c.SetChecked(true); }, "checked"),
        Change<TWbRadioButton>("radio button unchecked", [](auto& c) { c.SetChecked(true); },
                               [](auto& c) { c.SetChecked(false); }, "value=\"\"  >"),
        Change<TWbRadioButton>("radio button value", [](auto& c) { c.SetValue("a"); }, "value=\"a\""),
        Change<TWbTextInputField>("text field", [](auto& c) {
            c.SetValue("typed");
            c.SetPassWord(true);
            c.SetSize(7);
            c.SetMaxLength(9);
        }, "PASSWORD\" NAME=\"\" VALUE=\"typed\" SIZE=7 MAXLENGTH=9"),
        Change<TWbTextArea>("text area", [](auto& c) {
            c.GetValue().Add("one");
            c.SetRows(3);
            c.SetColumns(4);
        }, "ROWS=3 COLS=4>one"),
        Change<TWbDropDownlist>("drop-down list", [](auto& c) {
            c.GetOptions().Add("a");
            c.GetOptions().Add("b");
            // Index 1 selects the second option, "b".
            c.SetSelected(1);
        }, "<OPTION SELECTED VALUE=\"b\">"),
        Change<TWbListBox>("list box", [](auto& c) {
            c.GetOptions().Add("a");
            c.SetSelectMultiple(true);
            c.SetlistSize(5);
        }, "MULTIPLE SIZE=5><OPTION SELECTED VALUE=\"a\">"),
        Change<TWbSubmitButton>("submit button", [](auto& c) { c.Setvalue("Send"); }, "VALUE=\"Send\""),
        Change<TWbSubmitButton>("image button", [](auto& c) { c.Setimagepath("go.gif"); },
                                "IMAGE SRC=\"go.gif\""),
        Change<TWbInputForm>("input form", [](auto& c) {
            c.SetAction("/order");
            c.SetMethod(T_FormMethodType::Get);
            c.GetHiddenField().Add("step=2");
        }, "/order"),
        Change<TWbText>("text", [](auto& c) {
            c.readText().Add("Hello");
            c.SetLink("home.html");
        }, "home.html"),
        Change<TWbText>("text font", [](auto& c) {
            c.readText().Add("Hello");
            c.GetFont()->SetBold(true);
        }, "<B>"),
        Change<TWbImage>("image", [](auto& c) {
            c.SetImagePath("logo.gif");
            c.setstretch(true);
            // The size comes from the bounds set in the handler, so the stretched image writes
            // them as read during put().
            c.SetBounds(1, 1, 40, 20);
        }, "SRC=\"logo.gif\" WIDTH =40 HEIGHT =20"),
        Change<TWbJavaApplet>("applet", [](auto& c) {
            c.SetCode("Clock.class");
            c.SetBounds(1, 1, 60, 30);
        }, "CODE=\"Clock.class\""),
        Change<TWbPanel>("panel", [](auto& c) { c.GetHTMLInside().Add("<!-- inside -->"); },
                         "<!-- inside -->"),
        Change<TWbPage>("page", [](auto& c) {
            c.SetPageTitle("Orders");
            c.SetBackGroundColor(clRed);
        }, "Orders"),
        Change<TWbTextInputField>("free texts", [](auto& c) {
            c.GetHTMLBefore().Add("<B>");
            // Inside text is written within the tag itself, after its attributes.
            c.GetHTMLInside().Add("TABINDEX=2");
            c.GetHTMLAfter().Add("</B>");
        }, "TABINDEX=2"),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form;
        TWbVisibleComponent* component = c.make(form);
        // The rendering before the handler is set, so the comparison proves that the handler, not
        // the preparation, made the difference.
        const std::string before = component->put();
        component->SetOnBeforePut([&](TObject*) { c.change(*component); });
        const std::string html = component->put();
        // A difference here means the component read its properties after OnBeforePut in the same
        // call.
        EXPECT_NE(html, before);
        EXPECT_NE(html.find(c.shows), std::string::npos) << html;
    }
}

TEST(TWbVisibleComponent, RepaintRequestsReachTheSurfaceOnlyAtDesignTime) {
    TForm form;
    auto* panel = Place<TWbPanel>(form, form, "Panel", 1, 1, 100, 100);
    auto* child = Place<TProbe>(form, *panel, "Child", 1, 1, 10, 10);
    int changes = 0;
    // Counts OnChange calls across both passes; only HasChanged fires it.
    panel->SetOnChange([&](TObject*) { ++changes; });

    const struct {
        const char* name;
        std::function<void()> change;
        int panelRepaints, childRepaints;
    } cases[] = {
        {"colour repaints the children too", [&] { panel->SetBackGroundColor(clRed); }, 1, 1},
        {"alignment", [&] { panel->SetAlign(taRight); }, 1, 0},
        {"transparency flag", [&] { panel->SetIsBackgroundTransparent(false); }, 1, 0},
        {"HasChanged", [&] { panel->HasChanged(); }, 1, 0},
        {"updateSelf", [&] { panel->updateSelf(nullptr); }, 1, 0},
        {"design-time message", [&] { panel->Perform(CM_DESIGNTIMEUPDATE); }, 1, 0},
        {"free texts do not repaint", [&] { panel->SetHTMLAfter(TStringList{"x"}); }, 0, 0},
        {"style change does not repaint", [&] { panel->StyleChanged(nullptr); }, 0, 0},
    };
    // The running pass comes first; while running, no change may request any repaint.
    for (const bool designing : {false, true}) {
        form.SetDesigning(designing);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (designing ? " (designing)" : " (running)"));
            const int panelBefore = panel->RepaintRequests();
            const int childBefore = child->RepaintRequests();
            c.change();
            // Only a colour change repaints the children, which may show the panel's colour; the
            // other changes repaint just the panel.
            EXPECT_EQ(panel->RepaintRequests() - panelBefore, designing ? c.panelRepaints : 0);
            EXPECT_EQ(child->RepaintRequests() - childBefore, designing ? c.childRepaints : 0);
        }
    }
    EXPECT_EQ(changes, 2);  // HasChanged fires the change callback at run time as well
}

// The components that keep the generic preview, each with the colour it shows.
struct GenericPreview {
    const char* name;
    // Creates the component with its colour already set.
    std::function<TWbVisibleComponent*(TForm&)> make;
    // The colour expected inside the outline and behind the name.
    TColor shown;
};

template <class T>
std::function<TWbVisibleComponent*(TForm&)> Coloured(TColor color) {
    return [color](TForm& form) {
        auto* component = new T(&form);
        component->SetBackGroundColor(color);
        return component;
    };
}

TEST(TWbVisibleComponent, GenericPreviewShowsTheNameOnTheColourInsideTheOutline) {
    const GenericPreview cases[] = {
        {"transparent page, painted white", [](TForm& form) { return new TWbPage(&form); }, clWhite},
        {"panel", Coloured<TWbPanel>(clYellow), clYellow},
        {"input form", Coloured<TWbInputForm>(clNavy), clNavy},
        {"submit button", Coloured<TWbSubmitButton>(clTeal), clTeal},
        {"image", Coloured<TWbImage>(clWhite), clWhite},
        {"applet, silver as constructed", [](TForm& form) { return new TWbJavaApplet(&form); }, clSilver},
        {"transparent panel on a coloured page",
         [](TForm& form) {
             auto* page = new TWbPage(&form);
             page->SetBackGroundColor(clPurple);
             auto* panel = new TWbPanel(&form);
             // The panel is transparent by default, so on this page it is expected to show purple.
             panel->SetParent(page);
             return panel;
         },
         clPurple},
    };
    // A canvas with the preview's font, Arial at 12 pixels, to find the width of the name's cell.
    TCanvas measure;
    measure.Font().SetName("ARIAL");
    measure.Font().SetHeight(12);
    const int32_t nameWidth = measure.TextWidth("Order1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form;
        TWbVisibleComponent* component = c.make(form);
        component->SetName("Order1");
        const TBitmap picture = PaintDesignSurface(*component);
        // The picture covers the component exactly, so its border pixels are the outline.
        ASSERT_EQ(picture.Width(), component->Width());

        // The dashed outline is checked in the shown colour with every RGB bit flipped, over the
        // shown colour.
        test::ExpectDashedOutline(picture, c.shown ^ 0xFFFFFF, c.shown);
        // The name in light grey in its cell at (5, 5); the rest of the inside in the colour.
        const TRect cell = Rect(5, 5, 5 + nameWidth, 5 + 12);
        // More than ten light-grey pixels in the cell means the name was drawn there.
        EXPECT_GT(test::CountColor(picture, cell, 0xAAAAAA), 10);
        // Scans every pixel inside the one-pixel outline; any colour other than the background, or
        // grey outside the cell, fails.
        for (int32_t y = 1; y < picture.Height() - 1; ++y)
            for (int32_t x = 1; x < picture.Width() - 1; ++x) {
                const bool inCell = x >= cell.Left && x < cell.Right && y >= cell.Top && y < cell.Bottom;
                const TColor color = picture.GetPixel(x, y);
                ASSERT_TRUE(color == c.shown || (inCell && color == 0xAAAAAA)) << x << ", " << y;
            }
        // What the outline leaves behind for the next paint.
        EXPECT_EQ(component->Canvas().Pen().Mode(), pmCopy);
        // Painting leaves the pen in copy mode with the dash style.
        EXPECT_EQ(component->Canvas().Pen().Style(), psDash);
    }
}

TEST(TWbVisibleComponent, GenericPreviewLooksTheSameEveryTime) {
    TForm form;
    auto* panel = new TWbPanel(&form);
    panel->SetName("Panel1");
    panel->SetBackGroundColor(clYellow);
    const TBitmap first = PaintDesignSurface(*panel);
    // A second paint must match the first pixel for pixel, so painting leaves nothing behind that
    // changes the next one.
    EXPECT_TRUE(test::SamePixels(PaintDesignSurface(*panel), first));
}

}  // namespace
}  // namespace wb
