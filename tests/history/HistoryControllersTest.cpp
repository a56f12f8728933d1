/*
 * Exercises the controllers around the history view. ViewPortController has pure helpers for time
 * windows, centring, fitting, length texts and poll rates, and an instance ties a combo box to the
 * ui tree's animationContext property; the Overview fixture holds that tree, the realtime values
 * and a view, and reads results back through context(). TimeLineGeneratorController switches the
 * time base in the engine tree and asks through a warning while something has been measured.
 * TimeBase routes that warning to a placer on the test's own window, so findButton can click it.
 * The last two tests cover hover highlighting of layers and the integrated line's colour following
 * loudness zones.
 */
#include "engine/StateKeys.h"
#include "history/HistoryViewLayerVisibilityController.h"
#include "history/IntegratedLoudnessLayerColorController.h"
#include "history/TimeLineGeneratorController.h"
#include "history/ViewPortController.h"
#include "toolkit/HideableDialogPanel.h"
#include "toolkit/OverlayPlacer.h"

#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"

#include <gtest/gtest.h>

using Audio::Time;
using Audio::TimeRange;

namespace
{
// Sample rate for every range built here and for the realtime values.
constexpr double rate = 48000.0;

// Builds a context from seconds. The visible range goes through setVisibleRange, which results
// later expose as relativeStart and relativeEnd within the base range.
AnimationContextRel contextOf (double fullStart, double fullEnd, double baseStart, double baseEnd,
                               double visibleStart, double visibleEnd)
{
    AnimationContextRel c;
    c.fullRange = TimeRange::fromSeconds (fullStart, fullEnd, rate);
    c.baseRange = TimeRange::fromSeconds (baseStart, baseEnd, rate);
    c.setVisibleRange (TimeRange::fromSeconds (visibleStart, visibleEnd, rate));
    return c;
}

double seconds (const Time& t)
{
    return (double)t.samples / t.sampleRate;
}

// An overview strip with a state tree and the engine's values, as the editor gives them.
struct Overview
{
    // Starts with a 600 s full and base range and 100 to 130 s visible, so a combo box bound to it
    // first shows 30s.
    Overview()
    {
        view.setSize (1000, 40);
        auto context = contextOf (0, 600, 0, 600, 100, 130);
        ui.setProperty (StateKeys::Window::animationContext(),
                        juce::VariantConverter<AnimationContextRel>::toVar (context), nullptr);
    }
    // Reads the context back from the tree, where the controller writes its results.
    AnimationContextRel context() const
    {
        return juce::VariantConverter<AnimationContextRel>::fromVar (
            ui.getProperty (StateKeys::Window::animationContext()));
    }
    juce::ValueTree ui{StateKeys::Trees::ui()};
    Audio::RealtimeParameters values{rate};
    LayeredTimeLineView view;
};
} // namespace

TEST (ViewPortController, TimeWindowsKeepTheCentreAndRebuildTheBase)
{
    struct Case
    {
        const char* name;
        AnimationContextRel context;
        double seconds;
        bool anchorAtEnd;
        double start, end, baseStart, baseEnd;
    };
    // A window keeps the old centre, 115 s for 100 to 130 s, so 10 s gives 110 to 120. A window
    // longer than the base widens the base to the window, from the start or back from the end. At
    // 590 to 600 the centre 595 gives 580 to 610, which is moved back to end at 600.
    const std::vector<Case> cases{
        {"10s of 30s shown, around the same centre", contextOf (0, 600, 0, 600, 100, 130), 10, false, 110, 120, 0,
         600},
        {"an hour of 20 minutes, anchored at the start", contextOf (0, 1200, 0, 1200, 0, 1200), 3600, false, 0,
         3600, 0, 3600},
        {"an hour of 20 minutes, anchored at the end", contextOf (0, 1200, 0, 1200, 0, 1200), 3600, true, -2400,
         1200, -2400, 1200},
        {"a window at the base end moves back inside", contextOf (0, 600, 0, 600, 590, 600), 30, false, 570, 600, 0,
         600},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = ViewPortController::withTimeWindow (c.context, c.seconds, c.anchorAtEnd);
        const auto visible = result.getVisibleRange();
        EXPECT_NEAR (seconds (visible.getStart()), c.start, 1e-4);
        EXPECT_NEAR (seconds (visible.getEnd()), c.end, 1e-4);
        EXPECT_NEAR (seconds (result.baseRange.getStart()), c.baseStart, 1e-4);
        EXPECT_NEAR (seconds (result.baseRange.getEnd()), c.baseEnd, 1e-4);
        // The full range is never changed by a time window.
        EXPECT_EQ (result.fullRange, c.context.fullRange);
    }
}

