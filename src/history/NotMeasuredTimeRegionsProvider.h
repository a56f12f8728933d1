#pragma once

#include "engine/LoudnessMeasuringWithHistoryUnit.h"
#include "history/TimeRegionsLayer.h"

// The spans of the shown range in which a loudness unit measured nothing. A gap of less than
// 0.2 s at the range's end (the live edge, whose newest block is not recorded yet) is not shown,
// and a unit that recorded nothing yields no span at all.
class NotMeasuredTimeRegionsProvider : public TimeRegionsLayer::DataProvider
{
public:
    static constexpr double shortestTrailingGapSeconds = 0.2;

    explicit NotMeasuredTimeRegionsProvider (Audio::LoudnessMeasuringWithHistoryUnit& unit);

    float getUpdateInterval() override { return 0.1f; }
    bool hasNewData (const Audio::TimeRange& range, const std::atomic<bool>& cancel) override;
    void fill (const Audio::TimeRange& range, std::vector<Audio::TimeRange>& out,
               const std::atomic<bool>& cancel) override;

    // The unmeasured spans of a range among recorded ranges (in order, apart), all at one rate.
    static void findGaps (const std::vector<Audio::TimeRange>& recorded, const Audio::TimeRange& range,
                          std::vector<Audio::TimeRange>& out);

private:
    Audio::LoudnessMeasuringWithHistoryUnit& unit;
    Audio::TimeRange lastRange;
    Audio::Time lastUnitTime;
};
