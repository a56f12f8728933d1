/*
 * The plugin's editor window. It lays out a section tree: a head with two logos, then a body
 * holding the history, main and true-peak panels. It fills that tree, binds the window's state
 * values, commands and watchers, and sizes the window's width from whichever panels are shown. The
 * UI tree in the engine state is the shared store: it holds the saved window bounds and the show
 * flags, and the reactions bound to those flags reopen panels or resize the window.
 * describeSections must run before anything that finds sections by path. The lookups used here
 * return quietly when a section is missing.
 */
#include "editor/Peer.h"

#include "editor/AboutComponent.h"
#include "editor/BodySectionArranger.h"
#include "editor/EditorMessages.h"
#include "editor/PluginLookAndFeel.h"
#include "editor/SharedEditorObjects.h"
#include "editor/UIConstants.h"
#include "filemeter/FileMeterComponent.h"
#include "filemeter/OfflineMeterFileDragAndDropComponent.h"
#include "engine/StateKeys.h"
#include "profiles/ProfileManager.h"
#include "toolkit/HideableDialogPanel.h"
#include "toolkit/LineComponent.h"
#include "toolkit/OnePageSectionComponent.h"
#include "toolkit/VantorLogo.h"
#include "views/BarMeterCollection.h"

namespace
{
using vantor::Layout::BasicArranger;
using vantor::Layout::Section;
using vantor::Layout::SectionLimits;

// Evaluates to about 33.3. The repaint optimizer is handed this value as its frequency.
constexpr float repaintFrequencyHz = 1000.0f / 30.0f;
constexpr unsigned restoreWatchRateHz = 30;
// The error poll uses this interval after its first 1 ms tick.
constexpr int errorPollIntervalMs = 20;

// Builds one arranger from its settings. Children are laid out along the given orientation, and
// the spacers between them may range from spacerMin to spacerMax. For example, (H, 1, 5, 5,
// between) gives fixed 5 px gaps between children placed side by side.
std::unique_ptr<BasicArranger> arranger (int orientation, int mode, int spacerMin, int spacerMax,
                                         int placement)
{
    BasicArranger::Settings s;
    s.orientation = orientation;
    s.relativeSizeMode = mode;
    s.childSpacerSize = {spacerMin, spacerMax};
    s.childSpacerPlacement = placement;
    return std::make_unique<BasicArranger> (s);
}

constexpr int H = BasicArranger::horizontal;
constexpr int V = BasicArranger::vertical;
constexpr int between = BasicArranger::between;
// As a spacer maximum, this lets the gaps grow without bound and take up the free space.
constexpr int noLimit = SectionLimits::maxSize;

// The arguments follow juce::BorderSize's own order: top, left, bottom, right.
juce::BorderSize<int> border (int top, int left, int bottom, int right) { return {top, left, bottom, right}; }

// Raises the maximum width when it is below the new minimum, so min never exceeds max. For
// example, with a max of 300 and w = 400, both become 400 and the width is fixed.
void setMinimumWidth (Section& s, int w)
{
    s.setMinWidth (w);
    if (s.getOwnLimits().configuredWidth.max < w)
        s.setMaxWidth (w);
}

void setRelativeWidth (Section& s, float r)
{
    s.setMinRelativeWidth (r);
    s.setMaxRelativeWidth (r);
}

// Adds an unnamed section, 1 px tall, holding a horizontal line in a dark grey on a transparent
// background.
void addSeparator (Section& parent)
{
    auto* line = parent.addSection (juce::String());
    line->setHeight (1);
    line->setComponent (LineComponent::createHorizontal (juce::Colour (0xff3c3d43), juce::Colours::transparentBlack)
                            .release(),
                        true);
}

// Reads text in juce::Rectangle's string form, which is x, y, width and height separated by
// spaces.
juce::Rectangle<int> parseBounds (const juce::String& text)
{
    return juce::Rectangle<int>::fromString (text);
}

// Uses origin 0,0, so only the size is recorded. For example, 800 by 600 becomes "0 0 800 600".
juce::String boundsText (int width, int height)
{
    return juce::Rectangle<int> (0, 0, width, height).toString();
}
} // namespace

