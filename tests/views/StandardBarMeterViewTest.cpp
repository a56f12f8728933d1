#include "views/StandardBarMeterView.h"
#include "common/ComponentRender.h"
#include "common/SyntheticEvents.h"

#include <gtest/gtest.h>

namespace
{
using Ids = StandardBarMeterView::ViewableIDs;
using Rect = juce::Rectangle<float>;

struct Bar : StandardBarMeterView
{
    Bar (int w, int h, int orientation = 0)
    {
        setScaleDescription ({-60.0f, 0.0f});
        setOrientation (orientation);
        setSize (w, h);
    }
};

// A look that paints every zone of the bar in its own colour and the background in another.
struct ZonedLook : juce::LookAndFeel_V4, StandardBarMeterView::LookAndFeelMethods
{
    explicit ZonedLook (juce::Colour backgroundColour = juce::Colour (0xff171b21))
        : background (backgroundColour)
    {
    }

    // Solid zones: each zone's colour from its start to just below the next boundary.
    juce::FillType getBarFill (const StandardBarMeterView& view) override
    {
        const juce::Colour colours[] = {juce::Colour (0xff2f9e44), juce::Colour (0xffe8c547),
                                        juce::Colour (0xffd9480f)};
        const float w = (float)view.getWidth(), h = (float)view.getHeight();
        const auto pointAt = [&] (float p)
        {
            switch (view.getOrientation())
            {
            case 0:
                return juce::Point<float> (0.0f, (1.0f - p) * h);
            case 1:
                return juce::Point<float> (0.0f, p * h);
            case 2:
                return juce::Point<float> (p * w, 0.0f);
            default:
                return juce::Point<float> ((1.0f - p) * w, 0.0f);
            }
        };
        const auto& b = view.getZoneBoundaries();
        juce::ColourGradient gradient (colours[0], pointAt (0.0f), colours[2], pointAt (1.0f), false);
        for (int i = 0; i < view.getNumZones(); ++i)
        {
            const auto colour = colours[juce::jmin (i, 2)];
            gradient.addColour (b[(size_t)i], colour);
            gradient.addColour (juce::jmax (b[(size_t)i], b[(size_t)i + 1] - 0.001f), colour);
        }
        return juce::FillType (gradient);
    }
    juce::FillType getBackgroundFill (const StandardBarMeterView&) override
    {
        return juce::FillType (background);
    }
    juce::FillType getNeedleFill (const StandardBarMeterView&) override
    {
        return juce::FillType (juce::Colours::white);
    }

    juce::Colour background;
};

void paint (juce::Component& c)
{
    testgui::paintComponent (c);
}
} // namespace

TEST (StandardBarMeterView, BarAreasByOrientation)
{
    struct Case
    {
        int orientation;
        double barMin, barMax;
        Rect bar, below, beyond;
    };
    const Case cases[] = {
        // 100 x 200 over -60 ... 0: -30 is half way, -45 a quarter.
        {0, -60.0, -30.0, {0, 100, 100, 100}, {0, 200, 100, 0}, {0, 0, 100, 100}},
        {0, -45.0, -30.0, {0, 100, 100, 50}, {0, 150, 100, 50}, {0, 0, 100, 100}},
        {1, -45.0, -30.0, {0, 50, 100, 50}, {0, 0, 100, 50}, {0, 100, 100, 100}},
        {2, -45.0, -30.0, {25, 0, 25, 200}, {0, 0, 25, 200}, {50, 0, 50, 200}},
        {3, -45.0, -30.0, {50, 0, 25, 200}, {75, 0, 25, 200}, {0, 0, 50, 200}},
        {5, -45.0, -30.0, {0, 0, 100, 200}, {}, {}},
        // At the scale's start the bar keeps its minimum length: outside the view for 0.
        {0, -60.0, -60.0, {0, 200, 100, 2}, {0, 200, 100, 0}, {0, 0, 100, 200}},
        {1, -60.0, -70.0, {0, 0, 100, 2}, {0, 0, 100, 0}, {0, 0, 100, 200}},
        // barMin above barMax: collapsed at its end.
        {0, -10.0, -30.0, {0, 100, 100, 2}, {0, 100, 100, 100}, {0, 0, 100, 100}},
    };
    for (const auto& c : cases)
    {
        Bar view (100, 200, c.orientation);
        view.setValue (&Ids::barMin, c.barMin);
        view.setValue (&Ids::barMax, c.barMax);
        const auto areas = view.getBarAreas();
        EXPECT_EQ (areas.bar, c.bar) << c.orientation << " " << c.barMin << " " << c.barMax;
        EXPECT_EQ (areas.belowBar, c.below) << c.orientation << " " << c.barMin << " " << c.barMax;
        EXPECT_EQ (areas.beyondBar, c.beyond) << c.orientation << " " << c.barMin << " " << c.barMax;
    }

    // Without a barMin the bar starts at the scale's start.
    Bar view (100, 200);
    view.setValue (&Ids::barMax, -30.0);
    EXPECT_EQ (view.getBarAreas().bar, Rect (0, 100, 100, 100));
}

