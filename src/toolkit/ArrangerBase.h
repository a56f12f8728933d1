#pragma once

#include "toolkit/SectionLimits.h"

namespace vantor::Layout
{
class Section;

// Places the child sections of a section. The children array is a copy the arranger may consume.
class ArrangerBase
{
public:
    virtual ~ArrangerBase() = default;

    // The combined limits of the children.
    virtual SectionLimits getLimits (juce::Array<Section*> children) = 0;
    // Lays the children out inside the area by calling each child's setBounds.
    virtual void arrange (juce::Array<Section*> children, juce::Rectangle<int> area) = 0;
    // The size the children need, at (0, 0).
    virtual juce::Rectangle<int> getRequiredSize (juce::Array<Section*> children) = 0;
};
} // namespace vantor::Layout