// Polls the engine's error number and shows its message.
struct Peer::ErrorWatcher : private juce::Timer
{
    // A 1 ms first interval makes the first report come almost at once.
    ErrorWatcher (Peer& e, const RealtimeParameter<int>& value) : editor (e), errorId (value)
    {
        startTimer (1);
    }
    ~ErrorWatcher() override { stopTimer(); }
    // The window calls this in its destructor before it removes the overlays, so no error dialog
    // is added while it is being torn down.
    void stop() { stopTimer(); }

private:
    // The first tick moves the timer to the 20 ms poll interval. The first flag forces one report
    // even when the value equals the starting last value of 0. showErrorDialog shows nothing for
    // 0, so that first report stays silent unless an error is already set.
    void timerCallback() override
    {
        if (getTimerInterval() != errorPollIntervalMs)
            startTimer (errorPollIntervalMs);
        const auto current = errorId.get();
        if (!first && current == last)
            return;
        first = false;
        last = current;
        editor.showErrorDialog (errorId);
    }

    Peer& editor;
    const RealtimeParameter<int>& errorId;
    int last = 0;
    bool first = true;
};

// Members are initialised in their declaration order in the class, whatever the order of this
// list. Entries such as placementManager, which reads layoutRoot's content root, rely on that
// declaration order.
Peer::Peer (juce::AudioProcessor& processorToUse, PanelMakers makers)
    : juce::AudioProcessorEditor (processorToUse),
      lookAndFeel (getSharedPluginLookAndFeel()),
      repaintAreaOptimizer (*this, repaintFrequencyHz),
      uiTree (getPluginProcessor().getEngineState().getOrCreateChildWithName (StateKeys::Trees::ui(), nullptr)),
      commandTarget (std::make_unique<EditorCommandTarget> (static_cast<PeerInterface&> (*this), commandManager)),
      layoutRoot (*this),
      resizers (std::make_unique<UI::ResizersAndConstrainer> (*this, [this] { return getMinimumContentSize(); })),
      loudnessViewScaleController (static_cast<PeerInterface&> (*this)),
      truePeakViewController (static_cast<PeerInterface&> (*this)),
      historyViewController (historyView, uiTree, getPluginProcessor().getEngineState(),
                             getPluginProcessor().getRealtimeParameters()),
      viewPortController (overviewView, static_cast<PeerInterface&> (*this)),
      measureControlController (getPluginProcessor()),
      historyMouseActivity (historyView),
      historyRefresher (getPluginProcessor().getRealtimeParameters().measurementState),
      followController (uiTree, getPluginProcessor().getRealtimeParameters()),
      timeLineGeneratorController (getPluginProcessor()),
      placementManager (*layoutRoot.getContentRoot(),
                        uiTree.getOrCreateChildWithName (StateKeys::Window::placementManagerState(), nullptr)),
      complianceController (std::make_unique<NumericViewComplianceController> (static_cast<PeerInterface&> (*this), uiTree)),
      colorThemeManager (ValueTreeProperty{uiTree, StateKeys::Window::colorThemeManager()}),
      overlayPlacer (*this, &layoutRoot),
      errorWatcher (std::make_unique<ErrorWatcher> (*this, getPluginProcessor().getRealtimeParameters().errorId)),
      tooltipWindow (getSharedTooltipWindow()),
      panelMakers (std::move (makers))
{
    // paint fills the whole clip area, so nothing beneath needs to be drawn.
    setOpaque (true);

    // The reactions may fire before describeSections has run. updateWindowSize then finds no
    // panels and returns without doing anything.
    bindStateValues();
    describeSections();

    setupMainView();
    buildHistoryPanel();
    setupTruePeakView();

    for (const auto& configuration : ComponentViewConfigurator::createConfigurations (*this))
        viewConfigurations.push_back (configuration);

    createNumericViewSlots();
    applyColorThemeToMeterScales();

    // Makes channelConfigurationChanged get called. The destructor removes this listener again.
    getPluginProcessor().getIOManager().addListener (this);

    // The watcher opens the progress overlay while state is being restored and clears the overlays
    // afterwards. The returned pointer is not kept.
    auto* restoreWatcher = RealtimeParameterChangeListener<bool>::createTiedTo (
        *this, getPluginProcessor().getRealtimeParameters().isRestoringState,
        [this] (const RealtimeParameter<bool>& value) { showRestoringState (value.get()); });
    juce::ignoreUnused (restoreWatcher);

    // The top-level component is taken here. In the constructor, before a host gives the window a
    // parent, that is the window itself.
    attachCommands();

    updatePanelVisibility();

    // Restores the saved bounds, falling back to the minimum content size at origin 0,0.
    // updateWindowSize then recomputes the width from the shown panels and keeps the height. For
    // example, a saved "0 0 900 500" keeps a height of 500, but its width is replaced.
    const auto minimum = getMinimumContentSize();
    setBounds (parseBounds (uiTree.getProperty (StateKeys::Window::bounds(),
                                                boundsText (minimum.getWidth(), minimum.getHeight()))
                                .toString()));
    updateWindowSize();
}

