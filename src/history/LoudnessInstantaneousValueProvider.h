#pragma once

#include "engine/LoudnessMeasuringWithHistoryUnit.h"
#include "history/LockHoldMeter.h"
#include "history/TimeBasedValueLayer.h"

#include <atomic>
#include <optional>
#include <vector>

// Thins a loudness unit's history to one mean (or maximum) per bucket of the shown range, with a
// gap wherever two entries lie further apart than a loudness block.
//
// Buckets are aligned to whole multiples of their length from time zero, so the same history
// thins to the same items however the range is scrolled. The history is read in bounded chunks,
// each copied under the history's read lock and thinned after the lock has gone, and while the
// bucket length stays the same only the last, possibly incomplete, bucket and what follows it are
// thinned again.
class LoudnessInstantaneousValueProvider : public TimeBasedValueLayer::DataProvider
{
public:
    using ValueItem = TimeBasedValueLayer::ValueItem;

    enum Aggregation
    {
        maximum = 0,
        mean = 1
    };

    // Buckets of one thinning pass: feed entries in time order, read the items.
    class Thinner
    {
    public:
        // bucketSeconds > 0; entries further apart than blockSamples break the curve. A resumed
        // pass continues after items already emitted: its first item is not the curve's first.
        Thinner (std::vector<ValueItem>& items, double bucketSeconds, juce::int64 blockSamples,
                 int aggregation, bool resumed);
        void add (const Audio::TimedValue& entry);
        static juce::int64 bucketIndexOf (const Audio::Time& t, double bucketSeconds);

    private:
        std::vector<ValueItem>& items;
        const double bucketSeconds;
        const juce::int64 blockSamples;
        const int aggregation;
        bool resumed;
        bool started = false;
        juce::int64 bucket = 0;
        double sum = 0.0;
        int count = 0;
        double largest = 0.0;
        juce::int64 previousPosition = 0;
    };

    explicit LoudnessInstantaneousValueProvider (Audio::LoudnessMeasuringWithHistoryUnit& unit);

    void setAggregation (int newAggregation) { aggregation = newAggregation; }
    // Entries read per hold of the history's read lock.
    static constexpr juce::int64 entriesPerChunk = 1024;

    float getUpdateInterval() override { return 0.1f; }
    bool hasNewData (const Audio::TimeRange& range, const std::atomic<bool>& cancel) override;
    void fill (const Audio::TimeRange& range, const Audio::Time& samplesPerPixel, std::vector<ValueItem>& out,
               const std::atomic<bool>& cancel) override;

    // Drops what the last pass left for reuse, so the next fill thins everything again.
    void forgetThinning() { cache = {}; }
    int getNumFullPasses() const noexcept { return fullPasses; }
    // The longest a fill kept the history locked at one time, from asking to letting go.
    const LockHoldMeter& getLockHolds() const noexcept { return lockHolds; }

private:
    // Reads entries from..to (unit samples) in chunks into the thinner; false when cancelled.
    bool thinRange (Thinner& thinner, juce::int64 from, juce::int64 to, double rate, juce::int64 hop,
                    const std::atomic<bool>& cancel);

    Audio::LoudnessMeasuringWithHistoryUnit& unit;
    int aggregation = mean;
    Audio::Time lastUnitTime;
    Audio::Time lastSamplesPerPixel;
    Audio::TimeRange lastRange;
    std::vector<ValueItem> items;
    // One chunk of the history, copied under the read lock and thinned after it.
    std::vector<Audio::TimedValue> chunkEntries;
    Audio::TimeRange itemsSpan;
    juce::int64 lastStamp = 0;
    int fullPasses = 0;
    LockHoldMeter lockHolds;

    // What the items were thinned from, for the next pass to reuse them.
    struct Cache
    {
        bool valid = false;
        juce::int64 bucketSamples = 0;
        double rate = 0.0;
        juce::int64 queryStart = 0;
        juce::int64 queryEnd = 0;
        std::vector<Audio::TimeRange> recorded;
    } cache;
};