TEST (ViewPortController, ClicksCentreAndFittingShowsTheWholeBase)
{
    const auto context = contextOf (0, 600, 0, 600, 100, 130);
    // Position 0.5 of the 0 to 600 s base is 300 s, and keeping the 30 s length gives 285 to 315.
    const auto middle = ViewPortController::centredOn (context, 0.5f).getVisibleRange();
    EXPECT_NEAR (seconds (middle.getStart()), 285.0, 1e-4);
    EXPECT_NEAR (seconds (middle.getEnd()), 315.0, 1e-4);
    // At 0 the window -15 to 15 is cut at the base start rather than moved, leaving 0 to 15.
    const auto left = ViewPortController::centredOn (context, 0.0f).getVisibleRange();
    EXPECT_NEAR (seconds (left.getStart()), 0.0, 1e-4);
    EXPECT_NEAR (seconds (left.getEnd()), 15.0, 1e-4) << "half the length at the far left";

    // A base wider than the full range is replaced by it and everything is shown. A narrower base
    // stays, and the visible range becomes that base.
    const auto wideBase = ViewPortController::fitted (contextOf (0, 600, -600, 600, 100, 130));
    EXPECT_EQ (wideBase.baseRange, wideBase.fullRange);
    EXPECT_EQ (wideBase.relativeStart, 0.0);
    EXPECT_EQ (wideBase.relativeEnd, 1.0);
    const auto narrowBase = ViewPortController::fitted (contextOf (0, 600, 0, 300, 100, 130));
    EXPECT_EQ (narrowBase.baseRange, TimeRange::fromSeconds (0, 300, rate));
    EXPECT_EQ (narrowBase.getVisibleRange(), narrowBase.baseRange);
}

TEST (ViewPortController, LengthTextsAndPollRates)
{
    const std::vector<std::pair<double, const char*>> texts{{1, "1s"},      {5, "5s"},       {10, "10s"},
                                                            {20, "20s"},    {30, "30s"},     {60, "1m 0s"},
                                                            {300, "5m 0s"}, {3600, "1h 0m 0s"}, {72, "1m 12s"}};
    // Under a minute only seconds appear; from a minute on every smaller unit is written too, even
    // when it is zero.
    for (const auto& [length, text] : texts)
        EXPECT_EQ (ViewPortController::lengthText (length), juce::String (text)) << length;

    // An argument of 0 gives 50, a small value passes through and 375 is held at 100.
    EXPECT_EQ (ViewPortController::timePollRateHz (0), 50u) << "before the first prepare";
    EXPECT_EQ (ViewPortController::timePollRateHz (47), 47u);
    EXPECT_EQ (ViewPortController::timePollRateHz (375), 100u);
}

