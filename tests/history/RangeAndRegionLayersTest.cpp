/*
 * Tests the range and region layers and their providers: the band built around instantaneous
 * loudness values, the gaps found between recorded ranges, the pre-roll region from position to
 * pre-fill end, and how the layers draw and mark changed areas. Live tests serve records through a
 * Fixed provider and pump until the draw data matches. A shown range of 0 to 10 s over 1000 pixels
 * makes one second 100 pixels.
 */
#include "history/LoudnessInstantaneousValueVarianceProvider.h"
#include "history/NotMeasuredTimeRegionsProvider.h"
#include "history/PrerollTimeRegionProvider.h"
#include "history/TimeBasedRangeLayer.h"
#include "history/TimeRegionsLayer.h"

#include "HistoryTestLayers.h"
#include "common/ComponentRender.h"
#include "common/MessagePump.h"

#include <gtest/gtest.h>

using Audio::Time;
using Audio::TimeRange;
using RangeItem = TimeBasedRangeLayer::RangeItem;
using LayerIds = LayeredTimeLineView::LayerBaseView::ViewableIDs;

namespace
{
constexpr double rate = 48000.0;

TimeRange seconds (double a, double b)
{
    return TimeRange::fromSeconds (a, b, rate);
}

Time at (double s)
{
    return Time::fromSeconds (s, rate);
}

// Serves whatever records were last passed to serve(). It reports new data once per serve, because
// hasNewData clears the flag it reads.
template <typename Record, typename Base> struct Fixed : public Base
{
    float getUpdateInterval() override { return 0.1f; }
    bool hasNewData (const TimeRange&, const std::atomic<bool>&) override { return changed.exchange (false); }
    void serve (std::vector<Record> next)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            // Records are replaced under the lock before the flag is raised, so an updater that
            // sees the flag finds the new records.
            records = std::move (next);
        }
        changed = true;
    }
    void append (std::vector<Record>& out)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Appends rather than replaces, so fill adds to whatever out already holds.
        out.insert (out.end(), records.begin(), records.end());
    }
    std::mutex mutex;
    std::vector<Record> records;
    std::atomic<bool> changed{false};
};

// Adapts Fixed to the range layer's fill signature; FixedRegions below does the same for region
// layers.
struct FixedBand : public Fixed<RangeItem, TimeBasedRangeLayer::DataProvider>
{
    void fill (const TimeRange&, const Time&, std::vector<RangeItem>& out, const std::atomic<bool>&) override
    {
        append (out);
    }
};

struct FixedRegions : public Fixed<TimeRange, TimeRegionsLayer::DataProvider>
{
    void fill (const TimeRange&, std::vector<TimeRange>& out, const std::atomic<bool>&) override
    {
        append (out);
    }
};

// Lays out a layer over a -60 to 0 scale and gives it the range; the pixel positions checked below
// follow from these defaults.
template <typename Layer> void show (Layer& layer, const TimeRange& range, int width = 1000, int height = 100)
{
    layer.setScaleDescription (vantor::ScaleDescription (-60.0f, 0.0f));
    layer.setBounds (0, 0, width, height);
    layer.setVisible (true);
    layer.setValue (&LayerIds::timeRange, TimeRange::toVar (range));
}
} // namespace

