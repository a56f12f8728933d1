/*
 * Components that each own one drawable and scale it to fit their bounds, plus a box filled with a
 * plain colour. Each drawable component fits its drawable again on every resize through
 * fitDrawableInto. The logo constructor first gives named parts of the parsed logo their own
 * fills.
 */
#include "toolkit/VantorLogo.h"

#include "toolkit/ToolkitArtwork.h"

namespace vantor
{
namespace
{
void setFillOf (juce::Drawable& root, const juce::String& elementId, const juce::FillType& fill)
{
    // An id naming a shape gets the fill directly. An id naming anything else fills only its
    // direct shape children, not deeper ones. An unknown id changes nothing.
    if (auto* shape = dynamic_cast<juce::DrawableShape*> (root.findChildWithID (elementId)))
        shape->setFill (fill);
    else if (auto* group = root.findChildWithID (elementId))
        for (auto* child : group->getChildren())
            if (auto* s = dynamic_cast<juce::DrawableShape*> (child))
                s->setFill (fill);
}
} // namespace

void fitDrawableInto (juce::Drawable* drawable, juce::Component& component)
{
    // A null drawable is ignored, so a component whose artwork failed to load can still be
    // resized.
    if (drawable != nullptr)
        drawable->setTransformToFit (component.getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}

VantorLogo::VantorLogo (juce::FillType bubblesFill, juce::FillType vantorFill)
    : drawable (ToolkitArtwork::createLogo())
{
    // If the logo fails to parse, the component keeps no child and shows nothing.
    if (drawable != nullptr)
    {
        setFillOf (*drawable, "bubbles", bubblesFill);
        setFillOf (*drawable, "vantor", vantorFill);
        addAndMakeVisible (*drawable);
    }
}

VantorLogo::~VantorLogo() = default;

void VantorLogo::resized()
{
    fitDrawableInto (drawable.get(), *this);
}

DrawableComponent::DrawableComponent (std::unique_ptr<juce::Drawable> d) : drawable (std::move (d))
{
    if (drawable != nullptr)
        addAndMakeVisible (*drawable);
}

DrawableComponent::~DrawableComponent() = default;

void DrawableComponent::resized()
{
    fitDrawableInto (drawable.get(), *this);
}

ColoredBox::ColoredBox (juce::Colour colour)
{
    setColour (colourId, colour);
}

void ColoredBox::paint (juce::Graphics& g)
{
    g.setColour (findColour (colourId));
    // Filling the clip bounds instead of the local bounds covers exactly the region being
    // repainted.
    g.fillRect (g.getClipBounds());
}

} // namespace vantor
