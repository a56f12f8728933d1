/*
 * Checks the editor's meter area by building it in a bare window (MeterPeer) around a real
 * processor, then inspecting its buttons, status lights, bar meters, numeric slots,
 * profile-dependent units, colour themes and rendered images. A global environment installs the
 * plugin look-and-feel before any test runs. describeMainPanel builds the section tree the window
 * uses, and MeterPeer hands its root to MeterArea::setupMainView and ValueSlots, so each component
 * lands in a named section that tests find by wildcard path. Realtime values reach the views
 * asynchronously, so tests set a parameter and then pump the message loop until the view reflects
 * it. Render tests feed a programme through processBlock with a fake play head: once to find the
 * gain that brings it to -23 LUFS, then again to measure it for the images.
 */
#include "editor/ColorTheme.h"
#include "editor/CommandIds.h"
#include "editor/EditorStateValues.h"
#include "editor/MeasureControlController.h"
#include "editor/MeterArea.h"
#include "editor/MeterAreaBuilder.h"
#include "editor/Peer.h"
#include "editor/PluginLookAndFeel.h"
#include "editor/ValueSlots.h"

#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "engine/IOManager.h"
#include "engine/ProgrammeSignal.h"
#include "engine/StateKeys.h"
#include "history/TimeViewController.h"
#include "processor/PluginProcessor.h"
#include "profiles/ProfileManager.h"
#include "toolkit/BasicArranger.h"
#include "toolkit/LayoutRoot.h"
#include "toolkit/OverlayPlacer.h"
#include "toolkit/Section.h"
#include "views/BarMeterCollection.h"
#include "views/BaseNumericView.h"
#include "views/ComponentViewInSectionPlacementManager.h"
#include "views/LoudnessViewScaleController.h"
#include "views/NumericViewComplianceController.h"
#include "views/NumericViewableIDs.h"
#include "views/PeerInterface.h"
#include "views/SimpleStandardBarMeterCollectionView.h"
#include "views/StandardBarMeterView.h"
#include "views/TruePeakViewController.h"
#include "views/ValueInScopedView.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Section = vantor::Layout::Section;
using State = Audio::RealtimeParameters::MeasurementState;
// Key of a numeric view's displayed number, used with getValueOr, hasNumber and getNumberText
// throughout.
const auto* number = &NumericViewableIDs::numberDisplay;

// Installs one PluginLookAndFeel as the JUCE default for the whole test run, so every component
// measures and draws with the plugin's look.
struct Look : ::testing::Environment
{
    void SetUp() override
    {
        look = std::make_unique<PluginLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (look.get());
    }
    void TearDown() override
    {
        // The default is cleared before the look-and-feel it points to is destroyed, so the
        // default never refers to a freed object.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        look.reset();
    }
    std::unique_ptr<PluginLookAndFeel> look;
};
// Registration runs at static initialisation and gtest takes ownership of the environment; the
// returned pointer is kept only so that the call is made.
const auto* lookEnvironment = ::testing::AddGlobalTestEnvironment (new Look);

// Creates a named child section and fixes only the sizes that are non-negative, so -1 leaves that
// axis to the parent's arranger; for example add (*right, "Spacer", -1, 13) fixes the height at 13
// and leaves the width free.
Section* add (Section& parent, const juce::String& name, int width = -1, int height = -1)
{
    auto* s = parent.addSection (name);
    if (width >= 0)
        s->setWidth (width);
    if (height >= 0)
        s->setHeight (height);
    return s;
}

// Gives a section a BasicArranger along the given orientation, sizing children from the remaining
// area and placing spacers only between children; equal limits such as 40, 40 give a fixed gap.
void arrange (Section& s, int orientation, int minSpacer, int maxSpacer)
{
    vantor::Layout::BasicArranger::Settings settings;
    settings.orientation = orientation;
    settings.relativeSizeMode = vantor::Layout::BasicArranger::remainingArea;
    settings.childSpacerSize = {minSpacer, maxSpacer};
    settings.childSpacerPlacement = vantor::Layout::BasicArranger::between;
    s.setArranger (std::make_unique<vantor::Layout::BasicArranger> (settings));
}

// The window's main panel as the window lays it out.
void describeMainPanel (Section& root)
{
    using A = vantor::Layout::BasicArranger;
    // The main panel's children sit side by side with a fixed 40-pixel gap between them.
    auto* main = add (root, "MainPanel");
    arrange (*main, A::horizontal, 40, 40);
    main->setPadding ({14, 40, 0, 40});
    add (*main, "LeftPanel")->setMargin ({0, 0, 39, 0});
    auto* right = add (*main, "RightPanel", 132);
    right->setMargin ({0, 0, 20, 0});
    // Adapting to content is turned off on the vertical axis, so the right panel's height does not
    // follow its children.
    right->setAdaptsToContent (false, vantor::Layout::Axis::vertical);
    add (*right, "Spacer", -1, 13);
    auto* lights = add (*right, "StatusLights", -1, 22);
    arrange (*lights, A::horizontal, 2, 2);
    add (*lights, "GATE_10");
    add (*lights, "TP-OVER");
    add (*right, "Spacer", -1, 15);
    add (*right, "Measuring Standard", -1, 22);
    add (*right, "Spacer", -1, 15);
    // The variable views are separated by spacers of at least 15, up to SectionLimits::maxSize, so
    // any spare height goes into the gaps between them.
    auto* vari = add (*right, "VariViews");
    vantor::Layout::BasicArranger::Settings variSettings;
    variSettings.childSpacerSize = {15, vantor::Layout::SectionLimits::maxSize};
    variSettings.childSpacerPlacement = A::between;
    vari->setArranger (std::make_unique<A> (variSettings));
    add (*vari, "LargeView_1", -1, 90);
    add (*vari, "LargeView_2", -1, 90);
    auto* small = add (*vari, "SmallViews", -1, 60);
    arrange (*small, A::horizontal, 6, 6);
    add (*small, "SmallView_1");
    add (*small, "SmallView_2");
    auto* control = add (*vari, "Control");
    // Control stacks its rows with no gap; fixed-height spacer sections ("S1", "S2" and unnamed
    // 1-pixel ones) set the spacing instead, and the tests address none of them by name.
    arrange (*control, A::vertical, 0, 0);
    arrange (*add (*control, "UnitSwitch", -1, 20), A::horizontal, 2, 2);
    add (*control, "S1", -1, 10);
    arrange (*add (*control, "TimeView", -1, 20), A::horizontal, 2, 2);
    add (*control, "S2", -1, 10);
    add (*control, "", -1, 1);
    arrange (*add (*control, "MeasureControl", -1, 30), A::horizontal, 5, 5);
    add (*control, "", -1, 1);
    add (*control, "S2", -1, 10);
    auto* selector = add (*control, "ViewSelector", -1, 40);
    // The two selector columns take 0.49 of the width each, and the spacer, between 2 and 100,
    // takes what remains between them.
    arrange (*selector, A::horizontal, 2, 100);
    add (*selector, "LeftColumn")->setRelativeWidth (0.49f);
    add (*selector, "RightColumn")->setRelativeWidth (0.49f);
}

