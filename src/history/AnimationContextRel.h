#pragma once

#include "engine/Time.h"
#include "history/MouseDragState.h"

#include <juce_data_structures/juce_data_structures.h>

// What the history views show, kept in "animationContext" of the window's state so that the
// controllers share it and a reopened window shows the same stretch of time.
struct AnimationContextRel
{
    // The current time: the play head and, with relative time, the history's right edge.
    Audio::Time position;
    // Time zero of the time labels.
    Audio::Time referenceTime;
    // All the time that has history.
    Audio::TimeRange fullRange;
    // What the overview shows: the extent the main view can zoom and pan in.
    Audio::TimeRange baseRange;
    // The main view's part of the base range, as proportions of it.
    double relativeStart = 0.0;
    double relativeEnd = 1.0;

    // The range the main view shows.
    Audio::TimeRange getVisibleRange() const;
    // Sets the proportions from a range inside (or beside) the base range.
    void setVisibleRange (const Audio::TimeRange& visible);

    // Zooms or pans the visible range by one mouse or wheel step; a context with an invalid or
    // empty range is left as it is.
    void applyGesture (const GestureParameters& parameters);

    bool operator== (const AnimationContextRel& other) const;
    bool operator!= (const AnimationContextRel& other) const { return !(*this == other); }
};

// The step of the history's time grid for a range: 1 s below 10 s up to 1 h from an hour on,
// as a range from 0 to the step at the range's start rate.
Audio::TimeRange timeGridStepFor (const Audio::TimeRange& range);

// A range of whole grid steps centred like the given one: the nearest count when within the
// tolerance (in steps), else rounded up (direction 1) or down (direction 2); at least one step.
Audio::TimeRange snapToTimeGrid (const Audio::TimeRange& range, int direction, double tolerance);

namespace juce
{

// [position, reference time, full range, base range, [relative start, relative end]]. Any other
// shape reads as the default; a fifth element that is not a pair reads as two zeros.
template <> struct VariantConverter<AnimationContextRel>
{
    static AnimationContextRel fromVar (const var& v);
    static var toVar (const AnimationContextRel& context);
};

} // namespace juce
