/*
 * Fill styles for three bar meter looks, plus gradient helpers. Range uses fixed colours on one
 * look shared by all its views. Integrated and StandardMutable read colour zones from a value-tree
 * property through a CachedValue, so each fill follows the stored setting when it is asked for.
 * Both build a bottom-to-top gradient with hard stops at the view's zone boundaries and hand it to
 * shadeGradient together with the positions of the first two boundary values. StandardMutable also
 * shifts its zones by an offset taken from the view's transforms, and its factory gives each bar a
 * look of its own.
 */
#include "views/BarMeterViewLooks.h"

#include "toolkit/OwnedLookAndFeel.h"
#include "toolkit/StyleFunctions.h"

#include <cmath>

namespace Styles
{
namespace
{
const juce::Colour needleGrey (0xff9aa1b5);
const juce::Colour meterBackground (0xff171b21);
// The id under which a view's transforms give the offset of its zones.
const juce::Identifier offsetId ("dummy");

// With nothing stored at the property the cached value yields defaultZones; the null undo manager
// keeps changes out of any undo history.
void bindZones (juce::CachedValue<ColoredScaleDescription>& zones, const BarMeterView::ZoneSettings& settings)
{
    auto tree = settings.place.tree;
    zones.referTo (tree, settings.place.property, nullptr, settings.defaultZones);
}

// Runs the value through the view's transforms for that id, then maps it to a position on the
// view's scale.
float positionOf (const StandardBarMeterView& view, const juce::Identifier& id, float value)
{
    const auto transformed = (float)(double)view.applyValueTransforms (&id, juce::var ((double)value));
    return view.getScaleDescription().getPositionForValue (transformed, false);
}
} // namespace

juce::ColourGradient createBottomToTopGradient (float height)
{
    juce::ColourGradient gradient;
    // The first point sits at the bottom, so gradient proportion 0 is the bottom edge and 1 is the
    // top.
    gradient.point1 = {0.0f, height};
    gradient.point2 = {0.0f, 0.0f};
    gradient.isRadial = false;
    return gradient;
}

float zoneBoundaryValue (const vantor::ScaleDescription& scale, int index)
{
    return index < scale.getNumPoints() ? scale.getPoint (index).value : 0.0f;
}

void buildColourGradientFromZones (juce::ColourGradient& gradient, const std::vector<float>& positions,
                                   const ColoredScaleDescription& zones,
                                   const vantor::ScaleDescription& scale)
{
    // Starts at ARGB 0, so the first position gets only one stop; a zone whose colour is itself
    // ARGB 0 also counts as no colour so far.
    juce::Colour current;
    for (const auto x : positions)
    {
        if (current.getARGB() != 0)
            gradient.addColour (x, current);
        // The value is rounded to hundredths before lookup, for example -23.456 becomes -23.46.
        const auto value = std::round (scale.getValueForPosition (x) * 100.0f) * 0.01f;
        current = zones.getColourForValue (value);
        gradient.addColour (x, current);
    }
}

namespace BarMeterView
{
namespace Range
{
juce::FillType LookAndFeel::getBarFill (const StandardBarMeterView&)
{
    return darkenColour (needleGrey);
}

juce::FillType LookAndFeel::getBackgroundFill (const StandardBarMeterView&)
{
    return juce::Colours::transparentBlack;
}

juce::FillType LookAndFeel::getNeedleFill (const StandardBarMeterView&)
{
    return needleGrey;
}

std::unique_ptr<StandardBarMeterView> createView()
{
    // Built on first call and kept until exit; views only point at it and don't own it.
    static LookAndFeel shared;
    auto view = std::make_unique<StandardBarMeterView>();
    view->setLookAndFeel (&shared);
    return view;
}
} // namespace Range

namespace Integrated
{
LookAndFeel::LookAndFeel (const ZoneSettings& settings)
{
    bindZones (zones, settings);
}

juce::FillType LookAndFeel::getBarFill (const StandardBarMeterView&)
{
    return darkenColour (needleGrey);
}

juce::FillType LookAndFeel::getBackgroundFill (const StandardBarMeterView&)
{
    return juce::Colours::transparentBlack;
}

juce::FillType LookAndFeel::getNeedleFill (const StandardBarMeterView& view)
{
    // A copy taken per call, so a changed setting shows on the next paint.
    const ColoredScaleDescription description = zones.get();
    const auto& colours = description.getColours();
    auto gradient = createBottomToTopGradient ((float)view.getViewHeight());
    const auto& boundaries = view.getZoneBoundaries();
    // A zone without a colour of its own (a short stored list) takes the last one; no colours at
    // all leave clear stops.
    const auto colourOfZone = [&colours] (size_t k) {
        return colours.empty() ? juce::Colours::transparentBlack
                               : colours[juce::jmin (k, colours.size() - 1)];
    };
    // Example with boundaries 0, 0.5 and 1 and colours green and red: green at 0, green and red at
    // 0.5, red at 1, where the second stop is dropped because both the colours and the boundaries
    // have run out.
    for (size_t k = 0; k < boundaries.size(); ++k)
    {
        if (k > 0)
            gradient.addColour (boundaries[k], colourOfZone (k - 1));
        if (k < colours.size() || k + 1 < boundaries.size())
            gradient.addColour (boundaries[k], colourOfZone (k));
    }
    const auto& id = StandardBarMeterView::ViewableIDs::barMax;
    // The two boundary values go through the view's barMax transforms before they become
    // positions.
    const auto a = positionOf (view, id, zoneBoundaryValue (description.getScale(), 1));
    const auto b = positionOf (view, id, zoneBoundaryValue (description.getScale(), 0));
    return shadeGradient (gradient, a, b);
}

std::unique_ptr<StandardBarMeterView> createView (const ZoneSettings& settings)
{
    auto view = std::make_unique<StandardBarMeterView>();
    // Unlike Range, each view here owns its own look.
    vantor::setOwnedLookAndFeel (*view, std::make_unique<LookAndFeel> (settings));
    return view;
}
} // namespace Integrated

namespace StandardMutable
{
LookAndFeel::LookAndFeel (const ZoneSettings& settings)
{
    bindZones (zones, settings);
}

void LookAndFeel::create (std::unique_ptr<LookAndFeel>& out, const ZoneSettings& settings)
{
    // Replaces, and so destroys, any look already held in out.
    out = std::make_unique<LookAndFeel> (settings);
}

juce::FillType LookAndFeel::getBarFill (const StandardBarMeterView& view)
{
    const ColoredScaleDescription description = zones.get();
    // The shift is whatever the view's transforms for offsetId make of 0.
    const auto offset = (float)(double)view.applyValueTransforms (&offsetId, juce::var (0.0));
    const ColoredScaleDescription shifted (description.getScale().withOffset (offset),
                                           description.getColours());
    auto gradient = createBottomToTopGradient ((float)view.getViewHeight());
    buildColourGradientFromZones (gradient, view.getZoneBoundaries(), shifted, view.getScaleDescription());
    const auto& scale = view.getScaleDescription();
    // Unlike the Integrated needles, these positions use the view's scale directly, with no
    // transforms.
    const auto a = scale.getPositionForValue (zoneBoundaryValue (shifted.getScale(), 1), false);
    const auto b = scale.getPositionForValue (zoneBoundaryValue (shifted.getScale(), 0), false);
    return shadeGradient (gradient, a, b);
}

juce::FillType LookAndFeel::getBackgroundFill (const StandardBarMeterView&)
{
    return meterBackground;
}

juce::FillType LookAndFeel::getNeedleFill (const StandardBarMeterView& view)
{
    // Recomputed on every call, so needles always match the bar's zones.
    return getBarFill (view);
}

namespace
{
class Factory : public BarMeterCollection::AbstractFactory
{
public:
    explicit Factory (const ZoneSettings& settingsToUse) : settings (settingsToUse) {}

    // Name and width are ignored; every view gets a fresh look built from the stored settings
    // copy.
    std::unique_ptr<ComponentView> createView (const juce::String&, int) override
    {
        auto view = std::make_unique<StandardBarMeterView>();
        std::unique_ptr<LookAndFeel> look;
        LookAndFeel::create (look, settings);
        vantor::setOwnedLookAndFeel (*view, std::move (look));
        return view;
    }

private:
    ZoneSettings settings;
};
} // namespace

std::unique_ptr<BarMeterCollection::AbstractFactory> getFactory (const ZoneSettings& settings)
{
    return std::make_unique<Factory> (settings);
}
} // namespace StandardMutable
} // namespace BarMeterView
} // namespace Styles
