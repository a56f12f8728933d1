/*
 * Configures the true-peak views. update reads the active profile's true-peak maximum. Then, for
 * each attached ComponentView, it resends the look-and-feel, sets the fixed dBTP scale and
 * absolute 0.1 dB rounding, and adds settings by type: grid marks around the hot zone for grids,
 * colour zone boundaries for bars, pixel snapping for snapping layers. The constructor hooks
 * updateAll to the colour setting, the measurement state and both profile callback lists, and the
 * destructor stops the state watcher.
 */
#include "views/TruePeakViewController.h"

#include "engine/StateKeys.h"
#include "processor/PluginProcessor.h"
#include "toolkit/DebugOutput.h"
#include "views/ApplyReferenceAndRoundTransformation.h"
#include "views/BarMeterGridView.h"
#include "views/PeerInterface.h"
#include "views/PixelSnappingView.h"
#include "views/StandardBarMeterView.h"

namespace
{
constexpr float scaleBottom = -54.0f;
constexpr float scaleTop = 6.0f;
} // namespace

TruePeakViewController::TruePeakViewController (PeerInterface& editor)
    : TruePeakViewController (editor.getProcessor().getProfileManager(),
                              editor.getProcessor().getRealtimeParameters(), editor.getUiTree())
{
}

TruePeakViewController::TruePeakViewController (Processing::ProfileManager& profiles,
                                                Audio::RealtimeParameters& values,
                                                const juce::ValueTree& uiTree)
    : profileManager (profiles), measurementState (values.measurementState)
{
    // referTo needs a non-const tree. A juce::ValueTree copy shares the same underlying data.
    auto tree = uiTree;
    colourDescription.referTo (tree, StateKeys::Window::barMeterTruePeakColorDescription(), nullptr);
    watchProperty (colourDescription);
    // Notifying at once runs the first update right after construction.
    stateWatcher.addParameter (
        measurementState, [this] (const auto&) { updateAll(); }, true, pollRateHz);
    profileManager.profileSwitchedCallbacks.emplace_back ([this] { updateAll(); }, hook);
    profileManager.profileChangedCallbacks.emplace_back ([this] { updateAll(); }, hook);
}

TruePeakViewController::~TruePeakViewController()
{
    stateWatcher.stop();
}

vantor::ScaleDescription TruePeakViewController::createTruePeakScale()
{
    return vantor::ScaleDescription (scaleBottom, scaleTop)
        .withLabel ("dBTP")
        .withReferenceAndStep ({0.0f, 0.9f}, 6.0f)
        .withLabel ("dBTP");
}

juce::Range<float> TruePeakViewController::computeHotZone (float target)
{
    // A target of -1 gives -7 … +5, and a target of 3 gives -3 … +6, cut at the scale top. A
    // target of -70 gives -54 … -54, since end never falls below start.
    const auto start = juce::jmax (scaleBottom, target - 6.0f);
    const auto end = juce::jmax (start, juce::jmin (scaleTop, target + 6.0f));
    return {start, end};
}

void TruePeakViewController::update (const ViewList& views)
{
    float target = 0.0f;
    try
    {
        target =
            profileManager.getActiveProfile().getValue (RealtimeParameterIdentifiers::maxTruePeak()).value;
    }
    catch (const std::exception& e)
    {
        // An incomplete profile: say so and leave the views as they are.
        vantor::writeDebugOutput ("TruePeakViewController: " + juce::String (e.what()));
        return;
    }

    const auto colours = colourDescription.get();
    const auto scale = createTruePeakScale();
    const auto hotZone = computeHotZone (target);
    // Pixel snapping is switched on only while not measuring.
    const auto snap = measurementState.get() != Audio::RealtimeParameters::measuring;

    for (const auto& reference : views)
    {
        auto* view = dynamic_cast<ComponentView*> (reference.get());
        if (view == nullptr)
            continue;

        view->sendLookAndFeelChange();
        view->setScaleDescription (scale);

        // True-peak values are shown absolute, rounded to 0.1 dB.
        ApplyReferenceAndRoundTransformation::applyTo (*view, 0.0f);

        if (auto* grid = dynamic_cast<BarMeterGridView*> (view))
        {
            grid->setGridMarkConverter (std::make_unique<ScaleToScaleMarksWithReferenceAndHotZone> (
                target, hotZone.getStart(), hotZone.getEnd(), 50, view));
            grid->scaleDescriptionChanged();
            // The reference mark takes the last colour of the colour description, if it has any.
            if (!colours.getColours().empty())
                grid->setColour (BarMeterGridView::referenceMarkColourId, colours.getColours().back());
        }
        else if (auto* bar = dynamic_cast<StandardBarMeterView*> (view))
        {
            bar->clearZoneBoundaries();
            const auto& zones = colours.getScale();
            // The first and last points of the colour scale are skipped; the 0 and 1 from
            // clearZoneBoundaries bound the outer zones. Each inner point's value is mapped to its
            // position on the true-peak scale.
            for (int i = 1; i + 1 < zones.getNumPoints(); ++i)
                bar->addZoneBoundary (scale.getPositionForValue (zones.getPoint (i).value, true));
        }
        else if (auto* layer = dynamic_cast<PixelSnappingView*> (view))
            layer->setSnapToPixels (snap);
    }
}
