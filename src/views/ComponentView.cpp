/*
 * Base of the component views: keeps the scale, the value transform chain and the laid-out size
 * under the view's lock, compares values after the transforms, and turns each reported change into
 * a dirty area for the repaint optimizer. Subclasses supply that area through getRepaintArea and
 * the drawing through draw. paint hands the painted areas to the optimizer before drawing, and
 * resized stores the size, notifies the subclass and then clears pending areas. Every change hook
 * runs after the lock is released.
 */
#include "views/ComponentView.h"

#include "views/ApplyReferenceAndRoundTransformation.h"

#include <cmath>

const juce::Identifier ComponentView::ViewableIDs::updateAll ("updateAll");

ComponentView::ValueTransform::~ValueTransform() = default;

juce::var ComponentView::ValueTransform::apply (ViewableId id, const juce::var& value) const
{
    juce::var result (value);
    for (auto* link = this; link != nullptr; link = link->next.get())
        if (link->appliesTo (id))
            result = link->transform (id, result);
    return result;
}

ComponentView::ComponentView() : repaintOptimizer (*this, 30.0f)
{
    // Opaque means JUCE paints nothing behind this component, so every draw must fill the whole
    // bounds.
    setOpaque (true);
}

ComponentView::~ComponentView() = default;

void ComponentView::setScaleDescription (const vantor::ScaleDescription& description)
{
    {
        const juce::ScopedLock sl (getLock());
        if (description == scale)
            return;
        scale = description;
    }
    // Called outside the lock, and only when the description actually changed.
    scaleDescriptionChanged();
}

void ComponentView::addValueTransform (std::unique_ptr<ValueTransform> transform)
{
    {
        const juce::ScopedLock sl (getLock());
        // Walks the owning pointers to the empty slot at the end, so transforms run in the order
        // they were added.
        auto* slot = &valueTransforms;
        while (*slot != nullptr)
            slot = &(*slot)->next;
        *slot = std::move (transform);
    }
    valueTransformsChanged();
}

ApplyReferenceAndRoundTransformation* ComponentView::findApplyReferenceAndRoundTransformation() const
{
    const juce::ScopedLock sl (getLock());
    // The first such link is returned, and the chain keeps ownership of it.
    for (auto* link = valueTransforms.get(); link != nullptr; link = link->next.get())
        if (auto* found = dynamic_cast<ApplyReferenceAndRoundTransformation*> (link))
            return found;
    return nullptr;
}

juce::var ComponentView::applyValueTransforms (ViewableId id, const juce::var& value) const
{
    const juce::ScopedLock sl (getLock());
    return valueTransforms != nullptr ? valueTransforms->apply (id, value) : value;
}

juce::String ComponentView::getStringValue (ViewableId id, const juce::String& textWhenUnset) const
{
    const auto value = getValueOr (id, juce::var());
    return value.isVoid() ? textWhenUnset : value.toString();
}

float ComponentView::getFloatValue (ViewableId id) const
{
    return static_cast<float> (static_cast<double> (getValueOr (id, juce::var())));
}

bool ComponentView::setStringValue (ViewableId id, const juce::String& text)
{
    return setValue (id, juce::var (text));
}

void ComponentView::repaintAll()
{
    repaintArea (ViewableIDs::updateAll, getLocalBounds());
}

int ComponentView::getViewWidth() const
{
    const juce::ScopedLock sl (getLock());
    return viewWidth;
}

int ComponentView::getViewHeight() const
{
    const juce::ScopedLock sl (getLock());
    return viewHeight;
}

bool ComponentView::valuesDiffer (ViewableId id, const juce::var& current, const juce::var& proposed)
{
    // Both sides go through the chain, so raw values that a transform maps to the same result
    // count as unchanged and cause no repaint.
    return applyValueTransforms (id, current) != applyValueTransforms (id, proposed);
}

void ComponentView::valueChanged (ViewableId id)
{
    // A hidden view adds no dirty area.
    if (!isShowing())
        return;
    repaintValue (id);
}

void ComponentView::repaintValue (ViewableId id)
{
    // Old and new values are passed as void. The base getRepaintArea answers an empty rectangle,
    // so only subclasses that declare an area repaint anything here. The id doubles as the repaint
    // action.
    const auto area = roundEdges (getRepaintArea (id, juce::var(), juce::var()));
    if (area.getWidth() > 0 && area.getHeight() > 0)
        repaintArea (*id, area);
}

juce::Rectangle<float> ComponentView::getRepaintArea (ViewableId, const juce::var&, const juce::var&)
{
    return {};
}

void ComponentView::scaleDescriptionChanged() {}
void ComponentView::viewResized() {}
void ComponentView::viewLookAndFeelChanged() {}
void ComponentView::valueTransformsChanged() {}

void ComponentView::paint (juce::Graphics& g)
{
    repaintOptimizer.collectPaintedAreas (g);
    draw (g);
}

void ComponentView::resized()
{
    {
        const juce::ScopedLock sl (getLock());
        viewWidth = getWidth();
        viewHeight = getHeight();
    }
    viewResized();
    // The paint that follows a resize covers the new size anyway.
    repaintOptimizer.clear();
}

void ComponentView::lookAndFeelChanged()
{
    viewLookAndFeelChanged();
}

int ComponentView::roundToPixel (float x)
{
    // nearbyint rounds in the current mode, which is to nearest with halves to even. Values from
    // odd scales (NaN, infinities) are kept within what an int holds.
    if (std::isnan (x))
        return 0;
    // Clamping before the cast matters, because converting a float beyond the int range is
    // undefined behaviour.
    return static_cast<int> (std::nearbyint (juce::jlimit (-1.0e9f, 1.0e9f, x)));
}

juce::Rectangle<int> ComponentView::roundEdges (juce::Rectangle<float> area)
{
    const auto left = roundToPixel (area.getX());
    const auto top = roundToPixel (area.getY());
    const auto right = roundToPixel (area.getX() + area.getWidth());
    const auto bottom = roundToPixel (area.getY() + area.getHeight());
    // Edges are rounded rather than the size, so neighbouring areas still meet: x 0.4 with width
    // 1.2 gives left 0 and right round(1.6) = 2, so width 2.
    return {left, top, right - left, bottom - top};
}

void ComponentView::repaintArea (const juce::Identifier& actionId, juce::Rectangle<int> area)
{
    const vantor::RepaintAreaOptimizer::UpdateGuard update (repaintOptimizer, actionId);
    repaintOptimizer.addArea (area);
}

juce::var ValueTransformProxy::transform (AbstractView::ViewableId id, const juce::var& value) const
{
    // Only a pointer is kept, so the view must outlive the proxy; the chain is applied under the
    // view's lock.
    return view->applyValueTransforms (id, value);
}
