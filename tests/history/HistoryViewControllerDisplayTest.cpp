/*
 * Drives HistoryViewController and ViewPortController with synthetic mouse and wheel events, and
 * checks the animation context they write to the UI tree. MainView builds the 1000 x 300 history
 * view with grid-label, play-head and inspection layers, a legend inside the inspection layer, and
 * a controller whose context menu is captured instead of shown. Strip builds the 1000 x 40
 * overview with its ViewPortController. Results are read back by converting the animationContext
 * property. Most numbers follow from seconds per pixel: 30 s on 1000 pixels is 0.03 s a pixel, and
 * 600 s is 0.6 s.
 */
#include "engine/StateKeys.h"
#include "history/GridLayer.h"
#include "history/HistoryViewController.h"
#include "history/TimePositionLayer.h"
#include "history/ViewPortController.h"

#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"

#include <gtest/gtest.h>

using Audio::Time;
using Audio::TimeRange;
using testgui::Mouse;

namespace
{
constexpr double rate = 48000.0;

// All arguments are seconds at 48 kHz; the visible range is set after the base and full range.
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
    // Converts samples to plain seconds so that tolerances can be given in seconds.
    return (double)t.samples / t.sampleRate;
}

struct PlainLayer : LayeredTimeLineView::LayerBaseView
{
    using LayerBaseView::LayerBaseView;
    // Draws nothing; it only hosts the legend, so events on a child component can be sent.
    void draw (juce::Graphics&) override {}
};

// The main history view, 1000 x 300, with its controller; the menu is caught instead of shown.
struct MainView
{
    struct Controller : HistoryViewController
    {
        using HistoryViewController::HistoryViewController;
        // Keeps each menu instead of opening it, so tests can read its items and run their
        // actions.
        void showContextMenu (juce::PopupMenu menu) override
        {
            shownMenus.push_back (std::move (menu));
        }
        std::vector<juce::PopupMenu> shownMenus;
    };

    // By default the view shows 100..130 s of a 600 s base and full range.
    explicit MainView (AnimationContextRel context = contextOf (0, 600, 0, 600, 100, 130))
    {
        view.setBounds (0, 0, 1000, 300);
        view.setVisible (true);
        view.addLayer (std::make_unique<GridLayer> ("gridTimeLabelsOnly"));
        view.addLayer (std::make_unique<TimePositionLayer> ("playHeadPosition"));
        // The legend sits at 0,0 and measures 80 x 60 inside the inspection layer; one test sends
        // its events there.
        auto inspection = std::make_unique<PlainLayer> ("inspection");
        inspection->addAndMakeVisible (legend);
        legend.setBounds (0, 0, 80, 60);
        view.addLayer (std::move (inspection));
        setContext (context);
        ui.setProperty (StateKeys::Window::historyAutoScroll(), true, nullptr);
        ui.setProperty (StateKeys::Window::showHistoryLegend(), true, nullptr);
        // The context and both flags are written before the controller exists, so it starts from
        // them.
        controller = std::make_unique<Controller> (view, ui, engine, values);
    }
    void setContext (const AnimationContextRel& context)
    {
        ui.setProperty (StateKeys::Window::animationContext(),
                        juce::VariantConverter<AnimationContextRel>::toVar (context), nullptr);
    }
    AnimationContextRel context() const
    {
        return juce::VariantConverter<AnimationContextRel>::fromVar (
            ui.getProperty (StateKeys::Window::animationContext()));
    }
    TimeRange visible() const { return context().getVisibleRange(); }
    bool flag (const juce::Identifier& key) const { return (bool)ui.getProperty (key); }

    void send (Mouse kind, juce::Point<int> p, juce::Point<int> down, juce::ModifierKeys mods = {},
               juce::Component* on = nullptr, int clicks = 1)
    {
        // Events go to the view unless another component is named; the cast picks the view's
        // Component base.
        auto& component = on != nullptr ? *on : (juce::Component&)view;
        // Every event carries the press point, from which drag distances are measured, and is
        // marked as dragged only for drag events.
        testgui::send (*controller, kind,
                       testgui::mouseEvent (component, p.toFloat(), mods, clicks, down.toFloat(), kind == Mouse::drag));
    }
    // Presses at `from`, drags through the points and lets go at the last one.
    void dragThrough (juce::Point<int> from, std::initializer_list<juce::Point<int>> points,
                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // The press, every drag and the release all share from as their mouse-down position.
        send (Mouse::down, from, from, mods);
        juce::Point<int> last = from;
        for (auto p : points)
        {
            send (Mouse::drag, p, from, mods);
            last = p;
        }
        send (Mouse::up, last, from, mods);
    }

