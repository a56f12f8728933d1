/*
 * Covers an editor with an overlay that measures one dropped file and draws its loudness history.
 * showFileMeter adds the overlay as a child of the editor, lets a PositionAndLifeTimeManager keep
 * it sized to the editor and delete it with the editor, builds the layers, then opens the file. A
 * session file is restored into a private processor and finished at once. An audio file configures
 * that processor and starts this object's thread, whose run feeds read-ahead blocks through it,
 * updating progress in fileInfo and repainting under the message-manager lock. At the end run
 * raises the loudness scale if needed and writes the compliance text; a right click offers layer
 * visibility and saving a session.
 */
#include "filemeter/FileMeterComponent.h"

#include "engine/IOManager.h"
#include "engine/RealtimeParameters.h"
#include "engine/StateKeys.h"
#include "engine/TimeLine.h"
#include "filemeter/AudioFileReadAhead.h"
#include "filemeter/FileInfoLayer.h"
#include "filemeter/ParallelMeasuringUnits.h"
#include "history/AnimationContextRel.h"
#include "history/GridLayer.h"
#include "history/HistoryItemLooks.h"
#include "history/HistoryLookColours.h"
#include "history/HistoryScales.h"
#include "history/InspectionLayer.h"
#include "history/LoudnessInstantaneousValueProvider.h"
#include "history/LoudnessInstantaneousValueVarianceProvider.h"
#include "history/TimeBasedRangeLayer.h"
#include "history/TimeBasedValueLayer.h"
#include "history/TimeInvariantValueLayer.h"
#include "history/TruePeakLayer.h"
#include "history/TruePeakOverValueProvider.h"
#include "processor/PluginProcessor.h"
#include "processor/ProcessorState.h"
#include "profiles/CheckerBase.h"
#include "profiles/DialogAwareChecker.h"
#include "profiles/ProfileManager.h"
#include "profiles/ProfileManagerChangeListener.h"
#include "toolkit/ComponentOwnedObjectDeleteHelper.h"
#include "toolkit/OwnedLookAndFeel.h"
#include "toolkit/Styles.h"
#include "views/ColoredScaleDescription.h"
#include "views/PeerInterface.h"
#include "views/RealtimeParameterChangeListener.h"
#include "views/ScaleToScaleMarksWithReferenceAndHotZone.h"

#include <cmath>
#include <cstring>
#include <tuple>

namespace
{
namespace Ids = RealtimeParameterIdentifiers;
namespace Window = StateKeys::Window;

// Key under which the controller finds the animation context in state; the constructor stores a
// default one and showWholeRange replaces it for each opened range.
const juce::Identifier animationContextKey ("animationContext");

// Filled by paint, so it shows in the margin around the history view.
constexpr juce::uint32 overlayBackground = 0xff1b2028;
constexpr juce::uint32 historyBackground = HistoryLookColours::background;
constexpr juce::uint32 gridLine = HistoryLookColours::gridLine;
constexpr juce::uint32 gridLabel = HistoryLookColours::gridText;
constexpr juce::uint32 gridLabelBackground = HistoryLookColours::labelBackground;
constexpr juce::uint32 inspectionCursor = HistoryLookColours::inspectionCursor;

// Used both for the reference scale and for the timecode marks, so the two stay aligned.
constexpr float referenceLevel = -23.0f;
// Relative position passed with the reference level to createHistoryLoudnessScale.
constexpr float referencePosition = 0.7f;
// Subdivision for both the reference scale and any scale raiseScale builds, so a raised scale
// keeps the same density of marks.
constexpr int pointsBetweenNeighbours = 10;
// Height of the strip at the top of the view that the truepeak layer is given by its bounds
// function.
constexpr int truePeakStripHeight = HistoryLookColours::truePeakStripHeight;

// Shared by the grid and the timecode layer, which are both GridLayers and must look alike.
void colourGrid (GridLayer& grid)
{
    grid.setColour (GridLayer::lineColourId, juce::Colour (gridLine));
    grid.setColour (GridLayer::labelTextColourId, juce::Colour (gridLabel));
    grid.setColour (GridLayer::labelBackgroundColourId, juce::Colour (gridLabelBackground));
}

juce::Colour truePeakColour (const ColoredScaleDescription& zones)
{
    // The strip marks overs: the colour of the highest zone, where the overs lie.
    const auto& colours = zones.getColours();
    // A fixed colour stands in when the zone description holds no colours, so the strip is never
    // drawn without one.
    return colours.empty() ? juce::Colour (0xffe03c31) : colours.back();
}
} // namespace

//==============================================================================
const FileMeterComponent::LayerItem FileMeterComponent::layerItems[8] = {
    {"Momentary", "momentary"}, {"Short-Term", "shorterm"}, {"Integrated", "integrated"},
    {"Variance", "variance"},   {"True Peak", "truepeak"},  {"Inspection", "inspection"},
    {"Grid", "Grid"},           {"Timecode", "Timecode"},
};

