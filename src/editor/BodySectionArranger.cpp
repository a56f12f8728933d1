/*
 * Sums the limits of the visible children only, along the arranger's orientation, starting from
 * zero, so an empty or fully hidden list yields zero limits.
 */
#include "editor/BodySectionArranger.h"

#include "toolkit/Section.h"

namespace UI
{
vantor::Layout::SectionLimits BodySectionArranger::getLimits (juce::Array<vantor::Layout::Section*> children)
{
    auto total = vantor::Layout::SectionLimits::zero();
    for (auto* child : children)
        if (child->getEffectiveVisibility() == vantor::Layout::visible)
            total.accumulate (orientation == vertical, child->getLimits());
    return total;
}
} // namespace UI
