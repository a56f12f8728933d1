/*
 * Finds where a loudness unit recorded nothing inside the shown range. fill fetches the recorded
 * ranges, stores the range converted to their rate together with the live time, and lets findGaps
 * pair recorded boundaries into gaps. hasNewData compares against what fill stored, so it asks for
 * a pass when the range changes or the live edge moves inside it.
 */
#include "history/NotMeasuredTimeRegionsProvider.h"

using Audio::Time;
using Audio::TimeRange;

NotMeasuredTimeRegionsProvider::NotMeasuredTimeRegionsProvider (Audio::LoudnessMeasuringWithHistoryUnit& u)
    : unit (u)
{
}

bool NotMeasuredTimeRegionsProvider::hasNewData (const TimeRange& range, const std::atomic<bool>&)
{
    const auto now = unit.getTimeOfNextInput();
    // Without a live time nothing is reported as new, even before the first fill.
    if (!now)
        return false;
    const double c = now->sampleRate;
    const TimeRange shown (range.getStart().toRate (c), range.getEnd().toRate (c));
    const bool inside = shown.getStart().samples <= now->samples && now->samples <= shown.getEnd().samples;
    const bool moved = !lastUnitTime.isValid() || lastUnitTime.toRate (c).samples != now->samples;

    // No stored range means either no fill yet or a unit that recorded nothing, so a pass is asked
    // for.
    if (!lastRange.getStart().isValid() || !lastRange.getEnd().isValid())
        return true;
    const double r = range.getStart().sampleRate;
    const TimeRange last (lastRange.getStart().toRate (r), lastRange.getEnd().toRate (r));
    if (last.getStart().samples != range.getStart().samples ||
        last.getEnd().samples != range.getEnd().samples ||
        range.getEnd().sampleRate != range.getStart().sampleRate)
        return true;
    return inside && moved;
}

void NotMeasuredTimeRegionsProvider::findGaps (const std::vector<TimeRange>& recorded, const TimeRange& range,
                                               std::vector<TimeRange>& out)
{
    const double rate = range.getStart().sampleRate;
    // Widened by a sample on each side, so recorded ends right at the range's edges count.
    const Time lo (range.getStart().samples - 1, rate);
    const Time hi (range.getEnd().samples + 1, rate);

    std::vector<Time> boundaries;
    bool loInside = false, hiInside = false;
    for (const auto& r : recorded)
    {
        for (const auto& t : {r.getStart(), r.getEnd()})
            if (lo <= t && t <= hi)
                boundaries.push_back (t);
        loInside = loInside || (r.getStart() <= lo && lo <= r.getEnd());
        hiInside = hiInside || (r.getStart() <= hi && hi <= r.getEnd());
    }
    // Example, range 0..1000 with recorded 200..400 and 600..1100: the boundaries inside -1..1001
    // are 200, 400 and 600. As -1 lies in no recorded range, 0 goes first. As 1001 lies in
    // 600..1100, nothing goes last. The result is the gaps 0..200 and 400..600.
    if (!loInside)
        boundaries.insert (boundaries.begin(), range.getStart());
    if (!hiInside || boundaries.empty())
        boundaries.push_back (range.getEnd());

    const auto first = out.size();
    // Boundaries pair up as gap start and gap end, and an unpaired last one is dropped.
    for (std::size_t i = 0; i + 1 < boundaries.size(); i += 2)
        out.emplace_back (boundaries[i], boundaries[i + 1]);

    if (out.size() > first)
    {
        const auto& last = out.back();
        const auto& end = range.getEnd();
        const bool containsEnd = last.getStart() <= end && end <= last.getEnd();
        // Only a gap appended by this call that reaches the range's end is checked. At 48000 Hz,
        // one shorter than 9600 samples is removed.
        if (containsEnd &&
            (double)(last.getEnd().samples - last.getStart().samples) / last.getEnd().sampleRate <
                shortestTrailingGapSeconds)
            out.pop_back();
    }
}

void NotMeasuredTimeRegionsProvider::fill (const TimeRange& range, std::vector<TimeRange>& out,
                                           const std::atomic<bool>&)
{
    const auto recorded = unit.getRecordedTimeRanges();
    if (recorded.empty())
    {
        // Clearing the stored state makes hasNewData ask for a pass as soon as the unit has a live
        // time.
        lastRange = {};
        lastUnitTime = {};
        return;
    }
    const double rate = recorded.front().getStart().sampleRate;
    lastRange = TimeRange (range.getStart().toRate (rate), range.getEnd().toRate (rate));
    const auto now = unit.getTimeOfNextInput();
    lastUnitTime = now ? *now : Time (0, rate);
    // The range is passed at the recorded rate, since findGaps compares times at one rate.
    findGaps (recorded, lastRange, out);
}