// Answers every command of the meter area's buttons as available, so they draw as in the window.
struct CommandsStub : juce::ApplicationCommandTarget
{
    // Returning null ends the command chain at this stub.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override
    {
        // These are the commands the meter area's buttons are tied to;
        // registerAllCommandsForTarget registers exactly this set.
        for (const auto id :
             {CommandIds::resetMeasurement, CommandIds::toggleTruePeakView, CommandIds::toggleHistoryView,
              CommandIds::toggleSetup, CommandIds::toggleExport, CommandIds::unitFullScale,
              CommandIds::unitRelative, CommandIds::startStopMeasurement, CommandIds::hostControlsMeasurement,
              CommandIds::relativeTime})
            ids.add (id);
    }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        // The short name is only the id as text, and no description is set.
        info.shortName = juce::String (id);
        // Only the history view and the full-scale unit report as ticked, so buttons tied to these
        // commands draw as switched on.
        info.setTicked (id == CommandIds::toggleHistoryView || id == CommandIds::unitFullScale);
    }
    // Every command is accepted and nothing is done.
    bool perform (const InvocationInfo&) override { return true; }
};

// A window with the meter area and nothing else: a real processor, its "UI" tree with the bound
// settings, the controllers, the placement of the numeric slots and a command manager.
struct MeterPeer : juce::Component, PeerInterface
{
    // Builds the meter area in a fixed order: it registers commands, binds the state values to the
    // UI tree and the active profile, creates the view controllers, and describes the section
    // tree. Only then does it hand the root to the placement manager and setupMainView, create the
    // numeric slots from the configurations, and finally colour the bar scales.
    explicit MeterPeer (Audio::PluginProcessor& p, juce::ValueTree uiTree) : processor (p), tree (uiTree)
    {
        setOpaque (true);
        commands.registerAllCommandsForTarget (&commandsStub);
        commands.setFirstCommandTarget (&commandsStub);
        // Binds the editor's state values to this UI tree and the processor's active profile; the
        // last argument is left empty.
        bindEditorStateValues (stateValues, *this, tree, processor.getProfileManager().getActiveProfile(),
                               {});
        loudness = std::make_unique<LoudnessViewScaleController> (*this);
        truePeak = std::make_unique<TruePeakViewController> (*this);
        compliance = std::make_unique<NumericViewComplianceController> (*this, tree);
        describeMainPanel (*layout.getContentRoot());
        placement = std::make_unique<ComponentViewInSectionPlacementManager> (
            *layout.getContentRoot(),
            tree.getOrCreateChildWithName ("ComponentViewInSectionPlacementManagerState", nullptr));
        // The theme manager keeps its choice in the "colorThemeManager" property of the UI tree;
        // the theme test checks that this property is absent until a theme is picked.
        themes = std::make_unique<ColorThemeManager> (ValueTreeProperty{tree, "colorThemeManager"});

        MeterArea::MainViewParts parts{
            *this, *this, *layout.getContentRoot(), commands, measureControl, processor.isStandalone(), {}};
        // The time-view controller that setupMainView returns is owned by the peer.
        timeViewController = MeterArea::setupMainView (parts);
        configurations = ComponentViewConfigurator::createConfigurations (*this);
        ValueSlots::createNumericViewSlots (*this, configurations, *placement);
        MeterArea::applyColorThemeToMeterScales (*themes, stateValues.barMeterLoudnessColorDescription,
                                                 stateValues.barMeterTruePeakColorDescription);
        // A fixed size gives the layout concrete bounds, which the tests compare against widths
        // such as the left panel's.
        setSize (420, 640);
    }
    ~MeterPeer() override
    {
        // timeViewController is declared before layout, so without this reset it would be
        // destroyed after the layout. The explicit resets then remove overlays, the theme manager
        // and the placement manager before the sections are removed.
        timeViewController.reset();
        placer.removeAllOverlays();
        themes.reset();
        placement.reset();
        layout.getContentRoot()->removeAllSections();
    }

    // Opaque background fill; the render tests count the pixels that differ from this colour to
    // measure how much was drawn.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1b2028)); }

    Audio::PluginProcessor& getProcessor() override { return processor; }
    juce::ValueTree getUiTree() override { return tree; }
    // Returns the controller whose name matches, or null for any other name.
    ComponentViewControllerBase* getViewController (const juce::String& name) override
    {
        if (name == LoudnessViewScaleController::controllerName)
            return loudness.get();
        if (name == TruePeakViewController::controllerName)
            return truePeak.get();
        return nullptr;
    }
    NumericViewComplianceController* getComplianceController() override { return compliance.get(); }
    ViewPlacementManager* getPlacementManager() override { return placement.get(); }
    vantor::OverlayPlacer& getOverlayPlacer() override { return placer; }
    vantor::Layout::LayoutRoot& getLayoutRoot() override { return layout; }
    // Messages are ignored in this window.
    void showMessage (int) override {}

