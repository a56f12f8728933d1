/*
 * Builds the loudness views' scales from the active profile's integrated-loudness reference and
 * four window settings, then hands each attached view the scale that suits its kind. computeScales
 * is static and reads no state. It places the reference at a quantised position on the bar, steps
 * the bar and grid from it, and in relative mode shifts every scale so the reference reads 0.
 * update computes once, then walks the views, applying the reference transform, grid mark
 * converters and colour zones. A watched setting change or a profile switch reruns it for all
 * views.
 */
#include "views/LoudnessViewScaleController.h"

#include "engine/StateKeys.h"
#include "processor/PluginProcessor.h"
#include "toolkit/DebugOutput.h"
#include "views/ApplyReferenceAndRoundTransformation.h"
#include "views/BarMeterGridView.h"
#include "views/BaseNumericView.h"
#include "views/GridMarkConverterOwner.h"
#include "views/PeerInterface.h"
#include "views/StandardBarMeterView.h"

#include <cfenv>
#include <cmath>

namespace
{
namespace Keys = StateKeys::Window;

// Moves every value of the scale by delta and replaces its label.
vantor::ScaleDescription shifted (const vantor::ScaleDescription& scale, float delta,
                                  const std::string& label)
{
    return scale.withOffset (delta).withLabel (label);
}

// The scale's own reference point and steps; the label survives the rebuild.
vantor::ScaleDescription stepped (const vantor::ScaleDescription& scale, float reference, float position,
                                  float step)
{
    return scale.withReferenceAndStep ({reference, position}, step).withLabel (scale.getLabel());
}

// Used when the reference falls outside the bar: steps from a point a third of the span below the
// top, rounded to whole units. A span of 27 puts it 9 below the top, and a span of 54 puts it 18
// below.
vantor::ScaleDescription steppedFromTop (const vantor::ScaleDescription& scale, float position, float step)
{
    const auto span = scale.getEndValue() - scale.getStartValue();
    const auto reference = scale.getValueForPosition (1.0f) - (float)std::lround (0.333 * span);
    return stepped (scale, reference, position, step);
}

// An absent property counts as false.
bool isFlag (const juce::ValueTree& tree, const juce::Identifier& key)
{
    return (bool)tree.getProperty (key, false);
}

float readPosition (const juce::ValueTree& tree)
{
    const auto value = tree.getProperty (Keys::relativePositionOfReferenceValueInBargraph(), 0.7);
    const auto position = (float)(double)value;
    // A missing position defaults to 0.7, and a non-finite one falls back to it too.
    return std::isfinite (position) ? position : 0.7f;
}
} // namespace

LoudnessViewScaleController::LoudnessViewScaleController (PeerInterface& editor)
    : LoudnessViewScaleController (editor.getProcessor().getProfileManager(), editor.getUiTree())
{
}

LoudnessViewScaleController::LoudnessViewScaleController (Processing::ProfileManager& profiles,
                                                          const juce::ValueTree& uiTree)
    : profileManager (profiles), settings (uiTree)
{
    // A change to any of these four settings brings all views up to date.
    for (const auto* key :
         {&Keys::loudnessScaleWideMode(), &Keys::loudnessScaleFullScale(),
          &Keys::relativePositionOfReferenceValueInBargraph(), &Keys::barMeterLoudnessColorDescription()})
        watchProperty (settings, *key);
    profileManager.profileSwitchedCallbacks.emplace_back ([this] { updateAll(); }, hook);
}

LoudnessViewScaleController::~LoudnessViewScaleController() = default;

double LoudnessViewScaleController::quantiseReferencePosition (float referencePosition, bool wide)
{
    const auto p = juce::jlimit (0.0, 1.0, (double)referencePosition);
    // Ties to even (the default rounding mode).
    const auto q = std::nearbyint (p * 100.0);
    const double m = wide ? 2.0 : 1.0;
    const auto ninth = (3.0 * m) / (27.0 * m) * 100.0;
    // Clamps to [0, 1], rounds to whole percent with ties to even (0.125 becomes 12), then rounds
    // down to a multiple of 100/9 percent. For 0.7: q = 70, 70 / 11.11 is 6.3, floor gives 6, so
    // the result is 0.6667. The last clamp keeps it within [0, 1].
    return juce::jlimit (0.0, 1.0, std::floor (q / ninth) * ninth / 100.0);
}