// Teardown order matters: the file meters first, then the IO listener, then the view layers. The
// tooltip, error polling and overlays come after those, and the key and command hooks last.
Peer::~Peer()
{
    // The file meters read this window's settings and processor: they go first.
    FileMeterComponent::deleteFileMetersOf (*this);
    // Stops channel-change callbacks from reaching a window that is half torn down.
    getPluginProcessor().getIOManager().removeListener (this);
    // Both views' layers wind down side by side before either view goes.
    historyView.signalStopAllLayers();
    overviewView.signalStopAllLayers();
    tooltipWindow.reset();
    errorWatcher->stop();
    overlayPlacer.removeAllOverlays();
    // Removes the key mappings from the same component they were added to in attachCommands.
    if (keyListenerOwner != nullptr)
        keyListenerOwner->removeKeyListener (commandManager.getKeyMappings());
    // Stops the command manager from routing commands to this window.
    commandManager.setFirstCommandTarget (nullptr);
}

Audio::PluginProcessor& Peer::getPluginProcessor()
{
    // Assumes the editor is only ever made for an Audio::PluginProcessor.
    return *static_cast<Audio::PluginProcessor*> (&processor);
}

Processing::ProfileManager& Peer::getProfileManager() { return getPluginProcessor().getProfileManager(); }

juce::ValueTree Peer::getEngineTree() { return getPluginProcessor().getEngineState(); }

vantor::Layout::Section& Peer::getContentRoot() { return *layoutRoot.getContentRoot(); }

// Here, offline means the processor runs as a standalone build.
bool Peer::isOfflineProcessor() { return getPluginProcessor().isStandalone(); }

// Only the two controllers named here can be found. Any other name returns nullptr.
ComponentViewControllerBase* Peer::getViewController (const juce::String& name)
{
    if (name == LoudnessViewScaleController::controllerName)
        return &loudnessViewScaleController;
    if (name == TruePeakViewController::controllerName)
        return &truePeakViewController;
    return nullptr;
}

// The effective minimums come from the whole section tree. The resizers' constrainer and the
// fallback window bounds both use this result.
juce::Rectangle<int> Peer::getMinimumContentSize()
{
    const auto limits = getContentRoot().getLimits();
    return {0, 0, limits.effectiveWidth.min, limits.effectiveHeight.min};
}

