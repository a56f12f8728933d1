#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Drawables and small buttons shared by the panels and overlays.
namespace Styles
{
// A cross of two diagonals (2 units thick, 3 units inside the corners of a size × size square),
// with the square's 1-unit outline while over or down. White when over, a darker grey when down.
std::unique_ptr<juce::DrawablePath> createCrossDrawable (float size, bool over, bool down);

// A button named "Icon" whose one image (fitted) is the path with the fill.
std::unique_ptr<juce::DrawableButton> createIconButton (const juce::Path& path, const juce::FillType& fill);

// The logo emblem alone, its bounds starting at the origin.
juce::Path createLogoEmblemPath();
} // namespace Styles
