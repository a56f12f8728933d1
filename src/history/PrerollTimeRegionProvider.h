#pragma once

#include "engine/RealtimeParameter.h"
#include "history/TimeRegionsLayer.h"

namespace Audio
{
class PluginProcessor;
}

// The span from the time-line position to where the meters' first complete windows end after a
// start: it shrinks from its left edge as the position moves on and vanishes once it passes.
class PrerollTimeRegionProvider : public TimeRegionsLayer::DataProvider
{
public:
    explicit PrerollTimeRegionProvider (Audio::PluginProcessor& processor);
    PrerollTimeRegionProvider (const RealtimeParameter<Audio::Time>& timeLinePosition,
                               const RealtimeParameter<Audio::Time>& preFillEnd);

    float getUpdateInterval() override { return 0.1f; }
    bool hasNewData (const Audio::TimeRange& range, const std::atomic<bool>& cancel) override;
    void fill (const Audio::TimeRange& range, std::vector<Audio::TimeRange>& out,
               const std::atomic<bool>& cancel) override;

private:
    // Recomputes the region; true when it changed.
    bool updateRegion (const Audio::TimeRange& range);

    const RealtimeParameter<Audio::Time>& position;
    const RealtimeParameter<Audio::Time>& preFillEnd;
    Audio::TimeRange region;
};