// The setup and report flags open their panels when they turn true. The true-peak and history
// flags change the window width.
void Peer::bindStateValues()
{
    EditorStateReactions reactions;
    reactions.showSetupChanged = [this] { showPanel (stateValues.showSetup); };
    reactions.showReportMenuChanged = [this] { showPanel (stateValues.showReportMenu); };
    reactions.showTruePeakViewChanged = [this] { updateWindowSize(); };
    reactions.showHistoryViewChanged = [this] { updateWindowSize(); };
    bindEditorStateValues (stateValues, *this, uiTree, getProfileManager().getActiveProfile(), reactions);
}

void Peer::describeSections()
{
    auto& root = getContentRoot();

    // The head is 50 px tall. Its unnamed-size "Spacer" between the two logos takes up the free
    // width, because the gaps allow no maximum.
    auto* head = root.addSection ("Head");
    head->setHeight (50);
    head->setArranger (arranger (H, 1, 0, noLimit, 0));
    head->setPadding (border (0, 40, 0, 40));
    head->setComponent (new vantor::ColoredBox (juce::Colour (0xff171b21)), true);
    {
        auto* company = head->addSection ("CompanyLogo");
        company->setWidth (110);
        company->setComponent (new vantor::VantorLogo (juce::Colour (0x33ffffff), juce::Colour (0x33ffffff)), true);
        head->addSection ("Spacer");
        auto* application = head->addSection ("ApplicationLogo");
        application->setWidth (126);
        application->setComponent (createApplicationLogo().release(), true);
    }

    auto* body = root.addSection ("Body");
    {
        BasicArranger::Settings s;
        s.orientation = H;
        s.relativeSizeMode = 1;
        body->setArranger (std::make_unique<UI::BodySectionArranger> (s));
    }

    // The history panel has a minimum width of 400 px. Inside it, the rows from top to bottom have
    // heights of 22, 11, flexible, 6 and 64.
    auto* history = root.findSection ("/Body")->addSection ("HistoryPanel");
    history->setPadding (border (25, 41, 0, 0));
    history = root.findSection ("*/HistoryPanel");
    history->setPadding (border (25, 41, 0, 0));
    history->setArranger (arranger (V, 1, 0, noLimit, 0));
    setMinimumWidth (*history, 400);
    {
        auto* topRow = history->addSection ("TopRow");
        topRow->setHeight (22);
        topRow->setArranger (arranger (H, 1, 5, 5, between));
        topRow->addSection ("LeftColumn")->setArranger (arranger (H, 1, 3, 3, between));

        history->addSection ("Spacer1")->setHeight (11);

        auto* loudness = history->addSection ("LoudnessHistory");
        loudness->setArranger (arranger (H, 1, 0, noLimit, 0));
        loudness->addSection ("LoudnessHistoryView");
        loudness->addSection ("LoudnessRangeView")->setWidth (4);

        history->addSection ("Spacer2")->setHeight (6);

        auto* bottom = history->addSection ("BottomRow");
        bottom->setHeight (64);
        bottom->setPadding (border (0, 0, 0, 4));
        bottom->setArranger (arranger (V, 1, 0, noLimit, 0));
        bottom->addSection ("HistoryOverView");
        bottom->addSection ("Spacer")->setHeight (2);
        // The time-window combo is fixed at 100 by 20 px.
        bottom->addSection ("TimeWindowCombo")->setSize (100, 20);
        bottom->addSection (juce::String())->setWidth (4);
    }

    // The main panel keeps exactly 40 px between its left and right panels.
    auto* main = body->addSection ("MainPanel");
    main->setArranger (arranger (H, 1, 40, 40, between));
    main->setPadding (border (14, 40, 0, 40));
    {
        main->addSection ("LeftPanel")->setMargin (border (0, 0, 39, 0));

        auto* right = main->addSection ("RightPanel");
        right->setMargin (border (0, 0, 20, 0));
        // The right column has a fixed width of 132 px. It does not grow vertically to fit its
        // content.
        right->setAdaptsToContent (false, vantor::Layout::Axis::vertical);
        right->setWidth (132);

        // The spacers around the status lights and the profile row have heights of 13, 15 and 15
        // px. Several sections share the name "Spacer".
        right->addSection ("Spacer")->setHeight (13);
        auto* lights = right->addSection ("StatusLights");
        lights->setHeight (22);
        lights->setArranger (arranger (H, 1, 2, 2, between));
        lights->addSection ("GATE_10");
        lights->addSection ("TP-OVER");
        right->addSection ("Spacer")->setHeight (15);
        right->addSection ("Measuring Standard")->setHeight (22);
        right->addSection ("Spacer")->setHeight (15);

        auto* vari = right->addSection ("VariViews");
        // The gaps between the views are at least 15 px and may grow.
        vari->setArranger (arranger (V, 0, 15, noLimit, between));
        vari->addSection ("LargeView_1")->setHeight (90);
        vari->addSection ("LargeView_2")->setHeight (90);
        auto* small = vari->addSection ("SmallViews");
        small->setHeight (60);
        small->setArranger (arranger (H, 1, 6, 6, between));
        small->addSection ("SmallView_1");
        small->addSection ("SmallView_2");

        auto* control = vari->addSection ("Control");
        // The control block has no gaps of its own. Its spacing comes from the S1 and S2 sections
        // and the two 1 px separators.
        control->setArranger (arranger (V, 1, 0, 0, between));
        auto* unitSwitch = control->addSection ("UnitSwitch");
        unitSwitch->setHeight (20);
        unitSwitch->setArranger (arranger (H, 1, 2, 2, between));
        control->addSection ("S1")->setHeight (10);
        auto* timeView = control->addSection ("TimeView");
        timeView->setHeight (20);
        timeView->setArranger (arranger (H, 1, 2, 2, between));
        control->addSection ("S2")->setHeight (10);
        addSeparator (*control);
        auto* measure = control->addSection ("MeasureControl");
        measure->setHeight (30);
        measure->setArranger (arranger (H, 1, 5, 5, between));
        addSeparator (*control);
        control->addSection ("S2")->setHeight (10);
        auto* selector = control->addSection ("ViewSelector");
        selector->setHeight (40);
        // The selector's gap may range from 2 to 100 px, so together with the two 0.49 columns the
        // row spreads across the full width.
        selector->setArranger (arranger (H, 1, 2, 100, between));
        setRelativeWidth (*selector->addSection ("LeftColumn"), 0.49f);
        setRelativeWidth (*selector->addSection ("RightColumn"), 0.49f);
    }

    // The bottom padding of 39 px matches the left panel's bottom margin.
    auto* truePeak = body->addSection ("TruePeakPanel");
    truePeak->setPadding (border (15, 0, 39, 40));
    truePeak->addSection ("TruePeakView");
}

