#include "toolkit/Styles.h"

namespace Styles
{
namespace
{
constexpr juce::uint32 toolkitGrey = 0xff94a1ae;

// The emblem: a ring holding three meter bars of rising height (our own artwork).
constexpr const char* emblemPathText = "M50 0 A50 50 0 1 1 49.99 0 Z M50 8 A42 42 0 1 0 50.01 8 Z"
                                       " M27 58 h10 v18 h-10 Z M45 40 h10 v36 h-10 Z M63 24 h10 v52 h-10 Z";
} // namespace

std::unique_ptr<juce::DrawablePath> createCrossDrawable (float size, bool over, bool down)
{
    juce::Path cross;
    const float inset = 3.0f;
    juce::Path diagonals;
    diagonals.startNewSubPath (inset, inset);
    diagonals.lineTo (size - inset, size - inset);
    diagonals.startNewSubPath (size - inset, inset);
    diagonals.lineTo (inset, size - inset);
    juce::PathStrokeType (2.0f).createStrokedPath (cross, diagonals);
    if (over || down)
    {
        juce::Path square, outline;
        square.addRectangle (0.5f, 0.5f, size - 1.0f, size - 1.0f);
        juce::PathStrokeType (1.0f).createStrokedPath (outline, square);
        cross.addPath (outline);
    }
    cross.setUsingNonZeroWinding (true);

    auto colour = juce::Colour (toolkitGrey);
    if (over)
        colour = juce::Colour (0xffffffff);
    else if (down)
        colour = juce::Colour::fromRGBA ((juce::uint8) (colour.getRed() * 0.71428573f),
                                         (juce::uint8) (colour.getGreen() * 0.71428573f),
                                         (juce::uint8) (colour.getBlue() * 0.71428573f), colour.getAlpha());

    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (cross);
    drawable->setFill (colour);
    return drawable;
}

std::unique_ptr<juce::DrawableButton> createIconButton (const juce::Path& path, const juce::FillType& fill)
{
    auto button = std::make_unique<juce::DrawableButton> ("Icon", juce::DrawableButton::ImageFitted);
    juce::DrawablePath image;
    image.setPath (path);
    image.setFill (fill);
    button->setImages (&image);
    return button;
}

juce::Path createLogoEmblemPath()
{
    auto path = juce::Drawable::parseSVGPath (emblemPathText);
    path.setUsingNonZeroWinding (false);
    const auto bounds = path.getBounds();
    path.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()));
    return path;
}
} // namespace Styles
