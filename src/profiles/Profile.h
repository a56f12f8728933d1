#pragma once

#include "profiles/AlgorithmProperties.h"
#include "profiles/Value.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Processing
{

// Thrown when a profile is asked for a value or a property set it does not hold. Callers that may
// meet an incomplete profile ask first (hasValue, hasAlgorithmProperties) or catch this.
class ProfileLookupError : public std::runtime_error
{
public:
    ProfileLookupError() : std::runtime_error ("cant find value for identifier") {}
};

// The record from which a built-in profile is derived.
struct ProfileSpec
{
    std::string name;
    float integratedTarget = 0.0f;
    float integratedTolerance = 0.0f;
    float dialogTarget = 0.0f;
    float dialogTolerance = 0.0f;
    float dialogRatio = 0.0f;
    float truePeakMax = 0.0f;
    bool truePeakMandatory = true;
    std::optional<float> shortTermMax;
    bool shortTermMandatory = false;
    std::string unitLabel;
    std::string relativeUnitLabel;
    juce::NamedValueSet integratedMomentaryProperties;
    juce::NamedValueSet rangeShortTermProperties;
    juce::NamedValueSet dialogProperties;
};

// A delivery profile: the values a measurement is judged against, the optional values the user has
// switched on, and the algorithm settings the meters must measure with. A plain value type.
class Profile : public Restorable
{
public:
    Profile() = default;
    Profile (const juce::Identifier& identifier, const std::vector<Processing::Value>& values,
             const std::vector<Processing::AlgorithmProperties>& algorithmProperties);
    explicit Profile (const ProfileSpec& record);
    // An empty profile, then read from the tree.
    explicit Profile (const juce::ValueTree& tree);

    Profile (const Profile&) = default;
    Profile& operator= (const Profile&) = default;
    ~Profile() override = default;

    juce::Identifier getIdentifier() const { return identifier; }

    bool hasValue (const RealtimeParameterIdentifier& id) const;
    // Both throw ProfileLookupError when no value has the identifier; the first match wins.
    const Processing::Value& getValue (const RealtimeParameterIdentifier& id) const;
    Processing::Value& getValue (const RealtimeParameterIdentifier& id);

    // Mandatory values are always enabled; the others when switched on. Throws like getValue.
    bool isValueEnabled (const RealtimeParameterIdentifier& id) const;
    // Ignored for identifiers without a value and for mandatory values.
    void setValueEnabled (const RealtimeParameterIdentifier& id, bool enable);

    bool hasAlgorithmProperties (const juce::Identifier& id) const;
    // Throws ProfileLookupError when the profile has no set with the identifier.
    const Processing::AlgorithmProperties& getAlgorithmProperties (const juce::Identifier& id) const;

    void addValue (const Processing::Value& value) { Values.push_back (value); }
    void addAlgorithmProperties (const Processing::AlgorithmProperties& set) { AlgorithmProperties.push_back (set); }

    // Compares identifier, enabled optional values, values by position and property sets by
    // identifier. Throws ProfileLookupError when both hold the same number of sets but the other
    // profile lacks one of this profile's sets.
    bool operator!= (const Profile& other) const;
    bool operator== (const Profile& other) const { return !(*this != other); }

    int store (juce::ValueTree tree) override;
    int restore (const juce::ValueTree& tree, juce::NotificationType notification = juce::dontSendNotification) override;

    juce::Identifier identifier;
    std::vector<Processing::Value> Values;
    std::vector<RealtimeParameterIdentifier> EnabledOptionalValues;
    std::vector<Processing::AlgorithmProperties> AlgorithmProperties;
};

} // namespace Processing