    juce::ValueTree ui{StateKeys::Trees::ui()};
    juce::ValueTree engine{StateKeys::Trees::engine()};
    Audio::RealtimeParameters values{rate};
    LayeredTimeLineView view;
    juce::Component legend;
    // Declared last so it is destroyed first, before the view and trees it refers to.
    std::unique_ptr<Controller> controller;
};
} // namespace

TEST (HistoryViewController, DragsStartAtSixPixelsAndPanOrZoomByTheirAngle)
{
    const juce::Point<int> down{500, 150};
    const auto left = juce::ModifierKeys::leftButtonModifier;
    {
        MainView m;
        const auto before = m.visible();
        m.send (Mouse::down, down, down, left);
        // 5 pixels from the press: no drag mode, no change, and the inspection cursor stays.
        m.send (Mouse::drag, {505, 150}, down, left);
        EXPECT_EQ (m.controller->getDragState().mode, MouseDragState::idle) << "5 pixels do nothing";
        EXPECT_EQ (m.visible(), before);
        EXPECT_TRUE (m.view.isLayerVisible ("inspection"));
        // At 6 pixels the drag starts, and a purely sideways move is horizontal.
        m.send (Mouse::drag, {506, 150}, down, left);
        EXPECT_EQ (m.controller->getDragState().mode, MouseDragState::dragging);
        EXPECT_EQ (m.controller->getDragState().axis, MouseDragState::horizontal);
        // One pixel to the right shows earlier times by one pixel's worth (30 s on 1000 pixels).
        EXPECT_NEAR (seconds (m.visible().getStart()), 100.0 - 0.03, 1e-9);
        EXPECT_EQ (m.visible().getLength(), before.getLength());
        EXPECT_FALSE (m.flag (StateKeys::Window::historyAutoScroll())) << "a pan stops following";
        EXPECT_FALSE (m.view.isLayerVisible ("inspection")) << "no cursor while dragging";
        m.send (Mouse::up, {506, 150}, down, left);
        EXPECT_TRUE (m.view.isLayerVisible ("inspection"));
        EXPECT_EQ (m.controller->getDragState().mode, MouseDragState::idle);
    }
    struct Case
    {
        const char* name;
        juce::Point<int> to;
        int axis;
    };
    // (5,5) is about 7 pixels from the press, past the threshold. Exactly 45 degrees goes to
    // panning when moving down and to zooming when moving up.
    for (const auto& c : {Case{"45 degrees down to the right pans", {505, 155}, MouseDragState::horizontal},
                          Case{"45 degrees down to the left pans", {495, 155}, MouseDragState::horizontal},
                          Case{"45 degrees up zooms", {505, 145}, MouseDragState::vertical},
                          Case{"straight up zooms", {500, 140}, MouseDragState::vertical}})
    {
        SCOPED_TRACE (c.name);
        MainView m;
        const auto before = m.visible();
        m.send (Mouse::down, down, down, left);
        m.send (Mouse::drag, c.to, down, left);
        EXPECT_EQ (m.controller->getDragState().axis, c.axis);
        if (c.axis == MouseDragState::vertical)
        {
            // A zoom changes the length, while a pan only moves the range.
            EXPECT_NE (m.visible().getLength(), before.getLength());
            EXPECT_TRUE (m.flag (StateKeys::Window::historyAutoScroll())) << "a zoom keeps following";
        }
        else
        {
            EXPECT_EQ (m.visible().getLength(), before.getLength());
        }
    }
}

