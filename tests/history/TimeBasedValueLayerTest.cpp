/*
 * Checks the history view's value layers and the providers that feed them. It covers how
 * short-term loudness entries are thinned into per-pixel buckets, re-thinned after the history
 * grows, broken at gaps and read across a long pause, and how the variance band is built. It also
 * covers the inspection lookup, dots, empty ranges, true-peak over marks and their threshold, and
 * the kept drawing. MeasuredProgramme supplies the loudness and true-peak histories the providers
 * read. The helpers build times at 48 kHz, run a provider's fill to completion, compare item lists
 * field by field, and build a layer over fixed items, pumping the message loop until its draw data
 * holds every item.
 */
#include "history/TimeBasedValueLayer.h"
#include "history/LoudnessInstantaneousValueProvider.h"
#include "history/LoudnessInstantaneousValueVarianceProvider.h"
#include "history/TruePeakLayer.h"
#include "history/TruePeakOverValueProvider.h"

#include "HistoryTestLayers.h"
#include "MeasuredProgramme.h"
#include "common/ComponentRender.h"
#include "common/MessagePump.h"

#include <gtest/gtest.h>

using Audio::Time;
using Audio::TimedValue;
using Audio::TimeRange;
using ValueItem = TimeBasedValueLayer::ValueItem;
using Thinner = LoudnessInstantaneousValueProvider::Thinner;
using LayerIds = LayeredTimeLineView::LayerBaseView::ViewableIDs;

namespace
{
// Every Time and TimeRange in this file uses this rate, so sample counts turn into seconds by
// dividing by 48000; for example, 4800 samples is 0.1 s.
constexpr double rate = 48000.0;

// Builds the TimedValue with the value first and the time second; 0.05 s becomes 2400 samples.
TimedValue entry (double seconds, float value)
{
    return {value, Time::fromSeconds (seconds, rate)};
}

TimeRange seconds (double a, double b)
{
    return TimeRange::fromSeconds (a, b, rate);
}

// The cancel flag is never set, so fill always runs to the end. The bucket width is passed as a
// Time in samples; 4096 samples is about 85 ms per pixel.
std::vector<ValueItem> fillFrom (LoudnessInstantaneousValueProvider& provider, const TimeRange& range,
                                 juce::int64 samplesPerPixel)
{
    std::vector<ValueItem> out;
    std::atomic<bool> cancel{false};
    provider.fill (range, Time (samplesPerPixel, rate), out, cancel);
    return out;
}

// The size check is an ASSERT so the loop can never index past the shorter vector. Each field
// failure streams its index.
void expectSameItems (const std::vector<ValueItem>& a, const std::vector<ValueItem>& b)
{
    ASSERT_EQ (a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].time, b[i].time) << i;
        EXPECT_DOUBLE_EQ (a[i].value, b[i].value) << i;
        EXPECT_EQ (a[i].gapAfter, b[i].gapAfter) << i;
    }
}

// The layer name "shorterm" is what the inspection test looks up, and the "LUFS" label becomes the
// unit it reports. Draw data only appears once the message loop has run, so the helper pumps until
// the draw data holds as many items as were given. If pumpUntil gives up, that is recorded as a
// failure without stopping the test.
std::unique_ptr<TimeBasedValueLayer> showing (std::vector<ValueItem> items, const TimeRange& range,
                                              int width = 1000)
{
    auto layer =
        std::make_unique<TimeBasedValueLayer> ("shorterm", std::make_unique<FixedValueProvider> (items));
    layer->setScaleDescription (vantor::ScaleDescription (-60.0f, 0.0f).withLabel ("LUFS"));
    layer->setBounds (0, 0, width, 300);
    layer->setVisible (true);
    layer->setValue (&LayerIds::timeRange, TimeRange::toVar (range));
    const auto size = items.size();
    EXPECT_TRUE (testgui::pumpUntil ([&] { return layer->getDrawData().size() == size; }));
    return layer;
}
} // namespace