// The SafePointer means a click that arrives after the window is gone does nothing.
std::unique_ptr<juce::Component> Peer::createApplicationLogo()
{
    // The logo is also the drop target of the file meter; a click opens the About box.
    juce::Component::SafePointer<Peer> self (this);
    return OfflineMeterFileDragAndDropComponent::createApplicationLogo (*this, PluginLookAndFeel::createLogoPath (0),
                                                                        createDropTargetPlusIcon(),
                                                                        [self]
                                                                        {
                                                                            if (self != nullptr)
                                                                                self->showAboutBox();
                                                                        });
}

bool Peer::showAboutBox()
{
    auto content = std::make_unique<AboutComponent>();
    content->setSize (420, 540);
    // Returns whether the overlay placer accepted the dialog.
    return overlayPlacer.addDialog (std::make_unique<HideableDialogPanel> ("About", std::move (content)), true);
}

// Rebuilds the panel's content from scratch, so it can be called again after a channel change. The
// section width is set to the meter collection's minimum effective width so the bars fit exactly.
// The call does nothing when the section is absent.
void Peer::setupTruePeakView()
{
    auto* section = getContentRoot().findSection ("*/TruePeakView", false);
    if (section == nullptr)
        return;
    section->removeAllSections();
    auto collection = std::make_unique<BarMeterCollection> ("TruePeakBarMeterCollection");
    createTruePeakMeterSlots (*collection);
    section->setWidth (collection->getContentRoot().getLimits().effectiveWidth.min);
    section->setComponent (collection.release(), true);
}

