/*
 * Turns a loudness unit's history into the items a curve draws, one item per time bucket. fill
 * maps the asked range to the unit's rate and widens it by two hops. It picks a bucket at least
 * one pixel and 0.1 s long, then reads the history in chunks, copying each chunk out of the read
 * lock and feeding it to a Thinner. The Thinner merges a bucket's entries into their mean or
 * maximum and marks gaps. Items are kept between passes: while bucket, rate and recorded ranges
 * still match, reading resumes at the last item. hasNewData compares against what fill stored
 * last.
 */
#include "history/LoudnessInstantaneousValueProvider.h"

#include <algorithm>
#include <cmath>

using Audio::Time;
using Audio::TimeRange;

LoudnessInstantaneousValueProvider::Thinner::Thinner (std::vector<ValueItem>& itemsToFill,
                                                      double bucketLength, juce::int64 blockLength,
                                                      int aggregationToUse, bool isResumed)
    : items (itemsToFill), bucketSeconds (bucketLength), blockSamples (blockLength),
      aggregation (aggregationToUse), resumed (isResumed)
{
}

juce::int64 LoudnessInstantaneousValueProvider::Thinner::bucketIndexOf (const Time& t, double bucketSeconds)
{
    // Buckets are centred on multiples of the bucket length: with 0.1 s buckets, 0.149 s falls
    // into bucket 1 and 0.151 s into bucket 2.
    return (juce::int64)std::round ((double)t.samples / t.sampleRate / bucketSeconds);
}

void LoudnessInstantaneousValueProvider::Thinner::add (const Audio::TimedValue& entry)
{
    const double value = entry.value;
    const auto index = bucketIndexOf (entry.time, bucketSeconds);
    if (!started)
    {
        started = true;
        // The curve's first item breaks until a following bucket says otherwise.
        items.push_back ({value, entry.time, !resumed});
    }
    else if (index == bucket)
    {
        // An entry of the current bucket only accumulates; the bucket's item keeps its first value
        // until a later bucket begins.
        sum += value;
        ++count;
        largest = std::max (largest, value);
        previousPosition = entry.time.samples;
        return;
    }
    else
    {
        auto& last = items.back();
        // The finished bucket's item gets its aggregate. A gap after it is marked when the step
        // from its last entry to the new one is longer than one block.
        last.value = aggregation == mean ? sum / (double)(float)count : largest;
        last.gapAfter = entry.time.samples - previousPosition > blockSamples;
        items.push_back ({value, entry.time, false});
    }
    // The new bucket starts from this entry alone.
    bucket = index;
    sum = value;
    count = 1;
    largest = value;
    previousPosition = entry.time.samples;
}

LoudnessInstantaneousValueProvider::LoudnessInstantaneousValueProvider (
    Audio::LoudnessMeasuringWithHistoryUnit& u)
    : unit (u)
{
}

bool LoudnessInstantaneousValueProvider::hasNewData (const TimeRange& range, const std::atomic<bool>&)
{
    const auto now = unit.getTimeOfNextInput();
    // Without a next-input time there is nothing to compare, so nothing counts as new.
    if (!now)
        return false;
    // An invalid range on either side or a change of sample rate always counts as new.
    if (!range.isValid() || !lastRange.isValid() ||
        range.getStart().sampleRate != lastRange.getStart().sampleRate)
        return true;

    const double u = now->sampleRate;
    const auto c = now->samples;
    // moved means the next-input time differs from the one stored by the last fill, compared at
    // the unit's current rate; a NaN rate counts as moved.
    const bool moved = std::isnan (u) || Audio::roundToSamples (u * (double)lastUnitTime.samples /
                                                                lastUnitTime.sampleRate) != c;
    const auto from =
        Audio::roundToSamples (u * (double)range.getStart().samples / range.getStart().sampleRate);
    const auto to = Audio::roundToSamples (u * (double)range.getEnd().samples / range.getEnd().sampleRate);
    // inRange means the next-input time lies inside the asked range, where fresh input would show.
    const bool inRange = from <= c && c <= to;

    if (range != lastRange)
        return true;
    // With the range unchanged, data is new when input moved inside the view or the unit's
    // processing stamp changed.
    return (inRange && moved) || unit.getProcessingStamp() != lastStamp;
}

bool LoudnessInstantaneousValueProvider::thinRange (Thinner& thinner, juce::int64 from, juce::int64 to,
                                                    double rate, juce::int64 hop,
                                                    const std::atomic<bool>& cancel)
{
    // A chunk spans entriesPerChunk hops, which bounds how many entries one read lock covers;
    // without a hop the whole range is a single chunk.
    const juce::int64 chunk = hop > 0 ? hop * entriesPerChunk : std::max<juce::int64> (1, to - from);
    for (juce::int64 t = from; t <= to;)
    {
        const auto chunkEnd = std::min (to, t + chunk);
        // The following chunk starts one past this chunk's end, unless an empty stretch moves it
        // further on.
        auto next = chunkEnd + 1;
        {
            const auto result =
                unit.getHistoryItemsInRange (TimeRange (Time (t, rate), Time (chunkEnd, rate)));
            if (!result.isValid())
                return true; // nothing at or after t
            // The read lock is ours from here until the result goes; the hold ends first.
            const LockHoldMeter::Hold hold (lockHolds);
            chunkEntries.clear();
            // A stretch without entries answers with the first entry after it, which belongs to
            // a later chunk: that chunk starts at it, so every entry is thinned exactly once.
            const auto first = result.begin()->time.samples;
            if (first > chunkEnd)
                next = first;
            else
                chunkEntries.assign (result.begin(), result.end());
        } // the read lock goes here: the chunk is thinned from its copy
        // Thinning runs after the lock is gone and checks for cancel before each entry. A
        // cancelled pass returns false, so its items are not reused.
        for (const auto& entry : chunkEntries)
        {
            if (cancel.load())
                return false;
            thinner.add (entry);
        }
        if (chunkEnd == to)
            break;
        t = next;
    }
    return true;
}