TEST (LoudnessThinning, BucketsAlignedFromZeroWithTheLastItemKeepingItsFirstValue)
{
    struct Case
    {
        std::vector<TimedValue> entries;
        std::vector<std::pair<double, double>> items; // (seconds, value)
        std::vector<bool> gaps;
    };
    // The test expects entries at 0.0 and 0.04 s to merge into one item at the first entry's time,
    // holding their mean (1 + 3) / 2 = 2. An entry at 0.05 s stays an item of its own. When the
    // entries end inside a bucket, as in the third case, that last item keeps its first value, 1,
    // rather than the mean, and is marked gapAfter.
    const std::vector<Case> cases{
        {{entry (0.0, 1), entry (0.05, 3), entry (0.2, 5)},
         {{0.0, 1}, {0.05, 3}, {0.2, 5}},
         {false, false, false}},
        {{entry (0.0, 1), entry (0.04, 3), entry (0.2, 5)}, {{0.0, 2}, {0.2, 5}}, {false, false}},
        {{entry (0.0, 1), entry (0.04, 3)}, {{0.0, 1}}, {true}},
        // Entries further apart than a block break the curve.
        {{entry (0.0, 1), entry (0.5, 3), entry (0.6, 5)},
         {{0.0, 1}, {0.5, 3}, {0.6, 5}},
         {true, false, false}},
    };
    for (const auto& c : cases)
    {
        std::vector<ValueItem> items;
        // The bucket width is 0.1 s and the block is 0.4 s, which is 19200 samples. In the last
        // case, 0.0 to 0.5 s is wider than the block, so the first item gets gapAfter.
        Thinner thinner (items, 0.1, (juce::int64) (0.4 * rate), LoudnessInstantaneousValueProvider::mean,
                         false);
        for (const auto& e : c.entries)
            thinner.add (e);
        ASSERT_EQ (items.size(), c.items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            // Both times come from fromSeconds at the same rate, so they round to the same sample
            // count and can be compared exactly.
            EXPECT_EQ (items[i].time, Time::fromSeconds (c.items[i].first, rate));
            EXPECT_DOUBLE_EQ (items[i].value, c.items[i].second);
            EXPECT_EQ (items[i].gapAfter, c.gaps[i]);
        }
    }
}

TEST (LoudnessInstantaneousValueProvider, ReThinningFromTheLastBucketMatchesAFullPass)
{
    MeasuredProgramme programme;
    programme.feed (12.0);
    LoudnessInstantaneousValueProvider growing (programme.loudness);
    const auto range = seconds (0, 30);
    for (juce::int64 samplesPerPixel : {4096, 16384})
    {
        // This first fill's result is discarded. It only has the provider thin the first 12 s, so
        // that the next fill after the extra 3.3 s can carry on from its last bucket.
        fillFrom (growing, range, samplesPerPixel);
        programme.feed (3.3);
        const auto grown = fillFrom (growing, range, samplesPerPixel);

        // A new provider thins the whole history in one pass. Matching it item for item shows that
        // the incremental result has no seams.
        LoudnessInstantaneousValueProvider fresh (programme.loudness);
        expectSameItems (grown, fillFrom (fresh, range, samplesPerPixel));
        // The fed 15.3 s at 16384 samples per pixel, about 0.34 s, spans about 44 buckets. This
        // check stops two equally empty lists from passing.
        EXPECT_GT (grown.size(), 30u);
    }
    // One full pass per bucket length; the growth was thinned from the last bucket on.
    EXPECT_EQ (growing.getNumFullPasses(), 2);

    // Scrolled within the same buckets: the same items where the ranges overlap.
    const auto scrolled = fillFrom (growing, seconds (10, 40), 16384);
    // Moving to 10–40 s keeps the 16384-sample bucket length. A provider that has only ever read
    // 10–40 s must give the same items, so bucket boundaries cannot depend on where the range
    // starts.
    LoudnessInstantaneousValueProvider fresh (programme.loudness);
    expectSameItems (scrolled, fillFrom (fresh, seconds (10, 40), 16384));
}