TEST (ViewPortController, TimeWindowComboListsTheScalesAndRunsOnlyTheUsersChoices)
{
    Overview o;
    juce::ComboBox combo ("TimeWindowCombo");
    // The controller gets the view, the ui tree and the realtime values; the combo box is attached
    // afterwards and filled at once.
    ViewPortController controller (o.view, o.ui, o.values);
    controller.setTimeScaleComboBox (&combo);

    // Nine items with ids 1 to 9: the time windows in ascending order, then Full.
    ASSERT_EQ (combo.getNumItems(), 9);
    const char* texts[] = {"1s", "5s", "10s", "20s", "30s", "1m 0s", "5m 0s", "1h 0m 0s", "Full"};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (combo.getItemText (i), texts[i]);
        EXPECT_EQ (combo.getItemId (i), i + 1);
    }
    EXPECT_TRUE (combo.isItemEnabled (ViewPortController::fullItemId));
    EXPECT_FALSE (combo.isTextEditable());
    EXPECT_EQ (combo.getText(), "30s") << "the text follows the shown length";

    // Text set from code (a shown length that matches an item) never runs the item's action.
    o.ui.setProperty (StateKeys::Window::animationContext(),
                      juce::VariantConverter<AnimationContextRel>::toVar (contextOf (0, 600, 0, 600, 100, 110)),
                      nullptr);
    // update reads the new 10 s visible range from the tree and sets the combo text to match.
    controller.update();
    EXPECT_EQ (combo.getText(), "10s");
    testgui::pumpFor (50);
    EXPECT_EQ (o.context().getVisibleRange(), TimeRange::fromSeconds (100, 110, rate));

    // The user's choice of 30s: 30 s around the same centre.
    combo.setSelectedId (5, juce::sendNotificationSync);
    // Id 5 is 30s; kept around the centre of 105 s it gives 90 to 120.
    EXPECT_EQ (o.context().getVisibleRange(), TimeRange::fromSeconds (90, 120, rate));
    combo.setSelectedId (ViewPortController::fullItemId, juce::sendNotificationSync);
    // Full shows the whole 0 to 600 s base.
    EXPECT_EQ (o.context().getVisibleRange(), TimeRange::fromSeconds (0, 600, rate));

    // "Full" is disabled while measuring.
    o.values.measurementState.set (Audio::RealtimeParameters::measuring);
    // The measuring state reaches the combo box and the view only once the message loop runs,
    // hence pumpUntil.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return !combo.isItemEnabled (ViewPortController::fullItemId); }));
    EXPECT_TRUE (o.view.isMeasuring());
    o.values.measurementState.set (Audio::RealtimeParameters::measurementStopped);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return combo.isItemEnabled (ViewPortController::fullItemId); }));
    EXPECT_FALSE (o.view.isMeasuring());
}

TEST (ViewPortController, FitSignalShowsTheWholeBase)
{
    Overview o;
    o.ui.setProperty (StateKeys::Window::animationContext(),
                      juce::VariantConverter<AnimationContextRel>::toVar (contextOf (0, 600, -600, 600, 100, 130)),
                      nullptr);
    ViewPortController controller (o.view, o.ui, o.values);
    // The signal is handled asynchronously: the base of -600 to 600 is fitted to the full 0 to
    // 600, and all of it is shown.
    o.ui.setProperty (StateKeys::Window::fitViewportSignal(), true, nullptr);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return o.context().relativeEnd == 1.0; }));
    EXPECT_EQ (o.context().baseRange, TimeRange::fromSeconds (0, 600, rate));
    EXPECT_EQ (o.context().getVisibleRange(), TimeRange::fromSeconds (0, 600, rate));
}

namespace
{
// The time-base controller with the warning going to a placer of the test's own.
struct TimeBase : TimeLineGeneratorController
{
    // Passes the engine tree, the in-host flag and the measurement state straight through, and
    // gives the window a size before the placer shows anything in it.
    TimeBase (juce::ValueTree engineTree, bool inHost, const RealtimeParameter<Audio::RealtimeParameters::MeasurementState>& s)
        : TimeLineGeneratorController (engineTree, inHost, s)
    {
        window.setSize (600, 400);
    }
    // Setting withEditor to false makes the controller find no placer, as when no editor surrounds
    // the combo box.
    vantor::OverlayPlacer* findOverlayPlacer (juce::Component&) override { return withEditor ? &placer : nullptr; }

