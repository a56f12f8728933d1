/*
 * Tests ScaleDescription, a list of points that each pair a value with a relative position from 0
 * to 1, plus a label. It maps between values and positions by linear interpolation inside the
 * segment between neighbouring points. Two floats give points at positions 0 and 1, while an array
 * is kept as given; addPoint keeps the list sorted, and the with and subdivided calls return
 * changed copies. The stored form, a var array of [value, position] pairs ending with the label,
 * is checked both ways, and so is StringListConverter's mapping between indices and strings.
 */
#include "toolkit/ScaleDescription.h"
#include "toolkit/StringListConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vantor::ScaleDescription;
using Point = ScaleDescription::Point;

namespace
{
ScaleDescription fromPoints (std::initializer_list<Point> points, const std::string& label = {})
{
    return ScaleDescription (juce::Array<Point> (points)).withLabel (label);
}

std::vector<Point> pointsOf (const ScaleDescription& d)
{
    std::vector<Point> result;
    for (const auto& p : d.getPoints())
        result.push_back (p);
    return result;
}
} // namespace

TEST (ScaleDescription, ConstructorsGiveTheExpectedPoints)
{
    const ScaleDescription whole;
    ASSERT_EQ (whole.getNumPoints(), 2);
    EXPECT_EQ (whole.getPoint (0), Point (std::numeric_limits<float>::lowest(), 0.0f));
    EXPECT_EQ (whole.getPoint (1), Point (std::numeric_limits<float>::max(), 1.0f));
    EXPECT_EQ (whole.getLabel(), "");
    // The span of the whole float range does not overflow the interpolation.
    EXPECT_EQ (whole.getValueForPosition (0.5f), 0.0f);

    const ScaleDescription meter (-60.0f, 0.0f);
    EXPECT_EQ (pointsOf (meter), (std::vector<Point> {{-60.0f, 0.0f}, {0.0f, 1.0f}}));
    EXPECT_EQ (meter.getNumSegments(), 1);
    // The span is end minus start: 0 - (-60) = 60.
    EXPECT_EQ (meter.getValueSpan(), 60.0f);

    // Points given as an array are kept as given, unsorted.
    const auto unsorted = fromPoints ({{10.0f, 1.0f}, {0.0f, 0.0f}});
    EXPECT_EQ (unsorted.getPoint (0), Point (10.0f, 1.0f));
}

struct Conversion
{
    float input;
    bool clamp;
    float expectedPosition;
};

TEST (ScaleDescription, PositionForValueOnATwoPointScale)
{
    const ScaleDescription d (-60.0f, 0.0f);
    // Positions run linearly from -60 at 0 to 0 at 1, so a value v gives (v + 60) / 60. -30 gives
    // 0.5, 6 gives 1.1 and -70 gives -1/6, unless clamped to 1 or 0.
    const Conversion table[] = {
        {-30.0f, false, 0.5f}, {6.0f, false, 1.1f},         {6.0f, true, 1.0f},  {-70.0f, true, 0.0f},
        {-60.0f, false, 0.0f}, {-70.0f, false, -1.0f / 6.0f}, {0.0f, false, 1.0f}, {-15.0f, true, 0.75f},
    };
    for (const auto& row : table)
        EXPECT_FLOAT_EQ (d.getPositionForValue (row.input, row.clamp), row.expectedPosition)
            << row.input << " clamp " << row.clamp;

    EXPECT_TRUE (std::isnan (d.getPositionForValue (std::nanf (""), false)));
    EXPECT_TRUE (std::isnan (d.getPositionForValue (std::nanf (""), true)));
}

TEST (ScaleDescription, ValueForPositionClampsAndInterpolates)
{
    const ScaleDescription d (-60.0f, 0.0f);
    // Positions are clamped first, so 1.5 gives the end 0 and -0.5 the start -60; 0.25 gives -45.
    const std::pair<float, float> table[] = {{1.5f, 0.0f}, {-0.5f, -60.0f}, {0.25f, -45.0f}, {1.0f, 0.0f}};
    for (const auto& [position, value] : table)
        EXPECT_FLOAT_EQ (d.getValueForPosition (position), value) << position;

    const auto bent = fromPoints ({{-70.0f, 0.0f}, {-23.0f, 0.75f}, {0.0f, 1.0f}});
    // 0.375 is halfway along the segment from 0 to 0.75, so its value -46.5 is halfway from -70 to
    // -23; 0.875 is likewise halfway from -23 to 0.
    EXPECT_FLOAT_EQ (bent.getValueForPosition (0.375f), -46.5f);
    EXPECT_FLOAT_EQ (bent.getValueForPosition (0.875f), -11.5f);
    EXPECT_FLOAT_EQ (bent.getPositionForValue (-11.5f, false), 0.875f);
    // Above the end, the last segment's span is spread over the whole range up to the end.
    EXPECT_FLOAT_EQ (bent.getPositionForValue (23.0f, false), 2.0f);

    // Two points at one position give the first one's value.
    const auto step = fromPoints ({{0.0f, 0.0f}, {5.0f, 0.5f}, {7.0f, 0.5f}, {10.0f, 1.0f}});
    EXPECT_EQ (step.getValueForPosition (0.5f), 5.0f);

    // With no points or a single point there is no segment, and 0 is returned.
    EXPECT_EQ (ScaleDescription (juce::Array<Point>()).getValueForPosition (0.5f), 0.0f);
    EXPECT_EQ (fromPoints ({{3.0f, 0.0f}}).getValueForPosition (0.5f), 0.0f);
    // Neither must read out of range.
    ScaleDescription (juce::Array<Point>()).getPositionForValue (1.0f, false);
    fromPoints ({{3.0f, 0.0f}}).getPositionForValue (4.0f, false);
}