//==============================================================================
FileMeterComponent::PositionAndLifeTimeManager::PositionAndLifeTimeManager (juce::Component& overlayToKeep,
                                                                            juce::Component& editorToFollow)
    : overlay (&overlayToKeep), editor (&editorToFollow)
{
    // Both are listened to; only the editor's resize and deletion act, and the destructor
    // unregisters from whichever of the two still exists.
    overlayToKeep.addComponentListener (this);
    editorToFollow.addComponentListener (this);
}

FileMeterComponent::PositionAndLifeTimeManager::~PositionAndLifeTimeManager()
{
    // The pointers read null once their component is gone, so a component already deleted is
    // skipped.
    if (auto* o = overlay.get())
        o->removeComponentListener (this);
    if (auto* e = editor.get())
        e->removeComponentListener (this);
}

void FileMeterComponent::PositionAndLifeTimeManager::componentMovedOrResized (juce::Component& component,
                                                                              bool, bool)
{
    // The overlay is a child of the editor, so bounds from (0, 0) with the editor's size cover it
    // exactly; a move alone sets the same bounds again.
    if (&component == editor.get())
        if (auto* o = overlay.get())
            o->setBounds (0, 0, component.getWidth(), component.getHeight());
}

void FileMeterComponent::PositionAndLifeTimeManager::componentBeingDeleted (juce::Component& component)
{
    // After this delete the manager itself is destroyed, so nothing here may touch a member once
    // it has run.
    if (&component == editor.get())
        if (auto* o = overlay.get())
            delete o; // the overlay deletes this manager
}

//==============================================================================
FileMeterComponent::FileMeterComponent (juce::Component& editorToCover)
    : juce::Thread ("FileMeterComponent"), editor (&editorToCover),
      // The units measure each block on several threads at once: the pass waits for nothing else.
      processor (std::make_unique<Audio::PluginProcessor> (
          true, std::make_unique<ParallelMeasuringUnits> (Audio::MeasuringUnits::createDefault()))),
      viewController (
          std::make_unique<HistoryViewController> (view, state, state, processor->getRealtimeParameters()))
{
    // Set before any file is opened, because open configures the processor right afterwards.
    processor->setFileMeasurementMode (true);
    // Lets openAudioFile create readers for the standard formats; classifyFile probes with a
    // manager of its own.
    formatManager.registerBasicFormats();
    // Used by saveSession to ask where a session goes.
    fileAsker = SessionFile::nativeFileAsker();
    // Shows the menu asynchronously; the SafePointer covers the overlay being deleted while the
    // menu is open, and a result of 0 means the menu was dismissed without a choice.
    menuShower = [] (FileMeterComponent& overlay, juce::PopupMenu menu)
    {
        juce::Component::SafePointer<FileMeterComponent> self (&overlay);
        menu.showMenuAsync (juce::PopupMenu::Options(),
                            [self] (int chosen)
                            {
                                if (self != nullptr && chosen != 0)
                                    self->menuItemChosen (chosen);
                            });
    };

    // paint fills every pixel, so nothing behind needs drawing.
    setOpaque (true);
    // The overlay's menu replaces the controller's; zooming out stops at the whole file.
    viewController->disableContextMenu();
    viewController->enableFullRangeZoomLimit();
    // The controller has a context to read before a file sets the real one.
    state.setProperty (animationContextKey, juce::VariantConverter<AnimationContextRel>::toVar ({}), nullptr);

    view.setColour (LayeredTimeLineView::backgroundColourId, juce::Colour (historyBackground));
    addAndMakeVisible (view);
    // A right click anywhere in the history reaches mouseUp.
    view.addMouseListener (this, true);

    // One cross per button state: normal, hovered and pressed.
    const auto normal = Styles::createCrossDrawable ((float)closeButtonSize, false, false);
    const auto over = Styles::createCrossDrawable ((float)closeButtonSize, true, false);
    const auto down = Styles::createCrossDrawable ((float)closeButtonSize, false, true);
    closeButton.setImages (normal.get(), over.get(), down.get());
    closeButton.onClick = [this]
    {
        // Deleted after the click has been handled, unless the editor took it along meanwhile or
        // an earlier click already did.
        juce::MessageManager::callAsync ([self = juce::Component::SafePointer<FileMeterComponent> (this)]
                                         { delete self.getComponent(); });
    };
    // Only a starting size; resized moves it to the top right of the view.
    closeButton.setBounds (0, 0, closeButtonSize, closeButtonSize);
    // Layers are added to the view later and must not cover the button.
    closeButton.setAlwaysOnTop (true);
    addAndMakeVisible (closeButton);
}

