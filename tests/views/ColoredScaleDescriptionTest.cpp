/*
 * Tests how a coloured scale description picks a zone colour for a value, how it compares, and how
 * it round-trips through a juce::var. Also tests how ScaleToScaleMarksWithReferenceAndHotZone
 * turns a scale into grid marks. That converter takes a reference value, a hot-zone range, a
 * minimum spacing and a view whose height decides how finely the scale is split. SizedView
 * supplies that height, and positionsOfKind collects the positions of one mark kind.
 */
#include "views/ColoredScaleDescription.h"
#include "views/ComponentView.h"
#include "views/ScaleToScaleMarksWithReferenceAndHotZone.h"

#include <gtest/gtest.h>

namespace
{
using Point = vantor::ScaleDescription::Point;
const juce::Colour green (0xff00ff00), yellow (0xffffff00), red (0xffff0000);

// Three points split -60..0 into two zones: one below -18 and one from -18 up.
vantor::ScaleDescription threePoints()
{
    juce::Array<Point> points;
    points.add (Point (-60.0f, 0.0f), Point (-18.0f, 0.5f), Point (0.0f, 1.0f));
    return vantor::ScaleDescription (points);
}

struct SizedView : ComponentView
{
    explicit SizedView (int height) { setSize (40, height); }
    void draw (juce::Graphics&) override {}
};

std::vector<float> positionsOfKind (const std::vector<GridMark>& marks, int kind)
{
    std::vector<float> result;
    for (const auto& m : marks)
        if (m.kind == kind)
            result.push_back (m.position);
    return result;
}
} // namespace

TEST (ColoredScaleDescription, ZoneColourOfAValue)
{
    const ColoredScaleDescription three (threePoints(), {green, yellow, red});
    const ColoredScaleDescription two (threePoints(), {green, yellow});
    struct Case
    {
        float value;
        juce::Colour withThree, withTwo;
    };
    // Values below the first point take the first colour. A value at or past the last point takes
    // a colour after the last zone when one is given, otherwise the last colour; with two colours,
    // 0 and 3 both give yellow.
    const Case cases[] = {
        {-70.0f, green, green},   {-60.0f, green, green}, {-18.0f, yellow, yellow},
        {-0.01f, yellow, yellow}, {0.0f, red, yellow},    {3.0f, red, yellow},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (three.getColourForValue (c.value), c.withThree) << c.value;
        EXPECT_EQ (two.getColourForValue (c.value), c.withTwo) << c.value;
    }

    // Without colours or points: transparent black, never a read past the ends.
    EXPECT_EQ (ColoredScaleDescription().getColourForValue (0.0f), juce::Colours::transparentBlack);
    EXPECT_EQ (ColoredScaleDescription (threePoints(), {}).getColourForValue (-18.0f),
               juce::Colours::transparentBlack);
    EXPECT_EQ (ColoredScaleDescription (vantor::ScaleDescription (juce::Array<Point>()), {red})
                   .getColourForValue (0.0f),
               juce::Colours::transparentBlack);
}

TEST (ColoredScaleDescription, EqualityAndStoredForm)
{
    // Equality covers the scale's label and the colour list as well as the points.
    const ColoredScaleDescription description (threePoints().withLabel ("LU"), {green, yellow, red});
    EXPECT_EQ (description, ColoredScaleDescription (threePoints().withLabel ("LU"), {green, yellow, red}));
    EXPECT_NE (description, ColoredScaleDescription (threePoints().withLabel ("LUFS"), {green, yellow, red}));
    EXPECT_NE (description, ColoredScaleDescription (threePoints().withLabel ("LU"), {green, yellow}));

    using Converter = juce::VariantConverter<ColoredScaleDescription>;
    // The stored form is a two-element array holding the scale, then the colours as ints;
    // stored[1][0] is green's ARGB.
    const auto stored = Converter::toVar (description);
    ASSERT_EQ (stored.size(), 2);
    EXPECT_EQ ((int)stored[1][0], (int)0xff00ff00);
    EXPECT_EQ (Converter::fromVar (stored), description);

    const ColoredScaleDescription empty;
    struct Case
    {
        const char* what;
        juce::var stored;
    };
    // An array with any other length, or a value that is not an array, reads back as the default
    // empty description.
    const Case emptyCases[] = {
        {"three elements", juce::Array<juce::var> (stored[0], stored[1], juce::var (1))},
        {"one element", juce::Array<juce::var> (stored[0])},
        {"not an array", "colours"},
    };
    for (const auto& c : emptyCases)
        EXPECT_EQ (Converter::fromVar (c.stored), empty) << c.what;

    // Pieces that are not arrays read as empty pieces.
    const auto noScale = Converter::fromVar (juce::Array<juce::var> (juce::var ("x"), stored[1]));
    // The other piece survives: the three colours stay here, and the next line keeps the scale
    // while losing the colours.
    EXPECT_EQ (noScale.getScale().getNumPoints(), 0);
    EXPECT_EQ (noScale.getColours().size(), 3u);
    EXPECT_TRUE (Converter::fromVar (juce::Array<juce::var> (stored[0], juce::var (5))).getColours().empty());
}

