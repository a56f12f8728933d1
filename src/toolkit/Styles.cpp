/*
 * Builds ready-made drawables, icon buttons and vector paths for small controls. Three paths come
 * from compiled-in artwork text through parseArtworkPath, and one comes from an inline path
 * constant. The button helpers build temporary DrawablePath images on the stack;
 * DrawableButton::setImages takes its own copies, so the images can go out of scope afterwards.
 */
#include "toolkit/Styles.h"

#include "KestraToolkitArtwork.h"
#include "toolkit/StyleFunctions.h"

namespace Styles
{
namespace
{
constexpr juce::uint32 toolkitGrey = 0xff94a1ae;

// The emblem: a ring holding three meter bars of rising height (our own artwork).
constexpr const char* emblemPathText = "M50 0 A50 50 0 1 1 49.99 0 Z M50 8 A42 42 0 1 0 50.01 8 Z"
                                       " M27 58 h10 v18 h-10 Z M45 40 h10 v36 h-10 Z M63 24 h10 v52 h-10 Z";

juce::Path parseArtworkPath (const char* data, int size)
{
    // The text is trimmed so whitespace or line breaks around the embedded data don't reach the
    // path parser.
    return juce::Drawable::parseSVGPath (juce::String::fromUTF8 (data, size).trim());
}
} // namespace

std::unique_ptr<juce::DrawablePath> createCrossDrawable (float size, bool white, bool framed)
{
    juce::Path cross;
    cross.addLineSegment ({3.0f, 3.0f, size - 3.0f, size - 3.0f}, 2.0f);
    cross.addLineSegment ({3.0f, size - 3.0f, size - 3.0f, 2.0f}, 2.0f);
    if (white || framed)
    {
        cross.addLineSegment ({0.0f, 0.0f, 0.0f, size}, 1.0f);
        cross.addLineSegment ({0.0f, size, size, size}, 1.0f);
        cross.addLineSegment ({size, size, size, 0.0f}, 1.0f);
        cross.addLineSegment ({size, 0.0f, 0.0f, 0.0f}, 1.0f);
    }
    // Non-zero winding keeps overlapping strokes, such as where the diagonals cross, filled
    // instead of cancelling out.
    cross.setUsingNonZeroWinding (true);

    auto colour = juce::Colour (toolkitGrey);
    // White takes precedence over framed for the colour, though either one adds the frame.
    if (white)
        colour = juce::Colour (0xffffffff);
    else if (framed)
        colour = darkenColour (colour);

    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (cross);
    drawable->setFill (colour);
    return drawable;
}

std::unique_ptr<juce::DrawableButton> createIconButton (const juce::Path& path, const juce::FillType& fill)
{
    auto button = std::make_unique<juce::DrawableButton> ("Icon", juce::DrawableButton::ImageFitted);
    button->setEdgeIndent (0);
    juce::DrawablePath image;
    image.setPath (path);
    image.setFill (fill);
    // The image is a local, so the button keeps only its own copy of it.
    button->setImages (&image);
    return button;
}

void setPathImages (juce::DrawableButton& button, const juce::Path& path, juce::Colour first,
                    juce::Colour second, juce::Colour third)
{
    auto make = [&path] (juce::Colour colour)
    {
        juce::DrawablePath image;
        image.setPath (path);
        image.setFill (colour);
        return image;
    };
    const auto normal = make (first), down = make (second), disabled = make (third);
    // The order is normal, over, down, disabled, then the same four when toggled on. Over and
    // toggled-over are null, down and both toggled-on images use the second colour, and both
    // disabled images use the third.
    button.setImages (&normal, nullptr, &down, &disabled, &down, &down, nullptr, &disabled);
    // Both background colours are transparent, so only the path shows, whether toggled on or off.
    button.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    button.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
}

juce::Path createArrowPath()
{
    return parseArtworkPath (KestraToolkitArtwork::ArrowPath_txt, KestraToolkitArtwork::ArrowPath_txtSize);
}

juce::Path createWarningPath()
{
    auto path =
        parseArtworkPath (KestraToolkitArtwork::WarningPath_txt, KestraToolkitArtwork::WarningPath_txtSize);
    path.setUsingNonZeroWinding (false); // the mark is cut out of the triangle
    return path;
}

juce::Path createLogoEmblemPath()
{
    auto path = juce::Drawable::parseSVGPath (emblemPathText);
    // Even-odd filling lets nested subpaths cut holes in the ones around them, as the ring needs.
    path.setUsingNonZeroWinding (false);
    const auto bounds = path.getBounds();
    // Shifting by minus the bounds' origin puts the top-left at (0, 0), so callers can scale the
    // emblem from the origin.
    path.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()));
    return path;
}
} // namespace Styles
