#pragma once

#include "engine/RealtimeParameterIdentifier.h"
#include "engine/Restorable.h"
#include "toolkit/ScaleDescription.h"

#include <juce_data_structures/juce_data_structures.h>

#include <string>

namespace Processing
{

// One demand of a delivery profile on one measured quantity: a target (plain quantities) or a limit
// (quantities decorated "max. @" or "min. @"), a tolerance band around it, how binding it is, and
// how the quantity is drawn and shown relative to a reference.
class Value : public Restorable
{
public:
    enum Type
    {
        mandatory = 0,
        optional = 1,
        informational = 2
    };

    struct ScaleRelative
    {
        float value = 0.0f;
        std::string unitLabel;
    };

    // No tolerance band.
    Value (const RealtimeParameterIdentifier& identifier, Type type, float value,
           const vantor::ScaleDescription& scale, float scaleRelativeValue, const std::string& scaleRelativeUnitLabel);
    // A mandatory value with a tolerance band; the band's end is never below its start.
    Value (const RealtimeParameterIdentifier& identifier, float value, juce::Range<float> tolerance,
           const vantor::ScaleDescription& scale, float scaleRelativeValue, const std::string& scaleRelativeUnitLabel);
    // Defaults, then read from the tree.
    explicit Value (const juce::ValueTree& tree);

    Value (const Value&) = default;
    Value& operator= (const Value&) = default;
    ~Value() override = default;

    // Exact comparison of every field; a NaN makes two values unequal.
    bool operator== (const Value& other) const;
    bool operator!= (const Value& other) const { return !(*this == other); }

    float getLowerLimit() const { return value + tolerance.getStart(); }
    float getUpperLimit() const { return value + tolerance.getEnd(); }

    int store (juce::ValueTree tree) override;
    int restore (const juce::ValueTree& tree, juce::NotificationType notification = juce::dontSendNotification) override;

    RealtimeParameterIdentifier identifier;
    Type type = mandatory;
    float value = 0.0f;
    juce::Range<float> tolerance;
    vantor::ScaleDescription scale {juce::Array<vantor::ScaleDescription::Point>()};
    ScaleRelative scaleRelative;
};

// The stored form of an identifier: [names, decoration patterns], each an array of strings.
juce::var identifierToVar (const RealtimeParameterIdentifier& identifier);
// Lenient: a var that is not an array gives an identifier without names.
RealtimeParameterIdentifier identifierFromVar (const juce::var& v);

} // namespace Processing
