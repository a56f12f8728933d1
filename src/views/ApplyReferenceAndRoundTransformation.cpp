/*
 * A value transform for a ComponentView chain that adds a reference level to double values and
 * rounds the sum to tenths. applyTo updates the reference of a transform the view already has, or
 * installs a new one. The reference is atomic, so it can be changed on the message thread while
 * views transform values on other threads.
 */
#include "views/ApplyReferenceAndRoundTransformation.h"

#include <algorithm>
#include <cmath>

ApplyReferenceAndRoundTransformation::ApplyReferenceAndRoundTransformation (
    float referenceToUse, std::vector<AbstractView::ViewableId> excluded)
    : reference (referenceToUse), excludedIds (std::move (excluded))
{
}

void ApplyReferenceAndRoundTransformation::applyTo (ComponentView& view, float newReference,
                                                    std::vector<AbstractView::ViewableId> excludedIfNew)
{
    if (auto* transform = view.findApplyReferenceAndRoundTransformation())
    {
        // Written as a negated equality so that a NaN on either side counts as different and the
        // reference is always replaced.
        if (!(transform->getReference() == newReference))
        {
            transform->setReference (newReference);
            // The view re-reads its values through the changed chain.
            view.valueTransformsChanged();
        }
        return;
    }
    view.addValueTransform (
        std::make_unique<ApplyReferenceAndRoundTransformation> (newReference, std::move (excludedIfNew)));
}

bool ApplyReferenceAndRoundTransformation::appliesTo (AbstractView::ViewableId id) const
{
    return std::find (excludedIds.begin(), excludedIds.end(), id) == excludedIds.end();
}

juce::var ApplyReferenceAndRoundTransformation::transform (AbstractView::ViewableId,
                                                           const juce::var& value) const
{
    // Ints, strings and other non-double vars pass through as they are.
    if (!value.isDouble())
        return value;

    // In single precision throughout, as the displayed tenths are decided on floats.
    const float x = static_cast<float> (static_cast<double> (value)) + reference.load();
    // With a reference of 3, a value of -23.04 gives x = -20.04, tenths = -200 and a result of
    // -20.0. nearbyint follows the current rounding mode, so under the default mode a tie such as
    // 2.5 tenths rounds to the even 2. The double then holds the float's value of tenths * 0.1f,
    // not the nearest double to the decimal.
    const float tenths = std::nearbyint (x * 10.0f);
    return juce::var (static_cast<double> (tenths * 0.1f));
}