    // Depth-first search of the window's component tree for the first button with the given text,
    // used to find the warning's OK and Cancel.
    juce::Button* findButton (const juce::String& text)
    {
        std::function<juce::Button* (juce::Component&)> search = [&] (juce::Component& c) -> juce::Button*
        {
            if (auto* b = dynamic_cast<juce::Button*> (&c); b != nullptr && b->getButtonText() == text)
                return b;
            for (auto* child : c.getChildren())
                if (auto* found = search (*child))
                    return found;
            return nullptr;
        };
        return search (window);
    }

    bool withEditor = true;
    juce::Component window;
    // Declared after window, so window exists when the placer is constructed on it.
    vantor::OverlayPlacer placer{window};
};

struct TimeBaseFixture
{
    // The source is set to hostTime before setComboBox, so the combo box starts on HOST.
    TimeBaseFixture()
    {
        engine.setProperty (StateKeys::Engine::timelineGenerationType(),
                            StateKeys::TimeBases::hostTime().toString(), nullptr);
        controller.setComboBox (&combo);
    }
    juce::String source() const
    {
        return engine.getProperty (StateKeys::Engine::timelineGenerationType()).toString();
    }
    juce::ValueTree engine{StateKeys::Trees::engine()};
    Audio::RealtimeParameters values{rate};
    juce::ComboBox combo;
    // Declared last, so the engine tree and values it refers to are constructed first; it is told
    // it runs in a host.
    TimeBase controller{engine, true, values.measurementState};
};
} // namespace

TEST (TimeLineGeneratorController, OffersTheTimeBasesHostOnlyInAHost)
{
    TimeBaseFixture f;
    // In a host all three time bases are listed, with ids 1 to 3.
    ASSERT_EQ (f.combo.getNumItems(), 3);
    const char* texts[] = {"HOST", "SYSTEM", "ELAPSED"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (f.combo.getItemText (i), texts[i]);
        EXPECT_EQ (f.combo.getItemId (i), i + 1);
    }
    EXPECT_EQ (f.combo.getSelectedId(), 1);

    juce::ValueTree engine (StateKeys::Trees::engine());
    engine.setProperty (StateKeys::Engine::timelineGenerationType(),
                        StateKeys::TimeBases::processedSampleCounter().toString(), nullptr);
    juce::ComboBox combo;
    TimeBase standalone (engine, false, f.values.measurementState);
    standalone.setComboBox (&combo);
    // Standalone drops HOST but keeps the ids, SYSTEM still 2 and ELAPSED 3, so
    // processedSampleCounter selects id 3.
    ASSERT_EQ (combo.getNumItems(), 2);
    EXPECT_EQ (combo.getItemText (0), "SYSTEM");
    EXPECT_EQ (combo.getItemId (0), 2);
    EXPECT_EQ (combo.getSelectedId(), 3);
}

