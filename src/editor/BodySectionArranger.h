#pragma once

#include "toolkit/BasicArranger.h"

namespace UI
{
// The body's arranger: a hidden or collapsed panel (or one under a hidden or collapsed section)
// adds nothing to the body's limits, so the window's minimum size follows the panels shown.
class BodySectionArranger : public vantor::Layout::BasicArranger
{
public:
    using BasicArranger::BasicArranger;

    vantor::Layout::SectionLimits getLimits (juce::Array<vantor::Layout::Section*> children) override;
};
} // namespace UI
