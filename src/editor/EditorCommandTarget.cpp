/*
 * Builds the editor window's commands on top of vantor::CommandTarget and keeps their displayed
 * states current. Each command gets an info function and an action. The info function fills in the
 * name, the default key, and ticked or disabled flags read live from the engine or window state
 * tree. The constructor then watches every tree property and realtime parameter those flags depend
 * on, and each change makes the command manager query all commands again. Most actions flip one
 * boolean in a tree. Reset asks first once something has been measured, and the report commands go
 * through ReportCommands, which writes with the processor's report writer. The commands become
 * reachable only after attachTo.
 */
#include "editor/EditorCommandTarget.h"

#include "editor/CommandIds.h"
#include "editor/EditorMessages.h"
#include "engine/StateKeys.h"
#include "processor/PluginProcessor.h"
#include "profiles/ReportWriter.h"
#include "toolkit/HideableDialogPanel.h"
#include "toolkit/OverlayPlacer.h"
#include "views/PeerInterface.h"

#include <optional>

namespace
{
namespace EngineKeys = StateKeys::Engine;
namespace UiKeys = StateKeys::Window;
using Info = juce::ApplicationCommandInfo;
using InfoFunction = GenericCommand<0>::InfoFunction;
using Invocation = juce::ApplicationCommandTarget::InvocationInfo;

bool readFlag (const juce::ValueTree& tree, const juce::Identifier& key)
{
    // A missing property reads as false.
    return static_cast<bool> (tree.getProperty (key));
}

// The stored value changes, so the tree tells its listeners. An invalid tree stores nothing.
void storeFlag (juce::ValueTree tree, const juce::Identifier& key, bool value)
{
    if (tree.isValid())
        tree.setProperty (key, value, nullptr);
}

// Flipping rather than setting means every call changes the property, so listeners fire even for
// keys used only as signals. The command always reports itself handled, even when an invalid tree
// stored nothing.
bool toggle (juce::ValueTree tree, const juce::Identifier& key)
{
    storeFlag (tree, key, !readFlag (tree, key));
    return true;
}

juce::KeyPress key (char letter, int modifiers = 0)
{
    // The text character stays 0, so the shortcut is described only by key code and modifiers.
    return juce::KeyPress (letter, juce::ModifierKeys (modifiers), 0);
}

InfoFunction makeInfo (const juce::String& shortName, std::optional<juce::KeyPress> defaultKey,
                       std::function<int()> flags = {})
{
    // The returned function runs each time the manager asks for the command's info, so the flags
    // reflect the state at that moment.
    return [shortName, defaultKey, flags] (Info& info)
    {
        info.shortName = shortName;
        info.description = {};
        info.categoryName = {};
        info.flags = flags ? flags() : 0;
        // Avoids a duplicate default key when the same info object is filled again.
        if (defaultKey.has_value() && !info.defaultKeypresses.contains (*defaultKey))
            info.defaultKeypresses.add (*defaultKey);
    };
}

std::function<int()> tickedWhile (juce::ValueTree tree, const juce::Identifier& key, bool expected = true)
{
    // The ValueTree copy shares the tree's data, so the tick follows later changes. With expected
    // false, as for the relative unit, the command is ticked while the flag is false.
    return [tree, key, expected] { return readFlag (tree, key) == expected ? (int)Info::isTicked : 0; };
}
} // namespace

EditorCommandTarget::EditorCommandTarget (PeerInterface& editorToUse,
                                          juce::ApplicationCommandManager& managerToUse)
    : editor (editorToUse), manager (managerToUse), engineTree (editorToUse.getProcessor().getEngineState()),
      uiTree (editorToUse.getUiTree()),
      reportCommands ([this] (const juce::File& file)
                      { return editor.getProcessor().getReportWriter().writeReport (file); },
                      editorToUse)
{
    // The commands exist from construction, but the manager knows them only after attachTo
    // registers them.
    addCommands();
    watchStates();
}