    Section& root() { return *layout.getContentRoot(); }
    // Returns null both when no section matches the path and when the section holds no component.
    juce::Component* componentAt (const juce::String& path)
    {
        auto* s = root().findSection (path, false);
        return s != nullptr ? s->getComponent() : nullptr;
    }
    // The dynamic_cast also yields null when the component is not a T, so an ASSERT_NE on the
    // result checks the type as well.
    template <typename T> T* at (const juce::String& path) { return dynamic_cast<T*> (componentAt (path)); }
    BarMeterCollection* loudnessBars() { return at<BarMeterCollection> ("*/LeftPanel"); }

    // A reference only: the caller's processor must outlive the peer.
    Audio::PluginProcessor& processor;
    juce::ValueTree tree;
    EditorStateValues stateValues;
    CommandsStub commandsStub;
    juce::ApplicationCommandManager commands;
    // Initialised from processor, which is declared earlier and therefore already bound.
    MeasureControlController measureControl{processor};
    std::unique_ptr<TimeViewController> timeViewController;
    vantor::Layout::LayoutRoot layout{*this};
    std::unique_ptr<LoudnessViewScaleController> loudness;
    std::unique_ptr<TruePeakViewController> truePeak;
    std::unique_ptr<NumericViewComplianceController> compliance;
    std::vector<ComponentViewConfigurator::Configuration> configurations;
    std::unique_ptr<ComponentViewInSectionPlacementManager> placement;
    std::unique_ptr<ColorThemeManager> themes;
    vantor::OverlayPlacer placer{*this};
};

// Each test gets its own processor; ui() returns the same "UI" child on every call, creating it on
// first use, so tests may set properties before or after building a peer.
struct Fixture : ::testing::Test
{
    juce::ValueTree ui() { return processor.getEngineState().getOrCreateChildWithName ("UI", nullptr); }
    Audio::RealtimeParameters& values() { return processor.getRealtimeParameters(); }
    Processing::ProfileManager& profiles() { return processor.getProfileManager(); }

    Audio::PluginProcessor processor;
};

juce::String textOf (juce::Component* c)
{
    if (auto* b = dynamic_cast<juce::Button*> (c))
        return b->getButtonText();
    return "<none>";
}
} // namespace

TEST_F (Fixture, ButtonsTriggerTheirCommandsWithTheirTooltips)
{
    // The active profile is set before the peer is built, so the unit labels are made for this
    // profile from the start.
    profiles().setActiveProfile ("EBU R128 ('11)");
    MeterPeer peer (processor, ui());
    struct Row
    {
        const char* path;
        const char* text;
        juce::CommandID command;
        const char* tooltip;
    };
    // Each row pairs a section path with its expected text, command and tooltip; a null text means
    // the button's text is not checked.
    const Row rows[] = {
        {"*/Control/UnitSwitch/FS", "LUFS", CommandIds::unitFullScale,
         "Switch absolute/relative unit display"},
        {"*/Control/UnitSwitch/NonFS", "LU", CommandIds::unitRelative,
         "Switch absolute/relative unit display"},
        {"*/Control/TimeView/ABS", "ABS", CommandIds::relativeTime, "Switch absolute/relative unit display"},
        {"*/MeasureControl/MeasurementActivity", "MeasurementActivity", CommandIds::startStopMeasurement,
         "Start measurement"},
        {"*/MeasureControl/SyncToHost", nullptr, CommandIds::hostControlsMeasurement,
         "Enable/disable Lock to Host"},
        {"*/MeasureControl/ResetAll", nullptr, CommandIds::resetMeasurement, "Reset measurement"},
        {"*/ViewSelector/LeftColumn/HIST", "HIST", CommandIds::toggleHistoryView,
         "Enable/disable History View"},
        {"*/ViewSelector/LeftColumn/SETUP", "SETUP", CommandIds::toggleSetup, "Show Setup Panel"},
        {"*/ViewSelector/RightColumn/TP", "TP", CommandIds::toggleTruePeakView,
         "Enable/disale True Peak View"},
        {"*/ViewSelector/RightColumn/EXP", "EXP", CommandIds::toggleExport, "Export measurement data"},
    };
    for (const auto& r : rows)
    {
        auto* button = peer.at<juce::Button> (r.path);
        ASSERT_NE (button, nullptr) << r.path;
        EXPECT_EQ (button->getCommandID(), r.command) << r.path;
        EXPECT_EQ (button->getTooltip(), r.tooltip) << r.path;
        if (r.text != nullptr)
        {
            EXPECT_EQ (button->getButtonText(), r.text) << r.path;
        }
    }
    // FS and NonFS share radio group 1, so switching one on switches the other off.
    EXPECT_EQ (peer.at<juce::Button> ("*/Control/UnitSwitch/FS")->getRadioGroupId(), 1);
    EXPECT_EQ (peer.at<juce::Button> ("*/Control/UnitSwitch/NonFS")->getRadioGroupId(), 1);
    // A click on the time switch does not flip its state by itself.
    EXPECT_FALSE (peer.at<juce::Button> ("*/Control/TimeView/ABS")->getClickingTogglesState());
    EXPECT_NE (peer.at<juce::DrawableButton> ("*/MeasureControl/MeasurementActivity"), nullptr);
    // The measure control has no blink target once setup is complete.
    EXPECT_EQ (peer.measureControl.getBlinkTarget(), nullptr);

    // The left panel is exactly as wide as its bars need.
    auto* bars = peer.loudnessBars();
    ASSERT_NE (bars, nullptr);
    EXPECT_EQ (bars->getGrid().getTooltip(), "Switch barmeter range");
    EXPECT_EQ (peer.root().findSection ("*/LeftPanel")->getBounds().getWidth(),
               bars->getMinimumBounds().getWidth());
    // setupMainView returned a time-view controller, which the peer keeps.
    EXPECT_NE (peer.timeViewController, nullptr);
}

TEST (MeterAreaOffline, AFileMeasuringProcessorOffersNoLockToTheHost)
{
    // A processor built with true gets a measure control without the lock-to-host button.
    Audio::PluginProcessor offline (true);
    MeterPeer peer (offline, offline.getEngineState().getOrCreateChildWithName ("UI", nullptr));
    // The section itself is missing, not only its component.
    EXPECT_EQ (peer.root().findSection ("*/MeasureControl/SyncToHost", false), nullptr);
    EXPECT_NE (peer.at<juce::Button> ("*/MeasureControl/ResetAll"), nullptr);
}

