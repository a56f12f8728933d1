/*
 * Tests for the editor's window and layout pieces: the about box's logo placement, text and
 * rendering, the body arranger's visibility rules, the resize strips and size limits, and the peer
 * window. The peer tests build a fresh processor and peer each time. They check that the window
 * size is taken from the panel section tree and is stored as a "bounds" string in the processor's
 * "UI" state, so that a second peer built on the same processor reads back the size the first one
 * wrote. Error ids are checked through the overlays they open.
 */
#include "common/ComponentRender.h"
#include "editor/AboutComponent.h"
#include "editor/BodySectionArranger.h"
#include "editor/Peer.h"
#include "editor/ResizersAndConstrainer.h"
#include "engine/StateKeys.h"
#include "toolkit/Section.h"

#include <gtest/gtest.h>

using vantor::Layout::Section;

namespace
{
// Returns the component's bounds relative to its parent, so that the logo's position can be
// compared with a plain rectangle.
juce::Rectangle<int> boundsOf (const juce::Component& c) { return c.getBounds(); }
} // namespace

TEST (AboutComponent, PlacesBothLogosForItsSize)
{
    AboutComponent about;
    about.setSize (300, 400);
    // The logo is centred across the width: (300 - 80) / 2 = 110. The product logo area is centred
    // the same way, (300 - 120) / 2 = 90, and sits 40 pixels below the logo's top.
    EXPECT_EQ (boundsOf (about.getLogo()), juce::Rectangle<int> (110, 25, 80, 50));
    EXPECT_EQ (about.getProductLogoArea(), juce::Rectangle<int> (90, 65, 120, 90));
    EXPECT_TRUE (about.getLogo().isVisible());

    about.setSize (300, 60);
    // The vertical offset follows the height. The expected values 25 at 400, 5 at 60 and 24 at 99
    // match (h - 50) / 2, capped at 25.
    EXPECT_EQ (boundsOf (about.getLogo()), juce::Rectangle<int> (110, 5, 80, 50));
    about.setSize (20, 99);
    // Nothing clamps the logo to the box: in a box 20 wide it is still centred, so (20 - 80) / 2 =
    // -30 puts it partly left of the origin.
    EXPECT_EQ (boundsOf (about.getLogo()), juce::Rectangle<int> (-30, 24, 80, 50));
    EXPECT_EQ (about.getProductLogoArea(), juce::Rectangle<int> (-50, 64, 120, 90));
}

TEST (AboutComponent, TextNamesProductBuildAndTheFrameworkItRunsOn)
{
    const auto text = AboutComponent::createText();
    const auto all = text.getText();
    // The text begins with three empty lines, then the product name and its version.
    EXPECT_TRUE (all.startsWith ("\n\n\nKESTRA v1.2.2+")) << all;
    EXPECT_TRUE (all.contains (" (build: ")) << all;
    EXPECT_TRUE (all.contains (", " + juce::SystemStats::getOperatingSystemName() + ", x86_64)")) << all;
    const auto design = all.indexOf ("\n\n\nDesign:\n");
    const auto libraries = all.indexOf ("\n\n\nThird party libraries:\n");
    ASSERT_GT (design, 0);
    EXPECT_GT (libraries, design);
    // The framework's version is expected in the third-party section, after the libraries heading,
    // not just anywhere in the text.
    EXPECT_TRUE (all.substring (libraries).contains (juce::SystemStats::getJUCEVersion()));
    EXPECT_TRUE (all.contains ("Lato"));
    // Every attribute run shares one colour, size and face, so no part of the text is styled on
    // its own.
    for (int i = 0; i < text.getNumAttributes(); ++i)
    {
        const auto& a = text.getAttribute (i);
        EXPECT_EQ (a.colour, juce::Colour (0xff8f95a3));
        EXPECT_EQ (a.font.getHeight(), 16.0f);
        EXPECT_EQ (a.font.getTypefaceName(), "lato");
        EXPECT_EQ (a.font.getTypefaceStyle(), "medium");
    }
    EXPECT_EQ (text.getJustification().getFlags(), 12);
    EXPECT_EQ (text.getWordWrap(), juce::AttributedString::byWord);
}