EditorCommandTarget::~EditorCommandTarget()
{
    // The watchers' callbacks capture this, so they are stopped and detached before the members go
    // away.
    stateChangeWatch.stop();
    resetWatch.stop();
    stateWatch.removeAllProperties();
}

void EditorCommandTarget::attachTo (juce::Component& topLevel)
{
    // As first target, this object is asked first for every command the manager invokes.
    manager.setFirstCommandTarget (this);
    manager.registerAllCommandsForTarget (this);
    topLevel.addKeyListener (manager.getKeyMappings());
    // Makes the manager query every command again, so bound buttons show the current ticks and
    // disabled states.
    manager.commandStatusChanged();
}

bool EditorCommandTarget::isSystemTimeBase() const
{
    // The property holds the time base's name, so it is compared as a string.
    return engineTree.getProperty (EngineKeys::timelineGenerationType()).toString() ==
           StateKeys::TimeBases::systemTime().toString();
}

bool EditorCommandTarget::isStartStopDisabled() const
{
    // Example: on the system clock, with the measurement stopped and shouldMeasure false, the
    // command is disabled. If shouldMeasure is still true while the state reads stopped, it stays
    // enabled so the request can be switched off. In the standalone app the host-sync flag never
    // disables it.
    auto& processor = editor.getProcessor();
    // Under host control the host's transport starts and stops the measurement.
    if (readFlag (engineTree, EngineKeys::syncToHostMode()) && !processor.isStandalone())
        return true;
    // A stopped measurement on the system clock cannot be continued, only reset.
    return isSystemTimeBase() &&
           processor.getRealtimeParameters().measurementState.get() ==
               Audio::RealtimeParameters::measurementStopped &&
           !readFlag (engineTree, EngineKeys::shouldMeasure());
}

bool EditorCommandTarget::isHostControlDisabled() const
{
    // Disabled only in the standalone app on the system time base.
    return editor.getProcessor().isStandalone() && isSystemTimeBase();
}

bool EditorCommandTarget::resetWithConfirmation()
{
    // The copy lets the dialog's button keep the tree after this call returns.
    auto engine = engineTree;
    // With nothing measured, the reset signal flips at once and no dialog is shown.
    if (editor.getProcessor().getRealtimeParameters().measurementState.get() ==
        Audio::RealtimeParameters::noMeasurement)
        return toggle (engine, EngineKeys::resetAllSignal());

    auto content = getMessageDialogContent (EditorMessages::resetMeasurement);
    // The reset signal flips only when Reset is pressed; Cancel does nothing.
    content.buttons = {DialogButton (
                           "Reset", [engine] { toggle (engine, EngineKeys::resetAllSignal()); }, false),
                       DialogButton ("Cancel", {}, true)};
    editor.getOverlayPlacer().addDialog (HideableDialogPanel::createWarning (std::move (content)), true);
    // Returns at once as handled; any reset happens later from the dialog.
    return true;
}