TEST_F (Fixture, TheTimeSwitchNamesItsState)
{
    MeterPeer peer (processor, ui());
    auto* button = peer.at<juce::TextButton> ("*/Control/TimeView/ABS");
    ASSERT_NE (button, nullptr);
    // Bounds are given so that painting has an area to draw into.
    button->setBounds (0, 0, 50, 20);
    // Switched on, the button reads "REL"; switched off, "ABS". The text is read after each paint.
    for (const auto& [on, text] : {std::pair{true, "REL"}, std::pair{false, "ABS"}})
    {
        button->setToggleState (on, juce::dontSendNotification);
        testgui::paintComponent (*button);
        EXPECT_EQ (button->getButtonText(), text);
    }
}

TEST_F (Fixture, ClicksAndDragsOnTheBarsChangeTheScaleSettings)
{
    MeterPeer peer (processor, ui());
    auto* bars = peer.loudnessBars();
    ASSERT_NE (bars, nullptr);
    const auto& wide = StateKeys::Window::loudnessScaleWideMode();
    const auto& reference = StateKeys::Window::relativePositionOfReferenceValueInBargraph();
    // Starts from narrow mode with the reference at 0.3.
    ui().setProperty (wide, false, nullptr);
    ui().setProperty (reference, 0.3, nullptr);
    // A click with false switches wide mode on.
    CallbackEntry<void (bool)>::notifyAll (bars->clickCallbacks, false);
    EXPECT_EQ (ui()[wide], juce::var (true));
    // A click with true leaves wide mode on and moves the reference from 0.3 to 0.7.
    CallbackEntry<void (bool)>::notifyAll (bars->clickCallbacks, true);
    EXPECT_EQ (ui()[wide], juce::var (true));
    EXPECT_DOUBLE_EQ ((double)ui()[reference], 0.7);
    // Exactly one drag callback is registered on the bars.
    EXPECT_EQ (bars->dragCallbacks.size(), 1u);
}

TEST_F (Fixture, LightsFollowTheGateAndTheTruePeakLimit)
{
    profiles().setActiveProfile ("EBU R128 ('11)");
    MeterPeer peer (processor, ui());
    auto* gate = peer.at<ValueInScopedView<bool>> ("*/GATE_10");
    auto* over = peer.at<ValueInScopedView<float>> ("*/TP-OVER");
    ASSERT_NE (gate, nullptr);
    ASSERT_NE (over, nullptr);
    // The true-peak light carries an empty component name.
    EXPECT_EQ (over->getName(), "");

    const auto reflected = &ValueInScopedView<bool>::ViewableIDs::reflectedValue;
    values().lastLoudnessBlockIsGated.set (true);
    // pumpUntil runs the message loop until the condition holds, because the gate flag reaches the
    // light asynchronously.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return gate->getValueOr (reflected, {}) == juce::var (true); }));
    values().lastLoudnessBlockIsGated.set (false);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return gate->getValueOr (reflected, {}) == juce::var (false); }));

    // The light takes the true-peak description's top zone, whatever theme made it.
    const auto top = MeterArea::getTopZoneColour (peer.stateValues.barMeterTruePeakColorDescription.get());
    // -0.5 is set as the maximum true peak, and the light must reflect exactly this value before
    // its colours are checked.
    values().maxTruePeak.set (-0.5f);
    ASSERT_TRUE (testgui::pumpUntil (
        [&] {
            return (double)over->getValueOr (&ValueInScopedView<float>::ViewableIDs::reflectedValue, {}) ==
                   -0.5;
        }));
    // Above its scope the light shows the top zone colour itself; within scope it shows the same
    // colour with alpha 0x4c.
    EXPECT_EQ (over->findColour (ValueInScopedView<float>::backgroundExceedsScopeColourId), top);
    EXPECT_EQ (over->findColour (ValueInScopedView<float>::backgroundInScopeColourId),
               top.withAlpha ((juce::uint8)0x4c));
}

TEST_F (Fixture, TheProfileSelectorIsDisabledWhileMeasuringAndUnitsFollowTheProfile)
{
    profiles().setActiveProfile ("ITU-R BS.1770-4");
    MeterPeer peer (processor, ui());
    auto* box = peer.at<juce::ComboBox> ("*/Measuring Standard");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getTooltip(), "Select Loudness Measurement Standard");
    EXPECT_EQ (box->getText(), "ITU-R BS.1770-4");
    // The active profile names its unit at once.
    EXPECT_EQ (textOf (peer.componentAt ("*/UnitSwitch/FS")), "LKFS");

    // While measuring, the profile selector is disabled; once the measurement stops, it is enabled
    // again.
    values().measurementState.set (State::measuring);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return !box->isEnabled(); }));
    values().measurementState.set (State::measurementStopped);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return box->isEnabled(); }));

    // Switching profiles relabels the units asynchronously: this profile gives LUFS and LU, and
    // switching back gives LKFS again.
    profiles().setActiveProfile ("EBU R128 ('11)");
    ASSERT_TRUE (
        testgui::pumpUntil ([&] { return textOf (peer.componentAt ("*/UnitSwitch/FS")) == "LUFS"; }));
    EXPECT_EQ (textOf (peer.componentAt ("*/UnitSwitch/NonFS")), "LU");
    profiles().setActiveProfile ("ITU-R BS.1770-4");
    ASSERT_TRUE (
        testgui::pumpUntil ([&] { return textOf (peer.componentAt ("*/UnitSwitch/FS")) == "LKFS"; }));
}