TEST (TimeLineGeneratorController, SwitchesAtOnceWithNothingMeasuredAndAsksOtherwise)
{
    TimeBaseFixture f;
    // With no measurement the engine property changes at once and no warning appears.
    f.combo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (f.source(), "systemTime") << "nothing measured: no question";
    EXPECT_EQ (f.controller.findButton ("OK"), nullptr);

    // The current item again does nothing.
    f.combo.setSelectedId (1, juce::dontSendNotification);
    // Selection and property are reset without notification, so choosing id 1 next matches the
    // current source: nothing is written and no warning opens.
    f.engine.setProperty (StateKeys::Engine::timelineGenerationType(), "hostTime", nullptr);
    f.combo.setSelectedId (2, juce::dontSendNotification);
    f.combo.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (f.source(), "hostTime");
    EXPECT_EQ (f.controller.findButton ("OK"), nullptr);
    testgui::pumpFor (50);
    EXPECT_EQ (f.combo.getSelectedId(), 1);

    // While measuring, the change waits on the warning; Cancel puts id 1 back asynchronously and
    // leaves the source alone.
    f.values.measurementState.set (Audio::RealtimeParameters::measuring);
    f.combo.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (f.source(), "hostTime") << "asked first";
    auto* cancel = f.controller.findButton ("Cancel");
    ASSERT_NE (cancel, nullptr);
    EXPECT_NE (f.controller.findButton ("OK"), nullptr);
    cancel->triggerClick();
    ASSERT_TRUE (testgui::pumpUntil ([&] { return f.combo.getSelectedId() == 1; }));
    EXPECT_EQ (f.source(), "hostTime") << "Cancel puts the previous item back";

    ASSERT_TRUE (testgui::pumpUntil ([&] { return f.controller.findButton ("OK") == nullptr; }));
    // After measurementStopped the warning still appears, so only noMeasurement counts as nothing
    // measured. OK then applies the new source and keeps id 3 selected.
    f.values.measurementState.set (Audio::RealtimeParameters::measurementStopped);
    f.combo.setSelectedId (3, juce::sendNotificationSync);
    auto* ok = f.controller.findButton ("OK");
    ASSERT_NE (ok, nullptr);
    ok->triggerClick();
    ASSERT_TRUE (testgui::pumpUntil ([&] { return f.source() == "processedSampleCounter"; }));
    ASSERT_TRUE (testgui::pumpUntil ([&] { return f.combo.getSelectedId() == 3; }));
}

TEST (TimeLineGeneratorController, AWarningThatCannotBeShownCountsAsCancel)
{
    TimeBaseFixture f;
    f.values.measurementState.set (Audio::RealtimeParameters::measuring);
    // A modal overlay on top refuses every further one.
    ASSERT_TRUE (f.controller.placer.addDialog (
        HideableDialogPanel::createWarning (TimeLineGeneratorController::createWarning ({}, {})), true));
    // The placer refuses this warning, and the controller treats that like Cancel: source and
    // selection stay on HOST.
    f.combo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (f.source(), "hostTime");
    EXPECT_EQ (f.combo.getSelectedId(), 1);

    // Without an editor around the combo box nothing happens at all.
    f.controller.withEditor = false;
    f.values.measurementState.set (Audio::RealtimeParameters::noMeasurement);
    f.combo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (f.source(), "hostTime");
}

namespace
{
// A layer with only a name and an empty draw, enough for the controller to match layers by name.
struct NamedLayer : LayeredTimeLineView::LayerBaseView
{
    using LayerBaseView::LayerBaseView;
    void draw (juce::Graphics&) override {}
};
} // namespace

TEST (HistoryViewLayerVisibilityController, HoverHighlightsShownLayersOnly)
{
    LayeredTimeLineView view;
    view.setSize (200, 100);
    const char* names[] = {"integrated", "shorterm", "momentary", "variance", "truepeak"};
    for (auto* name : names)
        view.addLayer (std::make_unique<NamedLayer> (name));
    std::vector<std::unique_ptr<juce::ToggleButton>> buttons;
    HistoryViewLayerVisibilityController controller;
    controller.setView (&view);
    for (auto* name : names)
    {
        buttons.push_back (std::make_unique<juce::ToggleButton> (name));
        buttons.back()->setToggleState (true, juce::dontSendNotification);
        controller.addButton (buttons.back().get(), name);
    }
    // A second button for a known name is ignored.
    juce::ToggleButton other;
    controller.addButton (&other, "momentary");

    // Highlight states of the layers in the order they were added, one digit each.
    const auto states = [&]
    {
        std::string s;
        for (int i = 0; i < view.getNumLayers(); ++i)
            s += std::to_string (view.getLayer (i)->getHighlightState());
        return s;
    };
    const auto send = [&] (juce::Component& b, bool enter)
    {
        const auto e = testgui::mouseEvent (b, {});
        if (enter)
            controller.mouseEnter (e);
        else
            controller.mouseExit (e);
    };

    // Hovering shorterm gives it state 1 and every other shown layer state 2; leaving sets all of
    // them back to 0.
    send (*buttons[1], true);
    EXPECT_EQ (states(), "21222");
    send (*buttons[1], false);
    EXPECT_EQ (states(), "00000");
    send (other, true);
    EXPECT_EQ (states(), "00000");

    buttons[3]->setToggleState (false, juce::dontSendNotification);
    send (*buttons[3], true);
    EXPECT_EQ (states(), "00000") << "a hidden layer is not highlighted";
    send (*buttons[4], true);
    send (*buttons[4], false);
    EXPECT_EQ (states(), "00000") << "leaving always clears";

    // After a button is destroyed, removeAllButtons still works, and hovering a former button no
    // longer highlights anything.
    buttons[0].reset();
    controller.removeAllButtons();
    send (*buttons[1], true);
    EXPECT_EQ (states(), "00000");
}

