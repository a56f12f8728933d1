#pragma once

// The colour stops of a fill, for comparing gradients as lists rather than as images.
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace testgui
{
// Positions agree within 10^-decimals; colours exactly.
template <int decimals> struct GradientStop
{
    double position;
    juce::uint32 argb;
    bool operator== (const GradientStop& o) const
    {
        return std::abs (position - o.position) < std::pow (10.0, -decimals) && argb == o.argb;
    }
};

template <int decimals> std::ostream& operator<< (std::ostream& s, const GradientStop<decimals>& stop)
{
    return s << "(" << stop.position << ", " << std::hex << stop.argb << std::dec << ")";
}

template <int decimals> std::vector<GradientStop<decimals>> gradientStops (const juce::FillType& fill)
{
    std::vector<GradientStop<decimals>> stops;
    if (fill.gradient != nullptr)
        for (int i = 0; i < fill.gradient->getNumColours(); ++i)
            stops.push_back ({fill.gradient->getColourPosition (i), fill.gradient->getColour (i).getARGB()});
    return stops;
}
} // namespace testgui
