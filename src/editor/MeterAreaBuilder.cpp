/*
 * Fills the main view's layout sections with the meter area's components and wires them to the
 * processor and the editor. setupMainView runs fixed build steps in order. Each step looks up its
 * section in parts.root by a wildcard path and skips, or drops, its component when the section is
 * missing. Sections receive components with ownership, and watchValue polls the realtime
 * parameters at the rates defined here. Only the time view's controller goes back to the caller,
 * who has to keep it alive.
 */
#include "editor/MeterAreaBuilder.h"

#include "editor/ComboBoxProfileManagerSyncronizer.h"
#include "editor/CommandIds.h"
#include "editor/DefaultColorDescriptions.h"
#include "editor/EditorHelpers.h"
#include "editor/ImageButton.h"
#include "editor/MeasureControlController.h"
#include "editor/MeterArea.h"
#include "editor/MeterAreaWatchers.h"
#include "editor/UIConstants.h"
#include "editor/ValueSlots.h"
#include "engine/RealtimeParameters.h"
#include "engine/StateKeys.h"
#include "history/TimeView.h"
#include "history/TimeViewController.h"
#include "processor/PluginProcessor.h"
#include "profiles/ProfileManager.h"
#include "toolkit/OverlayPlacer.h"
#include "toolkit/OwnedLookAndFeel.h"
#include "toolkit/Section.h"
#include "toolkit/StyleFunctions.h"
#include "views/BarMeterCollection.h"
#include "views/LoudnessViewScaleController.h"
#include "views/PeerInterface.h"

