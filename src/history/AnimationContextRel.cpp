/*
 * Keeps the history views' visible stretch of time as proportions of a base range, and turns mouse
 * and wheel gestures into new base and visible ranges. getVisibleRange and setVisibleRange convert
 * between those proportions and sample ranges, so the base range has to be set before the
 * proportions mean anything. applyGesture reads the visible range, pans or zooms it, clamps it
 * against the base and full ranges, and stores it back through setVisibleRange. The grid helpers
 * pick a step length for a range and resize a range to whole steps. The variant converter stores
 * the whole context as a five-element array.
 */
#include "history/AnimationContextRel.h"

#include <cmath>
#include <cstdlib>

using Audio::Time;
using Audio::TimeRange;

namespace
{
// Length in seconds at the end's rate: 96000 samples at 48000 Hz give 2.0.
double lengthInSeconds (const TimeRange& r)
{
    return (double)r.getLength().samples / r.getEnd().sampleRate;
}

// n samples at the rate, around the centre.
TimeRange rangeAround (juce::int64 n, double rate, const Time& centre)
{
    return TimeRange::fromLength ({n, rate}).withCentre (centre);
}

// Division by two rounding towards minus infinity.
juce::int64 halfFloor (juce::int64 x)
{
    // For -3, (3 + 1) / 2 is 2, giving -2; for 3 the plain division gives 1.
    return x >= 0 ? x / 2 : -((-x + 1) / 2);
}
} // namespace

TimeRange AnimationContextRel::getVisibleRange() const
{
    return baseRange.getSubRange (relativeStart, relativeEnd);
}

void AnimationContextRel::setVisibleRange (const TimeRange& visible)
{
    // An empty base range leaves the proportions as they were.
    if (baseRange.isEmpty())
        return;
    relativeStart = baseRange.getProportionOf (visible.getStart());
    relativeEnd = baseRange.getProportionOf (visible.getEnd());
}

void AnimationContextRel::applyGesture (const GestureParameters& parameters)
{
    const auto visible = getVisibleRange();
    // An empty base range has no proportions to give.
    if (!fullRange.isValid() || !baseRange.isValid() || !visible.isValid() || baseRange.isEmpty())
        return;

    const auto& state = parameters.state;
    juce::Point<juce::int64> d;
    int verticalDirection = 0;
    // Wheel steps use the wheel delta and drags the drag delta; any other mode leaves both at
    // zero, so the axis step below runs with a zero shift or zoom.
    if (state.mode == MouseDragState::wheel)
    {
        d = {state.wheelDelta.x, state.wheelDelta.y};
        verticalDirection = state.wheelVerticalDirection;
    }
    else if (state.mode == MouseDragState::dragging)
    {
        d = {state.delta.x, state.delta.y};
        verticalDirection = state.verticalDirection;
    }
    // Pixel deltas become sample counts: shift pans the range, and z changes its length, with a
    // positive z lengthening it.
    const juce::int64 shift = (parameters.invertHorizontal ? -d.x : d.x) * parameters.samplesPerPixel;
    juce::int64 z = (parameters.invertVertical ? -d.y : d.y) * parameters.samplesPerPixel;

    const auto vs = visible.getStart();
    const auto ve = visible.getEnd();
    auto base = baseRange;
    TimeRange result;

    if (state.axis == MouseDragState::horizontal)
    {
        result = TimeRange (vs.withSamples (vs.samples + shift), ve.withSamples (ve.samples + shift));
        // A pan past either end of the base range is pushed back to that end.
        if (result.getStart() < base.getStart())
            result.moveStartTo (base.getStart());
        else if (result.getEnd() > base.getEnd())
            result.moveEndTo (base.getEnd());
    }
    else if (state.axis == MouseDragState::vertical)
    {
        const juce::int64 length = ve.samples - vs.samples;
        // A pull of more than half the length shrinks by half at most when zooming in, and speeds
        // up when zooming out, so a fast drag covers long ranges in few steps.
        if (2 * std::abs (z) > length)
            z -= halfFloor (length - 2 * std::abs (z));
        // With length 100, the step above turns z = -80 into -50 and z = 80 into 110. a is the
        // share of the change taken from the start: at a relative x of 0.5 and z = 110, a is 55,
        // so the start moves 55 samples earlier and the end 55 later.
        const juce::int64 a = std::llroundf ((float)z * state.relativePosition.x);
        const double rate = vs.sampleRate;
        result = TimeRange ({vs.samples - a, rate}, {ve.samples + z - a, rate});

        // This is the centre before the gesture; snapping and every length limit below recentre
        // the result on it, not on the point the gesture anchored.
        const Time centre{vs.samples + std::llround ((double)length * 0.5), rate};
        if (parameters.snapToGrid)
        {
            // A verticalDirection of 1 rounds the step count up and any other value rounds it
            // down, unless the count is within a tenth of a step of a whole number.
            result = snapToTimeGrid (result, verticalDirection == 1 ? 1 : 2, 0.1);
            result = rangeAround (result.getLength().samples, rate, centre);
        }
        // The limits apply in order, each keeping the centre: at most the full range's length,
        // then at most a day, then at least a second, so the one-second floor wins when they
        // clash.
        if (parameters.limitToFullLength && lengthInSeconds (result) > lengthInSeconds (fullRange))
            result = rangeAround (std::llround (lengthInSeconds (fullRange) * result.getStart().sampleRate),
                                  rate, centre);
        if (lengthInSeconds (result) > 86400.0)
            result = rangeAround (std::llround (86400.0 * rate), rate, centre);
        if (lengthInSeconds (result) < 1.0)
            result = rangeAround (std::llround (1.0 * rate), rate, centre);

        // When the result no longer fits the base, or the base is longer than the full range, the
        // base is rebuilt at the result's length. It starts at the full range's start, or ends at
        // its end with anchorAtEnd, and the main view then shows all of it.
        if (base.isShorterThan (result) || fullRange.isShorterThan (base))
        {
            const auto n = result.getLength().samples;
            const auto& fs = fullRange.getStart();
            const auto& fe = fullRange.getEnd();
            base = parameters.anchorAtEnd ? TimeRange (fe.withSamples (fe.samples - n), fe)
                                          : TimeRange (fs, fs.withSamples (fs.samples + n));
            result = base;
        }
        else
        {
            // Otherwise the result is pushed back inside the base range, with its end checked
            // before its start.
            if (result.getEnd() > base.getEnd())
                result.moveEndTo (base.getEnd());
            if (result.getStart() < base.getStart())
                result.moveStartTo (base.getStart());
        }
    }
    else
    {
        return;
    }

    // An empty base would give no proportions, so the context is left as it was.
    if (base.isEmpty())
        return;
    baseRange = base;
    setVisibleRange (result);
}