TEST (HistoryViewController, AZoomDragSnapsItsLengthWhenReleased)
{
    // 7 s on 1000 pixels is 7 ms a pixel.
    MainView m (contextOf (0, 600, 0, 600, 100, 107));
    const juce::Point<int> down{500, 150};
    // 7 ms a pixel on this view: up by 6 pixels stays within the tolerance of 7 s; up by 20 pixels
    // (0.14 s longer) snaps up to whole seconds.
    m.dragThrough (down, {{500, 144}});
    EXPECT_NEAR (seconds (m.visible().getLength()), 7.0, 1e-9) << "within the tolerance: the nearest count";
    // The second gesture starts again from 500,150 and passes 144 on its way to 130, 20 pixels up
    // in all.
    m.dragThrough (down, {{500, 144}, {500, 130}});
    EXPECT_NEAR (seconds (m.visible().getLength()), 8.0, 1e-9);
}

TEST (HistoryViewController, DoubleClicksZoomByAFifthAroundThePointer)
{
    struct Case
    {
        const char* name;
        AnimationContextRel context;
        int x;
        juce::ModifierKeys mods;
        double start, end;
    };
    // Zooming in shrinks 30 s to 24 s around the time under the pointer: 115 s at x = 500, giving
    // 103..127. Ctrl grows it to 36 s, giving 97..133. At x = 0 the pointer time is the start,
    // which stays.
    const std::vector<Case> cases{
        {"in around the middle", contextOf (0, 600, 0, 600, 100, 130), 500, {}, 103, 127},
        {"out with Ctrl", contextOf (0, 600, 0, 600, 100, 130), 500, juce::ModifierKeys::ctrlModifier, 97, 133},
        {"in at the left edge keeps the start", contextOf (0, 600, 0, 600, 100, 130), 0, {}, 100, 124},
        {"ignored at 18 pixels or less", contextOf (0, 600, 0, 600, 100, 112), 500, {}, 100, 112},
        {"out beyond the base shows the base", contextOf (0, 60, 0, 60, 2, 58), 500,
         juce::ModifierKeys::ctrlModifier, 0, 60},
    };
    // In the last case the 56 s view of a 60 s base would grow to 67.2 s, past the base, so
    // exactly the base is shown.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MainView m (c.context);
        // A double-click carries two clicks and is pressed where it lands.
        m.send (Mouse::doubleClick, {c.x, 150}, {c.x, 150}, c.mods, nullptr, 2);
        EXPECT_NEAR (seconds (m.visible().getStart()), c.start, 1e-6);
        EXPECT_NEAR (seconds (m.visible().getEnd()), c.end, 1e-6);
    }
}

TEST (HistoryViewController, EventsOfOtherComponentsAreIgnored)
{
    MainView m;
    const auto before = m.visible();
    const juce::Point<int> down{40, 30};
    // Press, drag and double-click all target the legend, a child of the inspection layer, and
    // must leave the context and drag state untouched.
    m.send (Mouse::down, down, down, juce::ModifierKeys::leftButtonModifier, &m.legend);
    m.send (Mouse::drag, {60, 30}, down, juce::ModifierKeys::leftButtonModifier, &m.legend);
    m.send (Mouse::doubleClick, down, down, {}, &m.legend, 2);
    EXPECT_EQ (m.visible(), before);
    EXPECT_EQ (m.controller->getDragState().mode, MouseDragState::idle);
}