namespace MeterArea
{
namespace
{
using Section = vantor::Layout::Section;
using State = Audio::RealtimeParameters::MeasurementState;

// Polling rates in Hz: 5 for the TP-OVER light, 30 for the gate light and 5 for enabling the
// profile selector.
constexpr unsigned lightRateHz = 5;
constexpr unsigned gateRateHz = 30;
constexpr unsigned measurementStateRateHz = 5;
// Height in pixels of each button in the measure-control column.
constexpr int controlButtonHeight = 24;

Section* find (const MainViewParts& parts, const juce::String& path)
{
    return parts.root.findSection (path);
}

void addBackground (Section& section)
{
    section.setComponent (new BackgroundComponent (juce::FillType (UI::Colours::background), 0), true);
}

// Puts the component into a new child section of its own and answers that section.
Section* addOwned (Section& parent, std::unique_ptr<juce::Component> component, const juce::String& name)
{
    auto* child = parent.addSection (name);
    // The section takes ownership of the released component.
    child->setComponent (component.release(), true);
    return child;
}

template <typename ButtonType>
ButtonType& triggers (ButtonType& button, const MainViewParts& parts, juce::CommandID command,
                      const juce::String& tooltip)
{
    // The false stops JUCE from generating a tooltip from the command, so the explicit tooltip set
    // next stays.
    button.setCommandToTrigger (&parts.commands, command, false);
    button.setTooltip (tooltip);
    return button;
}

ColoredScaleDescription currentTruePeakZones (PeerInterface& editor)
{
    const auto stored =
        editor.getUiTree().getProperty (StateKeys::Window::barMeterTruePeakColorDescription());
    // A colour description stored in the UI tree wins over the profile's default.
    if (!stored.isVoid())
        return juce::VariantConverter<ColoredScaleDescription>::fromVar (stored);
    try
    {
        return createDefaultTruePeakColorDescription (
            editor.getProcessor().getProfileManager().getActiveProfile());
    }
    catch (const std::exception&)
    {
        // If building the default throws, an empty description is used, and its top zone colour is
        // transparent.
        return {};
    }
}

void setUnitLabels (Section& root, const Processing::Profile& profile)
{
    const auto labels = getUnitSwitchLabels (profile);
    // Both labels are empty only when the profile has no integrated-loudness value; the buttons
    // then keep their previous texts.
    if (labels.first.isEmpty() && labels.second.isEmpty())
        return;
    if (auto* fs = root.findSection ("*/Control/UnitSwitch/FS", false))
        if (auto* button = dynamic_cast<juce::Button*> (fs->getComponent()))
            button->setButtonText (labels.first);
    if (auto* nonFs = root.findSection ("*/Control/UnitSwitch/NonFS", false))
        if (auto* button = dynamic_cast<juce::Button*> (nonFs->getComponent()))
            button->setButtonText (labels.second);
}

void buildLoudnessBars (const MainViewParts& parts)
{
    auto& editor = parts.editor;
    auto* loudness = editor.getViewController (LoudnessViewScaleController::controllerName);
    if (loudness != nullptr)
        loudness->detachAll();

    auto collection = std::make_unique<BarMeterCollection> ("LoudnessBarMeterCollection");
    collection->setName ("LoudnessBarMeterCollection");
    collection->getGrid().setTooltip (UI::Tooltips::barMeterRange);
    if (loudness != nullptr)
        loudness->attach (collection->getGrid());

    auto uiTree = editor.getUiTree();
    // The lambda captures the ValueTree handle by value, so clicks reach the same shared UI tree.
    collection->clickCallbacks.emplace_back ([uiTree] (bool secondary)
                                             { onLoudnessMeterClick (uiTree, secondary); },
                                             *createComponentEventHook (parts.editorComponent));
    collection->dragCallbacks.emplace_back (createReferenceDrag (uiTree, *collection));

    // Callers may supply their own slot builder; otherwise the default slots are created.
    if (parts.createLoudnessMeterSlots)
        parts.createLoudnessMeterSlots (*collection);
    else
        ValueSlots::createLoudnessMeterSlots (editor, *collection);

    if (auto* left = find (parts, "*/LeftPanel"))
    {
        // The panel's width is taken from the collection before ownership passes to the section.
        left->setWidth (collection->getMinimumBounds().getWidth());
        left->setComponent (collection.release(), true);
    }
}

void buildLights (const MainViewParts& parts)
{
    auto& editor = parts.editor;
    auto& processor = editor.getProcessor();
    auto& values = processor.getRealtimeParameters();

    auto& profiles = processor.getProfileManager();
    auto over =
        createTruePeakOverLight ([&profiles] (float maxTruePeak)
                                 { return isTruePeakInScope (profiles.getActiveProfile(), maxTruePeak); });
    auto* overLight = over.get();
    setTruePeakOverColours (*overLight, getTopZoneColour (currentTruePeakZones (editor)));
    watchValue<float> (
        *overLight, values.maxTruePeak,
        [overLight, &editor] (const float& v)
        { updateTruePeakOverLight (*overLight, currentTruePeakZones (editor), v); },
        lightRateHz);
    if (auto* section = find (parts, "*/TP-OVER"))
        section->setComponent (over.release(), true);

    auto gate = createGateLight();
    auto* gateLight = gate.get();
    watchValue<bool> (
        *gateLight, values.lastLoudnessBlockIsGated,
        [gateLight] (const bool& gated)
        { gateLight->setValue (&ValueInScopedView<bool>::ViewableIDs::reflectedValue, juce::var (gated)); },
        gateRateHz);
    if (auto* section = find (parts, "*/GATE_10"))
        section->setComponent (gate.release(), true);
}

void buildProfileSelector (const MainViewParts& parts)
{
    auto box = ComboBoxProfileManagerSyncronizer::createComboBox (parts.editor);
    box->setTooltip (UI::Tooltips::profileSelector);
    Styles::styleComboBox (*box);
    auto* combo = box.get();
    watchValue<State> (
        *combo, parts.editor.getProcessor().getRealtimeParameters().measurementState,
        [combo] (const State& state) { combo->setEnabled (state != Audio::RealtimeParameters::measuring); },
        measurementStateRateHz);
    if (auto* section = find (parts, "*/Measuring Standard"))
        section->setComponent (box.release(), true);
}

void buildUnitSwitch (const MainViewParts& parts)
{
    auto* unitSwitch = find (parts, "*/Control/UnitSwitch");
    if (unitSwitch == nullptr)
        return;
    addBackground (*unitSwitch);
    struct Unit
    {
        const char* text;
        const char* section;
        juce::CommandID command;
    };
    for (const auto& unit :
         {Unit{"LUFS", "FS", CommandIds::unitFullScale}, Unit{"LU", "NonFS", CommandIds::unitRelative}})
    {
        auto button = std::make_unique<juce::TextButton> (unit.text);
        // Both buttons share radio group 1, so toggling one turns the other off.
        button->setRadioGroupId (1);
        triggers (*button, parts, unit.command, UI::Tooltips::unitSwitch);
        addOwned (*unitSwitch, std::move (button), unit.section);
    }

    auto& profiles = parts.editor.getProcessor().getProfileManager();
    auto* root = &parts.root;
    // The callback keeps the root section by pointer, so parts.root must outlive the profile
    // manager's callbacks.
    auto update = [root, &profiles] { setUnitLabels (*root, profiles.getActiveProfile()); };
    profiles.profileSwitchedCallbacks.emplace_back (update,
                                                    *createComponentEventHook (parts.editorComponent));
    // The active profile may already name its unit otherwise ("LKFS").
    update();
}

std::unique_ptr<TimeViewController> buildTimeView (const MainViewParts& parts)
{
    auto* timeSection = find (parts, "*/Control/TimeView");
    if (timeSection == nullptr)
        return {};
    addBackground (*timeSection);

    auto button = std::make_unique<juce::TextButton> ("ABS");
    // The button face shows "REL" while toggled and "ABS" otherwise.
    vantor::setOwnedLookAndFeel (*button, std::make_unique<SwitchableTextButtonLookAndFeel> ("REL", "ABS"));
    // A click only triggers the command; the toggle state has to be set elsewhere.
    button->setClickingTogglesState (false);
    triggers (*button, parts, CommandIds::relativeTime, UI::Tooltips::unitSwitch);
    auto* buttonSection = addOwned (*timeSection, std::move (button), "ABS");
    // The button takes 40 % of the section's width, and the time display takes the rest.
    buttonSection->setRelativeWidth (0.4f);

    auto view = std::make_unique<TimeView>();
    // The controller is created while the view is still held here and keeps a reference to it; the
    // section then owns the view.
    auto controller = std::make_unique<TimeViewController> (*view, parts.editor);
    addOwned (*timeSection, std::move (view), "Time");
    return controller;
}

void buildMeasureControl (const MainViewParts& parts)
{
    auto* control = find (parts, "*/Control/MeasureControl");
    if (control == nullptr)
        return;
    control->setPadding ({5, 0, 5, 0});
    addBackground (*control);

    auto startStop = std::make_unique<juce::DrawableButton> ("MeasurementActivity",
                                                             juce::DrawableButton::ImageOnButtonBackground);
    // The controller gets the button before ownership moves to the section, so it draws the icon
    // at once. It keeps only a weak reference, so the button's lifetime stays with the section.
    parts.measureControl.setStartStopButton (startStop.get());
    triggers (*startStop, parts, CommandIds::startStopMeasurement, UI::Tooltips::startMeasurement);
    addOwned (*control, std::move (startStop), "MeasurementActivity")->setHeight (controlButtonHeight);

    // The host-sync button is added only when not offline.
    if (!parts.offline)
    {
        auto sync = Styles::createSyncToHostButton();
        triggers (*sync, parts, CommandIds::hostControlsMeasurement, UI::Tooltips::lockToHost);
        addOwned (*control, std::move (sync), "SyncToHost")->setHeight (controlButtonHeight);
    }

    auto reset = Styles::createResetAllButton();
    triggers (*reset, parts, CommandIds::resetMeasurement, UI::Tooltips::resetMeasurement);
    addOwned (*control, std::move (reset), "ResetAll")->setHeight (controlButtonHeight);
}

void buildViewSelector (const MainViewParts& parts)
{
    struct Choice
    {
        const char* text;
        const char* section;
        juce::CommandID command;
        const juce::String& tooltip;
    };
    // HIST and SETUP go into the left column, and TP and EXP into the right. A missing column
    // skips its buttons.
    const Choice choices[] = {
        {"HIST", "*/ViewSelector/LeftColumn", CommandIds::toggleHistoryView, UI::Tooltips::historyView},
        {"SETUP", "*/ViewSelector/LeftColumn", CommandIds::toggleSetup, UI::Tooltips::setupPanel},
        {"TP", "*/ViewSelector/RightColumn", CommandIds::toggleTruePeakView, UI::Tooltips::truePeakView},
        {"EXP", "*/ViewSelector/RightColumn", CommandIds::toggleExport, UI::Tooltips::exportData},
    };
    for (const auto& choice : choices)
    {
        auto* column = find (parts, choice.section);
        if (column == nullptr)
            continue;
        auto button = std::make_unique<juce::TextButton> (choice.text);
        triggers (*button, parts, choice.command, choice.tooltip);
        addOwned (*column, std::move (button), choice.text);
    }
}
} // namespace

std::unique_ptr<TimeViewController> setupMainView (const MainViewParts& parts)
{
    // The steps fill separate sections. Inside a shared section, the order of the add calls sets
    // the order of the children.
    buildLoudnessBars (parts);
    buildLights (parts);
    buildProfileSelector (parts);
    buildUnitSwitch (parts);
    auto timeViewController = buildTimeView (parts);
    buildMeasureControl (parts);
    buildViewSelector (parts);
    return timeViewController;
}
} // namespace MeterArea