TEST_F (Fixture, LoudnessSlotsShowTheirValues)
{
    profiles().setActiveProfile ("EBU R128 ('11)");
    // Full-scale display is chosen in the UI tree before the peer reads it.
    ui().setProperty ("loudnessScaleFullScale", true, nullptr);
    MeterPeer peer (processor, ui());
    auto* bars = peer.loudnessBars();
    ASSERT_NE (bars, nullptr);
    // Three slots: IL, S and M.
    ASSERT_EQ (bars->getNumMeterSlots(), 3);
    auto* il = bars->getMeterSlot ("IL");
    auto* s = bars->getMeterSlot ("S");
    auto* m = bars->getMeterSlot ("M");
    ASSERT_TRUE (il != nullptr && s != nullptr && m != nullptr);
    EXPECT_EQ (il->getLabelText(), "IL");
    EXPECT_EQ (s->getLabelText(), "S");
    EXPECT_EQ (m->getLabelText(), "M");
    // Bar widths plus margins.
    EXPECT_EQ (il->getBounds().getWidth(), 39);
    EXPECT_EQ (s->getBounds().getWidth(), 35);
    EXPECT_EQ (m->getBounds().getWidth(), 41);

    values().shortTermLoudnessPpm.set (-20.0f);
    values().maxShortTermLoudness.set (-18.0f);
    values().momentaryLoudnessPpm.set (-25.0f);
    values().maxMomentaryLoudness.set (-15.0f);
    values().integratedLoudness.set (-23.0f);
    values().loudnessRangeUpper.set (-30.0f); // the range's start
    values().loudnessRangeLower.set (-22.0f); // its end
    // In the S and M slots, view 0 shows the maximum, view 1 the current value and view 2 the bar;
    // for S, -18 (the maximum) appears in view 0 and -20 (the current value) in view 1.
    auto* sBar = s->getView (2);
    auto* bar = dynamic_cast<StandardBarMeterView*> (sBar);
    ASSERT_NE (bar, nullptr);
    ASSERT_TRUE (testgui::pumpUntil (
        [&]
        {
            // The S bar's barMax follows the current short-term value, -20, not the maximum of
            // -18.
            return (double)s->getView (1)->getValueOr (number, {}) == -20.0 &&
                   (double)s->getView (0)->getValueOr (number, {}) == -18.0 &&
                   (double)m->getView (1)->getValueOr (number, {}) == -25.0 &&
                   (double)m->getView (0)->getValueOr (number, {}) == -15.0 &&
                   (double)bar->getValueOr (&StandardBarMeterView::ViewableIDs::barMax, {}) == -20.0;
        }));
    // The IL slot's third view is a pair of bars: the integrated needle at index 0 and the
    // loudness range at index 1.
    auto* pair = dynamic_cast<SimpleStandardBarMeterCollectionView*> (il->getView (2));
    ASSERT_NE (pair, nullptr);
    ASSERT_EQ (pair->getNumViews(), 2);
    auto* integrated = dynamic_cast<StandardBarMeterView*> (pair->getView (0));
    auto* range = dynamic_cast<StandardBarMeterView*> (pair->getView (1));
    ASSERT_TRUE (integrated != nullptr && range != nullptr);
    EXPECT_EQ (integrated->getNeedleThickness(), 3.0f);
    using B = StandardBarMeterView::ViewableIDs;
    ASSERT_TRUE (testgui::pumpUntil (
        [&]
        {
            // The range bar takes loudnessRangeUpper (-30) as both barMin and barNeedleMin, and
            // loudnessRangeLower (-22) as both barMax and barNeedleMax.
            return (double)integrated->getValueOr (&B::barNeedleMax, {}) == -23.0 &&
                   (double)range->getValueOr (&B::barMin, {}) == -30.0 &&
                   (double)range->getValueOr (&B::barNeedleMin, {}) == -30.0 &&
                   (double)range->getValueOr (&B::barMax, {}) == -22.0 &&
                   (double)range->getValueOr (&B::barNeedleMax, {}) == -22.0;
        }));
    // The maxima are judged by the profile.
    EXPECT_GE (peer.compliance->getNumRegisteredViews(), 2);
    // The current short-term view shows "-" for values below its scale.
    EXPECT_EQ (dynamic_cast<BaseNumericView*> (s->getView (1))->getBelowScaleText(), "-");
}

TEST_F (Fixture, WithoutADialogueRatioTheIntegratedSlotStaysIl)
{
    profiles().setActiveProfile ("EBU R128 ('11)");
    auto* active = profiles().getActiveProfileForEditing();
    const auto& ratio = RealtimeParameterIdentifiers::dialogRatio();
    ASSERT_NE (active, nullptr);
    // Erase-remove drops every dialogRatio entry from the active profile's values, so this profile
    // no longer checks the ratio.
    active->Values.erase (std::remove_if (active->Values.begin(), active->Values.end(),
                                          [&] (const auto& v) { return v.identifier == ratio; }),
                          active->Values.end());
    MeterPeer peer (processor, ui());
    auto* il = peer.loudnessBars()->getMeterSlot ("IL");
    // Although the ratio is 90, the needle still shows the integrated value of -20 and not the
    // dialogue loudness of -30, because the edited profile has no ratio entry.
    values().dialogRatio.set (90.0f);
    values().integratedLoudness.set (-20.0f);
    values().dialogLoudness.set (-30.0f);
    auto* integrated = dynamic_cast<SimpleStandardBarMeterCollectionView*> (il->getView (2))->getView (0);
    ASSERT_TRUE (testgui::pumpUntil (
        [&] {
            return (double)integrated->getValueOr (&StandardBarMeterView::ViewableIDs::barNeedleMax, {}) ==
                   -20.0;
        }));
    EXPECT_EQ (il->getLabelText(), "IL");

    // A profile that checks the ratio switches both the needle and the label.
    profiles().setActiveProfile ("Netflix");
    ASSERT_TRUE (testgui::pumpUntil (
        [&] {
            return (double)integrated->getValueOr (&StandardBarMeterView::ViewableIDs::barNeedleMax, {}) ==
                   -30.0;
        }));
    // After the switch to the ratio-checking profile, the needle moves to the dialogue loudness of
    // -30 and the label reads "Dia IL".
    EXPECT_EQ (il->getLabelText(), "Dia IL");
}

TEST_F (Fixture, HidingTheHistoryShowsTheIntegratedSlot)
{
    MeterPeer peer (processor, ui());
    auto* bars = peer.loudnessBars();
    ASSERT_NE (bars, nullptr);
    // The IL slot has a non-zero width exactly when the history is hidden, checked for both states
    // and back.
    for (const bool historyShown : {true, false, true})
    {
        bars->setMeterSlotVisible ("IL", !historyShown);
        EXPECT_EQ (bars->getMeterSlot ("IL")->getBounds().getWidth() > 0, !historyShown);
    }
}