TEST (ScaleDescription, AddPointChecksPositionAndEndValues)
{
    struct Row
    {
        ScaleDescription base;
        Point point;
        bool accepted;
    };
    const auto three = fromPoints ({{0.0f, 0.0f}, {5.0f, 0.5f}, {10.0f, 1.0f}});
    // A refused point leaves the count as it was, and withPoint then returns a copy equal to the
    // base. Positions outside 0 to 1 and a NaN position are refused. (20, 0.5) is accepted by the
    // two-point scale but refused by the three-point one, which also refuses (-1, 0.5).
    const Row table[] = {
        {ScaleDescription (0.0f, 10.0f), {20.0f, 0.5f}, true},  {three, {20.0f, 0.5f}, false},
        {three, {-1.0f, 0.5f}, false},                          {three, {7.0f, 0.7f}, true},
        {ScaleDescription (0.0f, 10.0f), {5.0f, -0.01f}, false}, {ScaleDescription (0.0f, 10.0f), {5.0f, 1.01f}, false},
        {ScaleDescription (0.0f, 10.0f), {5.0f, 0.0f}, true},   {ScaleDescription (0.0f, 10.0f), {5.0f, 1.0f}, true},
        {ScaleDescription (0.0f, 10.0f), {5.0f, std::nanf ("")}, false},
    };
    for (const auto& row : table)
    {
        auto d = row.base;
        EXPECT_EQ (d.addPoint (row.point), row.accepted) << row.point.value << " @ " << row.point.relativePosition;
        EXPECT_EQ (d.getNumPoints(), row.base.getNumPoints() + (row.accepted ? 1 : 0));
        EXPECT_EQ (d.withPoint (row.point) == row.base, !row.accepted);
    }
}

TEST (ScaleDescription, PointsStaySortedWhateverTheInsertionOrder)
{
    ScaleDescription d (0.0f, 10.0f);
    ASSERT_TRUE (d.addPoint ({5.0f, 0.5f}));
    EXPECT_EQ (pointsOf (d), (std::vector<Point> {{0.0f, 0.0f}, {5.0f, 0.5f}, {10.0f, 1.0f}}));

    ASSERT_TRUE (d.addPoint ({8.0f, 0.8f}));
    ASSERT_TRUE (d.addPoint ({2.0f, 0.2f}));
    EXPECT_EQ (pointsOf (d), (std::vector<Point> {{0.0f, 0.0f}, {2.0f, 0.2f}, {5.0f, 0.5f}, {8.0f, 0.8f}, {10.0f, 1.0f}}));

    EXPECT_TRUE (d.containsPoint ({8.0f, 0.8f}));
    EXPECT_EQ (d.indexOfPoint ({8.0f, 0.8f}), 3);
    EXPECT_EQ (d.indexOfPoint ({8.0f, 0.81f}), -1);
    EXPECT_TRUE (d.removePoint (1));
    // After removing index 1, four points remain, so 4 is past the end.
    EXPECT_FALSE (d.removePoint (4));
    EXPECT_FALSE (d.removePoint (-1));
    EXPECT_EQ (pointsOf (d), (std::vector<Point> {{0.0f, 0.0f}, {5.0f, 0.5f}, {8.0f, 0.8f}, {10.0f, 1.0f}}));
}