TEST (LoudnessInstantaneousValueProvider, AGapInTheMeasurementBreaksTheCurveAndNoHistoryGivesNothing)
{
    MeasuredProgramme programme;
    LoudnessInstantaneousValueProvider provider (programme.loudness);
    std::atomic<bool> cancel{false};
    // With no history at all, the provider reports no new data and fill gives no items.
    EXPECT_FALSE (provider.hasNewData (seconds (0, 10), cancel));
    EXPECT_TRUE (fillFrom (provider, seconds (0, 10), 512).empty());

    programme.feed (3.0);
    programme.skip (2.0);
    programme.feed (3.0);
    // Feeding 3 s, skipping 2 s and feeding 3 s more leaves a hole in the measurement, which fill
    // must turn into exactly one gapAfter.
    EXPECT_TRUE (provider.hasNewData (seconds (0, 10), cancel));
    const auto items = fillFrom (provider, seconds (0, 10), 512);
    const auto gaps = std::count_if (items.begin(), items.end(), [] (const auto& i) { return i.gapAfter; });
    EXPECT_EQ (gaps, 1);
    const auto gap = std::find_if (items.begin(), items.end(), [] (const auto& i) { return i.gapAfter; });
    // The gap must not fall on the last item, or gap + 1 could not be dereferenced.
    ASSERT_NE (gap + 1, items.end());
    // The bound is a little under the 2 s skip, which leaves room for where the items on either
    // side of the pause sit.
    EXPECT_GT ((gap + 1)->time.inSeconds() - gap->time.inSeconds(), 1.9);
    // The fill has taken in everything measured, so the same range reports no new data until more
    // is fed.
    EXPECT_FALSE (provider.hasNewData (seconds (0, 10), cancel));
}

TEST (LoudnessInstantaneousValueProvider, EveryEntryCountsOnceAfterAPauseLongerThanAReadChunk)
{
    // The view starts inside a pause of 150 s, so the provider's first read of the history finds
    // nothing before the entries that follow the pause.
    MeasuredProgramme programme;
    programme.feed (4.0);
    programme.skip (150.0);
    programme.feed (6.0);
    const auto range = seconds (50, 200);
    const juce::int64 samplesPerPixel = 65536;

    std::vector<TimedValue> entries;
    {
        // The entries are read straight from the history and only those after the view's start at
        // 50 s are kept. They are the input a correct provider must thin, each entry once.
        const auto all = programme.loudness.getHistoryItemsInRange (seconds (0, 200));
        ASSERT_TRUE (all.isValid());
        std::copy_if (all.begin(), all.end(), std::back_inserter (entries),
                      [] (const TimedValue& e) { return e.time.inSeconds() > 50.0; });
    }
    ASSERT_GT (entries.size(), 20u);
    // The first kept entry must lie more than one chunk of entries past 50 s, at 4800 samples (0.1
    // s) per entry. That way the provider's first chunk read from 50 s finds nothing, which is the
    // case under test.
    ASSERT_GT (entries.front().time.inSeconds() - 50.0,
               (double)(LoudnessInstantaneousValueProvider::entriesPerChunk * 4800) / rate);

    std::vector<ValueItem> expected;
    // The expected items are thinned directly, with 65536 samples (about 1.37 s) per bucket and
    // the same 0.4 s block. An entry counted twice or skipped would change a mean or the number of
    // items.
    Thinner thinner (expected, (double)samplesPerPixel / rate, (juce::int64) (0.4 * rate),
                     LoudnessInstantaneousValueProvider::mean, false);
    for (const auto& e : entries)
        thinner.add (e);

    LoudnessInstantaneousValueProvider provider (programme.loudness);
    const auto items = fillFrom (provider, range, samplesPerPixel);
    expectSameItems (items, expected);

    // The band around the curve comes from the same items.
    LoudnessInstantaneousValueVarianceProvider band (
        std::make_unique<LoudnessInstantaneousValueProvider> (programme.loudness));
    std::vector<TimeBasedRangeLayer::RangeItem> bandItems, expectedBand;
    std::atomic<bool> cancel{false};
    band.fill (range, Time (samplesPerPixel, rate), bandItems, cancel);
    // makeBand builds the expected band from the expected items and the band provider's own
    // window. Equal results show that the band depends only on those items.
    LoudnessInstantaneousValueVarianceProvider::makeBand (expected, band.getWindowMs(), expectedBand, cancel);
    ASSERT_EQ (bandItems.size(), expectedBand.size());
    for (std::size_t i = 0; i < bandItems.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (bandItems[i].low, expectedBand[i].low) << i;
        EXPECT_DOUBLE_EQ (bandItems[i].high, expectedBand[i].high) << i;
    }
}