TEST (HistoryViewController, RightClickMenuOffersLegendAndFollowing)
{
    MainView m;
    const auto right = juce::ModifierKeys::rightButtonModifier;
    m.send (Mouse::down, {500, 150}, {500, 150}, right);
    // A 60-pixel right-button drag starts no drag mode.
    m.send (Mouse::drag, {560, 150}, {500, 150}, right);
    EXPECT_EQ (m.controller->getDragState().mode, MouseDragState::idle) << "a right drag is no gesture";
    m.send (Mouse::up, {560, 150}, {500, 150}, right);
    // Releasing the right button shows exactly one menu.
    ASSERT_EQ (m.controller->shownMenus.size(), 1u);

    // Flattens the top level of a menu into its items, in order.
    const auto items = [] (const juce::PopupMenu& menu)
    {
        std::vector<juce::PopupMenu::Item> result;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            result.push_back (it.getItem());
        return result;
    };
    auto shown = items (m.controller->shownMenus.back());
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[0].text, "Hide Legend");
    EXPECT_EQ (shown[1].text, "Disable follow cursor");
    EXPECT_TRUE (shown[0].isEnabled && shown[1].isEnabled);
    EXPECT_FALSE (shown[0].isTicked || shown[1].isTicked);

    // Running both actions hides the legend and stops following, so a fresh menu offers the
    // opposite texts.
    shown[0].action();
    shown[1].action();
    EXPECT_FALSE (m.flag (StateKeys::Window::showHistoryLegend()));
    EXPECT_FALSE (m.flag (StateKeys::Window::historyAutoScroll()));
    shown = items (m.controller->createContextMenu());
    EXPECT_EQ (shown[0].text, "Show Legend");
    EXPECT_EQ (shown[1].text, "Enable follow cursor");

    // An action that arrives after the controller has gone does nothing.
    m.controller.reset();
    // This item would show the legend, so a flag that stays false shows the action did nothing
    // once its controller was gone.
    shown[0].action();
    EXPECT_FALSE (m.flag (StateKeys::Window::showHistoryLegend()));

    MainView fileView;
    // With the context menu disabled, a right click shows nothing.
    fileView.controller->disableContextMenu();
    fileView.send (Mouse::down, {500, 150}, {500, 150}, right);
    fileView.send (Mouse::up, {500, 150}, {500, 150}, right);
    EXPECT_TRUE (fileView.controller->shownMenus.empty());
}

TEST (HistoryViewController, DiscreteWheelStepsSnapLaterAndTheReplayOutlivesNothing)
{
    MainView m (contextOf (0, 600, 0, 600, 100, 110));
    const auto sendWheel = [&] (float deltaX, float deltaY, bool smooth)
    {
        juce::MouseWheelDetails wheel{};
        wheel.deltaX = deltaX;
        wheel.deltaY = deltaY;
        wheel.isSmooth = smooth;
        // Each wheel event goes straight to mouseWheelMove at the view's centre; isSmooth chooses
        // between discrete steps and smooth scrolling.
        m.controller->mouseWheelMove (testgui::mouseEvent (m.view, {500.0f, 150.0f}), wheel);
    };
    // 0.5 of a wheel step zooms in by 50 pixels of 10 ms: 9.5 s, snapped down to 9 s a moment later.
    sendWheel (0.0f, 0.5f, false);
    // The change lands at once; the snap to whole seconds comes after wheelReplayDelayMs, so the
    // test pumps until it appears, for up to 2 s.
    EXPECT_NEAR (seconds (m.visible().getLength()), 9.5, 1e-9);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return seconds (m.visible().getLength()) == 9.0; }, 2000));
    // A zoom by wheel keeps following on.
    EXPECT_TRUE (m.flag (StateKeys::Window::historyAutoScroll()));

    // A smooth step is not replayed.
    sendWheel (0.0f, 0.5f, true);
    const auto length = seconds (m.visible().getLength());
    // Two replay periods pass, and the length must be unchanged.
    ASSERT_TRUE (testgui::waitForTimersOfPeriod (2 * HistoryViewController::wheelReplayDelayMs));
    EXPECT_EQ (seconds (m.visible().getLength()), length);

    // A horizontal step pans and stops following.
    sendWheel (0.1f, 0.0f, true);
    EXPECT_FALSE (m.flag (StateKeys::Window::historyAutoScroll()));

    // The replay of a controller that has gone does nothing.
    sendWheel (0.0f, 0.5f, false);
    // The context after the step is recorded, then the controller is destroyed before its replay
    // is due, and the tree must keep that context.
    const auto afterStep = m.context();
    m.controller.reset();
    ASSERT_TRUE (testgui::waitForTimersOfPeriod (2 * HistoryViewController::wheelReplayDelayMs));
    EXPECT_EQ (m.context(), afterStep);
}