TEST (ScaleDescription, LookupsOutOfRangeGiveTheDefaultPoint)
{
    const Point none;
    EXPECT_EQ (none, Point (0.0f, -1.0f));
    EXPECT_FALSE (none.isValid());

    const ScaleDescription d (-60.0f, 0.0f);
    EXPECT_EQ (d.getPoint (2), none);
    EXPECT_EQ (d.getPoint (-1), none);
    EXPECT_EQ (d.getSegment (0), ScaleDescription::Segment (d.getPoint (0), d.getPoint (1)));
    // An index past the last segment gives a segment from the last point to itself.
    EXPECT_EQ (d.getSegment (5), ScaleDescription::Segment (d.getPoint (1), d.getPoint (1)));

    const ScaleDescription empty {juce::Array<Point>()};
    EXPECT_EQ (empty.getSegment (0), ScaleDescription::Segment (none, none));
    EXPECT_EQ (empty.getStartValue(), 0.0f);
    // An empty description contains no value; for d both ends count, but 0.1 past the end does
    // not.
    EXPECT_FALSE (empty.containsValue (0.0f));

    EXPECT_TRUE (d.containsValue (-60.0f));
    EXPECT_TRUE (d.containsValue (0.0f));
    EXPECT_FALSE (d.containsValue (0.1f));
}

TEST (ScaleDescription, NearestInnerPoint)
{
    // A two-point scale has no inner point, so the result is -1 and the default point.
    EXPECT_EQ (ScaleDescription (0.0f, 1.0f).getNearestInnerPointIndex (0.5f), -1);
    EXPECT_EQ (ScaleDescription (0.0f, 1.0f).getNearestInnerPoint (0.5f), Point());

    const auto three = fromPoints ({{0.0f, 0.0f}, {5.0f, 0.5f}, {10.0f, 1.0f}});
    for (float position : {0.0f, 0.1f, 0.9f, 1.0f, 5.0f})
        EXPECT_EQ (three.getNearestInnerPointIndex (position), 1);

    const auto five = fromPoints ({{0.0f, 0.0f}, {1.0f, 0.25f}, {2.0f, 0.5f}, {3.0f, 0.75f}, {4.0f, 1.0f}});
    // The inner points of five sit at positions 0.25, 0.5 and 0.75. At 0.375, halfway between the
    // first two, the lower index wins, and positions beyond the inner points give the nearest
    // outer one.
    const std::pair<float, int> table[] = {{0.0f, 1}, {0.3f, 1}, {0.375f, 1}, {0.4f, 2}, {0.9f, 3}, {1.0f, 3}};
    for (const auto& [position, index] : table)
        EXPECT_EQ (five.getNearestInnerPointIndex (position), index) << position;
    EXPECT_EQ (five.getNearestInnerPoint (0.4f), Point (2.0f, 0.5f));
}

TEST (ScaleDescription, DerivedDescriptionsLeaveTheOriginalUnchanged)
{
    const auto d = fromPoints ({{0.0f, 0.0f}, {10.0f, 1.0f}}, "dB");
    const auto original = d;

    // subdivided (n) puts n evenly spaced points into the segment: 1 adds the midpoint (5, 0.5),
    // and 3 turns two points into five.
    EXPECT_EQ (pointsOf (d.subdivided (1)), (std::vector<Point> {{0.0f, 0.0f}, {5.0f, 0.5f}, {10.0f, 1.0f}}));
    EXPECT_EQ (d.subdivided (1).getLabel(), "dB");
    EXPECT_EQ (d.subdivided (0), d);
    EXPECT_EQ (d.subdivided (3).getNumPoints(), 5);

    const auto shifted = d.withOffset (-5.0f);
    // withOffset moves values only; positions stay.
    EXPECT_EQ (pointsOf (shifted), (std::vector<Point> {{-5.0f, 0.0f}, {5.0f, 1.0f}}));

    EXPECT_EQ (d.withLabel ("LU").getLabel(), "LU");
    EXPECT_NE (d.withLabel ("LU"), d);
    EXPECT_EQ (d.withLabel ("dB"), d);
    EXPECT_EQ (d, original);
}

TEST (ScaleDescription, WithReferenceAndStep)
{
    const auto d = fromPoints ({{-60.0f, 0.0f}, {0.0f, 1.0f}}, "LU");
    const auto stepped = d.withReferenceAndStep ({-20.0f, 0.5f}, 10.0f);
    EXPECT_EQ (stepped.getLabel(), "LU");
    // From (-60, 0) to the reference (-20, 0.5), each step of 10 moves 0.125 in position. The same
    // rate goes on above the reference, putting -10 at 0.625, while the end keeps position 1.
    const std::vector<Point> expected {{-60.0f, 0.0f}, {-50.0f, 0.125f}, {-40.0f, 0.25f}, {-30.0f, 0.375f},
                                       {-20.0f, 0.5f},  {-10.0f, 0.625f}, {0.0f, 1.0f}};
    EXPECT_EQ (pointsOf (stepped), expected);

    const auto three = fromPoints ({{-60.0f, 0.0f}, {-30.0f, 0.3f}, {0.0f, 1.0f}}, "LU");
    const auto rebuilt = three.withReferenceAndStep ({-20.0f, 0.5f}, 10.0f);
    // Rebuilding from three points gives the same points but no label, and (-30, 0.3) is dropped.
    EXPECT_EQ (rebuilt.getLabel(), "");
    EXPECT_EQ (pointsOf (rebuilt), expected);

    // A step that is not a positive number adds only the reference.
    for (float step : {0.0f, -1.0f, std::nanf ("")})
        EXPECT_EQ (pointsOf (d.withReferenceAndStep ({-20.0f, 0.5f}, step)),
                   (std::vector<Point> {{-60.0f, 0.0f}, {-20.0f, 0.5f}, {0.0f, 1.0f}}));
}

