#pragma once

#include "toolkit/ImageSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{

// The toolkit's own compiled-in artwork.
namespace ToolkitArtwork
{
// The logo: an SVG document whose elements "bubbles" (the emblem) and "vantor" (the word mark) are
// single filled paths.
juce::String getLogoSvg();
std::unique_ptr<juce::Drawable> createLogo();
// The icon of a dialog type (0 information, 1 warning, 2 error, 4 question), made at double
// resolution (64 x 64 pixels) to be shown at half its size; other types have none (invalid image).
juce::Image createDialogIcon (int dialogType);
// The information panel's picture, one image at double resolution.
std::unique_ptr<ImageSet> createInformationPicture();
// Any SVG text turned into a drawable; null for a text that is no SVG document.
std::unique_ptr<juce::Drawable> createDrawableFromSvg (const juce::String& svgText);
} // namespace ToolkitArtwork

} // namespace vantor