TEST (TimeBasedValueLayer, InspectionSplitsForwardInTheFirstHalfAndBackwardInTheSecond)
{
    struct Case
    {
        double at;
        int mode;
        bool found;
        double itemSeconds;
    };
    // The items at 1, 2, 8 and 9 s leave a wide hole between 2 and 8 s. The cases probe on both
    // sides of that hole and outside the first and last items.
    const std::vector<ValueItem> items{valueAt (1.0, -20), valueAt (2.0, -18), valueAt (8.0, -25),
                                       valueAt (9.0, -19)};
    auto layer = showing (items, seconds (0, 10));
    LayeredTimeLineView view;
    view.setBounds (0, 0, 1000, 300);
    view.setVisible (true);
    auto* source = layer.get();
    view.addLayer (std::move (layer));
    ASSERT_TRUE (
        view.setValue (&LayeredTimeLineView::ViewableIDs::timeRange, TimeRange::toVar (seconds (0, 10))));
    // The view finds the layer by its name and hands back the layer itself as the inspection
    // source.
    EXPECT_EQ (view.findInspectionDataSource ("shorterm"),
               static_cast<AbstractInspectionDataSource*> (source));
    // Holding a weak reference lets the end of the test check that it clears once the view deletes
    // the layer.
    juce::WeakReference<AbstractInspectionDataSource> held (source);
    auto* inspected = held.get();
    // The test expects the following. Mode 0 gives the item at 2 s from both 2 s and 8 s, and
    // nothing from 0.5 s. Mode 1 gives 8 s from both, and nothing from 9.5 s. Mode 2 always finds
    // an item: 1 s from 0.5 s, 9 s from 9.5 s and 2 s from 5.0 s.
    for (const auto& c : {Case{2.0, 0, true, 2.0}, Case{2.0, 1, true, 8.0}, Case{8.0, 0, true, 2.0},
                          Case{8.0, 1, true, 8.0}, Case{0.5, 0, false, 0}, Case{9.5, 1, false, 0},
                          Case{0.5, 2, true, 1.0}, Case{9.5, 2, true, 9.0}, Case{5.0, 2, true, 2.0}})
    {
        InspectionValue value;
        inspected->getInspectionValue (value, Time::fromSeconds (c.at, rate), c.mode);
        EXPECT_EQ (value.found, c.found) << c.at << " " << c.mode;
        // The name and unit are filled in even when nothing is found.
        EXPECT_EQ (value.name, "shorterm");
        EXPECT_EQ (value.unit, "LUFS");
        if (c.found)
        {
            EXPECT_EQ (value.time, Time::fromSeconds (c.itemSeconds, rate)) << c.at << " " << c.mode;
        }
    }
    // A deleted source drops out of every weak reference to it.
    view.removeAllLayers();
    EXPECT_EQ (held.get(), nullptr);
}