TEST (ScaleDescription, EqualityComparesPointsAndLabel)
{
    const auto a = fromPoints ({{0.0f, 0.0f}, {10.0f, 1.0f}}, "LUFS");
    EXPECT_EQ (a, fromPoints ({{0.0f, 0.0f}, {10.0f, 1.0f}}, "LUFS"));
    EXPECT_NE (a, fromPoints ({{0.0f, 0.0f}, {10.0f, 1.0f}}, "LKFS"));
    // A repeated point makes the lists differ in length.
    EXPECT_NE (a, fromPoints ({{0.0f, 0.0f}, {10.0f, 1.0f}, {10.0f, 1.0f}}, "LUFS"));
    EXPECT_NE (a, fromPoints ({{0.0f, 0.0f}, {11.0f, 1.0f}}, "LUFS"));
}

TEST (ScaleDescriptionStoredForm, WritesAndReadsBack)
{
    using Converter = juce::VariantConverter<ScaleDescription>;

    const auto d = fromPoints ({{-70.0f, 0.0f}, {-23.0f, 0.75f}, {0.0f, 1.0f}}, "LUFS");
    const juce::var stored = Converter::toVar (d);
    // Each point is written as [value, position], followed by the label.
    EXPECT_EQ (juce::JSON::toString (stored, true), "[[-70.0, 0.0], [-23.0, 0.75], [0.0, 1.0], \"LUFS\"]");
    EXPECT_EQ (Converter::fromVar (stored), d);

    const auto outside = fromPoints ({{1.0f, 0.0f}, {2.0f, 1.5f}, {3.0f, std::nanf ("")}}, "x");
    // Points with a position outside 0 to 1, or a NaN position, are left out; with no points only
    // the label is written.
    EXPECT_EQ (juce::JSON::toString (Converter::toVar (outside), true), "[[1.0, 0.0], \"x\"]");
    EXPECT_EQ (juce::JSON::toString (Converter::toVar (ScaleDescription (juce::Array<Point>())), true), "[\"\"]");
}

TEST (ScaleDescriptionStoredForm, ReadsLeniently)
{
    using Converter = juce::VariantConverter<ScaleDescription>;
    struct Row
    {
        const char* json;
        std::vector<Point> points;
        std::string label;
    };
    // The last element is always the label, turned into text as the number 5 shows, and every
    // earlier element is a point. An element that is not a two-element array reads as the default
    // (0, -1), and a value that is not an array reads as empty with no label.
    const Row table[] = {
        {"[[1, 0.5], 7, \"x\"]", {{1.0f, 0.5f}, {0.0f, -1.0f}}, "x"},
        {"[\"only\"]", {}, "only"},
        {"[]", {}, ""},
        {"[[1, 2, 3], [4], \"y\"]", {{0.0f, -1.0f}, {0.0f, -1.0f}}, "y"},
        {"[[2, 0.25], 5]", {{2.0f, 0.25f}}, "5"},
        {"42", {}, ""},
        {"\"text\"", {}, ""},
    };
    for (const auto& row : table)
    {
        const auto d = Converter::fromVar (juce::JSON::parse (row.json));
        EXPECT_EQ (pointsOf (d), row.points) << row.json;
        EXPECT_EQ (d.getLabel(), row.label) << row.json;
    }
}

TEST (StringListConverter, ConvertsBothWays)
{
    // LUFS appears twice, and convertBack finds index 0.
    const vantor::StringListConverter converter ({"LUFS", "LKFS", "LU", "LUFS"});
    std::string text = "unchanged";
    EXPECT_TRUE (converter.convert (1, text));
    EXPECT_EQ (text, "LKFS");
    for (int refused : {4, -1, 1000})
    {
        text = "unchanged";
        // Indices outside 0 to 3 are refused and leave text as it was.
        EXPECT_FALSE (converter.convert (refused, text));
        EXPECT_EQ (text, "unchanged");
    }

    int index = -5;
    EXPECT_TRUE (converter.convertBack ("LUFS", index));
    EXPECT_EQ (index, 0);
    EXPECT_FALSE (converter.convertBack ("dB", index));
    // A text not in the list is refused and leaves index as it was.
    EXPECT_EQ (index, 0);
}