void EditorCommandTarget::addCommands()
{
    using namespace CommandIds;
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    const int ctrlShift = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;
    // Copies of the trees are captured by value, so the actions never depend on this function's
    // frame.
    auto ui = uiTree;
    auto engine = engineTree;

    // Turns a tree and key into an action that flips that key.
    const auto toggling = [] (juce::ValueTree tree, const juce::Identifier& k)
    { return [tree, k] (const Invocation&) { return toggle (tree, k); }; };
    // The command ID arrives as a std::integral_constant so that it can serve as GenericCommand's
    // template argument. The command is ticked while its window flag is true.
    const auto uiToggle = [&] (auto command, const juce::String& name,
                               std::optional<juce::KeyPress> defaultKey, const juce::Identifier& k)
    {
        using Command = GenericCommand<decltype (command)::value>;
        addCommand (
            std::make_unique<Command> (makeInfo (name, defaultKey, tickedWhile (ui, k)), toggling (ui, k)));
    };
    // The copy shortcut asks for both key edges; it acts on the key going down only, so one stroke
    // is one request, and it asks first like the reset button while something was measured.
    addCommand (std::make_unique<GenericCommand<clearTruePeak>> (
        makeInfo ("Clear True Peak", key ('c', ctrl), [] { return (int)Info::wantsKeyUpDownCallbacks; }),
        [this] (const Invocation& invocation)
        {
            // The key-up of the shortcut reaches this action as well and is reported handled
            // without acting.
            if (invocation.invocationMethod == Invocation::fromKeyPress && !invocation.isKeyDown)
                return true;
            return resetWithConfirmation();
        }));
    // A plain R resets the measurement; Ctrl+R is start/stop.
    addCommand (std::make_unique<GenericCommand<resetMeasurement>> (makeInfo ("Reset Measurement", key ('r')),
                                                                    [this] (const Invocation&)
                                                                    { return resetWithConfirmation(); }));

    uiToggle (std::integral_constant<int, toggleTruePeakView>(), "Show/Hide True Peak View", key ('t', ctrl),
              UiKeys::showTruePeakView());
    uiToggle (std::integral_constant<int, toggleHistoryView>(), "Show/Hide History View", key ('h', ctrl),
              UiKeys::showHistoryView());
    // Ctrl+S saves the report, so the setup and export toggles use Ctrl+Shift.
    uiToggle (std::integral_constant<int, toggleSetup>(), "Show/Hide Setup", key ('s', ctrlShift),
              UiKeys::showSetup());
    uiToggle (std::integral_constant<int, toggleExport>(), "Show/Hide Export", key ('e', ctrlShift),
              UiKeys::showReportMenu());

    // The unit switch's two buttons: each sets its own unit, so clicking the lit one changes nothing.
    addCommand (std::make_unique<GenericCommand<unitFullScale>> (
        makeInfo ("Set unit to LUFS", std::nullopt, tickedWhile (ui, UiKeys::loudnessScaleFullScale())),
        [ui] (const Invocation&)
        {
            storeFlag (ui, UiKeys::loudnessScaleFullScale(), true);
            return true;
        }));
    // Ticked while the full-scale flag is false, the inverse of the button above.
    addCommand (std::make_unique<GenericCommand<unitRelative>> (
        makeInfo ("Set unit to LUFS", std::nullopt,
                  tickedWhile (ui, UiKeys::loudnessScaleFullScale(), false)),
        [ui] (const Invocation&)
        {
            storeFlag (ui, UiKeys::loudnessScaleFullScale(), false);
            return true;
        }));

    // Ticked while a measurement is requested. It is disabled whenever isStartStopDisabled says
    // so, which is checked again on every info query.
    addCommand (std::make_unique<GenericCommand<startStopMeasurement>> (
        makeInfo ("Start/Stop Measurement", key ('r', ctrl),
                  [this, engine]
                  {
                      return (readFlag (engine, EngineKeys::shouldMeasure()) ? (int)Info::isTicked : 0) |
                             (isStartStopDisabled() ? (int)Info::isDisabled : 0);
                  }),
        toggling (engine, EngineKeys::shouldMeasure())));
    // Ticked while the host's transport drives the measurement, and disabled under
    // isHostControlDisabled.
    addCommand (std::make_unique<GenericCommand<hostControlsMeasurement>> (
        makeInfo ("Use host controls start and stop measurement", std::nullopt,
                  [this, engine]
                  {
                      return (readFlag (engine, EngineKeys::syncToHostMode()) ? (int)Info::isTicked : 0) |
                             (isHostControlDisabled() ? (int)Info::isDisabled : 0);
                  }),
        toggling (engine, EngineKeys::syncToHostMode())));

    uiToggle (std::integral_constant<int, historyLayerIntegrated>(), "Show Integrated Loudness in History",
              std::nullopt, UiKeys::showHistoryLayerIntegratedLoudness());
    uiToggle (std::integral_constant<int, historyLayerShortTerm>(), "Show Short Term Loudness in History",
              std::nullopt, UiKeys::showHistoryLayerShortTermLoudness());
    uiToggle (std::integral_constant<int, historyLayerMomentary>(), "Show Momentary Loudness in History",
              std::nullopt, UiKeys::showHistoryLayerMomentaryLoudness());
    uiToggle (std::integral_constant<int, historyLayerVariance>(), "Show Variance Loudness in History",
              std::nullopt, UiKeys::showHistoryLayerLoudnessVariance());
    uiToggle (std::integral_constant<int, historyLayerTruePeak>(), "Show True Peaks in History", std::nullopt,
              UiKeys::showHistoryLayerTruePeak());
    uiToggle (std::integral_constant<int, historyAutoFollow>(), "Auto Follow", std::nullopt,
              UiKeys::historyAutoScroll());
    uiToggle (std::integral_constant<int, historyLegend>(), "Enable/Hide Legend in History", std::nullopt,
              UiKeys::showHistoryLegend());

    // Relative time can be used only on the system time base.
    addCommand (std::make_unique<GenericCommand<relativeTime>> (
        makeInfo ("Show Relative Time", std::nullopt,
                  [this, ui]
                  {
                      return (readFlag (ui, UiKeys::showRelativeTime()) ? (int)Info::isTicked : 0) |
                             (isSystemTimeBase() ? 0 : (int)Info::isDisabled);
                  }),
        toggling (ui, UiKeys::showRelativeTime())));
    // Flips a signal property. Its info sets no flags, so the command is never shown ticked.
    addCommand (std::make_unique<GenericCommand<fitViewport>> (makeInfo ("Fit viewport", key ('f', ctrl)),
                                                               toggling (ui, UiKeys::fitViewportSignal())));
    // The value from ReportCommands is passed back as the command's handled result.
    addCommand (std::make_unique<GenericCommand<saveReportToFile>> (
        makeInfo ("Save report to file", key ('s', ctrl)),
        [this] (const Invocation&) { return reportCommands.save(); }));
    addCommand (std::make_unique<GenericCommand<sendReportViaMail>> (
        makeInfo ("Send report via Mail", key ('m', ctrl)),
        [this] (const Invocation&) { return reportCommands.mail(); }));
}

