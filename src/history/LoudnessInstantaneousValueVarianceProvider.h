#pragma once

#include "history/LoudnessInstantaneousValueProvider.h"
#include "history/TimeBasedRangeLayer.h"

#include <memory>
#include <vector>

// The band of the lowest and highest momentary loudness over the window before each point,
// including the first point before the window's start.
class LoudnessInstantaneousValueVarianceProvider : public TimeBasedRangeLayer::DataProvider
{
public:
    using RangeItem = TimeBasedRangeLayer::RangeItem;
    using ValueItem = TimeBasedValueLayer::ValueItem;

    explicit LoudnessInstantaneousValueVarianceProvider (
        std::unique_ptr<LoudnessInstantaneousValueProvider> inner);

    float getWindowMs() const noexcept { return windowMs; }

    float getUpdateInterval() override { return inner->getUpdateInterval(); }
    bool hasNewData (const Audio::TimeRange& range, const std::atomic<bool>& cancel) override;
    void fill (const Audio::TimeRange& range, const Audio::Time& samplesPerPixel, std::vector<RangeItem>& out,
               const std::atomic<bool>& cancel) override;

    // The band of value items, appended to out in time order.
    static void makeBand (const std::vector<ValueItem>& values, float windowMs, std::vector<RangeItem>& out,
                          const std::atomic<bool>& cancel);

private:
    Audio::TimeRange extended (const Audio::TimeRange& range) const;

    std::unique_ptr<LoudnessInstantaneousValueProvider> inner;
    float windowMs = 3000.0f;
    std::vector<ValueItem> values;
};