// Changes the visibility and lays out again only when the state actually differs, which avoids
// repeated layouts from updateWindowSize.
void Peer::updatePanelVisibility()
{
    auto apply = [this] (const char* path, bool shown)
    {
        if (auto* s = getContentRoot().findSection (path, false))
        {
            const auto wanted = shown ? vantor::Layout::visible : vantor::Layout::collapsed;
            if (s->getVisibility() != wanted)
            {
                s->setVisibility (wanted);
                s->updateLayout();
            }
        }
    };
    apply ("*/TruePeakPanel", stateValues.showTruePeakView.get());
    apply ("*/HistoryPanel", stateValues.showHistoryView.get());
}

// The window width is the main panel's required width plus each shown side panel. Each side panel
// counts as the larger of its minimum and its required width, and as 0 when hidden. For example,
// with main at 300, true peak shown at 80 and history hidden, the width is 380. The height is left
// unchanged.
void Peer::updateWindowSize()
{
    auto& root = getContentRoot();
    auto* main = root.findSection ("*/MainPanel", false);
    auto* truePeak = root.findSection ("*/TruePeakPanel", false);
    auto* history = root.findSection ("*/HistoryPanel", false);
    if (main == nullptr || truePeak == nullptr || history == nullptr)
        return;

    updatePanelVisibility();

    const auto widthOf = [] (Section& s, bool shown)
    { return shown ? std::max (s.getLimits().effectiveWidth.min, s.getRequiredSize().getWidth()) : 0; };
    const auto historyShown = stateValues.showHistoryView.get();
    const auto m = main->getRequiredSize().getWidth();
    const auto t = widthOf (*truePeak, stateValues.showTruePeakView.get());
    const auto h = widthOf (*history, historyShown);

    root.updateLayout();

    // When the history view is shown, the left panel's "IL" bar is hidden.
    if (auto* left = root.findSection ("*/LeftPanel", false))
        if (auto* meters = dynamic_cast<BarMeterCollection*> (left->getComponent()))
            meters->setMeterSlotVisible ("IL", !historyShown);

    // The bottom edge can always be dragged. The right edge and the corner appear only when the
    // history panel is shown.
    if (resizers->hasResizers())
    {
        resizers->getBottomEdge()->setVisible (true);
        resizers->getRightEdge()->setVisible (historyShown);
        resizers->getCorner()->setVisible (historyShown);
    }

    // The limits are updated before setBounds, so the new width is checked against the limits of
    // the current layout.
    resizers->updateLimits();
    setBounds (getX(), getY(), m + t + h, getHeight());
    resizers->layoutResizers();
}

void Peer::paint (juce::Graphics& g)
{
    // The optimizer records the painted areas before the background fill.
    repaintAreaOptimizer.collectPaintedAreas (g);
    g.setColour (juce::Colour (0xff1b2028));
    g.fillRect (g.getClipBounds());
}

// Stores only the size, at origin 0,0. setBounds in the constructor triggers this too, which
// writes the restored size back at once.
void Peer::resized()
{
    if (!uiTree.isValid())
        return;
    uiTree.setProperty (StateKeys::Window::bounds(), boundsText (getWidth(), getHeight()), nullptr);
}

// On becoming visible, the saved bounds are reapplied. A change message is then resent for every
// UI property, so everything listening to the tree resyncs with it.
void Peer::visibilityChanged()
{
    if (!isVisible())
        return;
    const auto minimum = getMinimumContentSize();
    setBounds (parseBounds (uiTree.getProperty (StateKeys::Window::bounds(),
                                                boundsText (minimum.getWidth(), minimum.getHeight()))
                                .toString()));
    for (int i = 0; i < uiTree.getNumProperties(); ++i)
        uiTree.sendPropertyChangeMessage (uiTree.getPropertyName (i));
}