bool AnimationContextRel::operator== (const AnimationContextRel& other) const
{
    // All six fields are compared exactly, the proportions included.
    return position == other.position && referenceTime == other.referenceTime &&
           fullRange == other.fullRange && baseRange == other.baseRange &&
           relativeStart == other.relativeStart && relativeEnd == other.relativeEnd;
}

TimeRange timeGridStepFor (const TimeRange& range)
{
    const double length = lengthInSeconds (range);
    // For a 45 s range the step is 10 s; for a 2 h range it is 1 h.
    const double step = length < 10.0     ? 1.0
                        : length < 30.0   ? 5.0
                        : length < 60.0   ? 10.0
                        : length < 600.0  ? 60.0
                        : length < 1800.0 ? 300.0
                        : length < 3600.0 ? 600.0
                                          : 3600.0;
    return TimeRange::fromSeconds (0.0, step, range.getStart().sampleRate);
}

TimeRange snapToTimeGrid (const TimeRange& range, int direction, double tolerance)
{
    const double rate = range.getStart().sampleRate;
    const auto stepSamples = timeGridStepFor (range).getLength().samples;
    if (!range.isValid() || stepSamples <= 0)
        return range;

    // n counts grid steps in the range. With 47 s and 10 s steps, n is 4.7 and its nearest whole
    // count is 5, but 0.3 is beyond a tolerance of 0.1, so direction 2 gives 4 and direction 1
    // gives 5. An n of 4.95 would snap to 5 in any direction.
    const double n = lengthInSeconds (range) / ((double)stepSamples / rate);
    double k = std::nearbyint (n);
    if (std::abs (n - k) >= tolerance)
    {
        if (direction == 2)
            k = std::floor (n);
        else if (direction == 1)
            k = std::ceil (n);
    }
    // A range shorter than half a step still comes out one step long.
    k = std::max (k, 1.0);
    const auto& start = range.getStart();
    const Time centre{start.samples + std::llround ((double)range.getLength().samples * 0.5), rate};
    return rangeAround (std::llround ((double)stepSamples * k), rate, centre);
}

namespace juce
{

AnimationContextRel VariantConverter<AnimationContextRel>::fromVar (const var& v)
{
    const auto* elements = v.getArray();
    if (elements == nullptr || elements->size() != 5)
        return {};

    AnimationContextRel context;
    // Each element goes through its own type's converter, in the order toVar writes them.
    context.position = VariantConverter<Audio::Time>::fromVar (elements->getReference (0));
    context.referenceTime = VariantConverter<Audio::Time>::fromVar (elements->getReference (1));
    context.fullRange = VariantConverter<Audio::TimeRange>::fromVar (elements->getReference (2));
    context.baseRange = VariantConverter<Audio::TimeRange>::fromVar (elements->getReference (3));

    const auto* proportions = elements->getReference (4).getArray();
    const bool pair = proportions != nullptr && proportions->size() == 2;
    context.relativeStart = pair ? (double)proportions->getFirst() : 0.0;
    context.relativeEnd = pair ? (double)proportions->getLast() : 0.0;
    return context;
}

var VariantConverter<AnimationContextRel>::toVar (const AnimationContextRel& context)
{
    return Array<var> ({VariantConverter<Audio::Time>::toVar (context.position),
                        VariantConverter<Audio::Time>::toVar (context.referenceTime),
                        VariantConverter<Audio::TimeRange>::toVar (context.fullRange),
                        VariantConverter<Audio::TimeRange>::toVar (context.baseRange),
                        Array<var> ({context.relativeStart, context.relativeEnd})});
}

} // namespace juce