TEST (TimeBasedValueLayer, DotsOnceAnUpdateStepIsWiderThanTenPixelsAndAlwaysForASingleItem)
{
    struct Case
    {
        double rangeSeconds;
        int pixelsPerUpdate;
    };
    // Halving the visible range from 10 s to 5 s on the same 1000 px doubles the expected pixels
    // per update, from 10 to 20.
    for (const auto& c : {Case{10.0, 10}, Case{5.0, 20}})
    {
        auto layer = showing ({valueAt (1.0, -20), valueAt (2.0, -20)}, seconds (0, c.rangeSeconds));
        EXPECT_EQ (layer->getPixelsPerUpdate(), c.pixelsPerUpdate);
    }

    // A single item draws no line, only its dot, whatever the mode.
    auto single = showing ({valueAt (5.0, -30)}, seconds (0, 10));
    // neverDots is set, yet the single item must still paint more than 10 pixels.
    single->setPointMarkerMode (TimeBasedValueLayer::neverDots);
    const auto image = testgui::paintComponent (*single);
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colours::transparentBlack), 10);
    EXPECT_EQ (single->getLayerBounds(), juce::Rectangle<int> (498, 148, 4, 4));
}

TEST (TimeBasedValueLayer, AnEmptyRangePlacesNothing)
{
    auto layer = showing ({valueAt (1.0, -20), valueAt (2.0, -20)}, seconds (0, 10));
    // A range from 1 s to 1 s has no length. The test expects nothing painted, and the layer
    // bounds falling back to the whole component.
    layer->setValue (&LayerIds::timeRange, TimeRange::toVar (seconds (1, 1)));
    const auto image = testgui::paintComponent (*layer);
    EXPECT_EQ (testgui::countPixelsNotOf (image, juce::Colours::transparentBlack), 0);
    EXPECT_EQ (layer->getLayerBounds(), layer->getLocalBounds());
}

TEST (TruePeakOverValueProvider, OneMarkPerBucketOrPerOverWhenTheBucketIsEmpty)
{
    // The overs are at 0.1 s (-0.5), 0.2 s (0.5) and 1.0 s (-0.75).
    const std::vector<Audio::TimedTruePeak> overs{{Time::fromSeconds (0.1, rate), -0.5},
                                                  {Time::fromSeconds (0.2, rate), 0.5},
                                                  {Time::fromSeconds (1.0, rate), -0.75}};
    struct Case
    {
        juce::int64 bucket;
        std::vector<double> values;
    };
    for (const auto& c :
         {Case{0, {-0.5, 0.5, -0.75}}, Case{48000, {0.5, -0.75}}, Case{4800, {-0.5, 0.5, -0.75}}})
    {
        std::vector<ValueItem> items;
        std::atomic<bool> cancel{false};
        TruePeakOverValueProvider::thin (overs.data(), overs.data() + overs.size(), c.bucket, rate, items,
                                         cancel);
        std::vector<double> values;
        for (const auto& i : items)
            values.push_back (i.value);
        EXPECT_EQ (values, c.values) << c.bucket;
    }
}

TEST (TruePeakOverValueProvider, AThresholdChangeCountsFromOneHundredth)
{
    MeasuredProgramme programme;
    programme.feed (5.0);
    TruePeakOverValueProvider provider (programme.truePeak);
    provider.setThreshold (-3.0f);
    std::atomic<bool> cancel{false};
    std::vector<ValueItem> out;
    // The programme fed for 5 s must have overs above -3, or out would be empty.
    provider.fill (seconds (0, 10), Time (512, rate), out, cancel);
    EXPECT_FALSE (out.empty());
    EXPECT_FALSE (provider.hasNewData (seconds (0, 10), cancel));
    // A change of 0.005 dB must not count as new data, while the next step of 0.01 dB must.
    provider.setThreshold (-3.005f);
    EXPECT_FALSE (provider.hasNewData (seconds (0, 10), cancel));
    provider.setThreshold (-3.01f);
    EXPECT_TRUE (provider.hasNewData (seconds (0, 10), cancel));
}

