/*
 * Tests the editor's command target: the command list with its names, default keys and flags;
 * toggles that flip window or engine ValueTree keys; the reset and report actions; and the rules
 * that enable start/stop and host control. The Commands fixture attaches the target to a
 * FakeEditor, presets the engine keys and replaces the report services with counters. Commands are
 * driven through the ApplicationCommandManager, by key or directly. The last test checks that
 * state changes make the manager refresh the command states.
 */
#include "editor/EditorCommandTarget.h"
#include "editor/CommandIds.h"
#include "engine/StateKeys.h"
#include "toolkit/OverlayPlacer.h"

#include "FakeEditor.h"
#include "common/MessagePump.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
namespace EngineKeys = StateKeys::Engine;
namespace UiKeys = StateKeys::Window;
using Info = juce::ApplicationCommandInfo;
using State = Audio::RealtimeParameters::MeasurementState;

// The ValueTree that holds a command's key; none marks the report commands.
enum class Tree
{
    none,
    ui,
    engine
};

struct Row
{
    int id;
    const char* name;
    char key;      // 0: no default key
    int modifiers; // 0, 2 (Ctrl) or 3 (Ctrl+Shift)
    int flags;     // with every state key false
    Tree tree;
    const juce::Identifier* stateKey; // the key the command toggles
};

// A placeholder key for the commands that toggle nothing.
const juce::Identifier noKey{"none"};

// With every window key missing, the engine's flags false, nothing measured and the host's time base.
const std::vector<Row>& rows()
{
    // Listed in the order getAllCommands reports them. 3002 and 3009 share the 'r' key, told apart
    // by Ctrl. 3007 and 3008 share a name, and only 3008 is ticked while the unit key is missing.
    // 3019 is the one command disabled in this state.
    static const std::vector<Row> table{
        {3001, "Clear True Peak", 'c', 2, Info::wantsKeyUpDownCallbacks, Tree::engine,
         &EngineKeys::resetAllSignal()},
        {3002, "Reset Measurement", 'r', 0, 0, Tree::engine, &EngineKeys::resetAllSignal()},
        {3003, "Show/Hide True Peak View", 't', 2, 0, Tree::ui, &UiKeys::showTruePeakView()},
        {3004, "Show/Hide History View", 'h', 2, 0, Tree::ui, &UiKeys::showHistoryView()},
        {3005, "Show/Hide Setup", 's', 3, 0, Tree::ui, &UiKeys::showSetup()},
        {3006, "Show/Hide Export", 'e', 3, 0, Tree::ui, &UiKeys::showReportMenu()},
        {3007, "Set unit to LUFS", 0, 0, 0, Tree::ui, &UiKeys::loudnessScaleFullScale()},
        {3008, "Set unit to LUFS", 0, 0, Info::isTicked, Tree::ui, &UiKeys::loudnessScaleFullScale()},
        {3009, "Start/Stop Measurement", 'r', 2, 0, Tree::engine, &EngineKeys::shouldMeasure()},
        {3011, "Use host controls start and stop measurement", 0, 0, 0, Tree::engine,
         &EngineKeys::syncToHostMode()},
        {3012, "Show Integrated Loudness in History", 0, 0, 0, Tree::ui,
         &UiKeys::showHistoryLayerIntegratedLoudness()},
        {3013, "Show Short Term Loudness in History", 0, 0, 0, Tree::ui,
         &UiKeys::showHistoryLayerShortTermLoudness()},
        {3014, "Show Momentary Loudness in History", 0, 0, 0, Tree::ui,
         &UiKeys::showHistoryLayerMomentaryLoudness()},
        {3015, "Show Variance Loudness in History", 0, 0, 0, Tree::ui,
         &UiKeys::showHistoryLayerLoudnessVariance()},
        {3016, "Show True Peaks in History", 0, 0, 0, Tree::ui, &UiKeys::showHistoryLayerTruePeak()},
        {3017, "Auto Follow", 0, 0, 0, Tree::ui, &UiKeys::historyAutoScroll()},
        {3018, "Enable/Hide Legend in History", 0, 0, 0, Tree::ui, &UiKeys::showHistoryLegend()},
        {3019, "Show Relative Time", 0, 0, Info::isDisabled, Tree::ui, &UiKeys::showRelativeTime()},
        {3020, "Fit viewport", 'f', 2, 0, Tree::ui, &UiKeys::fitViewportSignal()},
        {3021, "Save report to file", 's', 2, 0, Tree::none, &noKey},
        {3022, "Send report via Mail", 'm', 2, 0, Tree::none, &noKey},
    };
    return table;
}