FileMeterComponent::~FileMeterComponent()
{
    // Asked and awaited: a wait for the message-thread lock ends once the thread was asked to stop.
    signalThreadShouldExit();
    // A timeout of -1 waits as long as run needs to return.
    waitForThreadToExit (-1);
    // Unregisters from the editor; when the deletion comes from componentBeingDeleted this is the
    // very manager running that call.
    lifetimeManager.reset();
    view.removeMouseListener (this);
    // The layers' providers refer to units of the processor, so they are removed before the
    // processor is released.
    view.removeAllLayers();
    // The controller watches the private processor's values: it goes first.
    viewController.reset();
    // The processor's resources are released before it is destroyed.
    processor->releaseResources();
    processor.reset();
}

// Order matters: createLayers needs the editor to find its peer, and open may start the thread,
// which uses the referenceScale set by createLayers. The overlay is owned by the editor's child
// list and is deleted by the close button, by the lifetime manager when the editor goes, or by
// deleteFileMetersOf.
FileMeterComponent* FileMeterComponent::showFileMeter (const juce::File& file, juce::Component& editor)
{
    auto* overlay = new FileMeterComponent (editor);
    editor.addAndMakeVisible (overlay);
    overlay->toFront (false);
    overlay->setBounds (0, 0, editor.getWidth(), editor.getHeight());
    overlay->lifetimeManager = std::make_unique<PositionAndLifeTimeManager> (*overlay, editor);
    overlay->createLayers();
    overlay->open (file);
    return overlay;
}

void FileMeterComponent::deleteFileMetersOf (juce::Component& editor)
{
    // Counts down because each delete removes a child from the editor, which shifts the indices
    // above it.
    for (int i = editor.getNumChildComponents(); --i >= 0;)
        if (auto* overlay = dynamic_cast<FileMeterComponent*> (editor.getChildComponent (i)))
            delete overlay;
}

//==============================================================================
FileMeterComponent::FileKind FileMeterComponent::classifyFile (const juce::File& file)
{
    // A file that vanished or cannot be opened is unsupported, not an error.
    if (!file.existsAsFile())
        return unsupported;
    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (stream->failedToOpen())
        return unsupported;
    // The header is checked first with a rewind, so a matching file counts as a session even if an
    // audio format could read it, and otherwise the reader sees the stream from byte 0.
    if (skipSessionHeader (*stream, true))
        return sessionFile;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The reader takes the stream and is only a probe; it is destroyed on return.
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    return reader != nullptr ? audioFile : unsupported;
}

bool FileMeterComponent::skipSessionHeader (juce::InputStream& stream, bool rewind)
{
    // Reads exactly one header's worth of bytes; a shorter file fails the size check and never
    // matches.
    char bytes[SessionFile::headerSize] = {};
    const int read = stream.read (bytes, (int)sizeof (bytes));
    const bool matches = read == (int)sizeof (bytes) && SessionFile::hasHeader (bytes, sizeof (bytes));
    // With a match and no rewind the stream is left just after the header; in every other case it
    // goes back to 0.
    if (rewind || !matches)
        stream.setPosition (0);
    return matches;
}

std::unique_ptr<juce::FileInputStream> FileMeterComponent::openSessionStream (const juce::File& file)
{
    // A stream that failed to open is returned as it is, so the caller must check failedToOpen;
    // otherwise it stands after the header if there is one, else at 0.
    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (!stream->failedToOpen())
        skipSessionHeader (*stream, false);
    return stream;
}

//==============================================================================
vantor::ScaleDescription FileMeterComponent::makeReferenceScale (float reference, float relativePosition)
{
    return createHistoryLoudnessScale (reference, relativePosition);
}

vantor::ScaleDescription FileMeterComponent::raiseScale (const vantor::ScaleDescription& scale,
                                                         float maxMomentary, float maxShortTerm)
{
    // The higher of the two maxima decides; when the short-term value is not greater, the
    // momentary one is taken.
    const float loudest = maxShortTerm > maxMomentary ? maxShortTerm : maxMomentary;
    // The negated test also keeps the scale when the loudest value is not a number.
    if (!(loudest > scale.getEndValue()))
        return scale;
    // Six above the loudest value, rounded: with an end of -5 and maxima of -1.2 and -3.4, loudest
    // is -1.2 and the new top is round(4.8) = 5, keeping the start and label.
    const float top = std::nearbyint (loudest + 6.0f);
    return vantor::ScaleDescription (scale.getStartValue(), top)
        .subdivided (pointsBetweenNeighbours)
        .withLabel (scale.getLabel());
}

