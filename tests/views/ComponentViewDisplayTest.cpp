/*
 * Checks that a view inside a desktop window queues a repaint of the area from its getRepaintArea
 * when a value changes, but only while it is showing. The fractional left edge of 10.3 rounds to
 * 10. The test then pumps the message loop until the window's paint has emptied the optimizer's
 * pending area.
 */
#include "common/MessagePump.h"
#include "views/ComponentView.h"

#include <gtest/gtest.h>

namespace
{
const juce::Identifier shown ("shown");

struct AreaView : ComponentView
{
    AreaView() { addViewableIds ({&shown}); }
    juce::Rectangle<float> getRepaintArea (ViewableId, const juce::var&, const juce::var&) override
    {
        return {10.3f, 5.0f, 20.0f, 10.0f};
    }
    void draw (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};
} // namespace

TEST (ComponentView, OnlyAShowingViewRepaintsTheAreaOfAChangedValue)
{
    juce::Component window;
    window.setBounds (100, 100, 200, 100);
    window.addToDesktop (0);
    window.setVisible (true);
    AreaView view;
    view.setBounds (0, 0, 100, 50);
    window.addAndMakeVisible (view);
    ASSERT_TRUE (view.isShowing());
    auto& optimizer = view.getRepaintOptimizer();

    struct Step
    {
        bool visible;
        double value;
        juce::Rectangle<int> pending;
    };
    const Step steps[] = {
        {true, 1.0, {10, 5, 20, 10}},
        {false, 2.0, {}}, // hidden: the value is taken, nothing repaints
        {true, 3.0, {10, 5, 20, 10}},
    };
    for (const auto& s : steps)
    {
        view.setVisible (s.visible);
        // Clearing before each value makes the pending area belong to that step alone; setValue
        // still returns true while the view is hidden.
        optimizer.clear();
        EXPECT_TRUE (view.setValue (&shown, s.value));
        EXPECT_EQ (optimizer.getCombinedArea(), s.pending) << s.value;
    }

    // The coalesced repaint reaches the window, which paints the pending area away.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return optimizer.getCombinedArea().isEmpty(); }));
    window.removeFromDesktop();
}
