#pragma once

#include "editor/ColorTheme.h"
#include "editor/EditorCommandTarget.h"
#include "editor/EditorStateValues.h"
#include "editor/MeasureControlController.h"
#include "editor/PanelMakers.h"
#include "editor/ResizersAndConstrainer.h"
#include "engine/IOManager.h"
#include "engine/RealtimeParameters.h"
#include "history/HistoryFollowController.h"
#include "history/HistoryViewController.h"
#include "history/HistoryViewLayerVisibilityController.h"
#include "history/LayeredTimeLineView.h"
#include "history/LayeredTimeLineViewRefresher.h"
#include "history/TimeLineGeneratorController.h"
#include "history/TimeViewController.h"
#include "history/ViewPortController.h"
#include "processor/PluginProcessor.h"
#include "toolkit/CommandTarget.h"
#include "toolkit/EventOnComponentMouseActivity.h"
#include "toolkit/LayoutRoot.h"
#include "toolkit/OverlayPlacer.h"
#include "toolkit/RepaintAreaOptimizer.h"
#include "views/ComponentViewConfigurator.h"
#include "views/ComponentViewInSectionPlacementManager.h"
#include "views/LoudnessViewScaleController.h"
#include "views/NumericViewComplianceController.h"
#include "views/PeerInterface.h"
#include "views/RealtimeParameterChangeListener.h"
#include "views/TruePeakViewController.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class BarMeterCollection;
class PluginLookAndFeel;
namespace Processing
{
class ProfileManager;
}

// The plug-in's window for one processor: the section tree with the meters, numbers, history and
// true-peak panel, the commands, the panels and messages over it, and the watchers of the engine.
// Its settings live in the "UI" child of the engine's state tree, so they outlast the window but
// not the plug-in instance. Message thread only, except channelConfigurationChanged.
class Peer : public juce::AudioProcessorEditor, public Audio::IOManager::Listener, public PeerInterface
{
public:
    explicit Peer (juce::AudioProcessor& processor, PanelMakers panelMakers = {});
    ~Peer() override;

    // PeerInterface
    Audio::PluginProcessor& getProcessor() override { return getPluginProcessor(); }
    juce::ValueTree getUiTree() override { return uiTree; }
    ComponentViewControllerBase* getViewController (const juce::String& name) override;
    NumericViewComplianceController* getComplianceController() override { return complianceController.get(); }
    ViewPlacementManager* getPlacementManager() override { return &placementManager; }
    vantor::OverlayPlacer& getOverlayPlacer() override { return overlayPlacer; }
    vantor::Layout::LayoutRoot& getLayoutRoot() override { return layoutRoot; }
    void showMessage (int messageNumber) override;

    Audio::PluginProcessor& getPluginProcessor();
    Processing::ProfileManager& getProfileManager();
    juce::ValueTree getEngineTree();
    vantor::Layout::Section& getContentRoot();
    UI::ResizersAndConstrainer* getResizers() { return resizers.get(); }
    juce::ApplicationCommandManager& getCommandManager() { return commandManager; }
    ColorThemeManager& getColorThemeManager() { return colorThemeManager; }
    std::vector<ComponentViewConfigurator::Configuration>& getViewConfigurations() { return viewConfigurations; }
    LoudnessViewScaleController& getLoudnessViewScaleController() { return loudnessViewScaleController; }
    TruePeakViewController& getTruePeakViewController() { return truePeakViewController; }
    EditorStateValues& getStateValues() { return stateValues; }
    // True when the processor measures without a host (the Standalone application).
    bool isOfflineProcessor();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    void channelConfigurationChanged() override;

    // Shows the setup or the export panel when the flag that changed is now true.
    void showPanel (juce::CachedValue<bool>& flag);
    void updatePanelVisibility();
    void updateWindowSize();
    void setupTruePeakView();
    // 1: the recording limit, 2: a failed session restore; other numbers show nothing.
    void showErrorDialog (const RealtimeParameter<int>& errorId);
    // False when the overlay placer refused it (a modal dialog is on top).
    bool showAboutBox();
    juce::Rectangle<int> getMinimumContentSize();
    juce::TooltipWindow* getTooltipWindow() const { return tooltipWindow.get(); }
    // How often the panels were rebuilt for a new channel layout.
    int getChannelRebuildCount() const { return channelRebuilds; }

    // Builders run by the constructor: the meter area with the value slots (PeerMainView.cpp) and
    // the history panel (PeerHistoryPanel.cpp).
    void setupMainView();
    void buildHistoryPanel();
    void createNumericViewSlots();
    void createLoudnessMeterSlots (BarMeterCollection& collection);
    void createTruePeakMeterSlots (BarMeterCollection& collection);
    void applyColorThemeToMeterScales();

protected:
    // Held first and released last: every component of the window is built and deleted under it.
    std::shared_ptr<PluginLookAndFeel> lookAndFeel;
    // Members in the order they are built; the builders use them.
    vantor::RepaintAreaOptimizer repaintAreaOptimizer;
    EditorStateValues stateValues;
    juce::ValueTree uiTree;
    juce::ApplicationCommandManager commandManager;
    std::unique_ptr<EditorCommandTarget> commandTarget;
    std::unique_ptr<TimeViewController> timeViewController;
    vantor::Layout::LayoutRoot layoutRoot;
    std::unique_ptr<UI::ResizersAndConstrainer> resizers;
    LoudnessViewScaleController loudnessViewScaleController;
    TruePeakViewController truePeakViewController;
    LayeredTimeLineView historyView;
    LayeredTimeLineView overviewView;
    HistoryViewController historyViewController;
    ViewPortController viewPortController;
    MeasureControlController measureControlController;
    HistoryViewLayerVisibilityController layerVisibilityController;
    EventOnComponentMouseActivity historyMouseActivity;
    LayeredTimeLineViewRefresher historyRefresher;
    HistoryFollowController followController;
    TimeLineGeneratorController timeLineGeneratorController;
    std::vector<ComponentViewConfigurator::Configuration> viewConfigurations;
    ComponentViewInSectionPlacementManager placementManager;
    std::unique_ptr<NumericViewComplianceController> complianceController;
    ColorThemeManager colorThemeManager;
    juce::ComponentAnimator animator;
    vantor::OverlayPlacer overlayPlacer;

    struct ErrorWatcher;
    std::unique_ptr<ErrorWatcher> errorWatcher;
    std::shared_ptr<juce::TooltipWindow> tooltipWindow;

private:
    void bindStateValues();
    void describeSections();
    std::unique_ptr<juce::Component> createApplicationLogo();
    void showRestoringState (bool restoring);
    void attachCommands();

    PanelMakers panelMakers;
    int channelRebuilds = 0;
    juce::Component::SafePointer<juce::Component> keyListenerOwner;
};
