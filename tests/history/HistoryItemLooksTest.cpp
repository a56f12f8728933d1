/*
 * Checks the fills that the history item looks hand out for region, variance band and value curve
 * items, keyed by the state number passed with each call. Colours are compared as ARGB words or
 * alpha bytes, and gradient fills are flattened into position and colour stops by
 * testgui::gradientStops. The ValueLayerWithZones fixture gives a value layer a -60..0 scale over
 * 300 pixels and stores colour zones in a settings tree. The value looks read those zones back
 * through a tree property reference.
 */
#include "history/HistoryItemLooks.h"
#include "HistoryTestLayers.h"

#include "toolkit/StyleFunctions.h"

#include "common/GradientStops.h"

#include <gtest/gtest.h>

namespace
{
using namespace Styles::History;

using Stop = testgui::GradientStop<4>;

std::vector<Stop> stopsOf (const juce::FillType& fill) { return testgui::gradientStops<4> (fill); }

TEST (HistoryItemLooks, RegionsAndTheVarianceBandRaiseTheirAlphaWhenHighlighted)
{
    // The layer has no provider; the looks are only asked for fills against it.
    TimeRegionsLayer regions ("regions", nullptr);
    struct Row
    {
        juce::uint32 colour;
        int state;
        juce::uint32 fillAlpha, outlineAlpha;
    };
    // Each row gives the colour, the state, and the expected fill and outline alpha. State 1
    // raises the fill alpha by 0x0d, and the outline always sits 0x33 above the fill: 0x19 becomes
    // 0x26 and 0x59.
    const Row rows[] = {{0x19ff0000, 0, 0x19, 0x4c},
                        {0x19ff0000, 1, 0x26, 0x59},
                        {0x11ffffff, 0, 0x11, 0x44},
                        {0x11ffffff, 1, 0x1e, 0x51}};
    for (const auto& row : rows)
    {
        TimeRegionItem::LookAndFeel look (juce::Colour (row.colour));
        EXPECT_EQ (look.getRegionFill (regions, row.state).colour.getAlpha(), row.fillAlpha)
            << std::hex << row.colour;
        EXPECT_EQ (look.getOutlineFill (regions, row.state).colour.getAlpha(), row.outlineAlpha)
            << std::hex << row.colour;
    }

    TimeBasedRangeLayer band ("band", nullptr);
    TimeBasedRangeItem::LookAndFeel bandLook;
    // Band colours for states 0, 1 and 2. State 2 uses the RGB 0x2e2e2e, like the other grey fills
    // below, and each outline has 0x33 more alpha than its fill.
    const juce::uint32 fills[] = {0x1a595c60, 0x33888a8d, 0x1a2e2e2e};
    const juce::uint32 outlines[] = {0x4d595c60, 0x66888a8d, 0x4d2e2e2e};
    for (int state = 0; state < 3; ++state)
    {
        EXPECT_EQ (bandLook.getBandFill (band, state).colour.getARGB(), fills[state]) << state;
        EXPECT_EQ (bandLook.getOutlineFill (band, state).colour.getARGB(), outlines[state]) << state;
    }
}

struct ValueLayerWithZones : ::testing::Test
{
    ValueLayerWithZones()
    {
        // The value scale runs from -60 at the bottom to 0 at the top of a 300-pixel-high layer.
        layer.setScaleDescription (vantor::ScaleDescription (-60.0f, 0.0f));
        layer.setSize (100, 300);
    }

    void storeZones (std::vector<float> boundaries, std::vector<juce::Colour> colours)
    {
        vantor::ScaleDescription scale;
        juce::Array<vantor::ScaleDescription::Point> points;
        // Boundaries are spread evenly from 0 to 1, so three give 0, 0.5 and 1; jmax keeps a
        // single boundary from dividing by zero.
        for (size_t i = 0; i < boundaries.size(); ++i)
            points.add ({boundaries[i], (float)i / (float)juce::jmax<size_t> (1, boundaries.size() - 1)});
        // The zones are stored as a var under "zones", where each look reads them from the tree.
        settings.setProperty ("zones",
                              juce::VariantConverter<ColoredScaleDescription>::toVar (
                                  {vantor::ScaleDescription (points), std::move (colours)}),
                              nullptr);
    }