TEST_F (Fixture, FirstOpeningWritesTheSlotDefaultsAndAPickSurvivesReopening)
{
    // The same child name the peer uses for its placement state.
    const juce::Identifier stateName ("ComponentViewInSectionPlacementManagerState");
    {
        // The scope destroys the first peer before the reopened one is built on the same UI tree.
        MeterPeer peer (processor, ui());
        const auto state = ui().getChildWithName (stateName);
        // Opening the window writes one default per variable slot, four in all, each stored as
        // "<slot>:<quantity>".
        ASSERT_EQ (state.getNumProperties(), 4);
        const std::pair<const char*, const char*> defaults[] = {{"*/LargeView_1", "LargeView_1:IL Auto"},
                                                                {"*/LargeView_2", "LargeView_2:LRA"},
                                                                {"*/SmallView_1", "SmallView_1:M"},
                                                                {"*/SmallView_2", "SmallView_2:S"}};
        for (const auto& [path, id] : defaults)
        {
            EXPECT_EQ (state[juce::Identifier (path)].toString(), id);
            auto* view = dynamic_cast<BaseNumericView*> (peer.componentAt (path));
            ASSERT_NE (view, nullptr) << path;
        }

        // The menus: a small slot offers every single-value quantity, a large one all 13.
        const juce::StringArray smallItems{"M",      "S",      "IL",     "LRA",   "max. TP",
                                           "max. M", "max. S", "Dia IL", "Dia %", "Dia LRA"};
        juce::StringArray seen;
        // Menu items are compared in order, not only as a set.
        const auto small = peer.placement->createViewMenu ("*/SmallView_2");
        for (juce::PopupMenu::MenuItemIterator it (small); it.next();)
            seen.add (it.getItem().text);
        EXPECT_EQ (seen, smallItems);
        const auto large = peer.placement->createViewMenu ("*/LargeView_1");
        // The large menu has 13 items, and "IL Auto" comes first.
        EXPECT_EQ (large.getNumItems(), 13);
        juce::PopupMenu::MenuItemIterator first (large);
        ASSERT_TRUE (first.next());
        EXPECT_EQ (first.getItem().text, "IL Auto");

        // Picking a view stores it in the UI tree's placement state, so the pick survives the
        // peer.
        peer.placement->setViewForSection ("*/SmallView_2", "SmallView_2:max. TP");
    }
    MeterPeer reopened (processor, ui());
    EXPECT_EQ (ui().getChildWithName (stateName)["*/SmallView_2"].toString(), "SmallView_2:max. TP");
    // The value -3.26 appears as "-3.3", one decimal place.
    values().maxTruePeak.set (-3.26f);
    auto* view = dynamic_cast<BaseNumericView*> (reopened.componentAt ("*/SmallView_2"));
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (testgui::pumpUntil (
        [&] { return view->hasNumber (number) && view->getNumberText (number) == "-3.3"; }))
        << view->getNumberText (number);
}

TEST (ValueSlots, TruePeakSlotMarginsAndPollRates)
{
    // Each row lists the expected left and right margins for every channel of a given channel
    // count.
    struct Row
    {
        int channels;
        std::vector<std::pair<int, int>> leftRight;
    };
    // Outer edges get 10 and inner edges 13; a single channel gets 10 on both sides, and for six
    // channels only the first and last slots have a 10.
    const Row rows[] = {{1, {{10, 10}}},
                        {2, {{10, 13}, {13, 10}}},
                        {6, {{10, 13}, {13, 13}, {13, 13}, {13, 13}, {13, 13}, {13, 10}}}};
    for (const auto& r : rows)
        for (int i = 0; i < r.channels; ++i)
        {
            const auto m = ValueSlots::getTruePeakSlotMargins (i, r.channels);
            EXPECT_EQ (m.getLeft(), r.leftRight[(size_t)i].first) << r.channels << " " << i;
            EXPECT_EQ (m.getRight(), r.leftRight[(size_t)i].second) << r.channels << " " << i;
            EXPECT_EQ (m.getTop(), 0);
            EXPECT_EQ (m.getBottom(), 0);
        }
    // 48 kHz in blocks of 512: 94 blocks a second, read every 10 ms.
    EXPECT_EQ (ValueSlots::getShortTermPollRate (94), 94u);
    // Integer division: 1000 / 94 gives 10, the interval in milliseconds.
    EXPECT_EQ (1000 / (int)ValueSlots::getShortTermPollRate (94), 10);
    // A low block rate of 12 still gets a poll rate of 30.
    EXPECT_EQ (ValueSlots::getShortTermPollRate (12), 30u);
    // Large slots are kind 2 and small slots kind 1.
    EXPECT_EQ (ValueSlots::getViewKind ("LargeView_2"), 2);
    EXPECT_EQ (ValueSlots::getViewKind ("SmallView_1"), 1);
}