struct Commands
{
    // Presets the engine to the state the rows table assumes: host control off, no measurement
    // asked, no reset signal and the host time base.
    explicit Commands (bool standalone = false) : editor (standalone)
    {
        target.attachTo (editor);
        auto engine = editor.processor.getEngineState();
        for (auto* k :
             {&EngineKeys::syncToHostMode(), &EngineKeys::shouldMeasure(), &EngineKeys::resetAllSignal()})
            engine.setProperty (*k, false, nullptr);
        engine.setProperty (EngineKeys::timelineGenerationType(), "hostTime", nullptr);
        // Nothing may leave the test: the report actions only record.
        ReportCommands::Services services;
        // Counts the request and never calls the callback.
        services.chooseFile = [this] (const juce::File&, std::function<void (const juce::File&)>)
        { ++chooserShown; };
        services.createMailFolder = [this]
        {
            ++mailFolders;
            return juce::File();
        };
        services.showMailError = [] {};
        target.getReportCommands().setServices (services);
    }
    // Overlays are removed in the destructor body, before any member is destroyed.
    ~Commands() { editor.placer.removeAllOverlays(); }

    // Anything but Tree::ui maps to the engine state, Tree::none included.
    juce::ValueTree tree (Tree t) { return t == Tree::ui ? editor.tree : editor.processor.getEngineState(); }
    // A missing property converts to false.
    bool flag (Tree t, const juce::Identifier& k) { return (bool)tree (t).getProperty (k); }
    Info info (int id)
    {
        Info result (id);
        target.getCommandInfo (id, result);
        return result;
    }
    void setState (State s) { editor.processor.getRealtimeParameters().measurementState.set (s); }
    // Goes through the key mappings as a real key stroke would and returns whether a command took
    // the key.
    bool press (char letter, int modifiers)
    {
        return manager.getKeyMappings()->keyPressed (
            juce::KeyPress (letter, juce::ModifierKeys (modifiers), 0), nullptr);
    }
    // Counts every overlay, including one being dismissed, unlike topDialog.
    int dialogs() const { return (int)editor.placer.getOverlays().size(); }

    FakeEditor editor;
    juce::ApplicationCommandManager manager;
    EditorCommandTarget target{editor, manager};
    int chooserShown = 0;
    int mailFolders = 0;
};

// The content of the topmost overlay that is still shown, or null.
juce::Component* topDialog (const vantor::OverlayPlacer& placer)
{
    // Only the last overlay is looked at. It yields null while that overlay is being dismissed,
    // which the pumps wait for.
    if (placer.getOverlays().empty())
        return nullptr;
    auto* container = placer.getOverlays().back()->container.get();
    return container != nullptr && !container->isDismissing() ? container->getContent() : nullptr;
}

// The parent itself is never tested, only its descendants, depth-first.
juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* found = findButton (*child, text))
            return found;
    }
    return nullptr;
}
} // namespace

TEST (EditorCommandTarget, EveryCommandHasItsNameKeyAndFlags)
{
    Commands c;
    juce::Array<juce::CommandID> ids;
    c.target.getAllCommands (ids);
    // Commands are reported in exactly the rows' order, one per row.
    ASSERT_EQ (ids.size(), (int)rows().size());
    for (size_t i = 0; i < rows().size(); ++i)
    {
        const auto& row = rows()[i];
        SCOPED_TRACE (row.id);
        EXPECT_EQ (ids[(int)i], row.id);
        const auto info = c.info (row.id);
        EXPECT_EQ (info.shortName, row.name);
        EXPECT_EQ (info.description, "");
        EXPECT_EQ (info.categoryName, "");
        EXPECT_EQ (info.flags, row.flags);
        if (row.key == 0)
            EXPECT_TRUE (info.defaultKeypresses.isEmpty());
        else
            EXPECT_EQ (info.defaultKeypresses, juce::Array<juce::KeyPress> (juce::KeyPress (
                                                   row.key, juce::ModifierKeys (row.modifiers), 0)));
        // The manager took the key for the command.
        if (row.key != 0)
            EXPECT_EQ (c.manager.getKeyMappings()->findCommandForKeyPress (
                           juce::KeyPress (row.key, juce::ModifierKeys (row.modifiers), 0)),
                       row.id);
    }
}

