#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one drawing of every horizontal slider: a flat track split into coloured segments at the
// thumbs, a thin line per thumb joined to a value box with one rounded corner, and the range's end
// values left and right of the track.
namespace Styles
{
// fills: one per segment (positions + 1); a missing one is opaque black.
void drawLinearSlider (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Rectangle<int> track,
                       const juce::Array<float>& positions, const juce::StringArray& texts,
                       const juce::String& leftLabel, const juce::String& rightLabel,
                       const juce::Array<juce::FillType>& fills, bool enabled);

// One value box per position: as wide as the wider side margin, above the track (with three or
// more thumbs the outer two below it), on the side of its thumb away from the others.
juce::Array<juce::Rectangle<int>> computeSliderTickRectangles (juce::Rectangle<int> bounds,
                                                               juce::Rectangle<int> track,
                                                               const juce::Array<float>& positions);

// The value box outline, its one rounded corner pointing away from the track and the thumb line.
juce::Path createSliderThumbPath (juce::Rectangle<float> box, float cornerSize, bool rightOfThumb,
                                  bool belowTrack);
} // namespace Styles
