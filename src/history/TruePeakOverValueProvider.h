#pragma once

#include "engine/TruePeakMeasuringWithHistoryUnit.h"
#include "history/LockHoldMeter.h"
#include "history/TimeBasedValueLayer.h"

#include <atomic>
#include <vector>

// One mark per bucket of the shown range where the true-peak unit recorded an over of the
// threshold; the mark's value is the highest over in its bucket.
class TruePeakOverValueProvider : public TimeBasedValueLayer::DataProvider
{
public:
    using ValueItem = TimeBasedValueLayer::ValueItem;

    // A threshold change smaller than this is no change.
    static constexpr float thresholdStep = 0.01f;
    // Internal blocks read per hold of the history's read lock.
    static constexpr juce::int64 overChunk = 1024;

    explicit TruePeakOverValueProvider (Audio::TruePeakMeasuringWithHistoryUnit& unit);

    void setThreshold (float newThreshold) { threshold = newThreshold; }
    float getThreshold() const noexcept { return threshold.load(); }
    // The longest a fill kept the history locked at one time, from asking to letting go.
    const LockHoldMeter& getLockHolds() const noexcept { return lockHolds; }

    float getUpdateInterval() override { return 0.1f; }
    bool hasNewData (const Audio::TimeRange& range, const std::atomic<bool>& cancel) override;
    void fill (const Audio::TimeRange& range, const Audio::Time& samplesPerPixel, std::vector<ValueItem>& out,
               const std::atomic<bool>& cancel) override;

    // Overs in time order to marks, one per bucket of the given samples (0: one per over).
    static void thin (const Audio::TimedTruePeak* begin, const Audio::TimedTruePeak* end,
                      juce::int64 bucketSamples, double bucketRate, std::vector<ValueItem>& items,
                      const std::atomic<bool>& cancel);

private:
    Audio::TruePeakMeasuringWithHistoryUnit& unit;
    std::atomic<float> threshold{0.0f};
    Audio::Time lastUnitTime;
    Audio::Time lastSamplesPerPixel;
    Audio::TimeRange lastRange;
    std::vector<ValueItem> items;
    // One chunk of overs, copied under the read lock and thinned after it.
    std::vector<Audio::TimedTruePeak> chunkOvers;
    juce::int64 lastStamp = 0;
    float lastThreshold = 0.0f;
    LockHoldMeter lockHolds;
};
