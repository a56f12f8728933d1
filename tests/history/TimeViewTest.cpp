/*
 * Checks TimeView and TimeViewController. TimeView picks the time to show from the host and
 * measured ranges, formats it as hours, minutes, seconds and tenths or frames, and reports whether
 * a new time is far enough from the last to count. TimeViewController follows the processor's
 * ranges and the UI tree's relative setting, and offers a frame-rate menu. FakePeer gives the
 * controller a real processor and a UI tree; its other lookups return null or throw.
 */
#include "history/TimeView.h"

#include "common/ComponentRender.h"

#include <gtest/gtest.h>

using Audio::Time;
using Audio::TimeRange;

TEST (TimeView, TimeFromTheRanges)
{
    // The sample rate defaults to 48 kHz, so every range here is built at the same rate.
    const auto range = [] (double a, double b, double rate = 48000.0)
    { return TimeRange::fromSeconds (a, b, rate); };
    const TimeRange invalid;
    struct Case
    {
        TimeRange host, measured;
        bool measuring, relative;
        std::optional<double> seconds;
    };
    // The first two cases show absolute and relative time: the host end 65.25 s, or 65.25 − 60 =
    // 5.25 s. With an empty host range and no measured range, the host end is shown. With both
    // ranges invalid, there is no time at all.
    const std::vector<Case> cases{
        {range (60.0, 65.25), invalid, false, false, 65.25},
        {range (60.0, 65.25), invalid, false, true, 5.25},
        // An empty host range: the measured end, or while measuring the later end.
        {range (10.0, 10.0), range (0.0, 30.0), false, false, 30.0},
        {range (10.0, 10.0), range (0.0, 30.0), false, true, 20.0},
        {range (40.0, 40.0), range (0.0, 30.0), true, false, 40.0},
        {range (10.0, 10.0), invalid, false, false, 10.0},
        {invalid, invalid, false, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ (TimeView::timeToShow (c.host, c.measured, c.measuring, c.relative), c.seconds);
}

TEST (TimeView, TextChangesAndRender)
{
    struct Case
    {
        double seconds;
        bool frames;
        juce::var fps;
        const char* text;
    };
    // The last field of the plain format is tenths with the rest dropped, so .25 s shows as 2.
    // 3725.5 s is 1 h 2 min 5.5 s. Negative times get a leading minus. With frames at 30 fps, the
    // half second is frame 15.
    const std::vector<Case> cases{
        {65.25, false, {}, "00:01:05:2"},  {5.25, false, {}, "00:00:05:2"}, {3725.5, false, {}, "01:02:05:5"},
        {-5.25, false, {}, "-00:00:05:2"}, {1.5, true, {}, "00:00:01:13"},  {1.5, true, 30.0, "00:00:01:15"},
    };
    for (const auto& c : cases)
    {
        TimeView view;
        view.setValue (&TimeView::ViewableIDs::timeInSec, c.seconds);
        view.setValue (&TimeView::ViewableIDs::showFPS, c.frames);
        // A void fps leaves the frame rate at the view's default.
        if (!c.fps.isVoid())
            view.setValue (&TimeView::ViewableIDs::framesPerSecond, c.fps);
        EXPECT_EQ (view.getText(), juce::String (c.text));
    }
    TimeView view;
    // A new view shows zero.
    EXPECT_EQ (view.getText(), "00:00:00:0");
    view.setValue (&TimeView::ViewableIDs::timeInSec, 65.25);
    // The test expects a step of 0.10 s from 65.25 to report no change, and a step of 0.11 s to
    // report one.
    EXPECT_FALSE (view.setValue (&TimeView::ViewableIDs::timeInSec, 65.35));
    EXPECT_TRUE (view.setValue (&TimeView::ViewableIDs::timeInSec, 65.36));
    view.setValue (&TimeView::ViewableIDs::timeInSec, 65.25);
    view.setColour (TimeView::textColourId, juce::Colour (0xffd3d3d3));
    view.setBounds (0, 0, 120, 30);
    const auto image = testgui::renderComponent (view, "history", "TimeView");
    // The rectangle insets the 120 × 30 view by 4 px on each side. More than 50 pixels there must
    // differ from the background colour.
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff171b21), {4, 4, 112, 22}), 50);
}

