/*
 * Maps one number of a profile value onto a juce::Value. The profile keeps a target and a
 * tolerance range of offsets from it, so limits are read as target plus offset and written back as
 * offsets. Each write is clamped to the range, copied to the linked values and then announced to
 * listeners.
 */
#include "panels/ProcessingValueValueSource.h"

#include "profiles/Profile.h"

#include <algorithm>

ProcessingValueValueSource::ProcessingValueValueSource (const RealtimeParameterIdentifier& id,
                                                        Processing::Profile* p, int partToEdit,
                                                        juce::Range<float> r,
                                                        std::vector<RealtimeParameterIdentifier> linked)
    : identifier (id), profile (p), range (r), linkedIdentifiers (std::move (linked)), part (partToEdit)
{
}

juce::Value ProcessingValueValueSource::createValue (const RealtimeParameterIdentifier& id,
                                                     Processing::Profile* p, int partToEdit,
                                                     juce::Range<float> r,
                                                     std::vector<RealtimeParameterIdentifier> linked)
{
    // The Value takes the new source over and keeps it alive.
    return juce::Value (new ProcessingValueValueSource (id, p, partToEdit, r, std::move (linked)));
}

juce::var ProcessingValueValueSource::getValue() const
{
    if (profile == nullptr || !profile->hasValue (identifier))
        return 0.0;
    const auto& value = profile->getValue (identifier);
    switch (part)
    {
    case upperLimit:
        // The larger offset is taken, so the upper limit holds even when the stored offsets are
        // out of order.
        return (double)(value.value + std::max (value.tolerance.getStart(), value.tolerance.getEnd()));
    case lowerLimit:
        return (double)(value.value + value.tolerance.getStart());
    default:
        return (double)value.value;
    }
}

void ProcessingValueValueSource::setValue (const juce::var& newValue)
{
    if (profile == nullptr || !profile->hasValue (identifier))
        return;
    // A write of the number already shown changes nothing and sends no message.
    if (newValue == getValue())
        return;

    auto& value = profile->getValue (identifier);
    const auto x = static_cast<float> (newValue);
    float t = value.value;
    float lower = value.tolerance.getStart();
    float upper = value.tolerance.getEnd();

    if (part == lowerLimit)
    {
        // Example with target -1, upper offset 0 and range -10 to 0: -12 is held at -10, giving
        // offset -9; any x above the target stops at the target, giving offset 0, and upper is
        // raised to at least lower.
        const float limit = x < range.getStart() ? range.getStart() : std::min (x, t);
        lower = limit - t;
        if (lower > upper)
            upper = lower;
    }
    else if (part == upperLimit)
    {
        const float limit = x < t ? t : std::min (x, range.getEnd());
        upper = limit - t;
        if (lower > upper)
            lower = upper;
    }
    else
    {
        // The limits move with the target and stay inside the range.
        const float low = range.getStart() - lower;
        // Example: range -10 to 0 with offsets -2 and 0.5 gives low -8 and high -0.5, so a target
        // of 1 lands at -0.5 and the upper limit at 0.
        const float high = std::max (range.getEnd() - upper, low);
        t = x < low ? low : std::min (x, high);
    }

    value.value = t;
    value.tolerance = juce::Range<float> (lower, upper);
    for (const auto& linked : linkedIdentifiers)
        if (profile->hasValue (linked))
        {
            auto& other = profile->getValue (linked);
            other.value = t;
            other.tolerance = value.tolerance;
        }

    sendChangeMessage (false);
}
