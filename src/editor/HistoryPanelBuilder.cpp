/*
 * Builds the window's history panel from a Parts bundle: the layers of the history view and its
 * overview, the loudness-range bar, two combo boxes and the row of layer toggles. build checks the
 * required pointers, empties both views and then runs the helpers in a fixed order. The inspection
 * layer comes after the main layers because it looks those layers up by name. Layer visibility
 * flags and colour descriptions are read from properties of parts.uiTree. Listeners and looks are
 * handed to the layers they serve, so deleting a layer also drops what was tied to it.
 */
#include "editor/HistoryPanelBuilder.h"

#include "editor/CommandIds.h"
#include "editor/UIConstants.h"
#include "engine/LoudnessMeasuringWithHistoryUnit.h"
#include "engine/TruePeakMeasuringWithHistoryUnit.h"
#include "history/GridLayer.h"
#include "history/HistoryItemLooks.h"
#include "history/HistoryScales.h"
#include "history/InspectionLayer.h"
#include "history/LayeredTimeLineView.h"
#include "history/LayeredTimeLineViewRefresher.h"
#include "history/LoudnessInstantaneousValueProvider.h"
#include "history/LoudnessInstantaneousValueVarianceProvider.h"
#include "history/NotMeasuredTimeRegionsProvider.h"
#include "history/PrerollTimeRegionProvider.h"
#include "history/TimeBasedRangeLayer.h"
#include "history/TimeBasedValueLayer.h"
#include "history/TimeInvariantValueLayer.h"
#include "history/TimePositionLayer.h"
#include "history/TimeRegionsLayer.h"
#include "history/TruePeakLayer.h"
#include "history/TruePeakOverValueProvider.h"
#include "history/ViewPortLayer.h"
#include "processor/PluginProcessor.h"
#include "profiles/ProfileManager.h"
#include "profiles/ProfileManagerChangeListener.h"
#include "toolkit/ComponentOwnedObjectDeleteHelper.h"
#include "toolkit/EventOnComponentMouseActivity.h"
#include "toolkit/OwnedLookAndFeel.h"
#include "toolkit/Section.h"
#include "toolkit/StyleFunctions.h"
#include "views/BarMeterViewLooks.h"
#include "views/ComponentViewControllerBase.h"
#include "views/RealtimeParameterChangeListener.h"
#include "views/RealtimeWiring.h"
#include "views/StandardBarMeterView.h"

#include <tuple>

