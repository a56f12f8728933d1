/*
 * Checks the looks that style bar meter views: the fixed grey look for range bars, a mutable
 * standard look whose zone colours come from a settings tree, the integrated look, and the helper
 * that turns coloured zones into gradient stops. Each look is asked for the bar, needle and
 * background fills of a view built by LevelBar. Gradients are compared as lists of stops read by
 * testgui::gradientStops. The zone settings are read at each fill call, so a property written into
 * the tree after the look exists changes the next fill.
 */
#include "views/BarMeterViewLooks.h"

#include "toolkit/StyleFunctions.h"

#include "common/GradientStops.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour green (0xff00ff00), yellow (0xffffff00), red (0xffff0000);

// Four points map -60, -23, -18 and 0 to positions 0, 0.3, 0.5 and 1, giving three zones with one
// colour each: green below -23, yellow from -23 and red from -18.
ColoredScaleDescription levelZones()
{
    juce::Array<vantor::ScaleDescription::Point> points;
    for (auto [value, position] : {std::pair (-60.0f, 0.0f), {-23.0f, 0.3f}, {-18.0f, 0.5f}, {0.0f, 1.0f}})
        points.add ({value, position});
    return {vantor::ScaleDescription (points), {green, yellow, red}};
}

using Stop = testgui::GradientStop<6>;

std::vector<Stop> stopsOf (const juce::FillType& fill) { return testgui::gradientStops<6> (fill); }

// A level bar from -60 to 0 with zone boundaries where -23 and -18 lie.
struct LevelBar
{
    // The view's scale runs from -60 to 0, so the boundary fractions fall on -60 + 37 = -23 and
    // -60 + 42 = -18. These are the fractions where the expected gradients switch colour.
    LevelBar()
    {
        view.setScaleDescription (vantor::ScaleDescription (-60.0f, 0.0f));
        view.setSize (10, 120);
        view.addZoneBoundary (37.0f / 60.0f);
        view.addZoneBoundary (42.0f / 60.0f);
    }
    StandardBarMeterView view;
};

TEST (BarMeterViewLooks, RangeBarsAreGreyWithLightNeedles)
{
    auto view = Styles::BarMeterView::Range::createView();
    auto* look = dynamic_cast<StandardBarMeterView::LookAndFeelMethods*> (&view->getLookAndFeel());
    ASSERT_NE (look, nullptr);
    // The range look ignores zones and uses plain colours; a background ARGB of 0 is fully
    // transparent.
    EXPECT_EQ (look->getBarFill (*view).colour.getARGB(), 0xff6e7381u);
    EXPECT_EQ (look->getBackgroundFill (*view).colour.getARGB(), 0u);
    EXPECT_EQ (look->getNeedleFill (*view).colour.getARGB(), 0xff9aa1b5u);
    // A second range view gets the very same look object, so all range views share one look.
    EXPECT_EQ (&Styles::BarMeterView::Range::createView()->getLookAndFeel(), &view->getLookAndFeel());
}

TEST (BarMeterViewLooks, LevelBarChangesColourAtTheZonesAndDarkensAtTheBottom)
{
    juce::ValueTree settings ("Settings");
    const Styles::BarMeterView::ZoneSettings zoneSettings{{settings, "levelZones"}, levelZones()};
    LevelBar bar;
    std::unique_ptr<Styles::BarMeterView::StandardMutable::LookAndFeel> look;
    Styles::BarMeterView::StandardMutable::LookAndFeel::create (look, zoneSettings);

    const auto fill = look->getBarFill (bar.view);
    ASSERT_NE (fill.gradient, nullptr);
    // The gradient starts at the bottom edge (y = 120 of a 120-high view), so stop 0 stands for
    // the lowest level.
    EXPECT_EQ (fill.gradient->point1, juce::Point<float> (0.0f, 120.0f));
    // The bottom stop is green darkened by black at alpha 178 of 255. Each zone boundary has two
    // stops at one position, which gives a hard colour edge instead of a blend.
    const auto dark = green.overlaidWith (juce::Colours::black.withAlpha ((juce::uint8)178));
    const std::vector<Stop> expected{{0.0, dark.getARGB()},         {37.0 / 60, green.getARGB()},
                                     {37.0 / 60, yellow.getARGB()}, {42.0 / 60, yellow.getARGB()},
                                     {42.0 / 60, red.getARGB()},    {1.0, red.getARGB()},
                                     {1.0, red.getARGB()}};
    EXPECT_EQ (stopsOf (fill), expected);
    // The needle uses the same gradient as the bar.
    EXPECT_EQ (stopsOf (look->getNeedleFill (bar.view)), expected);
    EXPECT_EQ (look->getBackgroundFill (bar.view).colour.getARGB(), 0xff171b21u);

    // A changed setting shows at the next fill, without a new look.
    auto changed = levelZones();
    // Stop 1 is the start of the green band at 37/60, so replacing the first zone colour with blue
    // must show there.
    settings.setProperty ("levelZones",
                          juce::VariantConverter<ColoredScaleDescription>::toVar (
                              {changed.getScale(), {juce::Colours::blue, yellow, red}}),
                          nullptr);
    EXPECT_EQ (stopsOf (look->getBarFill (bar.view))[1].argb, juce::Colours::blue.getARGB());
}

TEST (BarMeterViewLooks, IntegratedNeedlesTakeTheirZoneColour)
{
    juce::ValueTree settings ("Settings");
    LevelBar bar;
    // The integrated look keeps the range look's grey bar and transparent background; only its
    // needles take the zone gradient.
    Styles::BarMeterView::Integrated::LookAndFeel look ({{settings, "zones"}, levelZones()});
    EXPECT_EQ (look.getBarFill (bar.view).colour.getARGB(), 0xff6e7381u);
    EXPECT_EQ (look.getBackgroundFill (bar.view).colour.getARGB(), 0u);
    const auto dark = green.overlaidWith (juce::Colours::black.withAlpha ((juce::uint8)178));
    // Unlike the standard look's list, this one ends with a single stop at 1.0.
    const std::vector<Stop> expected{{0.0, dark.getARGB()},         {37.0 / 60, green.getARGB()},
                                     {37.0 / 60, yellow.getARGB()}, {42.0 / 60, yellow.getARGB()},
                                     {42.0 / 60, red.getARGB()},    {1.0, red.getARGB()}};
    EXPECT_EQ (stopsOf (look.getNeedleFill (bar.view)), expected);
}

TEST (BarMeterViewLooks, ZoneStopsFollowTheDescription)
{
    struct Row
    {
        const char* name;
        ColoredScaleDescription zones;
        std::vector<Stop> stops;
    };
    const auto scale = levelZones().getScale();
    const Row rows[] = {
        {"short colour list",
         {scale, {green}},
         {{0.0, green.getARGB()}, {0.5, green.getARGB()}, {0.5, green.getARGB()}}},
        {"no colours", {scale, {}}, {{0.0, 0u}, {0.5, 0u}}},
    };
    for (const auto& row : rows)
    {
        juce::ColourGradient gradient;
        // Here the two given positions span only 0 to 0.5. With one colour the stops stay green
        // and the last stop is repeated; with no colours the two stops are transparent (ARGB 0).
        Styles::buildColourGradientFromZones (gradient, {0.0f, 0.5f}, row.zones,
                                              vantor::ScaleDescription (-60.0f, 0.0f));
        EXPECT_EQ (stopsOf (juce::FillType (gradient)), row.stops) << row.name;
    }
}
} // namespace
