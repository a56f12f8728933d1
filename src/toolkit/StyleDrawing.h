#pragma once

#include <juce_graphics/juce_graphics.h>

// Small drawing helpers shared by the views and the window's styles.
namespace Styles
{
// Fills the ring of the bounds that the thicknesses describe: a top and a bottom strip across the
// whole width, a left and a right strip between them, each no thicker than what the bounds leave.
// Only what lies inside the paint area is filled.
void fillBorder (juce::Graphics& g, juce::Rectangle<int> paintArea, juce::Rectangle<int> bounds,
                 juce::BorderSize<int> thicknesses, juce::Colour colour);

// A downward V in the box, inset by half the box's smaller side times the proportion; its
// surroundings are first filled with the box colour unless that is fully transparent.
void drawChevron (juce::Graphics& g, juce::Rectangle<float> box, float insetProportion,
                  juce::Colour boxColour, juce::Colour arrowColour);
} // namespace Styles
