#pragma once

#include "editor/ReportCommands.h"
#include "engine/ValueTreePropertyListener.h"
#include "toolkit/CommandTarget.h"
#include "views/RealtimeParameterChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PeerInterface;

// The window's 21 commands (see CommandIds.h): start, stop and reset the measurement, show or hide
// views, panels and history layers, and save or mail the report. Almost every command toggles one
// setting of the engine's or the window's state tree; whoever watches that setting reacts. The
// commands' states are refreshed whenever a setting they show changes and after every reset.
// Message thread only.
class EditorCommandTarget : public vantor::CommandTarget
{
public:
    // The editor and the manager must outlive the target.
    EditorCommandTarget (PeerInterface& editor, juce::ApplicationCommandManager& manager);
    ~EditorCommandTarget() override;

    // Makes this the manager's first target, registers the commands with their default keys, lets
    // the top-level component's key presses reach them and refreshes the command states once.
    void attachTo (juce::Component& topLevel);

    ReportCommands& getReportCommands() noexcept { return reportCommands; }

    static constexpr unsigned resetWatchRateHz = 50;

private:
    void addCommands();
    void watchStates();
    // Resets at once while nothing was measured, else asks first.
    bool resetWithConfirmation();
    bool isStartStopDisabled() const;
    bool isHostControlDisabled() const;
    bool isSystemTimeBase() const;

    PeerInterface& editor;
    juce::ApplicationCommandManager& manager;
    juce::ValueTree engineTree;
    juce::ValueTree uiTree;
    ReportCommands reportCommands;
    ValueTreePropertyListener stateWatch;
    RealtimeParameterChangeListener<bool> resetWatch;
    // A measurement that stops or starts changes what start/stop allows.
    RealtimeParameterChangeListener<Audio::RealtimeParameters::MeasurementState> stateChangeWatch;

    JUCE_DECLARE_NON_COPYABLE (EditorCommandTarget)
};
