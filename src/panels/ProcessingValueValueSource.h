#pragma once

#include "engine/RealtimeParameterIdentifier.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace Processing
{
class Profile;
}

// One number of a profile value as a juce::Value: its target, its upper or its lower limit. A new
// number is kept inside the range (a slider's), a limit never crosses the target, a moved target
// takes both limits along, and the linked values of the same profile follow every change. The
// profile must outlive the source.
class ProcessingValueValueSource : public juce::Value::ValueSource
{
public:
    enum Part
    {
        target = 0,
        upperLimit = 1,
        lowerLimit = 2
    };

    ProcessingValueValueSource (const RealtimeParameterIdentifier& identifier, Processing::Profile* profile,
                                int part, juce::Range<float> range,
                                std::vector<RealtimeParameterIdentifier> linkedIdentifiers);

    static juce::Value createValue (const RealtimeParameterIdentifier& identifier,
                                    Processing::Profile* profile, int part, juce::Range<float> range,
                                    std::vector<RealtimeParameterIdentifier> linkedIdentifiers = {});

    // 0.0 when the profile has no such value.
    juce::var getValue() const override;
    // A profile without the value is left alone.
    void setValue (const juce::var& newValue) override;

private:
    RealtimeParameterIdentifier identifier;
    Processing::Profile* profile;
    juce::Range<float> range;
    std::vector<RealtimeParameterIdentifier> linkedIdentifiers;
    int part;
};
