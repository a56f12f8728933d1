/*
 * A drawable button that callers configure through its public fields and then rebuild with
 * updateImages. Each SVG text is parsed, optionally recoloured from a colour id looked up through
 * the component tree, and given the shadows before it becomes a button image. Changing a field has
 * no effect until updateImages or updateImagesWithDimming is called again. getImageBounds grows
 * the area the base class fits images into by imageScale, and resized then shifts the current
 * image to the chosen justification.
 */
#include "toolkit/SvgImageButton.h"

#include "toolkit/ComponentStyleKeys.h"
#include "toolkit/DrawableStyling.h"
#include "toolkit/HoverAndDisableStateEffectSetter.h"
#include "toolkit/ToolkitArtwork.h"

namespace vantor
{

SvgImageButton::SvgImageButton (const juce::String& name, juce::DrawableButton::ButtonStyle style)
    : juce::DrawableButton (name, style)
{
}

std::unique_ptr<juce::Drawable> SvgImageButton::createImage (const juce::String& svg, int colourId)
{
    auto drawable = ToolkitArtwork::createDrawableFromSvg (svg);
    if (drawable == nullptr)
        return nullptr;
    // A colour id of -1 keeps the SVG's own colours. Any other id is looked up with parent
    // components searched too, because the second argument is true.
    if (colourId != -1)
        setDrawableColour (drawable.get(), findColour (colourId, true));
    addBlurredPathShadows (drawable.get(), shadows);
    return drawable;
}

void SvgImageButton::updateImages()
{
    auto normal = createImage (normalSvg, normalColourId);
    auto second = createImage (secondSvg, secondColourId);
    // A missing or unparsable second SVG leaves only the normal image. Otherwise the second image
    // serves either for hover and pressed or only for the toggled-on state.
    if (second == nullptr)
        setImages (normal.get());
    else if (secondIsOverImage)
        setImages (normal.get(), second.get(), second.get());
    else
        setImages (normal.get(), nullptr, nullptr, nullptr, second.get());
}

void SvgImageButton::updateImagesWithDimming()
{
    updateImages();
    setHoverAndDisableStateEffect (*this, 0.7f);
}

juce::Rectangle<float> SvgImageButton::getImageBounds() const
{
    auto r = juce::DrawableButton::getImageBounds();
    // e is the growth on each side; e.g. imageScale 1.5 gives e 0.25, so a 40-wide area moves left
    // by 10 and becomes 60 wide, still centred. Scales below 1 shrink it, and sizes are clamped at
    // zero.
    const float e = (imageScale - 1.0f) / 2.0f;
    return {r.getX() - r.getWidth() * e, r.getY() - r.getHeight() * e,
            std::max (0.0f, r.getWidth() + 2.0f * r.getWidth() * e),
            std::max (0.0f, r.getHeight() + 2.0f * r.getHeight() * e)};
}

void SvgImageButton::resized()
{
    // The base class lays out and fits the image first; the code below only adds a translation on
    // top of that transform.
    juce::DrawableButton::resized();
    auto* image = getCurrentImage();
    if (image == nullptr)
        return;
    const auto inner = getLocalBounds().toFloat().reduced ((float)getEdgeIndent());
    const auto b = image->getDrawableBounds().transformedBy (image->getTransform());
    // Centred cases move by the difference truncated toward zero, e.g. 3.7 moves by 3 and -3.7 by
    // -3. The corner cases use the exact difference.
    auto centredOffset = [] (float from, float to) { return (float)(int)(to - from); };
    float dx = 0.0f, dy = 0.0f;
    switch (imageJustification)
    {
    case juce::Justification::topLeft:
        dx = inner.getX() - b.getX();
        dy = inner.getY() - b.getY();
        break;
    case juce::Justification::topRight:
        dx = inner.getRight() - b.getRight();
        dy = inner.getY() - b.getY();
        break;
    case juce::Justification::bottomLeft:
        dx = inner.getX() - b.getX();
        dy = inner.getBottom() - b.getBottom();
        break;
    case juce::Justification::bottomRight:
        dx = inner.getRight() - b.getRight();
        dy = inner.getBottom() - b.getBottom();
        break;
    case juce::Justification::centredLeft:
        dx = centredOffset (b.getX(), inner.getX());
        dy = centredOffset (b.getCentreY(), inner.getCentreY());
        break;
    case juce::Justification::centredRight:
        dx = centredOffset (b.getRight(), inner.getRight());
        dy = centredOffset (b.getCentreY(), inner.getCentreY());
        break;
    case juce::Justification::centred:
        dx = centredOffset (b.getCentreX(), inner.getCentreX());
        dy = centredOffset (b.getCentreY(), inner.getCentreY());
        break;
    default:
        // Any other justification keeps the base class placement.
        return;
    }
    image->setTransform (image->getTransform().translated (dx, dy));
}

} // namespace vantor
