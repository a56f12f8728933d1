#pragma once

#include <juce_core/juce_core.h>

namespace Processing
{

// The order in which the profile chooser lists profile identifiers: first by the first priority
// entry an identifier contains (identifiers containing none come last), then by code point,
// case-sensitive, a prefix before the longer identifier. The chooser passes "ITU", "EBU".
struct ProfileIdentifierOrder
{
    explicit ProfileIdentifierOrder (juce::StringArray priorityList);

    bool operator() (const juce::String& a, const juce::String& b) const;
    bool operator() (const juce::Identifier& a, const juce::Identifier& b) const;
    bool operator() (const char* a, const char* b) const { return (*this) (juce::String (a), juce::String (b)); }

    int getGroup (const juce::String& identifier) const;

    juce::StringArray priorities;
};

} // namespace Processing