TEST (ScaleToScaleMarksWithReferenceAndHotZone, MarksFromScaleHeightReferenceAndHotZone)
{
    const vantor::ScaleDescription scale (-60.0f, 0.0f);

    // Height 400, two points, spacing 50: four marks between the ends.
    SizedView tall (400);
    // Only the end marks carry labels ("-60" and "0"); the inner steps are unlabelled. The
    // reference of 0 adds a seventh mark at position 1.
    auto marks = ScaleToScaleMarksWithReferenceAndHotZone (0.0f, 0.0f, 0.0f, 50, &tall).convert (scale);
    ASSERT_EQ (marks.size(), 7u);
    const float expected[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR (marks[(size_t)i].position, expected[i], 1.0e-6f);
        EXPECT_EQ (marks[(size_t)i].kind, GridMark::scaleMark);
    }
    EXPECT_EQ (marks[0].label, "-60");
    EXPECT_EQ (marks[1].label, "");
    EXPECT_EQ (marks[5].label, "0");
    EXPECT_EQ (marks[6], GridMark (1.0f, "", GridMark::referenceMark));

    // Not laid out: the scale's own points, the reference (at the start when below it).
    SizedView flat (0);
    marks = ScaleToScaleMarksWithReferenceAndHotZone (-80.0f, 0.0f, 0.0f, 50, &flat).convert (scale);
    ASSERT_EQ (marks.size(), 3u);
    EXPECT_EQ (marks[2], GridMark (0.0f, "", GridMark::referenceMark));
    // A null view is accepted, and with an empty hot zone from 0 to 0 it yields no hot-zone marks.
    EXPECT_TRUE (positionsOfKind (
                     ScaleToScaleMarksWithReferenceAndHotZone (0.0f, 0.0f, 0.0f, 50, nullptr).convert (scale),
                     GridMark::hotZoneMark)
                     .empty());

    // Hot zone -3 ... 0 with reference -1: a mark for -3 and -2; -1 is the reference's.
    marks = ScaleToScaleMarksWithReferenceAndHotZone (-1.0f, -3.0f, 0.0f, 50, &flat).convert (scale);
    // Hot marks are listed from low to high: -3 first, then -2.
    const auto hot = positionsOfKind (marks, GridMark::hotZoneMark);
    ASSERT_EQ (hot.size(), 2u);
    EXPECT_FLOAT_EQ (hot[0], scale.getPositionForValue (-3.0f, true));
    EXPECT_FLOAT_EQ (hot[1], scale.getPositionForValue (-2.0f, true));

    // A hot step on a scale mark is dropped: -12 lies on a point of the subdivided scale.
    SizedView tall2 (400);
    // The 400-high view splits the scale into steps of 0.2, i.e. 12 units, so -12 lies at position
    // 0.8 (-60 + 0.8 × 60). Its hot mark is therefore dropped, leaving one.
    marks = ScaleToScaleMarksWithReferenceAndHotZone (0.0f, -12.0f, -10.0f, 50, &tall2).convert (scale);
    EXPECT_EQ (positionsOfKind (marks, GridMark::hotZoneMark).size(), 1u);
}

TEST (ScaleToScaleMarksWithReferenceAndHotZone, LabelsRoundHalvesToEvenWithASign)
{
    // Labels round half to even (2.5 → 2, 3.5 → 4), put a plus sign on positive values and no sign
    // on zero; -0.4 also rounds to 0.
    const std::pair<float, const char*> cases[] = {{6.0f, "+6"}, {0.0f, "0"},  {-12.0f, "-12"},
                                                   {2.5f, "+2"}, {3.5f, "+4"}, {-0.4f, "0"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ (ScaleToScaleMarksWithReferenceAndHotZone::formatLabel (value), text) << value;
}
