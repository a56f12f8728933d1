/*
 * Syncs a profile's target number and one inner point of a colour scale, held in two juce::Values,
 * in both directions. positionOf finds where a number falls on a scale's relative axis.
 * valueChanged uses it when the target moves, and copies the chosen point's value into the target
 * when the colours move.
 */
#include "panels/ColoredScaleDescriptionProfileValueSyncroniser.h"

#include "views/ColoredScaleDescription.h"

namespace
{
using Point = vantor::ScaleDescription::Point;

// The position of t on the scale: at an end, or linearly between the first pair of neighbours that
// encloses it; -1 when no pair does.
float positionOf (const vantor::ScaleDescription& scale, float t)
{
    const int n = scale.getNumPoints();
    if (n < 2)
        return -1.0f;
    if (t <= scale.getPoint (0).value)
        return 0.0f;
    if (t >= scale.getPoint (n - 1).value)
        return 1.0f;
    // Example: points (-20 at 0), (-10 at 0.5) and (0 at 1) with t = -5 fall in the second pair,
    // giving 5 / 10 * 0.5 + 0.5 = 0.75.
    for (int i = 0; i + 1 < n; ++i)
    {
        const auto a = scale.getPoint (i);
        const auto c = scale.getPoint (i + 1);
        if (a.value <= t && t <= c.value)
        {
            if (c.value == a.value)
                return a.relativePosition;
            return (t - a.value) / (c.value - a.value) * (c.relativePosition - a.relativePosition) +
                   a.relativePosition;
        }
    }
    return -1.0f;
}
} // namespace

ColoredScaleDescriptionProfileValueSyncroniser::ColoredScaleDescriptionProfileValueSyncroniser (
    const juce::Value& targetToUse, const juce::Value& coloursToUse)
{
    colours.referTo (coloursToUse);
    target.referTo (targetToUse);
    // Listeners are attached only after both values refer to their sources, so setting up cannot
    // reach valueChanged.
    colours.addListener (this);
    target.addListener (this);
}

ColoredScaleDescriptionProfileValueSyncroniser::~ColoredScaleDescriptionProfileValueSyncroniser()
{
    stop();
}

void ColoredScaleDescriptionProfileValueSyncroniser::stop()
{
    colours.removeListener (this);
    target.removeListener (this);
}

void ColoredScaleDescriptionProfileValueSyncroniser::valueChanged (juce::Value& changed)
{
    const auto description = juce::VariantConverter<ColoredScaleDescription>::fromVar (colours.getValue());
    auto scale = description.getScale();
    const int n = scale.getNumPoints();
    const int k = scale.getNearestInnerPointIndex (1.0f);
    const bool hasBoundary = k > 0 && k < n;
    const Point boundary = hasBoundary ? scale.getPoint (k) : Point (0.0f, -1.0f);

    if (changed.refersToSameSourceAs (target))
    {
        if (n < 2)
            return; // no scale to place the target on
        // The old boundary is taken out first, so the target is placed against its remaining
        // neighbours and not against itself.
        const int index = scale.indexOfPoint (boundary);
        if (index >= 0)
            scale.removePoint (index);

        const auto t = (float)(double)target.getValue();
        const float p = positionOf (scale, t);
        if (p >= 0.0f && p <= 1.0f)
            scale.addPoint ({t, p}); // kept only inside the ends once there are three points

        const ColoredScaleDescription moved (scale, description.getColours());
        // An unchanged description is not written back, which ends the round trip through the
        // colours branch below.
        if (moved != description)
            colours = juce::VariantConverter<ColoredScaleDescription>::toVar (moved);
    }
    else if (changed.refersToSameSourceAs (colours))
    {
        if (hasBoundary)
            target = (double)boundary.value;
    }
}
