/*
 * Builds the bar meters' default colour scales from a profile's targets and maps a colour theme
 * onto an existing scale. Each builder places reference points on a vantor::ScaleDescription and
 * pairs it with three zone colours. applyColorThemeToScale keeps the scale's points when their
 * count already gives one zone per theme colour, and otherwise rebuilds equal zones.
 */
#include "editor/DefaultColorDescriptions.h"

#include "editor/ColorTheme.h"
#include "engine/StateKeys.h"
#include "profiles/Profile.h"

namespace
{
using Point = vantor::ScaleDescription::Point;

std::vector<juce::Colour> zoneColours()
{
    return {juce::Colour (0xff008000), juce::Colour (0xffffff00), juce::Colour (0xffff0000)};
}

// Inserts a value where it falls on the scale as it stands, when it lies inside the scale.
void addInterpolated (vantor::ScaleDescription& scale, float value)
{
    // A value outside the scale is dropped rather than widening the scale, so that boundary is not
    // drawn.
    if (value < scale.getStartValue() || value > scale.getEndValue())
        return;
    // The position is read before the point is added, so the new point sits where the value
    // already falls.
    scale.addPoint ({value, scale.getPositionForValue (value, true)});
}
} // namespace

ColoredScaleDescription createDefaultLoudnessColorDescription (const Processing::Profile& profile)
{
    const auto& target = profile.getValue (RealtimeParameterIdentifiers::integratedLoudness());
    const float l = target.value;
    // Example: target -23 with tolerance (-1, 1) gives a = -24 and b = -22 on a scale of -77 to
    // -5. A reversed tolerance collapses b onto a instead of crossing it.
    const float a = l + target.tolerance.getStart();
    const float b = juce::jmax (a, l + target.tolerance.getEnd());

    vantor::ScaleDescription scale (l - 54.0f, l + 18.0f);
    scale.addPoint ({l, 0.8f});
    addInterpolated (scale, a);
    addInterpolated (scale, b);
    // Removes the target's own 80 % point once it has placed a and b, so the remaining boundaries
    // are the band's edges.
    scale.removePoint (scale.getNearestInnerPointIndex (0.8f));
    return {scale, zoneColours()};
}

ColoredScaleDescription createDefaultTruePeakColorDescription (const Processing::Profile& profile)
{
    const float limit = profile.getValue (RealtimeParameterIdentifiers::maxTruePeak()).value;

    vantor::ScaleDescription scale (-59.0f, 6.0f);
    scale.addPoint ({limit, 0.8f});
    scale.addPoint ({-6.0f, 0.7f});
    return {scale, zoneColours()};
}

ColoredScaleDescription applyColorThemeToScale (const ColorTheme& theme, const ColoredScaleDescription& description)
{
    auto scale = description.getScale();
    const int numColours = (int) theme.colours.size();
    if (scale.getNumPoints() != numColours + 1 && scale.getNumPoints() >= 2)
        scale = vantor::ScaleDescription (scale.getStartValue(), scale.getEndValue())
                    .subdivided (numColours - 1)
                    .withLabel (scale.getLabel());
    return {scale, theme.colours};
}
