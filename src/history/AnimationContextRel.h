#pragma once

#include "engine/Time.h"

#include <juce_data_structures/juce_data_structures.h>

// What the history view shows, kept in "animationContext" so that a reopened window shows the
// same stretch of time: two times, two ranges and two numbers.
struct AnimationContextRel
{
    Audio::Time timeA;
    Audio::Time timeB;
    Audio::TimeRange rangeA;
    Audio::TimeRange rangeB;
    double numberA = 0.0;
    double numberB = 1.0;

    bool operator== (const AnimationContextRel& other) const;
    bool operator!= (const AnimationContextRel& other) const { return !(*this == other); }
};

namespace juce
{

// [time A, time B, range A, range B, [number A, number B]]. Any other shape reads as the default;
// a fifth element that is not a pair reads as two zeros.
template <> struct VariantConverter<AnimationContextRel>
{
    static AnimationContextRel fromVar (const var& v);
    static var toVar (const AnimationContextRel& context);
};

} // namespace juce