TEST (EditorCommandTarget, TogglesFlipTheirKeyAndShowItTicked)
{
    Commands c;
    for (const auto& row : rows())
    {
        // The report commands, the resets and the unit buttons are tested on their own.
        if (row.tree == Tree::none || row.id <= 3002 || row.id == 3007 || row.id == 3008)
            continue;
        SCOPED_TRACE (row.id);
        // Relative time needs the system clock and start/stop needs host control off, so these are
        // set first to make the toggle act.
        if (row.id == 3019)
            c.tree (Tree::engine).setProperty (EngineKeys::timelineGenerationType(), "systemTime", nullptr);
        if (row.id == 3009)
            c.tree (Tree::engine).setProperty (EngineKeys::syncToHostMode(), false, nullptr);
        // UI keys start missing, and engine keys start as false.
        if (row.tree == Tree::ui)
            ASSERT_FALSE (c.tree (row.tree).hasProperty (*row.stateKey));
        else
            c.tree (row.tree).setProperty (*row.stateKey, false, nullptr);
        EXPECT_EQ (c.info (row.id).flags & Info::isTicked, 0);

        // A missing key reads false: the first toggle stores true.
        EXPECT_TRUE (c.manager.invokeDirectly (row.id, false));
        // The stored value is a bool, not a number or a string.
        EXPECT_TRUE (c.tree (row.tree).getProperty (*row.stateKey).isBool());
        EXPECT_TRUE (c.flag (row.tree, *row.stateKey));
        // 3020 is a signal rather than a setting and is not checked for a tick.
        if (row.id != 3020)
            EXPECT_EQ (c.info (row.id).flags & Info::isTicked, Info::isTicked);

        // The second flip goes by key where the command has one, which checks the key route as
        // well.
        if (row.key != 0)
        {
            ASSERT_TRUE (c.press (row.key, row.modifiers));
            EXPECT_FALSE (c.flag (row.tree, *row.stateKey));
        }
        else
        {
            EXPECT_TRUE (c.manager.invokeDirectly (row.id, false));
            EXPECT_FALSE (c.flag (row.tree, *row.stateKey));
        }
        EXPECT_EQ (c.info (row.id).flags & Info::isTicked, 0);
    }
    // None of the toggles opens a dialog.
    EXPECT_EQ (c.dialogs(), 0);
}

TEST (EditorCommandTarget, UnitButtonsEachSetTheirOwnUnit)
{
    Commands c;
    const auto& key = UiKeys::loudnessScaleFullScale();
    // A true unit key lights the first unit button, and false lights the second.
    c.editor.tree.setProperty (key, true, nullptr);
    EXPECT_EQ (c.info (3007).flags, Info::isTicked);
    EXPECT_EQ (c.info (3008).flags, 0);

    // Clicking the lit "LUFS" keeps LUFS.
    EXPECT_TRUE (c.manager.invokeDirectly (3007, false));
    EXPECT_TRUE (c.flag (Tree::ui, key));
    // Each button sets its own value instead of flipping it, so clicking the same one twice
    // changes nothing.
    EXPECT_TRUE (c.manager.invokeDirectly (3008, false));
    EXPECT_FALSE (c.flag (Tree::ui, key));
    EXPECT_EQ (c.info (3008).flags, Info::isTicked);
    EXPECT_TRUE (c.manager.invokeDirectly (3008, false));
    EXPECT_FALSE (c.flag (Tree::ui, key));
    EXPECT_TRUE (c.manager.invokeDirectly (3007, false));
    EXPECT_TRUE (c.flag (Tree::ui, key));
}

TEST (EditorCommandTarget, ResetsActAtOnceWithoutDataAndAskWithData)
{
    const auto& signal = EngineKeys::resetAllSignal();
    // A fresh fixture for each command keeps the signal and overlays of one command away from the
    // other.
    for (const int id : {3001, 3002})
    {
        SCOPED_TRACE (id);
        Commands c;
        c.setState (State::noMeasurement);
        // Without measured data the reset acts at once, and the signal flips from false to true.
        EXPECT_TRUE (c.manager.invokeDirectly (id, false));
        EXPECT_TRUE (c.flag (Tree::engine, signal));
        EXPECT_EQ (c.dialogs(), 0);

        for (const auto state : {State::measuring, State::measurementStopped})
        {
            c.setState (state);
            const bool before = c.flag (Tree::engine, signal);
            EXPECT_TRUE (c.manager.invokeDirectly (id, false));
            // With data, the invocation only opens the dialog and leaves the signal as it was.
            EXPECT_EQ (c.flag (Tree::engine, signal), before);
            ASSERT_EQ (c.dialogs(), 1);
            auto* dialog = topDialog (c.editor.placer);
            ASSERT_NE (dialog, nullptr);
            ASSERT_NE (findButton (*dialog, "Cancel"), nullptr);
            auto* reset = findButton (*dialog, "Reset");
            ASSERT_NE (reset, nullptr);
            // The stopped state is answered with Reset and the measuring one with Cancel, so both
            // buttons are covered.
            const bool shouldReset = state == State::measurementStopped;
            auto* button = shouldReset ? reset : findButton (*dialog, "Cancel");
            button->triggerClick();
            ASSERT_TRUE (testgui::pumpUntil ([&] { return topDialog (c.editor.placer) == nullptr; }));
            EXPECT_EQ (c.flag (Tree::engine, signal), shouldReset ? !before : before);
            // Clears the dismissed overlay so the next state again sees exactly one dialog.
            c.editor.placer.removeAllOverlays();
        }
    }
}

