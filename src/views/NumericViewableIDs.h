#pragma once

#include <juce_core/juce_core.h>

// The viewable ids of the numeric views, shared by every numeric view kind, the view
// configurations and the transforms that rewrite their texts.
struct NumericViewableIDs
{
    static const juce::Identifier numberDisplay;
    static const juce::Identifier sideNumberDisplay;
    static const juce::Identifier parameterName;
    static const juce::Identifier unitName;
};
