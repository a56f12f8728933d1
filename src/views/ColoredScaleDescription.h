#pragma once

#include "toolkit/ScaleDescription.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A scale with one colour per zone: colour i belongs to the zone that starts at the scale's
// point i. Meters, numeric views and history curves colour a value by the zone it falls in.
class ColoredScaleDescription
{
public:
    // No colours, a scale without points and an empty label.
    ColoredScaleDescription();
    ColoredScaleDescription (vantor::ScaleDescription scale, std::vector<juce::Colour> colours);

    const std::vector<juce::Colour>& getColours() const noexcept { return colours; }
    const vantor::ScaleDescription& getScale() const noexcept { return scale; }

    // A value on a boundary takes the zone starting there; at or above the top the last colour.
    // Without colours or points: transparent black, and callers keep colours of their own.
    juce::Colour getColourForValue (float value) const;

    bool operator== (const ColoredScaleDescription& other) const;
    bool operator!= (const ColoredScaleDescription& other) const { return !(*this == other); }

private:
    std::vector<juce::Colour> colours;
    vantor::ScaleDescription scale;
};

// The stored form of a colour list: one int per colour holding its ARGB value. Reading takes every
// element of an array as such an int; anything but an array gives no colours.
juce::var coloursToVar (const std::vector<juce::Colour>& colours);
std::vector<juce::Colour> coloursFromVar (const juce::var& v);

namespace juce
{

// [scale in its stored form, [colours as signed 32-bit ARGB]]; an array of any other size reads
// as the empty description.
template <> struct VariantConverter<ColoredScaleDescription>
{
    static ColoredScaleDescription fromVar (const var& v);
    static var toVar (const ColoredScaleDescription& description);
};

} // namespace juce