TEST (HistoryViewController, PushesTheContextIntoTheViewAndItsLayers)
{
    MainView m;
    auto context = contextOf (0, 600, 0, 600, 100, 130);
    // Position and reference are put at 125 s and relative time is switched on, then update()
    // pushes it all into the view at once.
    context.position = Time::fromSeconds (125.0, rate);
    context.referenceTime = Time::fromSeconds (125.0, rate);
    m.ui.setProperty (StateKeys::Window::showRelativeTime(), true, nullptr);
    m.setContext (context);
    m.controller->update();

    EXPECT_EQ (TimeRange::fromVar (m.view.getValue (&LayeredTimeLineView::ViewableIDs::timeRange)),
               context.getVisibleRange());
    auto* labels = m.view.findLayer ("gridTimeLabelsOnly");
    // With relative time shown, the grid labels are inverted and placed left of their lines.
    EXPECT_TRUE ((bool)labels->getValue (&GridLayer::ViewableIDs::invertGridTimeLabels));
    EXPECT_TRUE ((bool)labels->getValue (&GridLayer::ViewableIDs::placeGridLabelLeftOffLine));
    EXPECT_EQ (juce::VariantConverter<Time>::fromVar (labels->getValue (&GridLayer::ViewableIDs::referenceTime)),
               context.referenceTime);
    EXPECT_EQ (juce::VariantConverter<Time>::fromVar (m.view.findLayer ("playHeadPosition")
                                                          ->getValue (&TimePositionLayer::ViewableIDs::verticalTimePosition)),
               context.position);

    // A changed context reaches the view by itself.
    m.setContext (contextOf (0, 600, 0, 600, 200, 260));
    // There is no update() call here: the controller picks up the tree change once the message
    // loop runs.
    ASSERT_TRUE (testgui::pumpUntil (
        [&]
        {
            return TimeRange::fromVar (m.view.getValue (&LayeredTimeLineView::ViewableIDs::timeRange)) ==
                   TimeRange::fromSeconds (200, 260, rate);
        }));
}

TEST (HistoryViewController, TimeBaseSwitchesRelativeTimeAndFollowing)
{
    MainView m;
    // Following is off before switching to the processed sample counter time base.
    m.ui.setProperty (StateKeys::Window::historyAutoScroll(), false, nullptr);
    m.engine.setProperty (StateKeys::Engine::timelineGenerationType(),
                          StateKeys::TimeBases::processedSampleCounter().toString(), nullptr);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return m.flag (StateKeys::Window::showRelativeTime()); }));
    // That time base turns relative time on and switches following back on.
    EXPECT_TRUE (m.flag (StateKeys::Window::historyAutoScroll()));

    m.ui.setProperty (StateKeys::Window::historyAutoScroll(), false, nullptr);
    // Back to host time: relative time goes off, and following is not forced on.
    m.engine.setProperty (StateKeys::Engine::timelineGenerationType(), StateKeys::TimeBases::hostTime().toString(),
                          nullptr);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return !m.flag (StateKeys::Window::showRelativeTime()); }));
    EXPECT_FALSE (m.flag (StateKeys::Window::historyAutoScroll())) << "following left as it was";
}

namespace
{
// The overview strip, 1000 x 40, showing a base of 600 s with 30 s in the box.
struct Strip
{
    // The box covers 100..130 s of the 600 s base; at 1000 pixels wide, one pixel is 0.6 s.
    explicit Strip (AnimationContextRel context = contextOf (0, 600, 0, 600, 100, 130))
    {
        view.setBounds (0, 0, 1000, 40);
        view.setVisible (true);
        ui.setProperty (StateKeys::Window::animationContext(),
                        juce::VariantConverter<AnimationContextRel>::toVar (context), nullptr);
        // Following starts on, so the tests can see it switch off.
        ui.setProperty (StateKeys::Window::historyAutoScroll(), true, nullptr);
    }
    AnimationContextRel context() const
    {
        return juce::VariantConverter<AnimationContextRel>::fromVar (
            ui.getProperty (StateKeys::Window::animationContext()));
    }
    TimeRange visible() const { return context().getVisibleRange(); }
    void send (Mouse kind, juce::Point<int> p, juce::Point<int> down, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        testgui::send (controller, kind,
                       testgui::mouseEvent (view, p.toFloat(), mods, clicks, down.toFloat(), kind == Mouse::drag));
    }

    juce::ValueTree ui{StateKeys::Trees::ui()};
    Audio::RealtimeParameters values{rate};
    LayeredTimeLineView view;
    // Built from the view, tree and values declared above it, which member order guarantees are
    // constructed first.
    ViewPortController controller{view, ui, values};
};
} // namespace