TEST (StandardBarMeterView, NeedlesByOrientationAndThickness)
{
    struct Case
    {
        int orientation;
        double level;
        float thickness;
        Rect needle;
    };
    const Case cases[] = {
        {0, -30.0, 2.0f, {0, 99, 100, 2}},
        {1, -45.0, 2.0f, {0, 49, 100, 2}},
        {0, -45.0, 2.0f, {0, 149, 100, 2}},
        {2, -45.0, 2.0f, {24, 0, 2, 200}},
        {3, -45.0, 2.0f, {74, 0, 2, 200}},
        {0, -30.0, 3.0f, {0, 98.5f, 100, 3}},
        {0, -60.0, 2.0f, {}},  // at the scale's start: not drawn
        {0, -59.97, 2.0f, {}}, // position below 0.001
    };
    for (const auto& c : cases)
    {
        Bar view (100, 200, c.orientation);
        view.setNeedleThickness (c.thickness);
        EXPECT_TRUE (view.getNeedleBounds (true).isEmpty());
        view.setValue (&Ids::barNeedleMax, c.level);
        view.setValue (&Ids::barNeedleMin, c.level);
        EXPECT_EQ (view.getNeedleBounds (true), c.needle) << c.orientation << " " << c.level;
        EXPECT_EQ (view.getNeedleBounds (false), c.needle) << c.orientation << " " << c.level;
    }
}

TEST (StandardBarMeterView, SubPixelMovesAreDroppedAndStripsRepaintAfterAFirstFullRepaint)
{
    Bar view (100, 200);
    auto& optimizer = view.getRepaintOptimizer();
    paint (view);
    ASSERT_TRUE (optimizer.getCombinedArea().isEmpty());

    EXPECT_TRUE (view.setValue (&Ids::barMax, -30.0));
    EXPECT_EQ (optimizer.getCombinedArea(), view.getLocalBounds()); // the first value ever
    paint (view);

    struct Step
    {
        double level;
        bool accepted;
        juce::Rectangle<int> pending; // after the step, with the previous strip
    };
    // 200 pixels over 60 dB: 0.3 dB is one pixel.
    const Step steps[] = {
        {-30.1, false, {}},
        {-29.7, true, {0, 0, 100, 200}}, // the first strip joins the full area painted last
        {-29.4, true, {0, 98, 100, 2}},
        {-29.35, false, {}},
        {-30.0, true, {0, 98, 100, 2}},
    };
    double stored = -30.0;
    for (const auto& s : steps)
    {
        EXPECT_EQ (view.setValue (&Ids::barMax, s.level), s.accepted) << s.level;
        if (s.accepted)
            stored = s.level;
        EXPECT_EQ ((double)view.getValue (&Ids::barMax), stored);
        EXPECT_EQ (optimizer.getCombinedArea(), s.pending) << s.level;
        paint (view);
    }

    // Mouse enter and exit repaint everything under their own action.
    testgui::send (view, testgui::Mouse::enter, testgui::mouseEvent (view, {5.0f, 5.0f}));
    EXPECT_EQ (optimizer.getCombinedArea(), view.getLocalBounds());
    paint (view);
    testgui::send (view, testgui::Mouse::exit, testgui::mouseEvent (view, {5.0f, 5.0f}));
    EXPECT_EQ (optimizer.getCombinedArea(), view.getLocalBounds());
}

// A bar in a collapsed panel has no size: it keeps every value, and shows the last once sized.
TEST (StandardBarMeterView, ABarWithoutSizeTakesEveryValue)
{
    const juce::Point<int> sizes[] = {{0, 0}, {100, 0}, {0, 200}};
    for (const auto size : sizes)
    {
        Bar view (size.x, size.y);
        for (const double level : {-30.0, -30.01, -12.0})
            EXPECT_TRUE (view.setValue (&Ids::barMax, level)) << size.toString() << " " << level;
        EXPECT_TRUE (view.setValue (&Ids::barNeedleMax, -6.0));
        EXPECT_TRUE (view.setValue (&Ids::barNeedleMax, -6.01));
        EXPECT_FALSE (view.setValue (&Ids::barNeedleMax, -6.01)); // the same value is no change

        view.setSize (100, 200);
        // 200 pixels over 60 dB: -12 dB ends the bar 40 pixels below the top.
        EXPECT_EQ (view.getBarAreas().bar.toNearestInt(), juce::Rectangle<int> (0, 40, 100, 160))
            << size.toString();
        EXPECT_EQ ((double)view.getValue (&Ids::barNeedleMax), -6.01);
        // Sized, sub-pixel moves are dropped again.
        EXPECT_FALSE (view.setValue (&Ids::barMax, -12.1));
    }
}