TEST_F (Fixture, TruePeakSlotsFollowTheirChannels)
{
    profiles().setActiveProfile ("EBU R128 ('11)");
    // The rate and block size are set and the processor prepared, so the IO manager has its
    // channel layout before the slots are created.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    MeterPeer peer (processor, ui());
    // Declared after the peer, so the collection is destroyed before the peer it was added to.
    BarMeterCollection collection ("TruePeakBarMeterCollection");
    peer.addAndMakeVisible (collection);
    ValueSlots::createTruePeakMeterSlots (peer, collection);
    // One slot per internal channel, named "CH<i>" and labelled from the IO manager.
    const int n = processor.getIOManager().getInternalLayout().size();
    ASSERT_GE (n, 2);
    ASSERT_EQ (collection.getNumMeterSlots(), n);
    for (int i = 0; i < n; ++i)
    {
        auto* slot = collection.getMeterSlot ("CH" + juce::String (i));
        ASSERT_NE (slot, nullptr) << i;
        EXPECT_EQ (slot->getLabelText(), processor.getIOManager().getInternalLabels()[i]);
    }

    // Channel 0 peaks at -3 and channel 1 at -0.5, the overall maximum.
    auto maxima = values().maxTruePeaks.get();
    (*maxima)[0].set (-3.0f);
    (*maxima)[1].set (-0.5f);
    values().maxTruePeak.set (-0.5f);
    auto* first = dynamic_cast<BaseNumericView*> (collection.getMeterSlot ("CH0")->getView (0));
    auto* second = dynamic_cast<BaseNumericView*> (collection.getMeterSlot ("CH1")->getView (0));
    const auto top = MeterArea::getTopZoneColour (peer.stateValues.barMeterTruePeakColorDescription.get());
    ASSERT_TRUE (testgui::pumpUntil (
        [&]
        {
            // Only the channel whose maximum equals the overall maximum of -0.5 is underlined and
            // drawn in the top zone colour; the other keeps the default number colour.
            return (double)first->getValueOr (number, {}) == -3.0 &&
                   (double)second->getValueOr (number, {}) == -0.5 && second->isNumberUnderlined() &&
                   !first->isNumberUnderlined();
        }));
    EXPECT_EQ (first->findColour (BaseNumericView::numberColourId), juce::Colour (0xfffbfafb));
    EXPECT_EQ (second->findColour (BaseNumericView::numberColourId), top);
    // Balances the prepareToPlay above.
    processor.releaseResources();
}

struct FakePlayHead : juce::AudioPlayHead
{
    // The position returned to the processor is whatever the test writes here.
    PositionInfo info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

// Feeds the programme through processBlock as a playing host does, block by block.
void playProgramme (Audio::PluginProcessor& p, FakePlayHead& head, const juce::AudioBuffer<float>& programme,
                    float gain)
{
    // Non-realtime processing at 48 kHz with 512-sample blocks, with the head reporting playback.
    p.setPlayHead (&head);
    p.setNonRealtime (true);
    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    head.info.setIsPlaying (true);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // Only whole 512-sample blocks are fed; a shorter tail of the programme is dropped.
    for (int start = 0; start + 512 <= programme.getNumSamples(); start += 512)
    {
        // Copies two channels, so the programme must have at least two.
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, programme, c, start, 512);
        // The gain is applied to the copy, so the programme itself is left unchanged.
        block.applyGain (gain);
        // The play head reports each block's first sample as the current time.
        head.info.setTimeInSamples (start);
        p.processBlock (block, midi);
    }
}

// The gain that brings the programme to -23 LUFS, found by measuring it once.
float gainToMinus23 (const juce::AudioBuffer<float>& programme)
{
    // A separate probe processor measures the programme, so the processor under test starts from
    // fresh state.
    Audio::PluginProcessor probe;
    FakePlayHead head;
    playProgramme (probe, head, programme, 1.0f);
    const float measured = probe.getRealtimeParameters().integratedLoudness.get();
    probe.releaseResources();
    // The difference to -23 dB becomes a linear gain; a programme measured at -17 needs -6 dB. A
    // non-finite measurement returns 0, which the callers' ASSERT_GT rejects.
    return std::isfinite (measured) ? juce::Decibels::decibelsToGain (-23.0f - measured) : 0.0f;
}

// A programme at about -23 LUFS measured through processBlock, shown by the meter area.
TEST (MeterAreaRender, AMeasuredProgrammeShowsInBarsLightsNumbersAndSlots)
{
    const auto programme = makeProgramme (48000.0, 2, 12.0);
    const float gain = gainToMinus23 (programme);
    ASSERT_GT (gain, 0.0f);

    Audio::PluginProcessor processor;
    processor.getProfileManager().setActiveProfile ("EBU R128 ('11)");
    auto ui = processor.getEngineState().getOrCreateChildWithName ("UI", nullptr);
    MeterPeer peer (processor, ui);
    FakePlayHead head;
    playProgramme (processor, head, programme, gain);
    auto& values = processor.getRealtimeParameters();
    // The gained programme must measure within 0.5 of -23.
    EXPECT_NEAR (values.integratedLoudness.get(), -23.0f, 0.5f);

    auto* bars = peer.loudnessBars();
    ASSERT_NE (bars, nullptr);
    // The history is shown by default, and with it the integrated slot is hidden.
    bars->setMeterSlotVisible ("IL", false);
    auto* sSlot = bars->getMeterSlot ("S");
    auto* il = dynamic_cast<BaseNumericView*> (peer.componentAt ("*/LargeView_1"));
    ASSERT_NE (il, nullptr);
    // Waits until the large IL view, the S maximum and the true-peak light all hold values, before
    // the shown text is compared.
    ASSERT_TRUE (testgui::pumpUntil (
        [&]
        {
            return il->hasNumber (number) && sSlot->getView (0)->getValueOr (number, {}) != juce::var() &&
                   peer.at<ValueInScopedView<float>> ("*/TP-OVER")
                           ->getValueOr (&ValueInScopedView<float>::ViewableIDs::reflectedValue, {}) !=
                       juce::var();
        }));
    // The first values shown may still come from a poll before the programme's end.
    EXPECT_TRUE (testgui::pumpUntil ([&] { return il->getNumberText (number) == "-23.0"; }))
        << il->getNumberText (number);

    // More than 20000 pixels must differ from the peer's background fill, showing that the meters
    // actually drew.
    const auto image = testgui::renderComponent (peer, "editor", "meter-area");
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff1b2028)), 20000);
    // Twice the size, to read the labels' glyphs.
    testgui::renderComponent (peer, "editor", "meter-area-zoomed", 2.0f);

    // Without the history the integrated slot shows too.
    bars->setMeterSlotVisible ("IL", true);
    testgui::renderComponent (peer, "editor", "meter-area-history-hidden");
    processor.releaseResources();
}

