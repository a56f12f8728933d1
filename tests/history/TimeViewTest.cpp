#include "history/TimeView.h"

#include "common/ComponentRender.h"

#include <gtest/gtest.h>

using Audio::Time;
using Audio::TimeRange;

TEST (TimeView, TimeFromTheRanges)
{
    const auto range = [] (double a, double b, double rate = 48000.0)
    { return TimeRange::fromSeconds (a, b, rate); };
    const TimeRange invalid;
    struct Case
    {
        TimeRange host, measured;
        bool measuring, relative;
        std::optional<double> seconds;
    };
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
    const std::vector<Case> cases{
        {65.25, false, {}, "00:01:05:2"},  {5.25, false, {}, "00:00:05:2"}, {3725.5, false, {}, "01:02:05:5"},
        {-5.25, false, {}, "-00:00:05:2"}, {1.5, true, {}, "00:00:01:13"},  {1.5, true, 30.0, "00:00:01:15"},
    };
    for (const auto& c : cases)
    {
        TimeView view;
        view.setValue (&TimeView::ViewableIDs::timeInSec, c.seconds);
        view.setValue (&TimeView::ViewableIDs::showFPS, c.frames);
        if (!c.fps.isVoid())
            view.setValue (&TimeView::ViewableIDs::framesPerSecond, c.fps);
        EXPECT_EQ (view.getText(), juce::String (c.text));
    }
    TimeView view;
    EXPECT_EQ (view.getText(), "00:00:00:0");
    view.setValue (&TimeView::ViewableIDs::timeInSec, 65.25);
    EXPECT_FALSE (view.setValue (&TimeView::ViewableIDs::timeInSec, 65.35));
    EXPECT_TRUE (view.setValue (&TimeView::ViewableIDs::timeInSec, 65.36));
    view.setValue (&TimeView::ViewableIDs::timeInSec, 65.25);
    view.setColour (TimeView::textColourId, juce::Colour (0xffd3d3d3));
    view.setBounds (0, 0, 120, 30);
    const auto image = testgui::renderComponent (view, "history", "TimeView");
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff171b21), {4, 4, 112, 22}), 50);
}