juce::String FileMeterComponent::makeComplianceText (const Processing::Profile& profile,
                                                     const Audio::RealtimeParameters& values, float progress)
{
    juce::String text = "Profile: " + profile.getIdentifier().toString();
    // Until the pass is complete, or when progress is not a number, the text is only the profile
    // line.
    if (!(progress >= 1.0f))
        return text;

    // Each value gets a line with its shortest name and one decimal; the unit label and the
    // verdict follow only for values the profile demands.
    const RealtimeParameter<float>* checked[] = {&values.integratedLoudness,   &values.dialogLoudness,
                                                 &values.loudnessRange,        &values.maxMomentaryLoudness,
                                                 &values.maxShortTermLoudness, &values.maxTruePeak};
    const Compliancy::DialogAwareChecker checker (profile, values.dialogRatio);
    for (const auto* value : checked)
    {
        const auto& id = value->identifier;
        text << "\n" << id.getShortestName() << " : " << juce::String (value->get(), 1) << " ";
        if (!profile.hasValue (id))
            continue;
        const auto& demand = profile.getValue (id);
        if (!demand.scale.getLabel().empty())
            text << juce::String (demand.scale.getLabel());
        bool relevant = false;
        try
        {
            relevant = checker.isRelevant (id);
        }
        catch (const std::exception&)
        {
            // A profile without a dialogue ratio cannot say which loudness it judges.
        }
        // The verdict is judged as for a stopped measurement, so the values count as final.
        if (relevant)
            text << " "
                 << (checker.check (*value, demand, Audio::RealtimeParameters::measurementStopped).compliant
                         ? "[COMPLIANT]"
                         : "[NOT COMPLIANT]");
    }
    return text;
}