TEST (LoudnessInstantaneousValueVarianceProvider, EachPointSpansTheWindowBeforeItAndTheFirstItemOutside)
{
    struct Case
    {
        std::vector<TimeBasedValueLayer::ValueItem> values;
        std::vector<std::pair<double, double>> band; // (low, high), oldest first
    };
    const std::vector<Case> cases{
        {{valueAt (0, -20), valueAt (1, -18), valueAt (2, -25), valueAt (3, -19), valueAt (4, -21)},
         {{-20, -20}, {-20, -18}, {-25, -18}, {-25, -18}, {-25, -18}}},
        {{valueAt (0, -30), valueAt (5, -10)}, {{-30, -30}, {-30, -10}}},
        // A point followed by a gap is a band of no height at its own value.
        {{valueAt (0, -20), valueAt (1, -10, true), valueAt (3, -30)}, {{-20, -20}, {-10, -10}, {-30, -10}}},
    };
    for (const auto& c : cases)
    {
        std::vector<RangeItem> band;
        std::atomic<bool> cancel{false};
        // With the 3000 window used here, the point at 5 in the second case has nothing else
        // inside its window. It therefore spans back to the first item outside, the point at 0,
        // giving (-30, -10).
        LoudnessInstantaneousValueVarianceProvider::makeBand (c.values, 3000.0f, band, cancel);
        ASSERT_EQ (band.size(), c.band.size());
        for (std::size_t i = 0; i < band.size(); ++i)
        {
            EXPECT_EQ (band[i].time, c.values[i].time);
            EXPECT_EQ (std::make_pair (band[i].low, band[i].high), c.band[i]) << i;
        }
    }
}

TEST (TimeBasedRangeLayer, OnePointDrawsNothingButHasItsAreaAndValuesAreClampedToTheScale)
{
    auto* provider = new FixedBand;
    TimeBasedRangeLayer layer ("variance", std::unique_ptr<FixedBand> (provider));
    show (layer, seconds (0, 10));
    // One point at 5 s: no band is painted, but the layer's bounds centre on x = 500 and reach 5
    // pixels to either side.
    provider->serve ({{at (5), -30, -20, false}});
    ASSERT_TRUE (testgui::pumpUntil ([&] { return layer.getDrawData().size() == 1; }));
    EXPECT_EQ (testgui::countPixelsNotOf (testgui::paintComponent (layer), juce::Colours::transparentBlack),
               0);
    EXPECT_EQ (layer.getLayerBounds(), juce::Rectangle<int> (495, 28, 10, 27));

    // A high of 20 lies above the scale, so the first item's top edge is clamped to y = 0, at x =
    // 200 for 2 s.
    provider->serve ({{at (2), -30, 20, false}, {at (8), -30, 20, false}});
    ASSERT_TRUE (testgui::pumpUntil ([&] { return layer.getDrawData().size() == 2; }));
    EXPECT_EQ (layer.placeEdge (layer.getDrawData()[0], true, seconds (0, 10), 1000, 100),
               juce::Point<float> (200, 0));
    EXPECT_GT (testgui::countPixelsNotOf (testgui::paintComponent (layer), juce::Colours::transparentBlack),
               1000);
}

TEST (NotMeasuredTimeRegionsProvider, GapsInTheShownRangeWithoutAShortTrailingOne)
{
    struct Case
    {
        std::vector<TimeRange> recorded;
        TimeRange shown;
        std::vector<TimeRange> gaps;
    };
    const std::vector<TimeRange> twoRanges{seconds (0, 10), seconds (15, 30)};
    // A shown range past every recorded one is a gap as a whole, and one inside a recorded range
    // has no gap. A trailing gap of 0.1 s is dropped, while one of 0.3 s is kept.
    const std::vector<Case> cases{
        {twoRanges, seconds (5, 20), {seconds (10, 15)}},
        {twoRanges, seconds (35, 40), {seconds (35, 40)}},
        {twoRanges, seconds (16, 29), {}},
        {{seconds (0, 9.9)}, seconds (1, 10), {}},
        {{seconds (0, 9.7)}, seconds (1, 10), {seconds (9.7, 10)}},
    };
    for (const auto& c : cases)
    {
        std::vector<TimeRange> out;
        NotMeasuredTimeRegionsProvider::findGaps (c.recorded, c.shown, out);
        EXPECT_EQ (out, c.gaps) << c.shown.getStart().inSeconds();
    }
}

