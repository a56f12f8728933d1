/*
 * Maps values to zone colours and converts a description to and from a var. getColourForValue
 * settles values outside the scale against its start and end values, then scans consecutive points
 * for the zone holding the value. The stored form pairs the scale's own var with an int array of
 * colours.
 */
#include "views/ColoredScaleDescription.h"

ColoredScaleDescription::ColoredScaleDescription() : scale (juce::Array<vantor::ScaleDescription::Point>()) {}

ColoredScaleDescription::ColoredScaleDescription (vantor::ScaleDescription scaleToUse,
                                                  std::vector<juce::Colour> coloursToUse)
    : colours (std::move (coloursToUse)), scale (std::move (scaleToUse))
{
}

juce::Colour ColoredScaleDescription::getColourForValue (float x) const
{
    const int n = scale.getNumPoints();
    if (colours.empty() || n == 0)
        return juce::Colours::transparentBlack;

    if (x >= scale.getEndValue())
        return colours.back();
    if (x < scale.getStartValue())
        return colours.front();

    // Zone n - 1 stays when no pair of points encloses the value. The upper bound is raised to v,
    // so a pair whose next point lies below v makes an empty zone. With points 0, 10 and 20 inside
    // the scale's range, 10 fails the first pair (10 < 10 is false) and takes zone 1.
    int zone = n - 1;
    for (int i = 0; i + 1 < n; ++i)
    {
        const float v = scale.getPoint (i).value;
        if (v <= x && x < juce::jmax (scale.getPoint (i + 1).value, v))
        {
            zone = i;
            break;
        }
    }
    // When there are more zones than colours, the upper zones share the last colour.
    return colours[static_cast<std::size_t> (juce::jmin (zone, static_cast<int> (colours.size()) - 1))];
}

bool ColoredScaleDescription::operator== (const ColoredScaleDescription& other) const
{
    return colours == other.colours && scale == other.scale;
}

juce::var coloursToVar (const std::vector<juce::Colour>& colours)
{
    juce::Array<juce::var> list;
    for (const auto& c : colours)
        list.add (static_cast<int> (c.getARGB()));
    return list;
}

std::vector<juce::Colour> coloursFromVar (const juce::var& v)
{
    std::vector<juce::Colour> colours;
    if (const auto* list = v.getArray())
    {
        colours.reserve (static_cast<std::size_t> (list->size()));
        for (const auto& c : *list)
            colours.emplace_back (static_cast<juce::uint32> (static_cast<int> (c)));
    }
    return colours;
}

namespace juce
{

ColoredScaleDescription VariantConverter<ColoredScaleDescription>::fromVar (const var& v)
{
    const auto* elements = v.getArray();
    if (elements == nullptr || elements->size() != 2)
        return {};

    return {VariantConverter<vantor::ScaleDescription>::fromVar (elements->getReference (0)),
            coloursFromVar (elements->getReference (1))};
}

var VariantConverter<ColoredScaleDescription>::toVar (const ColoredScaleDescription& description)
{
    return Array<var> ({VariantConverter<vantor::ScaleDescription>::toVar (description.getScale()),
                        coloursToVar (description.getColours())});
}

} // namespace juce