namespace HistoryPanelBuilder
{
namespace
{
namespace Layers = StateKeys::HistoryLayers;
namespace Keys = StateKeys::Window;
namespace Ids = RealtimeParameterIdentifiers;
using Layer = LayeredTimeLineView::LayerBaseView;

// The overview always shows a 54 dB span with -23 at two thirds of its height.
constexpr float overviewReferenceLevel = -23.0f;
constexpr float overviewReferencePosition = 0.7f;

// Pairs the panel's UI tree with a key. The visibility bindings and the colour-description looks
// all reach their tree property through this.
ValueTreeProperty placeOf (const Parts& parts, const juce::Identifier& key)
{
    return {parts.uiTree, key};
}

// A Parts without a scale or true-peak controller still builds every layer; the layers are just
// not attached to any controller.
void attachTo (ComponentViewControllerBase* controller, ComponentView& view)
{
    if (controller != nullptr)
        controller->attach (view);
}

// Both grid layers of the history view take these colours, so the line-only grid and the
// label-only grid match.
void colourGrid (GridLayer& grid)
{
    grid.setColour (GridLayer::lineColourId, juce::Colour (gridLineColour));
    grid.setColour (GridLayer::labelTextColourId, juce::Colour (gridTextColour));
    grid.setColour (GridLayer::labelBackgroundColourId, juce::Colour (labelBackgroundColour));
}

// Adds the layer and, when it has a flag, binds it and applies the flag's current value: a rebuilt
// layer must not show while its flag says it is switched off. A flag not stored yet leaves the
// layer shown.
Layer* addLayer (const Parts& parts, LayeredTimeLineView& view, std::unique_ptr<Layer> layer,
                 const juce::Identifier* flag = nullptr)
{
    // Keep a raw pointer before the unique_ptr moves into the view. The view owns the layer from
    // then on, and the returned pointer is valid only while the view keeps it.
    auto* added = layer.get();
    if (flag != nullptr)
        bindLayerVisibility (view, *added, placeOf (parts, *flag));
    view.addLayer (std::move (layer));
    // setLayerVisible finds the layer by name, so it can only run after addLayer. The stored
    // property is cast to bool.
    if (flag != nullptr && parts.uiTree.hasProperty (*flag))
        view.setLayerVisible (added->getName().toString(), (bool)parts.uiTree.getProperty (*flag));
    return added;
}

// Wraps a provider in a time-regions layer and gives it its own look-and-feel, which fills regions
// with the given ARGB value. The not-measured and pre-roll regions are both built this way.
std::unique_ptr<Layer> makeRegions (const juce::Identifier& name,
                                    std::unique_ptr<TimeRegionsLayer::DataProvider> provider,
                                    juce::uint32 colour)
{
    auto layer = std::make_unique<TimeRegionsLayer> (name, std::move (provider));
    vantor::setOwnedLookAndFeel (
        *layer, std::make_unique<Styles::History::TimeRegionItem::LookAndFeel> (juce::Colour (colour)));
    return layer;
}

// The threshold of the true-peak overs follows the active profile's maximum true peak. A profile
// without one leaves the threshold where it was.
void followProfileThreshold (Audio::PluginProcessor& processor, LayeredTimeLineView& view, Layer& layer)
{
    // The listener may fire after the view or the layer has been deleted, so it captures
    // SafePointers and returns early once either is gone.
    juce::Component::SafePointer<LayeredTimeLineView> weakView (&view);
    juce::Component::SafePointer<Layer> weakLayer (&layer);
    auto* manager = &processor.getProfileManager();
    auto listener = std::make_unique<Processing::ProfileManagerChangeListener> (
        *manager,
        [weakView, weakLayer, manager] (Processing::ProfileManagerChangeListener::ChangeType)
        {
            if (weakView == nullptr || weakLayer == nullptr)
                return;
            // The layer is looked up by name in the captured view on every change, not taken from
            // weakLayer. The view passed in decides which true-peak layer is updated.
            auto* truePeak = dynamic_cast<TruePeakLayer*> (weakView->findLayer (Layers::truepeak()));
            if (truePeak == nullptr)
                return;
            auto* provider = dynamic_cast<TruePeakOverValueProvider*> (truePeak->getProvider().get());
            const auto& profile = manager->getActiveProfile();
            if (provider == nullptr || !profile.hasValue (Ids::maxTruePeak()))
                return;
            // The threshold is only set here, when the profile manager reports a change.
            // requestUpdate makes the layer draw again with the new threshold.
            provider->setThreshold (profile.getValue (Ids::maxTruePeak()).value);
            truePeak->requestUpdate();
        });
    // The delete helper ties the listener's lifetime to the layer, so the subscription ends when a
    // rebuild removes the layer.
    vantor::ComponentOwnedObjectDeleteHelper<Processing::ProfileManagerChangeListener>::create (
        layer, std::move (listener), true);
}

// Returns nullptr when the processor has no true-peak unit, and every caller tests the result
// before adding it.
std::unique_ptr<Layer> makeTruePeak (const Parts& parts, LayeredTimeLineView& view, juce::uint32 background)
{
    auto* unit = parts.processor->getTruePeakUnit();
    if (unit == nullptr)
        return nullptr;
    auto layer = std::make_unique<TruePeakLayer> (Layers::truepeak(),
                                                  std::make_unique<TruePeakOverValueProvider> (*unit));
    vantor::setOwnedLookAndFeel (
        *layer, std::make_unique<
                    Styles::History::TimeBasedValueItem::SingleColorFromColoredScaleDescriptionLookAndFeel> (
                    placeOf (parts, Keys::barMeterTruePeakColorDescription()), 0,
                    [] (const ColoredScaleDescription& zones) {
                        // Takes the last colour of the true-peak zone description. An empty
                        // description yields transparent black rather than reading past an empty
                        // vector.
                        return zones.getColours().empty() ? juce::Colours::transparentBlack
                                                          : zones.getColours().back();
                    }));
    // The history passes its panel background here; the overview passes 0x00000000, a fully
    // transparent colour.
    layer->setColour (TruePeakLayer::backgroundColourId, juce::Colour (background));
    attachTo (parts.truePeakController, *layer);
    followProfileThreshold (*parts.processor, view, *layer);
    return layer;
}

// Both views get this white play-head line.
std::unique_ptr<Layer> makeTimePosition()
{
    auto layer = std::make_unique<TimePositionLayer> (Layers::playHeadPosition());
    layer->setColour (TimePositionLayer::lineColourId, juce::Colours::white);
    return layer;
}

// The integrated line shows the integrated loudness, or the dialogue loudness while that is the one
// judged, with the shown value's short name as its label.
void followIntegratedValue (Audio::PluginProcessor& processor, TimeInvariantValueLayer& layer)
{
    // The processor's parameter block and profile manager are captured by pointer and the layer by
    // SafePointer. A callback arriving after the layer is gone then does nothing.
    auto* values = &processor.getRealtimeParameters();
    auto* manager = &processor.getProfileManager();
    juce::Component::SafePointer<TimeInvariantValueLayer> target (&layer);
    followDialogueChoice (
        layer, values->dialogRatio, {&values->dialogLoudness, &values->integratedLoudness}, *manager,
        [values, manager, target]
        {
            if (target == nullptr)
                return;
            // The lambda reads the ratio and both loudness parameters on every call, so it gives
            // the same result whichever of them triggered it.
            const auto& shown = chooseDialogueAwareValue (values->dialogRatio, values->integratedLoudness,
                                                          values->dialogLoudness, *manager);
            target->setValue (&TimeInvariantValueLayer::ViewableIDs::horizontalLine, (double)shown.get());
            // The label is the chosen parameter's shortest name, so it changes together with the
            // line when the choice switches between integrated and dialogue loudness.
            target->setValue (&TimeInvariantValueLayer::ViewableIDs::label,
                              shown.identifier.getShortestName());
        });
}

// Adds the history view's layers in a fixed sequence. A missing momentary unit drops the
// not-measured regions, the variance and the momentary curve. A missing short-term unit drops the
// short-term curve. The pre-roll regions, both grids, the integrated line and the play head are
// always added.
void addMainLayers (Parts& parts)
{
    auto& view = *parts.historyView;
    auto& processor = *parts.processor;
    auto* momentaryUnit = processor.getIntegratedMomentaryUnit();
    auto* shortTermUnit = processor.getRangeShortTermUnit();

    if (momentaryUnit != nullptr)
        addLayer (parts, view,
                  makeRegions (Layers::notMeasuredRegions(),
                               std::make_unique<NotMeasuredTimeRegionsProvider> (*momentaryUnit),
                               notMeasuredColour));
    addLayer (parts, view,
              makeRegions (Layers::preFillTimePosition(),
                           std::make_unique<PrerollTimeRegionProvider> (processor), preRollColour));
    {
        // First grid: lines only. Both label kinds are hidden here and drawn by the second grid
        // added near the end.
        auto grid = std::make_unique<GridLayer> (Layers::gridHidingTimeLabels());
        colourGrid (*grid);
        grid->setValue (&GridLayer::ViewableIDs::hideTimeLabels, true);
        grid->setValue (&GridLayer::ViewableIDs::hideScaleLabels, true);
        attachTo (parts.scaleController, *grid);
        addLayer (parts, view, std::move (grid));
    }
    if (momentaryUnit != nullptr)
    {
        // Variance is derived from momentary values: the variance provider wraps a momentary value
        // provider built on the same unit.
        auto variance = std::make_unique<TimeBasedRangeLayer> (
            Layers::variance(), std::make_unique<LoudnessInstantaneousValueVarianceProvider> (
                                    std::make_unique<LoudnessInstantaneousValueProvider> (*momentaryUnit)));
        vantor::setOwnedLookAndFeel (*variance,
                                     std::make_unique<Styles::History::TimeBasedRangeItem::LookAndFeel>());
        attachTo (parts.scaleController, *variance);
        addLayer (parts, view, std::move (variance), &Keys::showHistoryLayerLoudnessVariance());
    }
    // Curve colours come from the loudness zone description in the tree. The momentary curve
    // passes mutedBrightness 0.5 and the short-term curve 1.0.
    const auto addCurve = [&] (const juce::Identifier& name, Audio::LoudnessMeasuringWithHistoryUnit* unit,
                               float mutedBrightness, const juce::Identifier& flag)
    {
        if (unit == nullptr)
            return;
        auto curve = std::make_unique<TimeBasedValueLayer> (
            name, std::make_unique<LoudnessInstantaneousValueProvider> (*unit));
        vantor::setOwnedLookAndFeel (
            *curve, std::make_unique<Styles::History::TimeBasedValueItem::LookAndFeel> (
                        placeOf (parts, Keys::barMeterLoudnessColorDescription()), 1, mutedBrightness));
        curve->setPointMarkerMode (TimeBasedValueLayer::dotsWhenSparse);
        attachTo (parts.scaleController, *curve);
        addLayer (parts, view, std::move (curve), &flag);
    };
    addCurve (Layers::momentary(), momentaryUnit, 0.5f, Keys::showHistoryLayerMomentaryLoudness());
    addCurve (Layers::shorterm(), shortTermUnit, 1.0f, Keys::showHistoryLayerShortTermLoudness());
    {
        auto integrated = std::make_unique<TimeInvariantValueLayer> (Layers::integrated());
        integrated->setColour (TimeInvariantValueLayer::labelBackgroundColourId,
                               juce::Colour (labelBackgroundColour));
        attachTo (parts.scaleController, *integrated);
        followIntegratedValue (processor, *integrated);
        // Zone colouring of the integrated line is optional; without the callback the line keeps
        // its layer's own colours.
        if (parts.colourIntegratedLine)
            parts.colourIntegratedLine (*integrated);
        addLayer (parts, view, std::move (integrated), &Keys::showHistoryLayerIntegratedLoudness());
    }
    if (auto truePeak = makeTruePeak (parts, view, backgroundColour))
    {
        addLayer (parts, view, std::move (truePeak), &Keys::showHistoryLayerTruePeak());
        // Pins the true-peak strip to the top edge at full parent width. For example, a parent 800
        // wide gives the rectangle (0, 0, 800, truePeakStripHeight).
        view.setLayerBoundsFunction (
            Layers::truepeak(), [] (const Layer& layer)
            { return juce::Rectangle<int> (0, 0, layer.getParentWidth(), truePeakStripHeight); });
    }
    addLayer (parts, view, makeTimePosition());
    {
        // Second grid: the lines are hidden and both time and scale labels are shown.
        auto grid = std::make_unique<GridLayer> (Layers::gridTimeLabelsOnly());
        colourGrid (*grid);
        grid->setValue (&GridLayer::ViewableIDs::hideGrid, true);
        grid->setValue (&GridLayer::ViewableIDs::hideScaleLabels, false);
        grid->setValue (&GridLayer::ViewableIDs::hideTimeLabels, false);
        attachTo (parts.scaleController, *grid);
        addLayer (parts, view, std::move (grid));
    }
}

// Builds the hover cursor that reads values from the short-term, momentary and true-peak layers. A
// layer that was not built has no data source and is simply skipped. The cursor's time follows the
// host-time parameter.
void addInspectionLayer (Parts& parts)
{
    auto& view = *parts.historyView;
    auto inspection = std::make_unique<InspectionLayer> (Layers::inspection().toString());
    inspection->setColour (InspectionLayer::cursorColourId, juce::Colour (inspectionCursorColour));
    const auto addSource = [&] (const juce::Identifier& layerName, const std::string& label, double value)
    {
        if (auto* source = view.findInspectionDataSource (layerName))
            inspection->addDataSource (source, label, value);
    };
    addSource (Layers::shorterm(), "S", 0.0);
    addSource (Layers::momentary(), "M", 0.0);
    // The third argument differs only for true peak, 0.05 against 0.0 for the loudness curves.
    addSource (Layers::truepeak(), "TP", 0.05);
    inspection->setAlwaysOnTop (true);
    RealtimeParameterChangeListener<Audio::Time>::createTiedTo (
        *inspection, parts.processor->getRealtimeParameters().hostTime,
        RealtimeParameterChangeListener<Audio::Time>::pushInto (
            *inspection, &InspectionLayer::ViewableIDs::inspectionTime));
    attachTo (parts.scaleController, *inspection);

    if (parts.historyMouseActivity != nullptr)
    {
        juce::Component::SafePointer<LayeredTimeLineView> weakView (&view);
        // Builds one mouse-callback entry that shows or hides the inspection layer by name. The
        // entry captures a SafePointer, so an event after the view is gone does nothing.
        const auto showInspection = [weakView] (bool show)
        {
            return EventOnComponentMouseActivity::Entry (
                [weakView, show] (const juce::MouseEvent&)
                {
                    if (weakView != nullptr)
                        weakView->setLayerVisible (Layers::inspection().toString(), show);
                });
        };
        // Callbacks are registered under the inspection layer's name: entering the history view
        // shows the cursor and leaving hides it.
        parts.historyMouseActivity->addCallback (EventOnComponentMouseActivity::enter, Layers::inspection(),
                                                 showInspection (true));
        parts.historyMouseActivity->addCallback (EventOnComponentMouseActivity::exit, Layers::inspection(),
                                                 showInspection (false));
    }
    view.addLayer (std::move (inspection));
    // The cursor starts hidden. Without historyMouseActivity nothing ever shows it.
    view.setLayerVisible (Layers::inspection().toString(), false);
}

// The range bar shows the dialogue-gated range while the integrated line shows the dialogue loudness.
// The engine's "upper" values hold the range's start, its lower edge.
void placeRangeBar (Parts& parts)
{
    // Without a range-bar section in the layout the bar is not built.
    auto* section = parts.contentRoot->findSection (Paths::rangeBar);
    if (section == nullptr)
        return;
    auto bar = Styles::BarMeterView::Range::createView();
    auto& values = parts.processor->getRealtimeParameters();
    auto& manager = parts.processor->getProfileManager();
    using Bar = StandardBarMeterView::ViewableIDs;
    // Each row binds one bar value to a normal parameter and its dialogue counterpart. dialogRatio
    // and the profile manager pick which of the two drives it, so the minimum and the needle
    // minimum come from the upper values and the maximum and needle maximum from the lower ones.
    const std::tuple<AbstractView::ViewableId, const RealtimeParameter<float>&,
                     const RealtimeParameter<float>&>
        bindings[] = {
            {&Bar::barMin, values.loudnessRangeUpper, values.dialogLoudnessRangeUpper},
            {&Bar::barNeedleMin, values.loudnessRangeUpper, values.dialogLoudnessRangeUpper},
            {&Bar::barMax, values.loudnessRangeLower, values.dialogLoudnessRangeLower},
            {&Bar::barNeedleMax, values.loudnessRangeLower, values.dialogLoudnessRangeLower},
        };
    for (const auto& [id, normal, dialogue] : bindings)
        subscribeLayerToRealtimeParameters (*bar, *bar, id, values.dialogRatio, normal, dialogue, manager);
    attachTo (parts.scaleController, *bar);
    // The bar is released to the section with true as the second argument. The window-owned views
    // below are passed with false.
    section->setComponent (bar.release(), true);
}

// Overview curves use their own fixed scale built from the two constants above and are not
// attached to the scale controller. Only the overview view itself is attached, in build.
void addOverviewLayers (Parts& parts)
{
    auto& view = *parts.overviewView;
    auto& processor = *parts.processor;
    auto* momentaryUnit = processor.getIntegratedMomentaryUnit();
    auto* shortTermUnit = processor.getRangeShortTermUnit();
    const auto overviewScale = createHistoryLoudnessScale (overviewReferenceLevel, overviewReferencePosition);

    if (momentaryUnit != nullptr)
        addLayer (parts, view,
                  makeRegions (Layers::notMeasuredRegions(),
                               std::make_unique<NotMeasuredTimeRegionsProvider> (*momentaryUnit),
                               notMeasuredColour));
    // The overview's true peaks show whatever the history's flag says.
    if (auto truePeak = makeTruePeak (parts, view, 0x00000000))
        addLayer (parts, view, std::move (truePeak));

    const auto insetCurve = [] (const Layer& layer)
    {
        // Insets the curve by one pixel at top and bottom. A parent 40 high gives y = 1 and height
        // 38. A parent under 3 pixels high gives height 0, and a negative parent width is clamped
        // to 0.
        const int height = layer.getParentHeight();
        return juce::Rectangle<int> (0, 1, juce::jmax (0, layer.getParentWidth()),
                                     height < 3 ? 0 : height - 2);
    };
    // Overview curves are plain white and use the showOverviewLayer flags, which are separate from
    // the history view's flags.
    const auto addCurve = [&] (const juce::Identifier& name, Audio::LoudnessMeasuringWithHistoryUnit* unit,
                               const juce::Identifier& flag)
    {
        if (unit == nullptr)
            return;
        auto curve = std::make_unique<TimeBasedValueLayer> (
            name, std::make_unique<LoudnessInstantaneousValueProvider> (*unit));
        vantor::setOwnedLookAndFeel (
            *curve, std::make_unique<Styles::History::TimeBasedValueItem::SingleColorLookAndFeel> (
                        juce::Colours::white));
        curve->setScaleDescription (overviewScale);
        addLayer (parts, view, std::move (curve), &flag);
        view.setLayerBoundsFunction (name, insetCurve);
    };
    addCurve (Layers::shorterm(), shortTermUnit, Keys::showOverviewLayerShortTermLoudness());
    addCurve (Layers::momentary(), momentaryUnit, Keys::showOverviewLayerMomentaryLoudness());
    addLayer (parts, view, makeTimePosition());
    {
        // The view-port layer draws a frame and fill from the two view-port colours of the header.
        auto viewPort = std::make_unique<ViewPortLayer> (Layers::subRegion());
        viewPort->setColour (ViewPortLayer::frameColourId, juce::Colour (viewPortFrameColour));
        viewPort->setColour (ViewPortLayer::fillColourId, juce::Colour (viewPortFillColour));
        addLayer (parts, view, std::move (viewPort));
    }
}

void placeTimeWindowCombo (Parts& parts)
{
    auto* section = parts.contentRoot->findSection (Paths::timeWindowCombo);
    if (section == nullptr)
        return;
    // Child sections are cleared each run, so a rebuild does not stack a second combo box next to
    // the old one.
    section->removeAllSections();
    auto box = createHoverRepaintingComboBox();
    box->setTooltip (UI::Tooltips::historyTimeScale);
    // The controller takes the box before it is styled and handed to the section.
    if (parts.takeTimeScaleComboBox)
        parts.takeTimeScaleComboBox (*box);
    Styles::styleComboBox (*box);
    section->setComponent (box.release(), true);
}

void fillTopRow (Parts& parts)
{
    // Old button registrations are dropped before the early return, so they go even when the
    // column or command manager is missing.
    if (parts.removeAllLayerButtons)
        parts.removeAllLayerButtons();
    auto* column = parts.contentRoot->findSection (Paths::topRowLeftColumn);
    if (column == nullptr || parts.commandManager == nullptr)
        return;
    column->removeAllSections();

    // Each toggle ties a button text and command to the layer name it is registered under, plus
    // its tooltip.
    struct Toggle
    {
        const char* text;
        juce::CommandID command;
        const juce::Identifier& layer;
        const juce::String& tooltip;
    };
    const Toggle toggles[] = {
        {"I", CommandIds::historyLayerIntegrated, Layers::integrated(),
         UI::Tooltips::integratedLoudnessLayer},
        {"S", CommandIds::historyLayerShortTerm, Layers::shorterm(), UI::Tooltips::shortTermLoudnessLayer},
        {"M", CommandIds::historyLayerMomentary, Layers::momentary(), UI::Tooltips::momentaryLoudnessLayer},
        {"V", CommandIds::historyLayerVariance, Layers::variance(), UI::Tooltips::varianceLayer},
        {"TP", CommandIds::historyLayerTruePeak, Layers::truepeak(), UI::Tooltips::truePeakView},
    };
    // All five buttons go into the same column and pass through registerLayerButton, in the order
    // I, S, M, V, TP.
    for (const auto& toggle : toggles)
        createCommandToggleButton (*parts.commandManager, *parts.contentRoot, Paths::topRowLeftColumn,
                                   toggle.text, toggle.tooltip, toggle.layer.toString(), toggle.command,
                                   parts.registerLayerButton);

    // The spacer takes the row's free space, so the follow toggle and the time base sit at the right.
    auto* spacer = column->addSection ("SPACER");
    spacer->setMaxRelativeWidth (1.0f);
    spacer->setMaxRelativeHeight (1.0f);
    spacer->setAdaptsToContent (false);

    // The follow toggle passes "NONE" where the layer toggles pass a layer name.
    createCommandToggleButton (*parts.commandManager, *parts.contentRoot, Paths::topRowLeftColumn, "F",
                               UI::Tooltips::followCursor, "NONE", CommandIds::historyAutoFollow,
                               parts.registerLayerButton);

    auto box = createHoverRepaintingComboBox();
    // The tooltip depends on whether the processor runs standalone or inside a host.
    box->setTooltip (parts.processor->isStandalone() ? UI::Tooltips::timeMode
                                                     : UI::Tooltips::timeModeWithHost);
    if (parts.takeTimeBaseComboBox)
        parts.takeTimeBaseComboBox (*box);
    Styles::styleComboBox (*box);
    // The time-base box is added last, after the spacer, with a width of 100.
    column->addComponent (box.release(), true)->setWidth (100);
}
} // namespace

// processor, both views and contentRoot are required. Any other member of Parts may be null or
// empty, and the step that needs it is skipped.
void build (Parts& parts)
{
    if (parts.processor == nullptr || parts.historyView == nullptr || parts.overviewView == nullptr ||
        parts.contentRoot == nullptr)
    {
        // A debug build stops here; a release build returns without touching the panel.
        jassertfalse;
        return;
    }
    auto& history = *parts.historyView;
    auto& overview = *parts.overviewView;

    // Every run starts from empty views. Layers from an earlier build, and the listeners they own,
    // are removed first.
    history.removeAllLayers();
    overview.removeAllLayers();
    // Each run hands the refresher a weak reference to each view, so a view deleted later is not
    // refreshed through a dangling pointer.
    if (parts.refresher != nullptr)
        for (auto* view : {&history, &overview})
            parts.refresher->addView (std::make_shared<juce::WeakReference<juce::Component>> (view));
    // The highlight controller receives the history view before its layers exist; the layer
    // toggles are registered later, in fillTopRow.
    if (parts.setHighlightedView)
        parts.setHighlightedView (history);
    history.setColour (LayeredTimeLineView::backgroundColourId, juce::Colour (backgroundColour));

    addMainLayers (parts);
    addInspectionLayer (parts);
    // The history view goes into its section with false, because the window keeps ownership as
    // Parts states.
    if (auto* section = parts.contentRoot->findSection (Paths::historyView))
        section->setComponent (&history, false);

    placeRangeBar (parts);

    overview.setColour (LayeredTimeLineView::backgroundColourId, juce::Colour (backgroundColour));
    // Attaching the overview view itself, and not its curves, leaves the curves on their fixed
    // overview scale.
    attachTo (parts.scaleController, overview);
    addOverviewLayers (parts);
    overview.setTooltip (UI::Tooltips::overview);
    if (auto* section = parts.contentRoot->findSection (Paths::overview))
        section->setComponent (&overview, false);

    // The combo boxes and the top row come last, after both views and the range bar are in place.
    placeTimeWindowCombo (parts);
    fillTopRow (parts);
}
} // namespace HistoryPanelBuilder