TEST (IntegratedLoudnessLayerColorController, LineTakesTheColourOfTheZone)
{
    using Point = vantor::ScaleDescription::Point;
    const juce::Colour green (0xff00ff00), yellow (0xffffff00), red (0xffff0000), own (0xff123456);
    juce::Array<Point> points;
    // Boundaries at -24 and -22 split the scale into three zones. Below -24 is green, from -24 up
    // to -22 is yellow, and from -22 up is red, with 3 above the top still red.
    points.add (Point (-60.0f, 0.0f), Point (-24.0f, 0.5f), Point (-22.0f, 0.75f), Point (0.0f, 1.0f));
    const ColoredScaleDescription zones (vantor::ScaleDescription (points), {green, yellow, red});

    juce::ValueTree ui (StateKeys::Trees::ui());
    RealtimeParameter<float> loudness (RealtimeParameterIdentifier ("Integrated Loudness"), -120.0f);
    TimeInvariantValueLayer layer ("integrated");
    layer.setColour (TimeInvariantValueLayer::lineColourId, own);
    // The controller reads the colour description from the ui tree and the loudness from the
    // parameter; until the tree has a description, the line keeps the colour set on it.
    auto controller = std::make_unique<IntegratedLoudnessLayerColorController> (ui, loudness, layer);
    controller->updateAll();
    EXPECT_EQ (layer.findColour (TimeInvariantValueLayer::lineColourId), own) << "no description: own colour";

    ui.setProperty (StateKeys::Window::barMeterLoudnessColorDescription(),
                    juce::VariantConverter<ColoredScaleDescription>::toVar (zones), nullptr);
    struct Case
    {
        float loudness;
        juce::Colour colour;
    };
    for (const auto& c : {Case{-30.0f, green}, Case{-24.0f, yellow}, Case{-23.0f, yellow}, Case{-22.0f, red},
                          Case{0.0f, red}, Case{3.0f, red}})
    {
        // Each loudness is applied through updateAll rather than by waiting on the message loop.
        loudness.set (c.loudness);
        controller->updateAll();
        EXPECT_EQ (layer.findColour (TimeInvariantValueLayer::lineColourId), c.colour) << c.loudness;
    }

    // A new description in the tree recolours the line by itself.
    loudness.set (-23.0f);
    // With the zone colours now red, green and yellow, -23 falls in the middle zone. The line
    // should turn green once the tree change is handled, without any call to updateAll.
    ui.setProperty (StateKeys::Window::barMeterLoudnessColorDescription(),
                    juce::VariantConverter<ColoredScaleDescription>::toVar (
                        ColoredScaleDescription (vantor::ScaleDescription (points), {red, green, yellow})),
                    nullptr);
    ASSERT_TRUE (testgui::pumpUntil (
        [&] { return layer.findColour (TimeInvariantValueLayer::lineColourId) == green; }));
}