TEST (EditorCommandTarget, ClearTruePeakActsOncePerKeyStroke)
{
    Commands c;
    c.setState (State::noMeasurement);
    // Invokes the command as a key press, once as key down and once as key up, since the command
    // asks for both callbacks.
    const auto stroke = [&] (bool down)
    {
        juce::ApplicationCommandTarget::InvocationInfo info (CommandIds::clearTruePeak);
        info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
        info.keyPress = juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 0);
        info.isKeyDown = down;
        return c.manager.invoke (info, false);
    };
    int changes = 0;
    ValueTreePropertyListener watch ({c.tree (Tree::engine), EngineKeys::resetAllSignal()},
                                     [&] { ++changes; });
    EXPECT_TRUE (stroke (true));
    EXPECT_TRUE (stroke (false));
    // Flushes any posted delivery so that a second change would be counted.
    ASSERT_TRUE (testgui::deliverPosted());
    // Only one of the two callbacks acts.
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (c.flag (Tree::engine, EngineKeys::resetAllSignal()));
}

TEST (EditorCommandTarget, StartStopAndHostControlFollowTheirRules)
{
    struct Case
    {
        const char* name;
        bool standalone;
        bool syncToHost;
        const char* timeBase;
        State state;
        bool shouldMeasure;
        bool startStopDisabled;
        bool hostControlDisabled;
    };
    // Fields in order: standalone, host control, time base, measurement state, shouldMeasure, then
    // whether start/stop and host control are disabled. In these rows, start/stop is disabled
    // under host control in a host, and when stopped on the system clock with no measurement
    // asked. Host control is disabled only standalone on the system clock.
    const Case cases[] = {
        {"host control in a host", false, true, "hostTime", State::measuring, true, true, false},
        {"no host control", false, false, "hostTime", State::measurementStopped, false, false, false},
        {"host control without a host", true, true, "hostTime", State::measuring, true, false, false},
        {"stopped system time", false, false, "systemTime", State::measurementStopped, false, true, false},
        {"running system time", false, false, "systemTime", State::measuring, true, false, false},
        {"stopped system time, measuring asked", false, false, "systemTime", State::measurementStopped, true,
         false, false},
        {"system time without a host", true, false, "systemTime", State::noMeasurement, false, false, true},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        Commands c (k.standalone);
        auto engine = c.tree (Tree::engine);
        engine.setProperty (EngineKeys::syncToHostMode(), k.syncToHost, nullptr);
        engine.setProperty (EngineKeys::timelineGenerationType(), k.timeBase, nullptr);
        engine.setProperty (EngineKeys::shouldMeasure(), k.shouldMeasure, nullptr);
        c.setState (k.state);
        EXPECT_EQ ((c.info (3009).flags & Info::isDisabled) != 0, k.startStopDisabled);
        EXPECT_EQ ((c.info (3011).flags & Info::isDisabled) != 0, k.hostControlDisabled);
        EXPECT_EQ ((c.info (3009).flags & Info::isTicked) != 0, k.shouldMeasure);
        EXPECT_EQ ((c.info (3011).flags & Info::isTicked) != 0, k.syncToHost);

        // A disabled command does nothing, by key or directly.
        c.press ('r', juce::ModifierKeys::ctrlModifier);
        // The Ctrl+R press above reaches 3009, not the plain-R reset. Neither return value is
        // checked, since a disabled command may refuse.
        c.manager.invokeDirectly (3011, false);
        // An enabled command flips its key; a disabled one leaves it.
        EXPECT_EQ (c.flag (Tree::engine, EngineKeys::shouldMeasure()),
                   k.startStopDisabled ? k.shouldMeasure : !k.shouldMeasure);
        EXPECT_EQ (c.flag (Tree::engine, EngineKeys::syncToHostMode()),
                   k.hostControlDisabled ? k.syncToHost : !k.syncToHost);
    }
}

