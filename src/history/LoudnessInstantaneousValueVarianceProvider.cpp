/*
 * Turns the thinned momentary loudness of an inner provider into a band of the lowest and highest
 * value over the window before each point. Each query is widened backwards by the window before it
 * reaches the inner provider, so the first shown points also get full windows. fill reuses one
 * value buffer and hands it to makeBand, which can also be called on its own.
 */
#include "history/LoudnessInstantaneousValueVarianceProvider.h"

#include <algorithm>

LoudnessInstantaneousValueVarianceProvider::LoudnessInstantaneousValueVarianceProvider (
    std::unique_ptr<LoudnessInstantaneousValueProvider> innerProvider)
    : inner (std::move (innerProvider))
{
}

Audio::TimeRange LoudnessInstantaneousValueVarianceProvider::extended (const Audio::TimeRange& range) const
{
    const auto& start = range.getStart();
    // Back is negative. With a 3000 ms window at 48000 Hz, the start moves 144000 samples earlier.
    const auto back = Audio::roundToSamples (-((double)windowMs / 1000.0) * start.sampleRate);
    return {Audio::Time (start.samples + back, start.sampleRate), range.getEnd()};
}

bool LoudnessInstantaneousValueVarianceProvider::hasNewData (const Audio::TimeRange& range,
                                                             const std::atomic<bool>& cancel)
{
    return inner->hasNewData (extended (range), cancel);
}

void LoudnessInstantaneousValueVarianceProvider::fill (const Audio::TimeRange& range,
                                                       const Audio::Time& samplesPerPixel,
                                                       std::vector<RangeItem>& out,
                                                       const std::atomic<bool>& cancel)
{
    values.clear();
    inner->fill (extended (range), samplesPerPixel, values, cancel);
    // Nothing is appended when the inner provider gave no items or the pass was cancelled.
    if (values.empty() || cancel.load())
        return;
    makeBand (values, windowMs, out, cancel);
}

void LoudnessInstantaneousValueVarianceProvider::makeBand (const std::vector<ValueItem>& values,
                                                           float windowMs, std::vector<RangeItem>& out,
                                                           const std::atomic<bool>& cancel)
{
    const auto firstOut = out.size();
    // Walks from newest to oldest, so the items land in out newest first until the reversal at the
    // end.
    for (auto i = values.size(); i-- > 0;)
    {
        if (cancel.load())
            return;
        const auto& q = values[i];
        const Audio::Time windowStart (
            q.time.samples - Audio::roundToSamples ((double)windowMs / 1000.0 * q.time.sampleRate),
            q.time.sampleRate);
        double low = q.value;
        double high = q.value;
        // An item with a gap after it, and the very first item, keep a band of their own value
        // only.
        if (!q.gapAfter && i != 0)
        {
            // Scans from the item itself towards older ones. It stops after taking in the first
            // item that lies before the window start and has no gap after it.
            for (auto j = i + 1; j-- > 0;)
            {
                const auto& item = values[j];
                low = std::min (low, item.value);
                high = std::max (high, item.value);
                const bool outside = !(windowStart <= item.time);
                if (outside && !item.gapAfter)
                    break;
            }
        }
        out.push_back ({q.time, low, std::max (high, low), q.gapAfter});
    }
    // Reverses only what this call appended, so whatever out held before keeps its place.
    std::reverse (out.begin() + (std::ptrdiff_t)firstOut, out.end());
}
