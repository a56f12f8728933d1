/*
 * Builds the control area's two image buttons from embedded PNG artwork and gives them a face that
 * paints the plug-in's button background under an inset image. createImageButton loads the normal
 * and pressed images through the image cache, attaches the face through applyTo, and sets the
 * images. The two public factories only pass their own artwork and name. While painting,
 * drawImageButton picks the background colour from the toggle state, draws that background, and
 * then draws the image on top of it.
 */
#include "editor/ImageButton.h"

#include "KestraEditorArtwork.h"
#include "toolkit/OwnedLookAndFeel.h"

namespace Styles
{
namespace
{
std::unique_ptr<juce::ImageButton> createImageButton (const juce::String& name, const void* normalData,
                                                      int normalSize, const void* downData, int downSize)
{
    auto button = std::make_unique<juce::ImageButton> (name);
    ControlSection::Components::ImageButton::applyTo (*button);
    const auto normal = juce::ImageCache::getFromMemory (normalData, normalSize);
    const auto down = juce::ImageCache::getFromMemory (downData, downSize);
    const auto clear = juce::Colours::transparentBlack;
    // The over image is the normal one, so hovering changes only the background and pressing swaps
    // in the down image. Transparent overlays leave both images untinted. An alpha threshold of 0
    // makes the whole bounds clickable.
    button->setImages (false, true, true, normal, 1.0f, clear, normal, 1.0f, clear, down, 1.0f, clear, 0.0f);
    return button;
}
} // namespace

namespace ControlSection::Components
{
void ImageButton::LookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY,
                                                int imageW, int imageH, const juce::Colour& overlayColour,
                                                float imageOpacity, juce::ImageButton& button)
{
    const auto down = button.isDown();
    const auto over = button.isOver();
    const auto background = button.findColour (button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                                       : juce::TextButton::buttonColourId);
    // The background goes first so that the image is painted over it.
    drawButtonBackground (g, button, background, over, down);
    // The image shrinks by 6 pixels in each dimension. For example, a 24 x 24 image area becomes
    // 18 x 18 at offset (3, 3). The JUCE V2 image drawing is called directly for the image itself.
    juce::LookAndFeel_V2::drawImageButton (g, image, imageX + 3, imageY + 3, imageW - 6, imageH - 6,
                                           overlayColour, imageOpacity, button);
}

juce::ImageButton& ImageButton::applyTo (juce::ImageButton& button)
{
    // Answers the same button so that the call can be chained.
    vantor::setOwnedLookAndFeel (button, std::make_unique<LookAndFeel>());
    return button;
}
} // namespace ControlSection::Components

std::unique_ptr<juce::ImageButton> createSyncToHostButton()
{
    return createImageButton (
        "SyncToHost", KestraEditorArtwork::SyncToHost_png, KestraEditorArtwork::SyncToHost_pngSize,
        KestraEditorArtwork::SyncToHostDown_png, KestraEditorArtwork::SyncToHostDown_pngSize);
}

std::unique_ptr<juce::ImageButton> createResetAllButton()
{
    return createImageButton ("ResetAll", KestraEditorArtwork::ResetAll_png,
                              KestraEditorArtwork::ResetAll_pngSize, KestraEditorArtwork::ResetAllDown_png,
                              KestraEditorArtwork::ResetAllDown_pngSize);
}
} // namespace Styles