//==============================================================================
void FileMeterComponent::createLayers()
{
    // Hidden while the layers are rebuilt; removeAllLayers lets this run again on an overlay that
    // already has layers.
    view.setVisible (false);
    view.removeAllLayers();

    // Without a peer the zone properties point into a fresh ui tree, where they hold no colours.
    auto* peer = editor != nullptr ? PeerInterface::find (editor.getComponent()) : nullptr;
    const auto ui = peer != nullptr ? peer->getUiTree() : juce::ValueTree (StateKeys::Trees::ui());
    const ValueTreeProperty loudnessZones{ui, Window::barMeterLoudnessColorDescription()};
    const ValueTreeProperty truePeakZones{ui, Window::barMeterTruePeakColorDescription()};

    auto& values = processor->getRealtimeParameters();
    // Any of these units may be null; the layers built from a null unit are skipped.
    auto* momentaryUnit = processor->getIntegratedMomentaryUnit();
    auto* shortTermUnit = processor->getRangeShortTermUnit();
    auto* truePeakUnit = processor->getTruePeakUnit();

    {
        auto grid = std::make_unique<GridLayer> ("Grid");
        colourGrid (*grid);
        // The grid draws no labels; the timecode layer below draws them with its grid hidden.
        grid->setValue (&GridLayer::ViewableIDs::hideScaleLabels, true);
        grid->setValue (&GridLayer::ViewableIDs::hideTimeLabels, true);
        view.addLayer (std::move (grid));
    }
    if (momentaryUnit != nullptr)
    {
        // The variance band is derived from the same momentary values that the momentary curve
        // draws.
        auto variance = std::make_unique<TimeBasedRangeLayer> (
            "variance", std::make_unique<LoudnessInstantaneousValueVarianceProvider> (
                            std::make_unique<LoudnessInstantaneousValueProvider> (*momentaryUnit)));
        vantor::setOwnedLookAndFeel (*variance,
                                     std::make_unique<Styles::History::TimeBasedRangeItem::LookAndFeel>());
        view.addLayer (std::move (variance));
    }
    // Both curves take their colours from the loudness zones; the momentary one at half
    // brightness.
    const auto addCurve =
        [&] (const char* name, Audio::LoudnessMeasuringWithHistoryUnit* unit, float brightness)
    {
        if (unit == nullptr)
            return;
        auto curve = std::make_unique<TimeBasedValueLayer> (
            name, std::make_unique<LoudnessInstantaneousValueProvider> (*unit));
        vantor::setOwnedLookAndFeel (
            *curve, std::make_unique<Styles::History::TimeBasedValueItem::LookAndFeel> (loudnessZones, 1,
                                                                                        brightness));
        curve->setPointMarkerMode (TimeBasedValueLayer::dotsWhenSparse);
        view.addLayer (std::move (curve));
    };
    addCurve ("momentary", momentaryUnit, 0.5f);
    addCurve ("shorterm", shortTermUnit, 1.0f);
    {
        auto integrated = std::make_unique<TimeInvariantValueLayer> ("integrated");
        integrated->setColour (TimeInvariantValueLayer::labelBackgroundColourId,
                               juce::Colour (gridLabelBackground));
        auto* layer = integrated.get();
        // On each change of the integrated loudness the horizontal line moves to the value and is
        // recoloured from the zones read at that moment, so later zone edits show at the next
        // change.
        RealtimeParameterChangeListener<float>::createTiedTo (
            *layer, values.integratedLoudness,
            [layer, loudnessZones] (const RealtimeParameter<float>& value)
            {
                const auto zones = juce::VariantConverter<ColoredScaleDescription>::fromVar (
                    loudnessZones.tree[loudnessZones.property]);
                // With no zone colours the line keeps the colour it had.
                if (!zones.getColours().empty())
                    layer->setColour (TimeInvariantValueLayer::lineColourId,
                                      zones.getColourForValue (value.get()));
                layer->setValue (&TimeInvariantValueLayer::ViewableIDs::label,
                                 value.identifier.getShortestName());
                layer->setValue (&TimeInvariantValueLayer::ViewableIDs::horizontalLine, (double)value.get());
            });
        view.addLayer (std::move (integrated));
    }
    if (truePeakUnit != nullptr)
    {
        // The strip colours come from the true-peak zones through truePeakColour, and its fixed
        // -54 to 6 scale is why it is skipped wherever the loudness scale is set.
        auto truePeak = std::make_unique<TruePeakLayer> (
            "truepeak", std::make_unique<TruePeakOverValueProvider> (*truePeakUnit));
        vantor::setOwnedLookAndFeel (
            *truePeak,
            std::make_unique<
                Styles::History::TimeBasedValueItem::SingleColorFromColoredScaleDescriptionLookAndFeel> (
                truePeakZones, 0, truePeakColour));
        truePeak->setColour (TruePeakLayer::backgroundColourId, juce::Colour (historyBackground));
        truePeak->setScaleDescription (vantor::ScaleDescription (-54.0f, 6.0f));
        // The threshold follows the private processor's profile, from its first report on.
        juce::Component::SafePointer<FileMeterComponent> self (this);
        // The listener is owned through the truepeak layer; the SafePointer keeps a late report
        // from reaching a deleted overlay.
        vantor::ComponentOwnedObjectDeleteHelper<Processing::ProfileManagerChangeListener>::create (
            *truePeak,
            std::make_unique<Processing::ProfileManagerChangeListener> (processor->getProfileManager(),
                                                                        [self] (auto)
                                                                        {
                                                                            if (self != nullptr)
                                                                                self->onProfileChanged();
                                                                        }),
            false);
        view.addLayer (std::move (truePeak));
        // A strip across the full width at the top, truePeakStripHeight high.
        view.setLayerBoundsFunction (
            "truepeak", [] (const LayeredTimeLineView::LayerBaseView& layer)
            { return juce::Rectangle<int> (0, 0, layer.getParentWidth(), truePeakStripHeight); });
    }
    {
        auto timecode = std::make_unique<GridLayer> ("Timecode");
        colourGrid (*timecode);
        timecode->setValue (&GridLayer::ViewableIDs::hideGrid, true);
        // Marks refer to referenceLevel, like the reference scale.
        timecode->setGridMarkConverter (std::make_unique<ScaleToScaleMarksWithReferenceAndHotZone> (
            referenceLevel, 0.0f, 0.0f, 100, timecode.get()));
        view.addLayer (std::move (timecode));
    }
    // Shows fileInfo, which the measuring thread keeps updating.
    view.addLayer (std::make_unique<FileInfoLayer> (fileInfo));
    {
        auto inspection = std::make_unique<InspectionLayer> ("inspection");
        inspection->setColour (InspectionLayer::cursorColourId, juce::Colour (inspectionCursor));
        // A curve the view lacks is not offered in the legend.
        const std::tuple<const char*, const char*, double> sources[] = {
            {"shorterm", "S", 0.0}, {"momentary", "M", 0.0}, {"truepeak", "TP", 0.05}};
        // Looked up by layer name, so curves skipped for a null unit are left out of the
        // inspection.
        for (const auto& [layer, label, tolerance] : sources)
            if (auto* source = view.findInspectionDataSource (layer))
                inspection->addDataSource (source, label, tolerance);
        inspection->setAlwaysOnTop (true);
        // An empty legend would stand over the plot: it shows while the mouse inspects.
        inspection->setValue (&InspectionLayer::ViewableIDs::showLegend, false);
        view.addLayer (std::move (inspection));
    }

    // Kept as a member because run passes it to showResults, which compares the raised scale with
    // it.
    referenceScale =
        makeReferenceScale (referenceLevel, referencePosition).subdivided (pointsBetweenNeighbours);
    // Every layer but truepeak, including grid, timecode and inspection, shares the loudness
    // scale.
    for (int i = 0; i < view.getNumLayers(); ++i)
        if (auto* layer = view.getLayer (i); layer->getName() != juce::Identifier ("truepeak"))
            layer->setScaleDescription (referenceScale);

    resized();
    view.setVisible (true);
}

void FileMeterComponent::onProfileChanged()
{
    // Called from the profile listener; without a truepeak layer there is nothing to update.
    auto* layer = dynamic_cast<TruePeakLayer*> (view.findLayer ("truepeak"));
    if (layer == nullptr)
        return;
    auto* provider = dynamic_cast<TruePeakOverValueProvider*> (layer->getProvider().get());
    const auto& active = processor->getProfileManager().getActiveProfile();
    // A profile without a maximum true peak leaves the threshold as it was.
    if (provider != nullptr && active.hasValue (Ids::maxTruePeak()))
    {
        // The over threshold becomes the profile's maximum true peak, and the layer redraws with
        // it.
        provider->setThreshold (active.getValue (Ids::maxTruePeak()).value);
        layer->requestUpdate();
    }
}

