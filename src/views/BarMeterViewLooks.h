#pragma once

#include "engine/ValueTreePropertyListener.h"
#include "views/BarMeterCollection.h"
#include "views/ColoredScaleDescription.h"
#include "views/StandardBarMeterView.h"

#include <memory>
#include <vector>

namespace Styles
{
// Adds the stops of the colour zones at the given positions (0 .. 1 along the gradient): at each
// position the colour so far and the colour of the zone the position's value falls in, so every
// change of zone is a hard edge. A description without colours gives clear stops.
void buildColourGradientFromZones (juce::ColourGradient& gradient, const std::vector<float>& positions,
                                   const ColoredScaleDescription& zones,
                                   const vantor::ScaleDescription& scale);

// A linear gradient from the bottom of an area of the given height to its top, without stops.
juce::ColourGradient createBottomToTopGradient (float height);

// The value of a description's boundary, 0 for one it lacks.
float zoneBoundaryValue (const vantor::ScaleDescription& scale, int index);

namespace BarMeterView
{
// Where a look's colour zones are kept, and the zones used while nothing is stored there.
struct ZoneSettings
{
    ValueTreeProperty place;
    ColoredScaleDescription defaultZones;
};

namespace Range
{
// Loudness-range bars: a grey bar, no background, light needles.
class LookAndFeel : public juce::LookAndFeel_V3, public StandardBarMeterView::LookAndFeelMethods
{
public:
    juce::FillType getBarFill (const StandardBarMeterView&) override;
    juce::FillType getBackgroundFill (const StandardBarMeterView&) override;
    juce::FillType getNeedleFill (const StandardBarMeterView&) override;
};

// A view drawn by the one look all range bars share.
std::unique_ptr<StandardBarMeterView> createView();
} // namespace Range

namespace Integrated
{
// Integrated-loudness bars: a grey bar, no background, needles in the colour of their zone,
// darkening below the first zone.
class LookAndFeel : public juce::LookAndFeel_V3, public StandardBarMeterView::LookAndFeelMethods
{
public:
    explicit LookAndFeel (const ZoneSettings& settings);

    juce::FillType getBarFill (const StandardBarMeterView&) override;
    juce::FillType getBackgroundFill (const StandardBarMeterView&) override;
    juce::FillType getNeedleFill (const StandardBarMeterView& view) override;

private:
    juce::CachedValue<ColoredScaleDescription> zones;
};

// A view that owns a look bound to the colour setting.
std::unique_ptr<StandardBarMeterView> createView (const ZoneSettings& settings);
} // namespace Integrated

namespace StandardMutable
{
// Level meters whose colours follow a setting: bar and needles in the colour of their zone,
// darkening below the first zone, on a dark background.
class LookAndFeel : public juce::LookAndFeel_V3, public StandardBarMeterView::LookAndFeelMethods
{
public:
    explicit LookAndFeel (const ZoneSettings& settings);

    static void create (std::unique_ptr<LookAndFeel>& out, const ZoneSettings& settings);

    juce::FillType getBarFill (const StandardBarMeterView& view) override;
    juce::FillType getBackgroundFill (const StandardBarMeterView&) override;
    juce::FillType getNeedleFill (const StandardBarMeterView& view) override;

private:
    juce::CachedValue<ColoredScaleDescription> zones;
};

// Makes bars that each own a look bound to the colour setting.
std::unique_ptr<BarMeterCollection::AbstractFactory> getFactory (const ZoneSettings& settings);
} // namespace StandardMutable
} // namespace BarMeterView
} // namespace Styles
