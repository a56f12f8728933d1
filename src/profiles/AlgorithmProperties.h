#pragma once

#include "engine/Restorable.h"

#include <juce_data_structures/juce_data_structures.h>

namespace Processing
{

// The setting names inside the property sets, as the measuring units read them.
namespace AlgorithmPropertyNames
{
const juce::Identifier& hopSizeInSec(); // "hopSizeInSec", double
const juce::Identifier& blockSizeInSec(); // "blockSizeInSec", double
const juce::Identifier& absoluteGatingThresholdInLUFS(); // "absoluteGatingThresholdInLUFS", int
const juce::Identifier& relativeGatingThresholdInLU(); // "relativeGatingThresholdInLU", int
} // namespace AlgorithmPropertyNames

// The algorithm settings of one measuring stage ("intergatedMomentary", "rangeShortterm", "dialog",
// "truepeak") that a profile demands: block and hop sizes, gate thresholds.
class AlgorithmProperties : public Restorable
{
public:
    AlgorithmProperties (const juce::Identifier& identifier, const juce::NamedValueSet& values);
    // The identifier is the tree's type.
    explicit AlgorithmProperties (const juce::ValueTree& tree);

    AlgorithmProperties (const AlgorithmProperties&) = default;
    AlgorithmProperties& operator= (const AlgorithmProperties&) = default;
    ~AlgorithmProperties() override = default;

    int store (juce::ValueTree tree) override;
    int restore (const juce::ValueTree& tree, juce::NotificationType notification = juce::dontSendNotification) override;

    juce::Identifier identifier;
    juce::NamedValueSet values;
};

} // namespace Processing