//==============================================================================
void FileMeterComponent::open (const juce::File& file)
{
    // The path is set first, so even an unreadable file shows its name.
    fileInfo.update ([&file] (FileInfo& info) { info.path = file.getFullPathName(); });
    switch (classifyFile (file))
    {
    case sessionFile:
        openSession (file);
        break;
    case audioFile:
        openAudioFile (file);
        break;
    case unsupported:
    default:
        // Gone or changed since the drop.
        fileInfo.update ([] (FileInfo& info) { info.problem = "the file cannot be read"; });
        // No thread runs for such a file, so the pass ends here.
        passFinished = true;
        break;
    }
}

void FileMeterComponent::finishPass()
{
    // A refused session clears fileInfo, leaving an empty path, and gets no compliance text.
    fileInfo.update (
        [this] (FileInfo& info)
        {
            if (info.path.isNotEmpty())
                info.complianceText =
                    makeComplianceText (profile, processor->getRealtimeParameters(), info.progress);
        });
    // Set after the text is written.
    passFinished = true;
}

void FileMeterComponent::openSession (const juce::File& file)
{
    juce::String error;
    const auto session = SessionFile::readFile (file, error);
    // Either reading or restoring may fail; both report through error.
    if (!session.has_value() || !SessionFile::restore (*processor, *session, error))
    {
        juce::Logger::writeToLog ("file meter: the session " + file.getFileName() + " is refused: " + error);
        // Clears everything, path included.
        fileInfo.set ({});
        passFinished = true;
        if (auto* peer = editor != nullptr ? PeerInterface::find (editor.getComponent()) : nullptr)
            peer->showMessage (unreadableSessionMessage);
        return;
    }

    // The profile is the one the restored session brought, used for the compliance text.
    profile = processor->getProfileManager().getActiveProfile();
    const auto measured = processor->getTimeLine().getRange();
    // Without a measured range, start and end are equal, so the range is empty and showWholeRange
    // leaves the view's time range as it is.
    const Audio::TimeRange range =
        measured.has_value()
            ? *measured
            : Audio::TimeRange (Audio::Time (session->sampleRate), Audio::Time (session->sampleRate));
    fileInfo.update (
        [&] (FileInfo& info)
        {
            info.channelSet = session->layout;
            info.range = range;
            // A restored session counts as complete, so finishPass writes the full compliance
            // text.
            info.progress = 1.0f;
        });
    showWholeRange (range);
    // The session needs no thread; its pass ends here.
    finishPass();
}

void FileMeterComponent::openAudioFile (const juce::File& file)
{
    // refuse returns nothing, so each check can end the method with return refuse (...).
    const auto refuse = [this, &file] (const juce::String& why)
    {
        juce::Logger::writeToLog ("file meter: " + file.getFileName() + " is not measured: " + why);
        // No reader is kept for a refused file.
        reader.reset();
        // The name stays, so that the user sees which file was not measured.
        FileInfo empty;
        empty.path = file.getFullPathName();
        empty.problem = why;
        fileInfo.set (empty);
        passFinished = true;
    };

    reader.reset (formatManager.createReaderFor (file));
    if (reader == nullptr)
        return refuse ("no audio format reads it");

    const double rate = reader->sampleRate;
    const int channels = static_cast<int> (reader->numChannels);
    // The rate is checked together with the block size the processor will use.
    if (!Audio::ProcessorState::isAcceptedConfiguration (rate, blockSize))
        return refuse ("its sample rate of " + juce::String (rate) + " Hz cannot be measured");

    // The layout the reader reports, else the plain one of that many channels.
    auto layout = reader->getChannelLayout();
    auto layouts = Audio::ProcessorState::layoutsForInput (*processor, layout);
    if (!layouts.has_value())
    {
        // The fallback is the canonical set for the channel count, tried only when the reported
        // layout is refused.
        layout = juce::AudioChannelSet::canonicalChannelSet (channels);
        layouts = Audio::ProcessorState::layoutsForInput (*processor, layout);
    }
    // An accepted layout whose size differs from the reader's channel count is refused too, since
    // run hands the processor exactly that many channels.
    if (!layouts.has_value() || layout.size() != channels)
        return refuse ("its " + juce::String (channels) + " channels cannot be measured");

    // Samples 0 to the file length at its own rate; a negative length counts as 0.
    const Audio::TimeRange range (Audio::Time (0, rate),
                                  Audio::Time (std::max<juce::int64> (0, reader->lengthInSamples), rate));
    {
        FileInfo info;
        info.path = file.getFullPathName();
        info.range = range;
        info.channelSet = layout;
        fileInfo.set (info);
    }

    // Measured against the editor's active profile, copied now.
    if (auto* peer = editor != nullptr ? PeerInterface::find (editor.getComponent()) : nullptr)
        processor->adoptProfile (peer->getProcessor().getProfileManager().getActiveProfile());
    profile = processor->getProfileManager().getActiveProfile();

    // run advances the play head to the end of each processed block.
    playHead.position = 0;
    playHead.sampleRate = rate;
    // Resources are released before the play head, mode and layout change, and configure prepares
    // the processor again.
    processor->releaseResources();
    processor->setPlayHead (&playHead);
    processor->setNonRealtime (true);
    Audio::ProcessorState::configure (*processor, processor->getIOManager(), *layouts, rate, blockSize,
                                      layout);

    // The measurement runs at once and its time line counts processed samples.
    auto engine = processor->getEngineState();
    engine.setProperty (StateKeys::Engine::timelineGenerationType(),
                        StateKeys::TimeBases::processedSampleCounter().toString(), nullptr);
    engine.setProperty (StateKeys::Engine::shouldMeasure(), true, nullptr);

    // With progress 0 this is only the profile line until finishPass.
    fileInfo.update (
        [this] (FileInfo& info)
        { info.complianceText = makeComplianceText (profile, processor->getRealtimeParameters(), 0.0f); });
    showWholeRange (range);
    // Started last, once reader, layout, range and profile are all in place.
    startThread();
}