TEST (PrerollTimeRegionProvider, TheSpanFromThePositionToThePreFillEnd)
{
    RealtimeParameter<Time> position (RealtimeParameterIdentifier ("position"), Time (rate));
    RealtimeParameter<Time> preFillEnd (RealtimeParameterIdentifier ("preFillEnd"), at (5));
    PrerollTimeRegionProvider provider (position, preFillEnd);
    std::atomic<bool> cancel{false};
    struct Case
    {
        double position;
        bool changes;
        std::vector<TimeRange> regions;
    };
    // Regions span from the position to the pre-fill end at 5 s. hasNewData reports true only when
    // that span changes, so a repeated position reports false, and any position past 5 s gives no
    // region.
    for (const auto& c : {Case{2, true, {seconds (2, 5)}}, Case{2, false, {seconds (2, 5)}},
                          Case{4, true, {seconds (4, 5)}}, Case{6, true, {}}, Case{7, false, {}}})
    {
        position.set (at (c.position));
        EXPECT_EQ (provider.hasNewData (seconds (0, 10), cancel), c.changes) << c.position;
        std::vector<TimeRange> out;
        provider.fill (seconds (0, 10), out, cancel);
        EXPECT_EQ (out, c.regions) << c.position;
    }
}

TEST (TimeRegionsLayer, TheChangedAreaIsTheStripThatChangedOrBothBoxesWhenRegionsMoved)
{
    struct Case
    {
        std::vector<TimeRange> before, after;
        juce::Rectangle<int> area;
    };
    // At 100 pixels a second, shrinking 2 to 5 into 4 to 5 marks x 200 to 400. Growing or moving
    // so the region ends at 6 marks 200 to 600. Regions that jump from 1 to 2 over to 8 to 9 mark
    // 100 to 900.
    const std::vector<Case> cases{
        // Shrank from the left: only the strip between the two starts.
        {{seconds (2, 5)}, {seconds (4, 5)}, {200, 0, 200, 100}},
        // Unchanged: the regions whole.
        {{seconds (2, 5)}, {seconds (2, 5)}, {200, 0, 300, 100}},
        // Grown.
        {{seconds (2, 5)}, {seconds (2, 6)}, {200, 0, 400, 100}},
        // Moved: where they were and where they are.
        {{seconds (2, 5)}, {seconds (3, 6)}, {200, 0, 400, 100}},
        // Apart.
        {{seconds (1, 2)}, {seconds (8, 9)}, {100, 0, 800, 100}},
        // Gone: where the shading was.
        {{seconds (2, 5)}, {}, {200, 0, 300, 100}},
    };
    for (const auto& c : cases)
    {
        auto* provider = new FixedRegions;
        TimeRegionsLayer layer ("notMeasuredRegions", std::unique_ptr<FixedRegions> (provider));
        show (layer, seconds (0, 10));
        provider->serve (c.before);
        ASSERT_TRUE (testgui::pumpUntil ([&] { return layer.getDrawData() == c.before; }));
        // Paints the first regions before they change.
        testgui::paintComponent (layer);
        provider->serve (c.after);
        ASSERT_TRUE (testgui::pumpUntil ([&] { return layer.getDrawData() == c.after; }));
        EXPECT_EQ (layer.getLayerBounds(), c.area);
    }
}

TEST (TimeRegionsLayer, ARegionWhoseEndsRoundTogetherIsNotDrawn)
{
    auto* provider = new FixedRegions;
    TimeRegionsLayer layer ("preFillTimePosition", std::unique_ptr<FixedRegions> (provider));
    show (layer, seconds (0, 10), 100);
    // At 10 pixels a second, both ends, 5.0 and 5.001 s, fall at x 50, so nothing is painted.
    provider->serve ({TimeRange (at (5.0), at (5.001))});
    ASSERT_TRUE (testgui::pumpUntil ([&] { return layer.getDrawData().size() == 1; }));
    EXPECT_EQ (testgui::countPixelsNotOf (testgui::paintComponent (layer), juce::Colours::transparentBlack),
               0);
}