// The same in the whole window, with its true-peak panel.
TEST (MeterAreaRender, TheWindowShowsAMeasuredProgramme)
{
    const auto programme = makeProgramme (48000.0, 2, 12.0);
    const float gain = gainToMinus23 (programme);
    ASSERT_GT (gain, 0.0f);

    Audio::PluginProcessor processor;
    processor.getProfileManager().setActiveProfile ("EBU R128 ('11)");
    FakePlayHead head;
    // The programme is measured before the editor exists, so the editor must pick up values that
    // are already there.
    playProgramme (processor, head, programme, gain);
    auto editor = std::make_unique<Peer> (processor);
    // The true-peak panel appears asynchronously once the property is set, so the test pumps until
    // the panel is visible.
    editor->getUiTree().setProperty (StateKeys::Window::showTruePeakView(), true, nullptr);
    auto& root = editor->getContentRoot();
    ASSERT_TRUE (testgui::pumpUntil (
        [&]
        {
            auto* panel = root.findSection ("*/TruePeakPanel");
            return panel != nullptr && panel->getVisibility() == vantor::Layout::visible;
        }));

    auto* bars = dynamic_cast<BarMeterCollection*> (root.findSection ("*/LeftPanel")->getComponent());
    ASSERT_NE (bars, nullptr);
    auto* truePeaks = dynamic_cast<BarMeterCollection*> (root.findSection ("*/TruePeakView")->getComponent());
    ASSERT_NE (truePeaks, nullptr);
    // Two slots, one per channel of the stereo layout.
    EXPECT_EQ (truePeaks->getNumMeterSlots(), 2);
    auto* ch0 = dynamic_cast<BaseNumericView*> (truePeaks->getMeterSlot ("CH0")->getView (0));
    auto* il = dynamic_cast<BaseNumericView*> (root.findSection ("*/LargeView_1")->getComponent());
    ASSERT_TRUE (ch0 != nullptr && il != nullptr);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return il->hasNumber (number) && ch0->hasNumber (number); }));
    EXPECT_TRUE (testgui::pumpUntil ([&] { return il->getNumberText (number) == "-23.0"; }))
        << il->getNumberText (number);
    // The history is shown: the integrated slot is not.
    EXPECT_EQ (bars->getMeterSlot ("IL")->getBounds().getWidth(), 0);
    auto image = testgui::renderComponent (*editor, "editor", "editor-meters");
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff1b2028)), 20000);

    // Hiding the history gives the IL slot its width back, which the layout applies
    // asynchronously.
    editor->getUiTree().setProperty (StateKeys::Window::showHistoryView(), false, nullptr);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return bars->getMeterSlot ("IL")->getBounds().getWidth() > 0; }));
    // Pumps a further 100 before rendering the history-hidden image.
    testgui::pumpFor (100);
    testgui::renderComponent (*editor, "editor", "editor-meters-history-hidden");
    // The editor is destroyed before the processor releases its resources.
    editor.reset();
    processor.releaseResources();
}

TEST_F (Fixture, AThemeRecoloursBothBarScales)
{
    profiles().setActiveProfile ("EBU R128 ('11)");
    MeterPeer peer (processor, ui());
    const auto themes = ColorTheme::getBuiltInThemes();
    // Until a pick the first theme applies, on the profile's own three zones.
    auto loudness = [&] { return peer.stateValues.barMeterLoudnessColorDescription.get(); };
    auto truePeak = [&] { return peer.stateValues.barMeterTruePeakColorDescription.get(); };
    EXPECT_EQ (loudness().getColours(), themes[0].colours);
    EXPECT_EQ (truePeak().getColours(), themes[0].colours);
    // No theme has been stored before a pick.
    EXPECT_FALSE (ui().hasProperty ("colorThemeManager"));
    // The true-peak scale's second point sits at -6 on the profile's own scale.
    EXPECT_NEAR (truePeak().getScale().getPoint (1).value, -6.0f, 1e-4f);

    // Picking a theme with five colours rebuilds both scales with six points, evenly spaced at 0,
    // 0.2, and so on up to 1.0.
    peer.themes->setTheme (themes[4]);
    ASSERT_TRUE (testgui::pumpUntil (
        [&] { return loudness().getColours().size() == 5 && truePeak().getColours().size() == 5; }));
    for (const auto& description : {loudness(), truePeak()})
    {
        const auto& scale = description.getScale();
        ASSERT_EQ (scale.getNumPoints(), 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR (scale.getPoint (i).relativePosition, (float)i * 0.2f, 1e-6f);
    }
    EXPECT_EQ (truePeak().getColours(), themes[4].colours);
    // The stored settings follow: a reopened window finds the five zones.
    const auto stored = juce::VariantConverter<ColoredScaleDescription>::fromVar (
        ui()[StateKeys::Window::barMeterTruePeakColorDescription()]);
    EXPECT_EQ (stored.getColours(), themes[4].colours);
}

// Read at twice the size: the minus of a grid label sits as close to its digits as the digits to
// each other, not a digit's width apart.
TEST (MeterAreaRender, AGridLabelsMinusTouchesItsDigits)
{
    BarMeterGridView grid;
    grid.setColour (BarMeterGridView::labelColourId, juce::Colours::white);
    // A single mark labelled "-10", halfway up the grid.
    grid.setMarks ({GridMark (0.5f, "-10", 2)});
    grid.setSize (120, 100);
    // Rendered at twice the size on black, so the 100-pixel-high grid becomes 200 image rows.
    const auto image =
        testgui::renderComponent (grid, "editor", "grid-label-minus", 2.0f, juce::Colours::black);

    // The lit column runs of the left label's row: minus, "1", "0".
    const int y0 = 80, y1 = 120;
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.getWidth() / 2; ++x)
    {
        bool lit = false;
        for (int y = y0; y < y1 && !lit; ++y)
            lit = image.getPixelAt (x, y).getBrightness() > 0.3f;
        // A lit column that does not touch the previous run starts a new run; otherwise it extends
        // the current one.
        if (lit && (runs.empty() || runs.back().second != x - 1))
            runs.emplace_back (x, x);
        else if (lit)
            runs.back().second = x;
    }
    // The label must break into exactly three runs: the minus, "1" and "0".
    ASSERT_EQ (runs.size(), 3u);
    const int minusGap = runs[1].first - runs[0].second;
    const int digitGap = runs[2].first - runs[1].second;
    // Each gap runs from the end of one run to the start of the next; the minus gap may exceed the
    // digit gap by at most 4 columns.
    EXPECT_LE (minusGap, digitGap + 4) << minusGap << " " << digitGap;
}
