/*
 * Keeps the span from the time-line position to the end of the meters' pre-fill as a region. Both
 * times are read from realtime parameters held by reference, which must outlive the provider.
 * hasNewData and fill both recompute the region, so fill works whether or not a check came first.
 * Only a non-empty region is drawn.
 */
#include "history/PrerollTimeRegionProvider.h"

#include "engine/RealtimeParameters.h"
#include "processor/PluginProcessor.h"

PrerollTimeRegionProvider::PrerollTimeRegionProvider (Audio::PluginProcessor& processor)
    : PrerollTimeRegionProvider (processor.getRealtimeParameters().hostTime,
                                 processor.getRealtimeParameters().nextValidResultTime)
{
}

PrerollTimeRegionProvider::PrerollTimeRegionProvider (const RealtimeParameter<Audio::Time>& timeLinePosition,
                                                      const RealtimeParameter<Audio::Time>& end)
    : position (timeLinePosition), preFillEnd (end)
{
}

bool PrerollTimeRegionProvider::updateRegion (const Audio::TimeRange& range)
{
    const auto a = position.get();
    const auto b = preFillEnd.get();
    if (!a.isValid() || !b.isValid())
        return false;
    const Audio::TimeRange shown (range.getStart().toRate (a.sampleRate),
                                  range.getEnd().toRate (a.sampleRate));
    const auto lo = shown.getStart().samples;
    const auto hi = shown.getEnd().samples;
    // With both times off the same side of the shown range, the previous region stays.
    if ((a.samples < lo && b.samples < lo) || (a.samples > hi && b.samples > hi))
        return false;
    if (a.sampleRate != b.sampleRate)
        return false;
    if (a.samples > b.samples && region.getEnd().samples - region.getStart().samples <= 0)
        return false;

    // Example: position 1000 and end 5000 give 1000..5000. Once the position reaches 6000, the
    // region becomes the empty 5000..5000, which reports one change and, by the check above, no
    // more after it.
    const auto next = a.samples <= b.samples ? Audio::TimeRange (a, b) : Audio::TimeRange (b, b);
    if (next == region)
        return false;
    region = next;
    return true;
}

bool PrerollTimeRegionProvider::hasNewData (const Audio::TimeRange& range, const std::atomic<bool>&)
{
    return updateRegion (range);
}

void PrerollTimeRegionProvider::fill (const Audio::TimeRange& range, std::vector<Audio::TimeRange>& out,
                                      const std::atomic<bool>&)
{
    updateRegion (range);
    if (region.getStart().samples != region.getEnd().samples)
        out.push_back (region);
}
