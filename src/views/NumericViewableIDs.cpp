/*
 * Defines the four viewable ids, each identifier's text matching its member name.
 */
#include "views/NumericViewableIDs.h"

const juce::Identifier NumericViewableIDs::numberDisplay ("numberDisplay");
const juce::Identifier NumericViewableIDs::sideNumberDisplay ("sideNumberDisplay");
const juce::Identifier NumericViewableIDs::parameterName ("parameterName");
const juce::Identifier NumericViewableIDs::unitName ("unitName");
