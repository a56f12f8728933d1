/*
 * Checks that EventBasedMousePosition, fed synthetic move events from several components, treats
 * the watched component's children as part of it but not points covered by a sibling on top. The
 * position is given in the watched component's coordinates, and as (-1, -1) whenever the mouse is
 * not over it.
 */
#include "common/SyntheticEvents.h"
#include "toolkit/EventBasedMousePosition.h"

#include <gtest/gtest.h>

TEST (EventBasedMousePosition, ChildrenCountAsOverAndCoveredPointsDoNot)
{
    juce::Component root, watched, child, cover;
    root.setBounds (0, 0, 300, 200);
    root.setVisible (true);
    root.addToDesktop (0); // the framework asks the window whether a point lies on it
    watched.setBounds (10, 10, 200, 100);
    child.setBounds (20, 20, 50, 50);
    cover.setBounds (150, 10, 100, 100); // on top of the watched component's right part
    root.addAndMakeVisible (watched);
    watched.addAndMakeVisible (child);
    root.addAndMakeVisible (cover);

    EventBasedMousePosition tracker (watched);
    EXPECT_EQ (tracker.getPosition(), juce::Point<int> (-1, -1));
    int moves = 0;
    tracker.onMove = [&moves] (const juce::MouseEvent&) { ++moves; };

    struct Case
    {
        juce::Component* source;
        juce::Point<float> position;
        bool over;
        juce::Point<int> expected;
    };
    // The child sits at (20, 20) in watched, so (5, 6) in the child is (25, 26). Watched's (160,
    // 50) is root's (170, 60), which lies under cover's x 150 to 250. Root's (250, 150) is outside
    // watched.
    const Case cases[] = {{&watched, {30.0f, 40.0f}, true, {30, 40}},
                          {&child, {5.0f, 6.0f}, true, {25, 26}},
                          {&watched, {160.0f, 50.0f}, false, {-1, -1}},
                          {&root, {250.0f, 150.0f}, false, {-1, -1}}};
    for (const auto& c : cases)
    {
        testgui::send (tracker, testgui::Mouse::move, testgui::mouseEvent (*c.source, c.position));
        EXPECT_EQ (tracker.isMouseOver(), c.over) << c.position.toString();
        EXPECT_EQ (tracker.getPosition(), c.expected) << c.position.toString();
        EXPECT_EQ (tracker.getPositionAsFloat(), c.expected.toFloat());
    }
    // onMove runs for every move, including the two that ended outside.
    EXPECT_EQ (moves, 4);
    // An empty callback is simply not called.
    testgui::send (tracker, testgui::Mouse::enter, testgui::mouseEvent (watched, {1.0f, 1.0f}));
    root.removeFromDesktop();
}