TEST (EditorCommandTarget, RelativeTimeOnlyOnTheSystemClock)
{
    Commands c;
    auto engine = c.tree (Tree::engine);
    // Only the system clock enables relative time; host time and the sample counter disable it.
    for (const auto* base : {"hostTime", "processedSampleCounter", "systemTime"})
    {
        engine.setProperty (EngineKeys::timelineGenerationType(), base, nullptr);
        EXPECT_EQ ((c.info (3019).flags & Info::isDisabled) != 0, juce::String (base) != "systemTime")
            << base;
    }
}

TEST (EditorCommandTarget, FitViewportSignalsEveryInvocation)
{
    Commands c;
    int signals = 0;
    ValueTreePropertyListener watch ({c.editor.tree, UiKeys::fitViewportSignal()}, [&] { ++signals; });
    ASSERT_TRUE (c.press ('f', juce::ModifierKeys::ctrlModifier));
    // Each press yields one delivery, which is awaited before the next press.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return signals == 1; }));
    ASSERT_TRUE (c.press ('f', juce::ModifierKeys::ctrlModifier));
    ASSERT_TRUE (testgui::pumpUntil ([&] { return signals == 2; }));
    ASSERT_TRUE (testgui::deliverPosted());
    EXPECT_EQ (signals, 2);
    // After the deliveries the signal reads false again, ready for the next press.
    EXPECT_FALSE (c.flag (Tree::ui, UiKeys::fitViewportSignal()));
}

TEST (EditorCommandTarget, ReportCommandsReachTheReportActions)
{
    Commands c;
    ASSERT_TRUE (c.press ('s', juce::ModifierKeys::ctrlModifier));
    // The stubbed services count the request instead of opening a chooser or a mail folder.
    EXPECT_EQ (c.chooserShown, 1);
    ASSERT_TRUE (c.press ('m', juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (c.mailFolders, 1);
    // Ctrl+Shift+S is the setup panel, not the report.
    ASSERT_TRUE (c.press ('s', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (c.chooserShown, 1);
    // The missing setup key reads false, so the press stores true.
    EXPECT_TRUE (c.flag (Tree::ui, UiKeys::showSetup()));
}

TEST (EditorCommandTarget, StateChangesAndResetsRefreshTheCommandStates)
{
    Commands c;
    struct Counter : juce::ApplicationCommandManagerListener
    {
        void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo&) override {}
        void applicationCommandListChanged() override { ++changes; }
        int changes = 0;
    } counter;
    // Every watch has delivered what it has seen: the polls have ticked, the property deliveries
    // and the refreshes they asked for have arrived.
    const auto settle = []
    {
        // Waits one period of the reset watch's timer, derived from its rate. It then flushes
        // twice: once for the property deliveries, and once for the refreshes they post.
        ASSERT_TRUE (testgui::waitForTimersOfPeriod (1000 / (int)EditorCommandTarget::resetWatchRateHz));
        ASSERT_TRUE (testgui::deliverPosted());
        ASSERT_TRUE (testgui::deliverPosted());
    };
    // The first deliveries of every watch come right after construction.
    settle();
    // The listener is added after the first settle, so refreshes caused by construction are not
    // counted.
    c.manager.addListener (&counter);

    const auto refreshedAfter = [&] (const std::function<void()>& change)
    {
        settle();
        counter.changes = 0;
        change();
        // Gives up after 500 ms, which is how the no-change case returns false.
        return testgui::pumpUntil ([&] { return counter.changes > 0; }, 500);
    };
    // Nothing changes: nothing is refreshed.
    EXPECT_FALSE (refreshedAfter ([] {}));
    EXPECT_TRUE (
        refreshedAfter ([&] { c.editor.tree.setProperty (UiKeys::showHistoryLegend(), true, nullptr); }));
    EXPECT_TRUE (refreshedAfter (
        [&] { c.tree (Tree::engine).setProperty (EngineKeys::syncToHostMode(), true, nullptr); }));
    EXPECT_TRUE (refreshedAfter (
        [&] {
            c.tree (Tree::engine).setProperty (EngineKeys::timelineGenerationType(), "systemTime", nullptr);
        }));
    // The reset signal lives in the realtime parameters and is noticed by the polling watch;
    // flipping it either way counts as a change.
    auto& reset = c.editor.processor.getRealtimeParameters().hasBeenResetSignal;
    EXPECT_TRUE (refreshedAfter ([&] { reset.set (!reset.get()); }));
    // A change of measurement state refreshes too.
    EXPECT_TRUE (refreshedAfter ([&] { c.setState (State::measurementStopped); }));
    c.manager.removeListener (&counter);
}