LoudnessViewScaleController::Scales
LoudnessViewScaleController::computeScales (const Processing::Profile& profile, bool wide, bool fullScale,
                                            float referencePosition, const ColoredScaleDescription& colours)
{
    const auto& integrated = profile.getValue (RealtimeParameterIdentifiers::integratedLoudness());
    const auto reference = integrated.scaleRelative.value;
    const auto& relativeLabel = integrated.scaleRelative.unitLabel;
    const auto& label = integrated.scale.getLabel();

    const auto h = (float)quantiseReferencePosition (referencePosition, wide);
    const auto span = wide ? 54.0f : 27.0f;
    juce::Array<vantor::ScaleDescription::Point> ends;
    // The bar's ends put the reference at position h. With a reference of -23, h of 0.6667 and
    // span 27, the bar runs from -41 to -14; the wide span of 54 gives -59 to -5.
    ends.add ({reference - h * span, 0.0f});
    ends.add ({reference + (1.0f - h) * span, 1.0f});
    auto bar = vantor::ScaleDescription (ends).withLabel (label);
    auto grid = bar;

    // Bar marks fall every 3 units, or 6 when wide. Grids use 6 (12 when wide) when stepped from
    // the reference, otherwise the bar's step.
    const auto barStep = wide ? 6.0f : 3.0f;
    if (bar.getStartValue() <= reference && reference <= bar.getEndValue())
    {
        bar = stepped (bar, reference, h, barStep);
        grid = stepped (grid, reference, h, wide ? 12.0f : 6.0f);
    }
    else
    {
        bar = steppedFromTop (bar, h, barStep);
        grid = steppedFromTop (grid, h, barStep);
    }

    auto colourScale = colours.getScale();
    juce::Array<vantor::ScaleDescription::Point> numericEnds;
    // Numeric views always span -100 to 6 before any shift, whatever the bar mode.
    numericEnds.add ({-100.0f, 0.0f});
    numericEnds.add ({6.0f, 1.0f});
    auto numeric = vantor::ScaleDescription (numericEnds).withLabel (label);

    if (!fullScale)
    {
        // Relative mode subtracts the reference from every scale so the reference reads 0, and
        // switches to the relative unit label. The -41 to -14 bar becomes -18 to 9.
        bar = shifted (bar, -reference, relativeLabel);
        grid = shifted (grid, -reference, relativeLabel);
        colourScale = shifted (colourScale, -reference, relativeLabel);
        numeric = shifted (numeric, -reference, relativeLabel);
    }

    Scales scales;
    scales.bar = bar;
    scales.grid = grid;
    scales.colours = colourScale;
    scales.numeric = numeric;
    // In relative mode each shown value also has the reference subtracted, and the grids mark 0.
    // Full scale leaves values as they are and marks the absolute reference.
    scales.referenceTransform = fullScale ? 0.0f : -reference;
    scales.converterReference = fullScale ? reference : 0.0f;
    return scales;
}

void LoudnessViewScaleController::update (const ViewList& views)
{
    Scales scales;
    // Reading the colours or computing the scales may throw. A failure returns before any view is
    // touched, so the views keep their last scales.
    try
    {
        const auto colours = juce::VariantConverter<ColoredScaleDescription>::fromVar (
            settings.getProperty (Keys::barMeterLoudnessColorDescription()));
        scales = computeScales (
            profileManager.getActiveProfile(), isFlag (settings, Keys::loudnessScaleWideMode()),
            isFlag (settings, Keys::loudnessScaleFullScale()), readPosition (settings), colours);
    }
    catch (const std::exception& e)
    {
        // An incomplete profile: say so and leave the views as they are.
        vantor::writeDebugOutput ("LoudnessViewScaleController: " + juce::String (e.what()));
        return;
    }

    for (const auto& reference : views)
    {
        // Views that are gone or are not component views are skipped.
        auto* view = dynamic_cast<ComponentView*> (reference.get());
        if (view == nullptr)
            continue;

        auto* converterOwner = dynamic_cast<GridMarkConverterOwner*> (view);
        // A grid's time is never shifted by the reference level.
        std::vector<AbstractView::ViewableId> excluded;
        // Every view gets the reference transform, except that a converter owner's reference time
        // id is left out of it.
        if (converterOwner != nullptr)
            excluded.push_back (converterOwner->getReferenceTimeId());
        ApplyReferenceAndRoundTransformation::applyTo (*view, scales.referenceTransform,
                                                       std::move (excluded));

        // Bar grids take the bar scale and a converter built with 50. Other converter owners take
        // the grid scale and one built with 100. The bar grid test comes first, so it decides for
        // a view that matches both.
        if (auto* barGrid = dynamic_cast<BarMeterGridView*> (view))
        {
            barGrid->setGridMarkConverter (std::make_unique<ScaleToScaleMarksWithReferenceAndHotZone> (
                scales.converterReference, 0.0f, 0.0f, 50, view));
            view->setScaleDescription (scales.bar);
        }
        else if (converterOwner != nullptr)
        {
            view->setScaleDescription (scales.grid);
            converterOwner->setGridMarkConverter (std::make_unique<ScaleToScaleMarksWithReferenceAndHotZone> (
                scales.converterReference, 0.0f, 0.0f, 100, view));
        }
        else if (auto* bar = dynamic_cast<StandardBarMeterView*> (view))
        {
            // Boundaries are cleared first so repeated updates do not pile them up. Only the
            // colour scale's inner points become boundaries, each at its position on the bar, so
            // four points give two boundaries.
            bar->clearZoneBoundaries();
            for (int i = 1; i + 1 < scales.colours.getNumPoints(); ++i)
                bar->addZoneBoundary (
                    scales.bar.getPositionForValue (scales.colours.getPoint (i).value, true));
            view->setScaleDescription (scales.bar);
        }
        else if (dynamic_cast<BaseNumericView*> (view) != nullptr)
            view->setScaleDescription (scales.numeric);
        else
            view->setScaleDescription (scales.bar);

        // Every attached component view, whichever branch ran, is told its look has changed.
        view->sendLookAndFeelChange();
    }
}