#include "history/TimeViewController.h"
#include "processor/PluginProcessor.h"

#include "common/MessagePump.h"

namespace
{
// Only the processor and the UI tree are real. The overlay and layout lookups throw, so these
// tests pass only if the controller never asks for them.
struct FakePeer : juce::Component, PeerInterface
{
    // The flag goes to the processor, which the menu test uses to tell standalone from plugin.
    explicit FakePeer (bool standalone) : processor (standalone) {}
    Audio::PluginProcessor& getProcessor() override { return processor; }
    juce::ValueTree getUiTree() override { return tree; }
    ComponentViewControllerBase* getViewController (const juce::String&) override { return nullptr; }
    NumericViewComplianceController* getComplianceController() override { return nullptr; }
    ViewPlacementManager* getPlacementManager() override { return nullptr; }
    vantor::OverlayPlacer& getOverlayPlacer() override { throw std::logic_error ("no overlays here"); }
    vantor::Layout::LayoutRoot& getLayoutRoot() override { throw std::logic_error ("no layout here"); }
    void showMessage (int) override {}
    Audio::PluginProcessor processor;
    juce::ValueTree tree{"UI"};
};
} // namespace

TEST (TimeViewController, FollowsTheRangesAndTheRelativeSetting)
{
    FakePeer peer (false);
    TimeView view;
    TimeViewController controller (view, peer);
    auto& parameters = peer.processor.getRealtimeParameters();
    parameters.hostTimeRange.set (TimeRange::fromSeconds (60.0, 65.25, 48000.0));
    // The controller updates the view through the message loop, so the test pumps until the text
    // matches.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return view.getText() == "00:01:05:2"; }));
    // The relative setting is read from the UI tree, and turns 65.25 s into 5.25 s after the host
    // start.
    peer.tree.setProperty ("showRelativeTime", true, nullptr);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return view.getText() == "00:00:05:2"; }));
    // Both ranges invalid: the text stays.
    parameters.hostTimeRange.set (TimeRange());
    parameters.measuredTimeRange.set (TimeRange());
    ASSERT_TRUE (testgui::waitForTimersOfPeriod (80)); // the controller's poll has seen both
    // timeToShow gives no time for two invalid ranges, and the controller leaves the last text
    // standing.
    EXPECT_EQ (view.getText(), "00:00:05:2");
    EXPECT_EQ (view.findColour (TimeView::textColourId), juce::Colour (0xffd3d3d3));
}

TEST (TimeViewController, FrameRateMenu)
{
    struct Case
    {
        bool standalone;
        int items;
    };
    // Not standalone, the FPS submenu has no items. Standalone, it has 6.
    for (const auto& c : {Case{false, 0}, Case{true, 6}})
    {
        FakePeer peer (c.standalone);
        TimeView view;
        TimeViewController controller (view, peer);
        const auto menu = controller.createMenu();
        juce::PopupMenu::MenuItemIterator it (menu);
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().text, "FPS");
        EXPECT_EQ (it.getItem().subMenu->getNumItems(), c.items);
    }
    FakePeer peer (true);
    TimeView view;
    TimeViewController controller (view, peer);
    view.setValue (&TimeView::ViewableIDs::timeInSec, 1.5);
    controller.applyMenuResult (25000);
    EXPECT_EQ (view.getText(), "00:00:01:13");
    controller.applyMenuResult (20000);
    EXPECT_EQ (view.getText(), "00:00:01:5");
    // A menu result of 0 leaves the text as the previous choice set it.
    controller.applyMenuResult (0);
    EXPECT_EQ (view.getText(), "00:00:01:5");
}
