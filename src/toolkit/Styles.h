#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Drawables, icons and small buttons shared by the panels and overlays.
namespace Styles
{
// A cross of two diagonals 2 units thick in a size × size square: from (3, 3) to
// (size - 3, size - 3) and from (3, size - 3) to (size - 3, 2). White or framed adds the square's
// four sides, 1 unit thick, centred on its edges. White when white, else a darker grey when framed,
// else the toolkit grey.
std::unique_ptr<juce::DrawablePath> createCrossDrawable (float size, bool white, bool framed);

// A button named "Icon" (image fitted, no edge indent) whose one image is the path with the fill.
std::unique_ptr<juce::DrawableButton> createIconButton (const juce::Path& path, const juce::FillType& fill);

// Gives the button three images of the path and no background: the first colour normal and under
// the mouse, the second pressed and toggled on, the third disabled.
void setPathImages (juce::DrawableButton& button, const juce::Path& path, juce::Colour first,
                    juce::Colour second, juce::Colour third);

// A right-pointing arrow, 26 units wide from x 0 and 20 high from y 3.
juce::Path createArrowPath();

// A warning triangle with an exclamation mark cut out of it, 496 × 428 units from the origin.
juce::Path createWarningPath();

// The logo emblem alone, its bounds starting at the origin.
juce::Path createLogoEmblemPath();
} // namespace Styles