// Calls can arrive off the message thread. They are reposted to it, guarded by a SafePointer so a
// deleted window is skipped. The rebuild happens only once the three panels exist.
void Peer::channelConfigurationChanged()
{
    if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::Component::SafePointer<Peer> self (this);
        juce::MessageManager::callAsync (
            [self]
            {
                if (self != nullptr)
                    self->channelConfigurationChanged();
            });
        return;
    }
    auto& root = getContentRoot();
    if (root.findSection ("*/MainPanel", false) == nullptr || root.findSection ("*/TruePeakPanel", false) == nullptr
        || root.findSection ("*/HistoryPanel", false) == nullptr)
        return;
    ++channelRebuilds;
    setupTruePeakView();
    buildHistoryPanel();
    updateWindowSize();
}

// Acts only when the flag has just turned true. The flag's address picks the setup or report
// maker. When a maker is missing or returns nullptr, an empty 400 by 300 page is used instead.
void Peer::showPanel (juce::CachedValue<bool>& flag)
{
    if (!flag.get())
        return;

    const auto isSetup = &flag == &stateValues.showSetup;
    const auto& maker = isSetup ? panelMakers.setup : panelMakers.report;
    std::unique_ptr<juce::Component> content = maker ? maker (*this) : nullptr;
    if (content == nullptr)
    {
        auto empty = std::make_unique<OnePageSectionComponent> (isSetup ? "SETUP" : "EXPORT");
        empty->setSize (400, 300);
        content = std::move (empty);
    }
    auto panel = std::make_unique<HideableDialogPanel> (isSetup ? "SETUP" : "EXPORT", std::move (content));

    const auto key = isSetup ? StateKeys::Window::showSetup() : StateKeys::Window::showReportMenu();
    // The tree copy is a handle to the same state. Closing the panel clears the flag, and the
    // check first avoids a redundant change message.
    auto tree = uiTree;
    const auto accepted = overlayPlacer.addDialog (std::move (panel), false,
                                                   [tree, key]() mutable
                                                   {
                                                       if ((bool)tree.getProperty (key))
                                                           tree.setProperty (key, false, nullptr);
                                                   });
    // A refused panel leaves no lit button behind.
    if (!accepted)
        uiTree.setProperty (key, false, nullptr);
}

// Only error numbers 1 and 2 lead to a dialog. Any other value, including 0, shows nothing.
void Peer::showErrorDialog (const RealtimeParameter<int>& errorId)
{
    const auto number = errorId.get();
    unsigned int type = 0;
    if (number == 1)
        type = EditorMessages::recordingLimitExceeded;
    else if (number == 2)
        type = EditorMessages::sessionRestoreFailed;
    else
        return;
    auto content = getMessageDialogContent (type);
    content.buttons.push_back ({"OK", [] {}});
    overlayPlacer.addDialog (HideableDialogPanel::createWarning (std::move (content)), true);
}

void Peer::showMessage (int messageNumber)
{
    // The message number is passed on as an unsigned message type. An "OK" button that does
    // nothing is added to close the warning.
    auto content = getMessageDialogContent ((unsigned int)messageNumber);
    content.buttons.push_back ({"OK", [] {}});
    overlayPlacer.addDialog (HideableDialogPanel::createWarning (std::move (content)), true);
}

void Peer::attachCommands()
{
    commandTarget->attachTo (*this);
    // Stored so the destructor can remove the key listener from the same component.
    keyListenerOwner = getTopLevelComponent();
    keyListenerOwner->addKeyListener (commandManager.getKeyMappings());
    // Asks the command manager to refresh the status of the commands now that the target is
    // attached.
    commandManager.commandStatusChanged();
}

// Ending the restore removes every overlay, not just the progress overlay.
void Peer::showRestoringState (bool restoring)
{
    if (restoring)
        overlayPlacer.addOverlay (std::make_unique<ProgressOverlay>());
    else
        overlayPlacer.removeAllOverlays();
}
