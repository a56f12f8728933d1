#pragma once

#include "engine/ValueTreePropertyListener.h"
#include "history/TimeBasedRangeLayer.h"
#include "history/TimeBasedValueLayer.h"
#include "history/TimeRegionsLayer.h"
#include "views/ColoredScaleDescription.h"

#include <functional>

// The looks of the history's items. Every colour follows the layer's highlight state: lighter when
// highlighted, dark grey while another layer is.
namespace Styles::History
{
namespace TimeRegionItem
{
// Regions (pre-roll, not measured) in one colour; highlighted a little more opaque.
class LookAndFeel : public juce::LookAndFeel_V3, public TimeRegionsLayer::LookAndFeelMethods
{
public:
    explicit LookAndFeel (juce::Colour colourToUse) : colour (colourToUse) {}

    juce::FillType getRegionFill (const TimeRegionsLayer&, int highlightState) override;
    juce::FillType getOutlineFill (const TimeRegionsLayer& layer, int highlightState) override;

private:
    juce::Colour colour;
};
} // namespace TimeRegionItem

namespace TimeBasedRangeItem
{
// The loudness-variance band: a faint light grey.
class LookAndFeel : public juce::LookAndFeel_V3, public TimeBasedRangeLayer::LookAndFeelMethods
{
public:
    juce::FillType getBandFill (const TimeBasedRangeLayer&, int highlightState) override;
    juce::FillType getOutlineFill (const TimeBasedRangeLayer& layer, int highlightState) override;
};
} // namespace TimeBasedRangeItem

namespace TimeBasedValueItem
{
// Value curves in the colour of the loudness zone of each height, read from a setting each time
// the layer asks. Muted (below 1) curves draw greyish and darker unless highlighted; shaded ones
// darken the lowest zone towards the bottom.
class LookAndFeel : public juce::LookAndFeel_V3, public TimeBasedValueLayer::LookAndFeelMethods
{
public:
    LookAndFeel (const ValueTreeProperty& zonesPlace, int shade, float mutedBrightness);

    juce::FillType getLineFill (const TimeBasedValueLayer& layer, int highlightState) override;
    juce::FillType getMarkerFill (const TimeBasedValueLayer& layer, int highlightState) override;

protected:
    // The proportion of the layer's height a zone boundary lies at.
    static float proportionOf (const TimeBasedValueLayer& layer, float value, bool limited);

    juce::CachedValue<ColoredScaleDescription> zones;
    int shade;
    float mutedBrightness;
};

// A curve in one colour.
class SingleColorLookAndFeel : public juce::LookAndFeel_V3, public TimeBasedValueLayer::LookAndFeelMethods
{
public:
    explicit SingleColorLookAndFeel (juce::Colour colourToUse) : colour (colourToUse) {}

    juce::FillType getLineFill (const TimeBasedValueLayer&, int highlightState) override;
    juce::FillType getMarkerFill (const TimeBasedValueLayer& layer, int highlightState) override;

private:
    juce::Colour colour;
};

// A curve in one colour picked from the zones setting, shaded like the zone curves.
class SingleColorFromColoredScaleDescriptionLookAndFeel : public LookAndFeel
{
public:
    using ColourPicker = std::function<juce::Colour (const ColoredScaleDescription&)>;

    SingleColorFromColoredScaleDescriptionLookAndFeel (const ValueTreeProperty& zonesPlace, int shade,
                                                       ColourPicker colourPicker);

    juce::FillType getLineFill (const TimeBasedValueLayer& layer, int highlightState) override;
    juce::FillType getMarkerFill (const TimeBasedValueLayer& layer, int highlightState) override;

private:
    ColourPicker picker;
};
} // namespace TimeBasedValueItem
} // namespace Styles::History