void LoudnessInstantaneousValueProvider::fill (const TimeRange& range, const Time& samplesPerPixel,
                                               std::vector<ValueItem>& out, const std::atomic<bool>& cancel)
{
    const auto recordedRange = unit.getRecordedTimeRange();
    const auto now = unit.getTimeOfNextInput();
    if (!recordedRange || !now)
        return;

    const double u = recordedRange->getStart().sampleRate;
    // The asked range is converted to the unit's recorded rate and ordered so that a is never
    // after b.
    auto a = Audio::roundToSamples (u * (double)range.getStart().samples / range.getStart().sampleRate);
    auto b = Audio::roundToSamples (u * (double)range.getEnd().samples / range.getEnd().sampleRate);
    if (b < a)
        std::swap (a, b);
    const auto hopTime = unit.getHopLength();
    const auto hop = hopTime.isValid() ? hopTime.toRate (u).samples : 0;
    const auto blockTime = unit.getBlockLength();
    const auto block = blockTime.isValid() ? blockTime.toRate (u).samples : 0;
    // Two hops of margin on each side make the read include entries just outside the asked range.
    const auto queryStart = a - 2 * hop;
    const auto queryEnd = b + 2 * hop;

    // The bucket is at least one pixel and at least 0.1 s: at 48 kHz with 100 samples per pixel it
    // is max(100, 4800) = 4800 samples.
    const auto bucketSamples =
        std::max (samplesPerPixel.samples, Audio::roundToSamples (samplesPerPixel.sampleRate * 0.1));
    const double bucketSeconds = (double)bucketSamples / samplesPerPixel.sampleRate;
    const auto recorded = unit.getRecordedTimeRanges();

    // A zero or non-finite bucket length clears the items instead of thinning.
    if (bucketSeconds > 0.0 && std::isfinite (bucketSeconds))
    {
        // The query starts where the bucket holding its first sample starts, so a bucket is thinned
        // from its first entry wherever the range begins.
        const auto firstBucket = Thinner::bucketIndexOf (Time (queryStart, u), bucketSeconds);
        // Example: with 0.1 s buckets at 48 kHz, a queryStart of 1.23 s falls into bucket 12,
        // whose start is ceil(11.5 × 4800) = 55200 samples, 1.15 s.
        const auto alignedStart = (juce::int64)std::ceil (((double)firstBucket - 0.5) * bucketSeconds * u);

        // Only entries after the last item can have come since the last pass, as long as the
        // recorded ranges before the newest end are the same and time did not run back.
        const auto sameRecordedPrefix = [&]
        {
            // An empty list or a changed number of recorded ranges rules out reuse. Every range
            // but the newest must match, and the newest may only have grown from the same start.
            if (recorded.size() != cache.recorded.size() || recorded.empty())
                return false;
            for (std::size_t i = 0; i + 1 < recorded.size(); ++i)
                if (recorded[i] != cache.recorded[i])
                    return false;
            return recorded.back().getStart() == cache.recorded.back().getStart() &&
                   recorded.back().getEnd().samples >= cache.recorded.back().getEnd().samples;
        };
        // Reuse needs a completed last pass, the same bucket and rate, a query whose start and end
        // have not moved back, and a next-input time that did not run back.
        const bool reuse = cache.valid && !items.empty() && cache.bucketSamples == bucketSamples &&
                           cache.rate == u && alignedStart >= cache.queryStart &&
                           queryEnd >= cache.queryEnd && now->samples >= lastUnitTime.samples &&
                           sameRecordedPrefix();

        juce::int64 from = alignedStart;
        if (reuse)
        {
            // The last item is read again from its own time, because its bucket may have gained
            // entries since the last pass.
            from = items.back().time.samples;
            items.pop_back();
        }
        else
        {
            items.clear();
            ++fullPasses;
        }

        // The Thinner resumes when earlier items remain, so the re-read item is not marked as a
        // break.
        Thinner thinner (items, bucketSeconds, block, aggregation, !items.empty());
        const bool complete = thinRange (thinner, from, queryEnd, u, hop, cancel);

        const auto firstKept =
            std::find_if (items.begin(), items.end(),
                          [&] (const ValueItem& item)
                          { return Thinner::bucketIndexOf (item.time, bucketSeconds) >= firstBucket; });
        // Items from buckets before the query's first bucket, left from earlier passes as the
        // range moved on, are dropped.
        items.erase (items.begin(), firstKept);

        // Only a pass that ran to the end may be extended next time.
        cache.valid = complete;
        cache.bucketSamples = bucketSamples;
        cache.rate = u;
        cache.queryStart = alignedStart;
        cache.queryEnd = queryEnd;
        cache.recorded = recorded;
    }
    else
    {
        items.clear();
        cache.valid = false;
    }

    // These are the values hasNewData compares against.
    lastRange = TimeRange (Time (a, u), Time (b, u));
    lastUnitTime = *now;
    lastSamplesPerPixel = samplesPerPixel;
    lastStamp = unit.getProcessingStamp();
    if (items.empty())
        return;

    itemsSpan = TimeRange (items.front().time, items.back().time);
    // Items are appended only when their span overlaps the asked range; they stay cached either
    // way.
    if (itemsSpan.intersects (lastRange) || lastRange.intersects (itemsSpan))
        out.insert (out.end(), items.begin(), items.end());
}