TEST (AboutComponent, DrawsProductLogoAndTextBelowIt)
{
    AboutComponent about;
    about.setSize (300, 400);
    // Renders on the dark background so that the logo's green and the bright text can be told
    // apart from it.
    const auto image = testgui::renderComponent (about, "editor", "about-box", 1.0f, juce::Colour (0xff1b2028));
    int green = 0, textPixels = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c == juce::Colour (0xffadff2f))
            {
                ++green;
                // Every pure green pixel must lie within the product logo area, allowing 3 pixels
                // of slack for edge blending.
                EXPECT_TRUE (about.getProductLogoArea().expanded (3).contains (x, y)) << x << " " << y;
            }
            else if (y > 160 && c.getBrightness() > 0.3f)
                ++textPixels;
        }
    EXPECT_GT (green, 100);
    EXPECT_GT (textPixels, 200);
}

TEST (BodySectionArranger, CountsOnlyChildrenThatAreEffectivelyVisible)
{
    Section grand ("grand");
    auto* body = grand.addSection ("body");
    vantor::Layout::BasicArranger::Settings s;
    s.orientation = vantor::Layout::BasicArranger::horizontal;
    s.relativeSizeMode = 1;
    UI::BodySectionArranger arranger (s);
    auto* history = body->addSection ("history");
    history->setMinWidth (400);
    history->setMinHeight (100);
    auto* main = body->addSection ("main");
    main->setMinWidth (300);
    main->setMinHeight (200);
    auto* peak = body->addSection ("peak");
    peak->setWidth (50);

    // The children sit side by side, so minimum widths add up, 400 + 300 + 50 = 750. The height is
    // the largest child minimum, max (100, 200) = 200.
    auto limits = arranger.getLimits (body->getChildren());
    EXPECT_EQ (limits.effectiveWidth.min, 750);
    EXPECT_EQ (limits.effectiveHeight.min, 200);

    history->setVisibility (vantor::Layout::collapsed);
    limits = arranger.getLimits (body->getChildren());
    // With history collapsed only main and peak count: 300 + 50 = 350.
    EXPECT_EQ (limits.effectiveWidth.min, 350);

    // A hidden child keeps its room in the base arranger; here it adds nothing either.
    history->setVisibility (vantor::Layout::visible);
    peak->setVisibility (vantor::Layout::hidden);
    limits = arranger.getLimits (body->getChildren());
    // Without peak, 400 + 300 = 700. The base arranger below still reserves peak's 50 and gives
    // 750.
    EXPECT_EQ (limits.effectiveWidth.min, 700);
    vantor::Layout::BasicArranger base (s);
    EXPECT_EQ (base.getLimits (body->getChildren()).effectiveWidth.min, 750);

    // Under a collapsed grandparent nothing counts.
    peak->setVisibility (vantor::Layout::visible);
    grand.setVisibility (vantor::Layout::collapsed);
    limits = arranger.getLimits (body->getChildren());
    // Visibility is judged through all ancestors, not just the child's own flag, so a collapsed
    // grandparent brings both minimums down to 0.
    EXPECT_EQ (limits.effectiveWidth.min, 0);
    EXPECT_EQ (limits.effectiveHeight.min, 0);
}

TEST (ResizersAndConstrainer, StripsNeverExceedTheWindow)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> right, bottom, corner;
    };
    const Case cases[] = {
        {400, 300, {386, 0, 14, 300}, {0, 286, 400, 14}, {386, 286, 14, 14}},
        {10, 10, {0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}},
        {10, 300, {0, 0, 10, 300}, {0, 286, 10, 14}, {0, 286, 10, 14}},
        {14, 15, {0, 0, 14, 15}, {0, 1, 14, 14}, {0, 1, 14, 14}},
        {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        const auto s = UI::ResizersAndConstrainer::computeStripBounds (c.w, c.h);
        EXPECT_EQ (s.right, c.right) << c.w << "x" << c.h;
        EXPECT_EQ (s.bottom, c.bottom) << c.w << "x" << c.h;
        EXPECT_EQ (s.corner, c.corner) << c.w << "x" << c.h;
    }
}

