#pragma once

#include "engine/RealtimeParameterIdentifier.h"

#include <juce_data_structures/juce_data_structures.h>

namespace Processing
{
class Profile;
}

// Whether a value of a delivery profile counts: true for mandatory values and for optional ones
// switched on. Setting it switches an optional value on or off. The profile must outlive the source.
class ProcessingValueStateValueSource : public juce::Value::ValueSource
{
public:
    ProcessingValueStateValueSource (const RealtimeParameterIdentifier& identifier,
                                     Processing::Profile* profile);

    // False when the profile has no such value.
    juce::var getValue() const override;
    void setValue (const juce::var& newValue) override;

private:
    RealtimeParameterIdentifier identifier;
    Processing::Profile* profile;
};