    juce::ValueTree settings{"Settings"};
    TimeBasedValueLayer layer{"values", nullptr};
};

const juce::Colour green (0xff00ff00), yellow (0xffffff00);

TEST_F (ValueLayerWithZones, CurveStopsFollowTheZonesAndShadeBelowTheFirst)
{
    // On the layer's -60..0 scale, -30 maps to 0.5 and -15 to 0.75, which is where the colour
    // change and the last inner stop fall.
    storeZones ({-45.0f, -30.0f, -15.0f}, {green, yellow});
    // Green under black at alpha 178: the colour expected at the bottom stop when shading is on.
    const auto dark = green.overlaidWith (juce::Colours::black.withAlpha ((juce::uint8)178));
    struct Row
    {
        int shade;
        std::vector<Stop> stops;
    };
    const Row rows[] = {
        {0,
         {{0.0, green.getARGB()},
          {0.5, green.getARGB()},
          {0.5, yellow.getARGB()},
          {0.75, yellow.getARGB()},
          {1.0, yellow.getARGB()}}},
        {1,
         {{0.0, dark.getARGB()},
          {0.5, green.getARGB()},
          {0.5, yellow.getARGB()},
          {0.75, yellow.getARGB()},
          {1.0, yellow.getARGB()}}},
    };
    for (const auto& row : rows)
    {
        TimeBasedValueItem::LookAndFeel look ({settings, "zones"}, row.shade, 1.0f);
        const auto fill = look.getLineFill (layer, 0);
        ASSERT_NE (fill.gradient, nullptr);
        // The gradient starts at the bottom of the 300-pixel layer, so stop positions count upward
        // from the lowest value.
        EXPECT_EQ (fill.gradient->point1, juce::Point<float> (0.0f, 300.0f));
        EXPECT_EQ (stopsOf (fill), row.stops) << "shade " << row.shade;
        // The marker fill must carry the same stops as the line fill.
        EXPECT_EQ (stopsOf (look.getMarkerFill (layer, 0)), row.stops);
    }
}

TEST_F (ValueLayerWithZones, MutedCurvesDrawGreyishUnlessHighlighted)
{
    // With 0.5 as the last argument, state 0 draws green's hue at saturation 0.2 and brightness
    // 0.5, fully opaque. State 1 gives the derived highlight colour and state 2 gives opaque grey.
    storeZones ({-60.0f, -30.0f, 0.0f}, {green, yellow});
    TimeBasedValueItem::LookAndFeel look ({settings, "zones"}, 0, 0.5f);
    const auto muted = juce::Colour (green.getHue(), 0.2f, 0.5f, (juce::uint8)255);
    EXPECT_EQ (stopsOf (look.getLineFill (layer, 0))[0].argb, muted.getARGB());
    EXPECT_EQ (stopsOf (look.getLineFill (layer, 1))[0].argb, Styles::deriveColour (green, 1).getARGB());
    EXPECT_EQ (stopsOf (look.getLineFill (layer, 2))[0].argb, 0xff2e2e2eu);
}

TEST_F (ValueLayerWithZones, SingleColourCurves)
{
    // A single colour keeps its 0x80 alpha in state 2, while its RGB becomes 0x2e2e2e.
    TimeBasedValueItem::SingleColorLookAndFeel plain (juce::Colour (0x80ff0000));
    EXPECT_EQ (plain.getLineFill (layer, 0).colour.getARGB(), 0x80ff0000u);
    EXPECT_EQ (plain.getMarkerFill (layer, 2).colour.getARGB(), 0x802e2e2eu);

    storeZones ({-45.0f, -30.0f, -15.0f}, {green, yellow});
    // The picker returns the last zone colour, so the line is a two-stop yellow gradient over the
    // whole height.
    TimeBasedValueItem::SingleColorFromColoredScaleDescriptionLookAndFeel picked (
        {settings, "zones"}, 0, [] (const ColoredScaleDescription& d) { return d.getColours().back(); });
    const std::vector<Stop> expected{{0.0, yellow.getARGB()}, {1.0, yellow.getARGB()}};
    EXPECT_EQ (stopsOf (picked.getLineFill (layer, 0)), expected);
}

TEST_F (ValueLayerWithZones, ShortOrMissingColourListsAreSafe)
{
    // With no zones stored yet, the line fill falls back to a single fully transparent stop at
    // 1.0.
    TimeBasedValueItem::LookAndFeel look ({settings, "zones"}, 1, 1.0f);
    const std::vector<Stop> clear{{1.0, 0u}};
    EXPECT_EQ (stopsOf (look.getLineFill (layer, 0)), clear);

    // Three boundaries make two zones but only one colour is given; every stop of the state 1 fill
    // still takes green's derived colour.
    storeZones ({-60.0f, -30.0f, 0.0f}, {green});
    TimeBasedValueItem::LookAndFeel unshaded ({settings, "zones"}, 0, 1.0f);
    for (const auto& stop : stopsOf (unshaded.getLineFill (layer, 1)))
        EXPECT_EQ (stop.argb, Styles::deriveColour (green, 1).getARGB());
}
} // namespace
