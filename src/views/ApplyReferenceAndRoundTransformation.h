#pragma once

#include "views/ComponentView.h"

#include <atomic>
#include <vector>

// Shows numbers relative to a reference level, rounded to one decimal: what the loudness and
// true-peak views display, and what their change test compares. Values that are not doubles
// pass unchanged, so a view may carry texts or times under the same ids.
class ApplyReferenceAndRoundTransformation : public ComponentView::ValueTransform
{
public:
    // No excluded ids: the transform applies to every id.
    ApplyReferenceAndRoundTransformation (float reference, std::vector<AbstractView::ViewableId> excludedIds);

    float getReference() const noexcept { return reference.load(); }
    // Message thread; the views compare values with it on any thread.
    void setReference (float newReference) noexcept { reference.store (newReference); }

    // Gives the view's chain this reference: its transform takes it (and the view re-reads its
    // values) when it differs, NaN counting as different; a chain without one gets a new one that
    // leaves the excluded ids alone.
    static void applyTo (ComponentView& view, float reference,
                         std::vector<AbstractView::ViewableId> excludedIfNew = {});

    bool appliesTo (AbstractView::ViewableId id) const override;
    juce::var transform (AbstractView::ViewableId id, const juce::var& value) const override;

private:
    std::atomic<float> reference;
    const std::vector<AbstractView::ViewableId> excludedIds;
};