TEST (StandardBarMeterView, ZonesFillsAndTheDefaultLook)
{
    Bar view (40, 300);
    EXPECT_EQ (view.getZoneBoundaries(), (std::vector<float>{0.0f, 1.0f}));
    view.addZoneBoundary (0.5f);
    view.addZoneBoundary (0.25f);
    EXPECT_EQ (view.getZoneBoundaries(), (std::vector<float>{0.0f, 0.25f, 0.5f, 1.0f}));
    EXPECT_EQ (view.getNumZones(), 3);
    EXPECT_EQ (view.getZoneBounds (0), Rect (0, 225, 40, 75));
    EXPECT_EQ (view.getZoneBounds (2), Rect (0, 0, 40, 150));
    view.addZoneBoundary (0.5f);
    EXPECT_EQ (view.getNumZones(), 4);
    view.clearZoneBoundaries();
    EXPECT_EQ (view.getNumZones(), 1);

    // The fills are rendered once, one row taller than the view.
    EXPECT_EQ (view.getBarImage().getBounds(), juce::Rectangle<int> (0, 0, 40, 301));
    EXPECT_EQ (view.getBackgroundImage().getBounds(), juce::Rectangle<int> (0, 0, 40, 301));
    EXPECT_EQ (view.getNeedleImage().getBounds(), juce::Rectangle<int> (0, 0, 40, 301));
    EXPECT_TRUE (view.isOpaque());

    view.setValue (&Ids::barMax, -30.0);
    view.setValue (&Ids::barNeedleMax, -15.0);
    const auto image = testgui::paintComponent (view);
    struct Probe
    {
        int x, y;
        juce::uint32 argb;
    };
    const Probe probes[] = {{20, 290, 0xff008000},
                            {20, 160, 0xff008000},
                            {20, 100, 0xff000000},
                            {20, 74, 0xff808080},
                            {20, 10, 0xff000000}};
    for (const auto& p : probes)
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), p.argb) << p.x << "," << p.y;

    // A transparent background makes the view see-through; a look without the interface changes nothing.
    ZonedLook clear (juce::Colours::transparentBlack);
    view.setLookAndFeel (&clear);
    EXPECT_FALSE (view.isOpaque());
    juce::LookAndFeel_V4 plain;
    view.setLookAndFeel (&plain);
    EXPECT_FALSE (view.isOpaque());
    EXPECT_EQ (view.getBackgroundImage().getPixelAt (0, 0), juce::Colours::transparentBlack);
    view.setLookAndFeel (nullptr);
}

TEST (StandardBarMeterView, RendersWithZonesAndNeedles)
{
    ZonedLook look;
    struct Case
    {
        int orientation;
        int w, h;
        const char* name;
    };
    const Case cases[] = {{0, 40, 300, "bar-40x300-orientation0"},
                          {2, 40, 300, "bar-40x300-orientation2"},
                          {2, 300, 40, "bar-300x40-orientation2"}};
    for (const auto& c : cases)
    {
        Bar view (c.w, c.h, c.orientation);
        view.setLookAndFeel (&look);
        view.addZoneBoundary (0.7f);
        view.addZoneBoundary (0.9f);
        view.setValue (&Ids::barMax, -9.0);        // in the middle zone
        view.setValue (&Ids::barNeedleMax, -3.0);  // in the top zone
        view.setValue (&Ids::barNeedleMin, -30.0); // below the bar's end
        const auto image = testgui::renderComponent (view, "views", c.name);

        const bool vertical = c.orientation == 0;
        const auto at = [&] (float position, float across)
        {
            return vertical
                       ? image.getPixelAt ((int)(across * (float)c.w), (int)((1.0f - position) * (float)c.h))
                       : image.getPixelAt ((int)(position * (float)c.w), (int)(across * (float)c.h));
        };
        EXPECT_EQ (at (0.3f, 0.5f), juce::Colour (0xff2f9e44)) << c.name;  // first zone
        EXPECT_EQ (at (0.8f, 0.5f), juce::Colour (0xffe8c547)) << c.name;  // second zone
        EXPECT_EQ (at (0.92f, 0.5f), juce::Colour (0xff171b21)) << c.name; // background above the bar
        EXPECT_EQ (at (0.95f, 0.5f), juce::Colours::white) << c.name;      // the max needle
        EXPECT_EQ (at (0.5f, 0.5f), juce::Colours::white) << c.name;       // the min needle over the bar
        view.setLookAndFeel (nullptr);
    }
}