TEST (ResizersAndConstrainer, InitialSizeRule)
{
    struct Case
    {
        juce::Rectangle<int> current, minimum, expected;
    };
    // The rule, as the cases give it: a current size with a zero width or height takes the
    // minimum, a minimum with a zero dimension is ignored, and otherwise each dimension is the
    // larger of the two. The position is always kept.
    const Case cases[] = {
        {{5, 6, 0, 300}, {0, 0, 700, 400}, {5, 6, 700, 400}},     // no width yet: the minimum
        {{5, 6, 500, 0}, {0, 0, 700, 400}, {5, 6, 700, 400}},     // no height yet: the minimum
        {{5, 6, 500, 300}, {0, 0, 0, 400}, {5, 6, 500, 300}},     // minimum unknown: kept
        {{5, 6, 500, 300}, {0, 0, 700, 0}, {5, 6, 500, 300}},     // minimum unknown: kept
        {{5, 6, 500, 900}, {0, 0, 700, 400}, {5, 6, 700, 900}},   // the larger of each
        {{5, 6, 900, 300}, {0, 0, 700, 400}, {5, 6, 900, 400}},   // the larger of each
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (UI::ResizersAndConstrainer::computeInitialSize (c.current, c.minimum), c.expected)
            << c.current.toString() << " / " << c.minimum.toString();
}

TEST (ResizersAndConstrainer, LimitsOnlyFromAKnownMinimumAndNoResizersBeforeShowing)
{
    juce::Component editor;
    juce::Rectangle<int> minimum;
    // The minimum is read through the callback each time the limits are updated, so changing the
    // local variable and calling updateLimits is enough to feed in a new value.
    UI::ResizersAndConstrainer resizers (editor, [&] { return minimum; });
    auto& c = resizers.getConstrainer();
    EXPECT_EQ (c.getMaximumWidth(), 0x3fffffff);
    EXPECT_EQ (c.getMaximumHeight(), 0x3fffffff);
    EXPECT_EQ (c.getMinimumWidth(), 0);

    minimum = {0, 0, 700, 0};
    resizers.updateLimits();
    // A minimum with a zero height counts as unknown, so the width limit stays unset too.
    EXPECT_EQ (c.getMinimumWidth(), 0);

    minimum = {0, 0, 700, 400};
    resizers.updateLimits();
    EXPECT_EQ (c.getMinimumWidth(), 700);
    EXPECT_EQ (c.getMinimumHeight(), 400);
    EXPECT_EQ (c.getMaximumWidth(), 0x3fffffff);

    c.setMaximumWidth (500);
    resizers.updateLimits();
    // updateLimits raises a maximum that lies below the minimum up to the minimum itself, 500 to
    // 700 here.
    EXPECT_EQ (c.getMaximumWidth(), 700);

    // Never shown: a new parent makes no resizers.
    juce::Component parent;
    parent.addChildComponent (editor);
    EXPECT_FALSE (resizers.hasResizers());
    // Resizer strips are only created once the editor has been shown; just being parented leaves
    // it without child components.
    EXPECT_EQ (editor.getNumChildComponents(), 0);
    parent.removeChildComponent (&editor);
}

TEST (Peer, FirstOpeningTakesTheMinimumHeightAndTheWidthOfItsPanels)
{
    Audio::PluginProcessor processor;
    Peer peer (processor);
    const auto minimum = peer.getMinimumContentSize();
    EXPECT_GT (minimum.getWidth(), 400);
    EXPECT_GT (minimum.getHeight(), 50);
    EXPECT_EQ (peer.getHeight(), minimum.getHeight());
    EXPECT_GE (peer.getWidth(), minimum.getWidth());
    // The stored form is "x y w h", written with a zero position and the window's current size.
    EXPECT_EQ (processor.getEngineState().getChildWithName ("UI")["bounds"].toString(),
               "0 0 " + juce::String (peer.getWidth()) + " " + juce::String (peer.getHeight()));
}

TEST (Peer, StoresItsSizeAndRestoresItOnTheNextOpening)
{
    Audio::PluginProcessor processor;
    int width = 0;
    {
        Peer peer (processor);
        width = peer.getWidth();
        peer.setSize (width, 777);
        EXPECT_EQ (peer.getUiTree()["bounds"].toString(), "0 0 " + juce::String (width) + " 777");
        peer.setTopLeftPosition (30, 40);
        // Moving the window does not touch the stored string: only the size is kept, and the
        // position stays "0 0".
        EXPECT_EQ (peer.getUiTree()["bounds"].toString(), "0 0 " + juce::String (width) + " 777");
    }
    // Built on the same processor, the second peer reads the "bounds" the first one stored in the
    // UI state.
    Peer again (processor);
    EXPECT_EQ (again.getHeight(), 777);
    EXPECT_EQ (again.getWidth(), width);
    EXPECT_EQ (again.getX(), 0);
    EXPECT_EQ (again.getY(), 0);
}

TEST (Peer, MalformedBoundsGiveZeros)
{
    Audio::PluginProcessor processor;
    // The stored bounds cannot be parsed, so they decode to zeros, as the framework check at the
    // end of this test shows for a partly given string.
    processor.getEngineState().getOrCreateChildWithName ("UI", nullptr).setProperty ("bounds", "garbage", nullptr);
    Peer peer (processor);
    // The height stays 0 until the window is shown; the width follows the panels at once.
    EXPECT_EQ (peer.getHeight(), 0);
    EXPECT_GT (peer.getWidth(), 0);
    // Parsing fills in only the values that are present, so a missing width and height become 0.
    EXPECT_EQ (juce::Rectangle<int>::fromString ("3;4"), juce::Rectangle<int> (3, 4, 0, 0));
}

TEST (Peer, SectionTreeHoldsEveryPanelWithItsSizes)
{
    Audio::PluginProcessor processor;
    Peer peer (processor);
    auto& root = peer.getContentRoot();
    for (auto path : {"*/Head", "*/CompanyLogo", "*/ApplicationLogo", "*/Body", "*/HistoryPanel", "*/TopRow",
                      "*/LoudnessHistoryView", "*/LoudnessRangeView", "*/HistoryOverView", "*/TimeWindowCombo",
                      "*/MainPanel", "*/LeftPanel", "*/RightPanel", "*/StatusLights", "*/GATE_10", "*/TP-OVER",
                      "*/Measuring Standard", "*/VariViews", "*/LargeView_1", "*/LargeView_2", "*/SmallView_1",
                      "*/SmallView_2", "*/Control", "*/UnitSwitch", "*/TimeView", "*/MeasureControl",
                      "*/ViewSelector/LeftColumn", "*/ViewSelector/RightColumn", "*/TruePeakPanel",
                      "*/TruePeakView", "*/HistoryPanel/TopRow/LeftColumn"})
        EXPECT_NE (root.findSection (path, false), nullptr) << path;

    auto* head = root.findSection ("*/Head");
    EXPECT_EQ (head->getOwnLimits().configuredHeight.min, 50);
    // The padding values are in the order top, left, bottom, right: no vertical padding and 40 on
    // each side.
    EXPECT_EQ (head->getPadding(), juce::BorderSize<int> (0, 40, 0, 40));
    EXPECT_EQ (root.findSection ("*/CompanyLogo")->getOwnLimits().configuredWidth.max, 110);
    EXPECT_EQ (root.findSection ("*/ApplicationLogo")->getOwnLimits().configuredWidth.max, 126);
    auto* history = root.findSection ("*/HistoryPanel");
    EXPECT_EQ (history->getPadding(), juce::BorderSize<int> (25, 41, 0, 0));
    EXPECT_EQ (history->getOwnLimits().configuredWidth.min, 400);
    EXPECT_EQ (root.findSection ("*/TimeWindowCombo")->getOwnLimits().configuredWidth.max, 100);
    EXPECT_EQ (root.findSection ("*/MainPanel")->getPadding(), juce::BorderSize<int> (14, 40, 0, 40));
    EXPECT_EQ (root.findSection ("*/RightPanel")->getOwnLimits().configuredWidth.min, 132);
    EXPECT_EQ (root.findSection ("*/TruePeakPanel")->getPadding(), juce::BorderSize<int> (15, 0, 39, 40));
    EXPECT_NE (dynamic_cast<UI::BodySectionArranger*> (root.findSection ("*/Body")->getArranger()), nullptr);

    // Two separator lines around the measure control.
    auto* control = root.findSection ("*/Control");
    int lines = 0;
    for (auto* child : control->getChildren())
        if (child->getName().isEmpty())
        {
            EXPECT_EQ (child->getOwnLimits().configuredHeight.max, 1);
            EXPECT_NE (child->getComponent(), nullptr);
            ++lines;
        }
    EXPECT_EQ (lines, 2);
}

TEST (Peer, WidthFollowsTheShownPanels)
{
    Audio::PluginProcessor processor;
    Peer peer (processor);
    auto& root = peer.getContentRoot();
    const auto withHistory = peer.getWidth();
    // The history panel's share of the width is the larger of its effective minimum and the size
    // it asks for, and this amount must disappear from the window when the panel is hidden.
    const auto historyWidth = std::max (root.findSection ("*/HistoryPanel")->getLimits().effectiveWidth.min,
                                        root.findSection ("*/HistoryPanel")->getRequiredSize().getWidth());
    EXPECT_GE (historyWidth, 400);

    peer.getUiTree().setProperty (StateKeys::Window::showHistoryView(), false, nullptr);
    // The cached value is refreshed explicitly before updateWindowSize reads it, so the new flag
    // takes effect within this test.
    peer.getStateValues().showHistoryView.forceUpdateOfCachedValue();
    peer.updateWindowSize();
    EXPECT_EQ (peer.getWidth(), withHistory - historyWidth);
    // Hiding the history view collapses its section instead of hiding it, so it gives up its room
    // entirely.
    EXPECT_EQ (root.findSection ("*/HistoryPanel")->getVisibility(), vantor::Layout::collapsed);

    peer.getUiTree().setProperty (StateKeys::Window::showHistoryView(), true, nullptr);
    peer.getStateValues().showHistoryView.forceUpdateOfCachedValue();
    peer.updateWindowSize();
    EXPECT_EQ (peer.getWidth(), withHistory);
}

TEST (Peer, ErrorsOneAndTwoShowTheirMessagesOthersNothing)
{
    struct Case
    {
        int error;
        const char* title;
    };
    // A null title marks error ids that must open no overlay: 0, 7 and -1. Ids 1 and 2 each open
    // one overlay.
    for (const auto& c : {Case{0, nullptr}, Case{1, "Attention"}, Case{2, ""}, Case{7, nullptr}, Case{-1, nullptr}})
    {
        Audio::PluginProcessor processor;
        Peer peer (processor);
        RealtimeParameter<int> value (RealtimeParameterIdentifier ("errorId"), c.error);
        peer.showErrorDialog (value);
        // Each case builds a new processor and peer, so no overlay left from an earlier case can
        // be counted.
        const auto& overlays = peer.getOverlayPlacer().getOverlays();
        if (c.title == nullptr)
        {
            EXPECT_TRUE (overlays.empty()) << c.error;
            continue;
        }
        ASSERT_EQ (overlays.size(), 1u) << c.error;
        // Both shown errors open their overlay in the same mode, 1.
        EXPECT_EQ (overlays[0]->options.mode, 1) << c.error;
    }
}