TEST (TruePeakOverValueProvider, EveryOverIsMarkedOnceAfterAPauseLongerThanAReadChunk)
{
    MeasuredProgramme programme;
    programme.feed (4.0);
    programme.skip (150.0);
    programme.feed (6.0);
    const auto range = seconds (50, 200);
    // The lowest float as threshold makes every block an over, so there are plenty to count.
    const float everyBlock = std::numeric_limits<float>::lowest();

    std::vector<Audio::TimedTruePeak> overs;
    {
        const auto all = programme.truePeak.getTruePeakOversInRange (range, everyBlock);
        ASSERT_TRUE (all.isValid());
        overs.assign (all.begin(), all.end());
    }
    ASSERT_GT (overs.size(), 20u);
    ASSERT_GT (overs.front().time.inSeconds() - 50.0,
               (double)(TruePeakOverValueProvider::overChunk * 4800) / rate);

    TruePeakOverValueProvider provider (programme.truePeak);
    provider.setThreshold (everyBlock);
    // No samples per pixel: one mark per over, so an over read twice would show as two marks.
    std::vector<ValueItem> out;
    std::atomic<bool> cancel{false};
    // A bucket of 0 samples gives one mark per over, so the count must equal the overs read
    // directly.
    provider.fill (range, Time (0, rate), out, cancel);
    ASSERT_EQ (out.size(), overs.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ (out[i].time, overs[i].time) << i;
}

TEST (TruePeakLayer, TheStripIsHalfTransparentBlack)
{
    // The provider has no items, so the painted strip is only the background.
    TruePeakLayer layer ("truePeak", std::make_unique<FixedValueProvider>());
    layer.setBounds (0, 0, 100, 16);
    const auto image = testgui::paintComponent (layer);
    // The alpha is read at the strip's centre. 0x80 is half of full opacity, matching the colour's
    // alpha byte below.
    EXPECT_EQ (image.getPixelAt (50, 8).getAlpha(), 0x80);
    EXPECT_EQ (layer.findColour (TruePeakLayer::backgroundColourId), juce::Colour (0x80000000));
}

TEST (TimeBasedValueLayer, TheKeptDrawingFollowsEveryChangeOfWhatItShows)
{
    auto layer = showing ({valueAt (1.0, -20), valueAt (9.0, -40)}, seconds (0, 10));
    // Each call repaints the layer into a new image.
    const auto pixels = [&] { return testgui::paintComponent (*layer); };
    // Compares every pixel of a and b, using a's size for both.
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    const auto first = pixels();
    // Painting twice with nothing changed must give identical pixels.
    EXPECT_TRUE (same (pixels(), first)) << "nothing changed: the same drawing";

    struct Case
    {
        const char* name;
        std::function<void()> change;
    };
    // The cases cover the time range, the dot mode, the highlight state and the scale. The test
    // expects each of them to change the painted pixels.
    const Case cases[] = {
        {"another range", [&] { layer->setValue (&LayerIds::timeRange, TimeRange::toVar (seconds (0, 20))); }},
        {"dots", [&] { layer->setPointMarkerMode (TimeBasedValueLayer::alwaysDots); }},
        {"dimmed", [&] { layer->setHighlightState (LayeredTimeLineView::LayerBaseView::dimmed); }},
        {"another scale", [&] { layer->setScaleDescription (vantor::ScaleDescription (-30.0f, 0.0f)); }},
    };
    auto before = first;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.change();
        const auto after = pixels();
        EXPECT_FALSE (same (after, before));
        EXPECT_TRUE (same (pixels(), after)) << "the kept drawing is the new one";
        EXPECT_TRUE (same (pixels(), after));
        // Each change is compared with the drawing after the previous change, not with the first
        // one.
        before = after;
    }
}