void EditorCommandTarget::watchStates()
{
    // Each watched change makes the manager query all commands, not only the one bound to the
    // changed key.
    const auto refresh = [this] { manager.commandStatusChanged(); };
    // Every window key that a command's info or action reads, including the fit-viewport signal.
    const juce::Identifier* uiKeys[] = {
        &UiKeys::showTruePeakView(),
        &UiKeys::showHistoryView(),
        &UiKeys::showSetup(),
        &UiKeys::showReportMenu(),
        &UiKeys::loudnessScaleFullScale(),
        &UiKeys::showHistoryLayerIntegratedLoudness(),
        &UiKeys::showHistoryLayerShortTermLoudness(),
        &UiKeys::showHistoryLayerMomentaryLoudness(),
        &UiKeys::showHistoryLayerLoudnessVariance(),
        &UiKeys::showHistoryLayerTruePeak(),
        &UiKeys::historyAutoScroll(),
        &UiKeys::showHistoryLegend(),
        &UiKeys::showRelativeTime(),
        &UiKeys::fitViewportSignal(),
    };
    for (auto* k : uiKeys)
        stateWatch.addProperty ({uiTree, *k}, refresh, true);
    // The time base decides whether start/stop and the relative time can be used; a button bound
    // to them must not wait for some other change to show that.
    for (auto* k :
         {&EngineKeys::shouldMeasure(), &EngineKeys::syncToHostMode(), &EngineKeys::timelineGenerationType()})
        stateWatch.addProperty ({engineTree, *k}, refresh, true);

    // The reset signal and the measurement state are realtime parameters, not tree properties, so
    // they are watched separately at resetWatchRateHz, 50 Hz.
    const auto& values = editor.getProcessor().getRealtimeParameters();
    resetWatch.addParameter (
        values.hasBeenResetSignal, [refresh] (const RealtimeParameter<bool>&) { refresh(); }, true,
        resetWatchRateHz);
    stateChangeWatch.addParameter (
        values.measurementState,
        [refresh] (const RealtimeParameter<Audio::RealtimeParameters::MeasurementState>&) { refresh(); },
        true, resetWatchRateHz);
}
