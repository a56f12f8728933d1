#pragma once

#include "engine/Time.h"

#include <juce_core/juce_core.h>

#include <string>

// What an inspectable history layer hands the inspection cursor for one time.
struct InspectionValue
{
    Audio::Time time;
    // A number already passed through the source layer's value transforms; void when not found.
    juce::var value;
    bool found = false;
    std::string name;
    std::string unit;
};

// A history layer that the inspection cursor can ask for its value at a time. Held weakly by the
// cursor: a deleted source drops out of every weak reference to it.
class AbstractInspectionDataSource
{
public:
    enum SearchMode
    {
        atOrBefore = 0,
        atOrAfter = 1,
        nearest = 2
    };

    virtual ~AbstractInspectionDataSource() { masterReference.clear(); }

    virtual bool isInspectable() = 0;
    virtual void getInspectionValue (InspectionValue& out, Audio::Time time, int searchMode) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (AbstractInspectionDataSource)
};
