#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Keeps the true-peak target of the active profile and the highest inner boundary of the
// true-peak meter's colour zones in step: a new target moves that boundary (its position
// interpolated between its neighbours), a moved boundary becomes the new target. Without an inner
// boundary a colour change leaves the target alone. Message thread only.
class ColoredScaleDescriptionProfileValueSyncroniser : public juce::Value::Listener
{
public:
    // target: the profile value's target; colours: the colour description's state-tree property.
    ColoredScaleDescriptionProfileValueSyncroniser (const juce::Value& target, const juce::Value& colours);
    ~ColoredScaleDescriptionProfileValueSyncroniser() override;

    // Stops following both values for good: a change reported later reaches nothing, so neither
    // the profile nor the colours are read or written afterwards.
    void stop();

    void valueChanged (juce::Value& value) override;

private:
    juce::Value colours;
    juce::Value target;

    JUCE_DECLARE_NON_COPYABLE (ColoredScaleDescriptionProfileValueSyncroniser)
};
