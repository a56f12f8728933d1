/*
 * Supplies the fills that history layers paint with: translucent region and band fills, outlines
 * in the same colour made 0.2 more opaque, and value-curve gradients built from a coloured scale
 * description stored in a value tree, with one band per zone. Every fill passes through
 * deriveColour with the highlight state. Value fills can also be shaded between the positions of
 * the first two zone boundaries.
 */
#include "history/HistoryItemLooks.h"

#include "toolkit/StyleFunctions.h"
#include "views/BarMeterViewLooks.h"

namespace Styles::History
{
namespace
{
// Clamps first, so sums out of range saturate: 0.5 gives roundToInt (127.5) = 128, and 1.1 gives
// 255.
juce::uint8 alphaOf (float fraction)
{
    return (juce::uint8)juce::roundToInt (juce::jlimit (0.0f, 1.0f, fraction) * 255.0f);
}

// Alpha 51 (0.2) becomes 102 (0.4); anything at 0.8 or above ends at 255.
juce::Colour withAlphaRaised (juce::Colour colour)
{
    return colour.withAlpha (alphaOf (colour.getFloatAlpha() + 0.2f));
}

} // namespace

namespace TimeRegionItem
{
juce::FillType LookAndFeel::getRegionFill (const TimeRegionsLayer&, int highlightState)
{
    // Highlight state 1 adds 0.05 to the colour's own alpha before deriveColour sees it.
    const auto alpha = colour.getFloatAlpha() + (highlightState == 1 ? 0.05f : 0.0f);
    return deriveColour (colour.withAlpha (alphaOf (alpha)), highlightState);
}

juce::FillType LookAndFeel::getOutlineFill (const TimeRegionsLayer& layer, int highlightState)
{
    // The outline follows the region fill's highlight and is 0.2 more opaque.
    return withAlphaRaised (getRegionFill (layer, highlightState).colour);
}
} // namespace TimeRegionItem

namespace TimeBasedRangeItem
{
juce::FillType LookAndFeel::getBandFill (const TimeBasedRangeLayer&, int highlightState)
{
    // A fixed base colour, lightened; its alpha is set outright to 0.2 when highlighted, otherwise
    // 0.1.
    const auto band =
        lightenColour (juce::Colour (0xff171b21)).withAlpha (alphaOf (highlightState == 1 ? 0.2f : 0.1f));
    return deriveColour (band, highlightState);
}

juce::FillType LookAndFeel::getOutlineFill (const TimeBasedRangeLayer& layer, int highlightState)
{
    return withAlphaRaised (getBandFill (layer, highlightState).colour);
}
} // namespace TimeBasedRangeItem

namespace TimeBasedValueItem
{
LookAndFeel::LookAndFeel (const ValueTreeProperty& zonesPlace, int shadeToUse, float mutedBrightnessToUse)
    : shade (shadeToUse), mutedBrightness (mutedBrightnessToUse)
{
    auto tree = zonesPlace.tree;
    // zones tracks the description stored in that tree property, so the next fill built uses later
    // edits to it.
    zones.referTo (tree, zonesPlace.property, nullptr);
}

float LookAndFeel::proportionOf (const TimeBasedValueLayer& layer, float value, bool limited)
{
    // Values go through the layer's transform before the scale maps them; limited is handed to the
    // scale unchanged.
    return layer.getScaleDescription().getPositionForValue ((float)layer.transformValue (value), limited);
}

juce::FillType LookAndFeel::getLineFill (const TimeBasedValueLayer& layer, int highlightState)
{
    const ColoredScaleDescription description = zones.get();
    const auto& colours = description.getColours();
    const auto n = description.getScale().getNumPoints();
    auto gradient = createBottomToTopGradient ((float)layer.getLayerHeight());
    // Each zone adds two stops of one colour at its lower and upper boundary, so colours change in
    // steps at boundaries; with four points there are three zones, and with two colours zone 0
    // takes colours[0] while zones 1 and 2 take colours[1].
    for (int i = 0; i + 1 < n; ++i)
    {
        // A stored description may hold fewer colours than zones: they take its last colour.
        const auto colour = colours.empty() ? juce::Colours::transparentBlack
                                            : colours[juce::jmin ((size_t)i, colours.size() - 1)];
        gradient.addColour (proportionOf (layer, zoneBoundaryValue (description.getScale(), i), true), colour);
        gradient.addColour (proportionOf (layer, zoneBoundaryValue (description.getScale(), i + 1), true), colour);
    }

    const auto count = gradient.getNumColours();
    // Stops are padded out to 0 and 1 so the gradient spans the whole layer height; with no zones
    // a single transparent stop at 1 is left.
    if (count > 0)
    {
        if (gradient.getColourPosition (0) != 0.0)
            gradient.addColour (0.0, count > 1 ? gradient.getColour (1) : juce::Colours::transparentBlack);
        const auto last = gradient.getNumColours() - 1;
        if (gradient.getColourPosition (last) != 1.0)
            gradient.addColour (1.0, gradient.getColour (last));
    }
    else
    {
        gradient.addColour (1.0, juce::Colours::transparentBlack);
    }

    for (int i = 0; i < gradient.getNumColours(); ++i)
    {
        auto colour = gradient.getColour (i);
        // Fills that are not highlighted are muted when mutedBrightness is below 1: hue and alpha
        // stay, saturation becomes 0.2 and brightness becomes mutedBrightness.
        if (mutedBrightness < 1.0f && highlightState != 1)
            colour = juce::Colour (colour.getHue(), 0.2f, mutedBrightness, colour.getAlpha());
        gradient.setColour (i, deriveColour (colour, highlightState));
    }

    // Shade 0 means no shading; otherwise boundaries 1 and 0 are placed without limiting them to
    // the scale.
    if (shade == 0)
        return gradient;
    return shadeGradient (gradient, proportionOf (layer, zoneBoundaryValue (description.getScale(), 1), false),
                          proportionOf (layer, zoneBoundaryValue (description.getScale(), 0), false));
}

juce::FillType LookAndFeel::getMarkerFill (const TimeBasedValueLayer& layer, int highlightState)
{
    return getLineFill (layer, highlightState);
}

juce::FillType SingleColorLookAndFeel::getLineFill (const TimeBasedValueLayer&, int highlightState)
{
    return deriveColour (colour, highlightState);
}

juce::FillType SingleColorLookAndFeel::getMarkerFill (const TimeBasedValueLayer& layer, int highlightState)
{
    return getLineFill (layer, highlightState);
}

SingleColorFromColoredScaleDescriptionLookAndFeel::SingleColorFromColoredScaleDescriptionLookAndFeel (
    const ValueTreeProperty& zonesPlace, int shadeToUse, ColourPicker colourPicker)
    : LookAndFeel (zonesPlace, shadeToUse, 1.0f), picker (std::move (colourPicker))
{
}

juce::FillType
SingleColorFromColoredScaleDescriptionLookAndFeel::getLineFill (const TimeBasedValueLayer& layer,
                                                                int highlightState)
{
    const auto base = LookAndFeel::getLineFill (layer, highlightState);
    juce::ColourGradient gradient;
    // The base gradient's end points are reused, but its stops are replaced by one colour.
    if (base.gradient != nullptr)
    {
        gradient.point1 = base.gradient->point1;
        gradient.point2 = base.gradient->point2;
    }
    gradient.isRadial = false;
    const ColoredScaleDescription description = zones.get();
    // Without a picker the line is transparent.
    const auto colour =
        deriveColour (picker ? picker (description) : juce::Colours::transparentBlack, highlightState);
    gradient.addColour (0.0, colour);
    gradient.addColour (1.0, colour);
    if (shade == 0)
        return gradient;
    // Unlike the base class, the shading positions here are limited to the scale.
    return shadeGradient (gradient, proportionOf (layer, zoneBoundaryValue (description.getScale(), 1), true),
                          proportionOf (layer, zoneBoundaryValue (description.getScale(), 0), true));
}

juce::FillType
SingleColorFromColoredScaleDescriptionLookAndFeel::getMarkerFill (const TimeBasedValueLayer& layer,
                                                                  int highlightState)
{
    return getLineFill (layer, highlightState);
}
} // namespace TimeBasedValueItem
} // namespace Styles::History