// The full and base ranges are both the file's range and the relative window spans all of it, so
// the view starts showing the whole file.
void FileMeterComponent::showWholeRange (const Audio::TimeRange& range)
{
    AnimationContextRel context;
    context.position = range.getStart();
    context.referenceTime = range.getStart();
    context.fullRange = range;
    context.baseRange = range;
    context.relativeStart = 0.0;
    context.relativeEnd = 1.0;
    state.setProperty (animationContextKey, juce::VariantConverter<AnimationContextRel>::toVar (context),
                       nullptr);
    // An empty range, such as an empty file or a session without a measured range, would give the
    // view no span to show.
    if (!range.isEmpty())
        view.setValue (&LayeredTimeLineView::ViewableIDs::timeRange, Audio::TimeRange::toVar (range));
}

//==============================================================================
void FileMeterComponent::run()
{
    // Nothing to measure without a reader.
    if (reader == nullptr)
        return;

    const juce::int64 length = std::max<juce::int64> (0, reader->lengthInSamples);
    const int channels = static_cast<int> (reader->numChannels);
    // Read once; a reset later re-applies this same range.
    const auto range = fileInfo.get().range;
    juce::MidiBuffer midi;
    juce::int64 position = 0;
    auto lastRepaint = juce::Time::getMillisecondCounter();

    {
        // Decoded on a thread of its own, a few blocks ahead of the measurement.
        AudioFileReadAhead readAhead (*reader, blockSize);
        // Lets a wait inside next end as soon as exit is asked.
        const auto stopAsked = [this] { return threadShouldExit(); };
        while (position < length)
        {
            if (threadShouldExit())
                break;
            auto* next = readAhead.next (stopAsked);
            if (next == nullptr)
                break;

            // The last block is as long as what is left: no padding is measured.
            const int n = next->numSamples;
            // The end of this block: a 2500-sample file with 1000-sample blocks gives 1000, 2000
            // and 2500, and the loop ends on the last.
            position = next->position + n;

            // Read before the block is processed, so the check below refers to the state the block
            // started with.
            const bool resetPending = processor->isResetPending();
            try
            {
                // Wraps the read-ahead's memory without copying; a failing block is logged, and
                // its samples are still counted.
                juce::AudioBuffer<float> block (next->buffer.getArrayOfWritePointers(), channels, n);
                processor->processBlock (block, midi);
            }
            catch (const std::exception& e)
            {
                juce::Logger::writeToLog (e.what());
            }
            // Hands the buffer back to the read-ahead; next must not be used after this.
            readAhead.release();
            ++processedBlocks;
            processedSamples += n;

            if (resetPending)
            {
                // Thread::wait returns early if notified; the lock fails once exit is asked, so
                // the range is only re-applied while the overlay is still wanted.
                wait (resetWaitMs);
                const juce::MessageManagerLock lock (this);
                if (lock.lockWasGained())
                    showWholeRange (range);
            }

            playHead.position = position;
            // The share measured, e.g. 2000 of 2500 samples gives 0.8; the loop never runs for a
            // length of 0, so there is no division by zero.
            const float progress =
                static_cast<float> (static_cast<double> (position) / static_cast<double> (length));
            fileInfo.update ([progress] (FileInfo& info) { info.progress = progress; });

            const auto now = juce::Time::getMillisecondCounter();
            // Repaints at most once per interval; the unsigned difference stays correct when the
            // millisecond counter wraps.
            if (now - lastRepaint > repaintIntervalMs)
            {
                const juce::MessageManagerLock lock (this);
                if (lock.lockWasGained())
                    view.repaint();
                lastRepaint = juce::Time::getMillisecondCounter();
            }
        }
        // Called even after a stop; the read-ahead goes out of scope right after, before the
        // results are read.
        processor->finishMeasuringBlocks();
    }

    // An empty file is complete too.
    if (position >= length)
        fileInfo.update ([] (FileInfo& info) { info.progress = 1.0f; });

    // Runs on this thread; showResults takes the message-manager lock itself.
    showResults (referenceScale);
    finishPass();

    // A final repaint shows the last blocks and any raised scale.
    const juce::MessageManagerLock lock (this);
    if (lock.lockWasGained())
        view.repaint();
}