TEST (ViewPortController, DraggingTheBoxMovesThroughTheHistory)
{
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const juce::Point<int> down{115, 20};
    {
        Strip s;
        s.send (Mouse::down, down, down, left);
        s.send (Mouse::drag, {120, 20}, down, left);
        EXPECT_EQ (s.visible(), TimeRange::fromSeconds (100, 130, rate)) << "5 pixels do nothing";
        // The move counts from the last drag event, not from the press, so the 5 pixels spent
        // crossing the threshold are not made up.
        s.send (Mouse::drag, {125, 20}, down, left);
        // The box follows the pointer: the 5 pixels since the last event, 0.6 s each.
        EXPECT_NEAR (seconds (s.visible().getStart()), 103.0, 1e-9);
        EXPECT_NEAR (seconds (s.visible().getEnd()), 133.0, 1e-9);
        EXPECT_FALSE ((bool)s.ui.getProperty (StateKeys::Window::historyAutoScroll())) << "following stops";
        // Pixel 990 would push the box past 600 s, so it is held at the end of the base.
        s.send (Mouse::drag, {990, 20}, down, left);
        EXPECT_EQ (s.visible(), TimeRange::fromSeconds (570, 600, rate)) << "the box stays inside the base";
        s.send (Mouse::up, {990, 20}, down, left);
        EXPECT_EQ (s.visible(), TimeRange::fromSeconds (570, 600, rate));

        s.send (Mouse::doubleClick, {500, 20}, {500, 20}, juce::ModifierKeys::altModifier, 2);
        EXPECT_TRUE ((bool)s.ui.getProperty (StateKeys::Window::historyAutoScroll())) << "Alt+double-click follows";
    }
    {
        Strip s;
        s.send (Mouse::down, {500, 20}, {500, 20}, left);
        s.send (Mouse::up, {500, 20}, {500, 20}, left);
        // Pixel 500 is 300 s, and the 30 s box is centred there.
        EXPECT_EQ (s.visible(), TimeRange::fromSeconds (285, 315, rate)) << "a click centres the box";
        s.send (Mouse::down, {0, 20}, {0, 20}, left);
        s.send (Mouse::up, {0, 20}, {0, 20}, left);
        // Centred at 0 s, the box is cut at the base start, which leaves 0..15 s.
        EXPECT_EQ (s.visible(), TimeRange::fromSeconds (0, 15, rate)) << "at the far left: half the length";
        s.send (Mouse::down, {500, 20}, {500, 20}, left | juce::ModifierKeys::ctrlModifier);
        s.send (Mouse::up, {500, 20}, {500, 20}, left | juce::ModifierKeys::ctrlModifier);
        EXPECT_EQ (s.visible(), TimeRange::fromSeconds (0, 15, rate)) << "a Ctrl-click does not centre";
    }
    {
        // The base reaches back to -600 s, before the full range starts at 0.
        Strip s (contextOf (0, 600, -600, 600, 100, 130));
        s.send (Mouse::doubleClick, {500, 20}, {500, 20}, juce::ModifierKeys::ctrlModifier, 2);
        // The base is set to the full range, and all of it is shown.
        EXPECT_EQ (s.context().baseRange, TimeRange::fromSeconds (0, 600, rate)) << "Ctrl+double-click fits";
        EXPECT_EQ (s.visible(), TimeRange::fromSeconds (0, 600, rate));
    }
}

TEST (ViewPortController, UpdateShowsTheBaseAndTheBox)
{
    Strip s;
    s.view.addLayer (std::make_unique<TimePositionLayer> ("playHeadPosition"));
    // update() gives the strip the whole base, 0..600 s, not the box's 30 s.
    s.controller.update();
    EXPECT_EQ (TimeRange::fromVar (s.view.getValue (&LayeredTimeLineView::ViewableIDs::timeRange)),
               TimeRange::fromSeconds (0, 600, rate));
    // A context with an invalid base is not shown.
    s.ui.setProperty (StateKeys::Window::animationContext(),
                      juce::VariantConverter<AnimationContextRel>::toVar (AnimationContextRel()), nullptr);
    // A default context has no valid base, so the view keeps the range it had.
    s.controller.update();
    EXPECT_EQ (TimeRange::fromVar (s.view.getValue (&LayeredTimeLineView::ViewableIDs::timeRange)),
               TimeRange::fromSeconds (0, 600, rate));
}