void FileMeterComponent::showResults (const vantor::ScaleDescription& scale)
{
    const auto& values = processor->getRealtimeParameters();
    // Only the momentary and short-term maxima can raise the scale.
    const auto raised =
        raiseScale (scale, values.maxMomentaryLoudness.get(), values.maxShortTermLoudness.get());
    // Compares the scales themselves; an unchanged scale needs no layer updates.
    if (raised == scale)
        return;
    for (int i = 0;; ++i)
    {
        const juce::MessageManagerLock lock (this);
        // The lock is taken afresh for each layer and the count rechecked under it; a failed lock,
        // once exit is asked, ends the update.
        if (!lock.lockWasGained() || i >= view.getNumLayers())
            return;
        auto* layer = view.getLayer (i);
        if (layer->getName() != juce::Identifier ("truepeak"))
            layer->setScaleDescription (raised);
    }
}

//==============================================================================
void FileMeterComponent::resized()
{
    // The view is inset by margin on every side, never to a negative size.
    view.setBounds (margin, margin, std::max (0, getWidth() - 2 * margin),
                    std::max (0, getHeight() - 2 * margin));
    // The button sits in the view's top right corner and shrinks when the view is smaller than it.
    const int w = std::min (view.getWidth(), closeButtonSize);
    const int h = std::min (view.getHeight(), closeButtonSize);
    closeButton.setBounds (margin + view.getWidth() - w, margin, w, h);
}

void FileMeterComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (overlayBackground));
}

void FileMeterComponent::mouseUp (const juce::MouseEvent& event)
{
    // Also reached from every child of the view, through the listener the constructor registers.
    if (!event.mods.isRightButtonDown())
        return;
    // menuShower is a replaceable function and may be empty.
    if (menuShower)
        menuShower (*this, createMenu());
}

void FileMeterComponent::mouseEnter (const juce::MouseEvent& event)
{
    // The legend shows only while the mouse is over the view or one of its descendants, not over
    // the margin or the close button.
    showLegend (event.eventComponent == &view || view.isParentOf (event.eventComponent));
}

void FileMeterComponent::mouseExit (const juce::MouseEvent&)
{
    // Moving between the layers leaves one and enters the next, which shows it again.
    showLegend (false);
}

// Does nothing if the inspection layer is missing.
void FileMeterComponent::showLegend (bool shown)
{
    if (auto* inspection = view.findLayer ("inspection"))
        inspection->setValue (&InspectionLayer::ViewableIDs::showLegend, shown);
}

juce::PopupMenu FileMeterComponent::createMenu()
{
    juce::PopupMenu layers;
    // Item ids are the index plus one, 1 to 8, and each tick shows the layer's current visibility.
    for (int i = 0; i < (int)std::size (layerItems); ++i)
        layers.addItem (i + 1, layerItems[i].text, true, view.isLayerVisible (layerItems[i].layer));
    juce::PopupMenu exportMenu;
    exportMenu.addItem (saveAsItem, "Save as...");
    juce::PopupMenu menu;
    menu.addSubMenu ("Layer Visibility", layers);
    menu.addSubMenu ("Export", exportMenu);
    return menu;
}

void FileMeterComponent::menuItemChosen (int itemId)
{
    // Checked before the layer ids, so the save item wins even if its id fell in that range.
    if (itemId == saveAsItem)
    {
        saveSession();
        return;
    }
    // Ids outside 1 to 8, like the 0 of a dismissed menu, change nothing.
    if (itemId >= 1 && itemId <= (int)std::size (layerItems))
    {
        const juce::String name (layerItems[itemId - 1].layer);
        // Flips the named layer between shown and hidden.
        view.setLayerVisible (name, !view.isLayerVisible (name));
    }
}

void FileMeterComponent::saveSession()
{
    juce::Component::SafePointer<FileMeterComponent> self (this);
    // The file is picked asynchronously from the measured file's path; the SafePointer skips
    // saving if the overlay was deleted meanwhile.
    SessionFile::saveAs (fileInfo.get().path, fileAsker,
                         [self] (const juce::File& chosen)
                         {
                             if (self != nullptr)
                                 SessionFile::save (*self->processor, chosen);
                         });
}
