/*
 * Builds a stand-alone host for the history panel and lets a test run HistoryPanelBuilder against
 * it. The constructor lays out the same sections the window uses, binds the editor's state values,
 * and fills Parts with pointers to this host's views and controllers. Callbacks in Parts record
 * what the builder hands over, such as highlighted views, layer button names and counts of combo
 * boxes, and then pass it on to the real controllers. A test constructs the host, sizes it, and
 * calls build(); the destructor strips layers and sections before the members go away.
 */
#pragma once

#include "editor/EditorCommandTarget.h"
#include "editor/EditorStateValues.h"
#include "editor/HistoryPanelBuilder.h"
#include "history/HistoryViewLayerVisibilityController.h"
#include "history/IntegratedLoudnessLayerColorController.h"
#include "history/LayeredTimeLineView.h"
#include "history/LayeredTimeLineViewRefresher.h"
#include "history/TimeLineGeneratorController.h"
#include "history/ViewPortController.h"
#include "processor/PluginProcessor.h"
#include "toolkit/EventOnComponentMouseActivity.h"
#include "toolkit/LayoutRoot.h"
#include "views/LoudnessViewScaleController.h"
#include "views/TruePeakViewController.h"

#include "FakeEditor.h"

// The history panel on its own: the panel's sections as the window lays them out, the window's
// controllers, and records of what the builder hands to the controllers that are stood in for.
struct HistoryPanelHost : FakeEditor
{
    // Sections of the window: a 20-high top row, a middle row that takes the remaining height with
    // the history view filling the width beside a 12-wide range view, and a 40-high bottom row
    // with the overview filling the width beside a 90×22 combo box.
    explicit HistoryPanelHost (bool standalone = false) : FakeEditor (standalone)
    {
        auto* content = root.getContentRoot();
        content->arrangeVertically (0);
        auto* panel = content->addSection ("HistoryPanel");
        panel->arrangeVertically (2);
        auto* topRow = panel->addSection ("TopRow");
        topRow->setHeight (20);
        topRow->arrangeHorizontally (0);
        auto* leftColumn = topRow->addSection ("LeftColumn");
        leftColumn->setMaxRelativeWidth (1.0f);
        leftColumn->arrangeHorizontally (2);
        auto* middle = panel->addSection ("Middle");
        middle->arrangeHorizontally (2);
        middle->setMaxRelativeHeight (1.0f);
        middle->addSection ("LoudnessHistoryView")->setMaxRelativeWidth (1.0f);
        middle->addSection ("LoudnessRangeView")->setWidth (12);
        auto* bottom = panel->addSection ("Bottom");
        bottom->setHeight (40);
        bottom->arrangeHorizontally (2);
        bottom->addSection ("HistoryOverView")->setMaxRelativeWidth (1.0f);
        bottom->addSection ("TimeWindowCombo")->setSize (90, 22);

        // The window's settings with their defaults, as the editor writes them before building.
        bindEditorStateValues (stateValues, *this, tree, processor.getProfileManager().getActiveProfile(),
                               {});
        // Commands are routed through this host before the builder registers anything with the
        // command manager.
        target.attachTo (*this);
        parts.processor = &processor;
        parts.uiTree = tree;
        parts.historyView = &historyView;
        parts.overviewView = &overviewView;
        parts.contentRoot = content;
        parts.commandManager = &commandManager;
        parts.scaleController = &scaleController;
        parts.truePeakController = &truePeakController;
        parts.refresher = &refresher;
        parts.historyMouseActivity = &mouseActivity;
        // Each view the builder highlights is both recorded for the test and given to the layer
        // visibility controller.
        parts.setHighlightedView = [this] (LayeredTimeLineView& v)
        {
            highlightedViews.add (&v);
            layerHighlight.setView (&v);
        };
        // Layer button names are recorded in the order the builder registers them;
        // removeAllLayerButtons clears both this record and the controller's buttons.
        parts.registerLayerButton = [this] (juce::Button& button, const juce::String& layer)
        {
            layerButtons.add (layer);
            layerHighlight.addButton (&button, layer);
        };
        parts.removeAllLayerButtons = [this]
        {
            layerButtons.clear();
            layerHighlight.removeAllButtons();
        };
        // The count lets a test check how many time-scale boxes the builder handed over; the last
        // one given is the one the view-port controller uses.
        parts.takeTimeScaleComboBox = [this] (juce::ComboBox& box)
        {
            ++timeScaleBoxes;
            viewPortController.setTimeScaleComboBox (&box);
        };
        // updateComboBox is called right away so the box reflects the generator as soon as it is
        // taken, not only after the next change.
        parts.takeTimeBaseComboBox = [this] (juce::ComboBox& box)
        {
            ++timeBaseBoxes;
            timeLineGenerator.setComboBox (&box);
            timeLineGenerator.updateComboBox();
        };
        // Each integrated-loudness line the builder makes is handed, together with this host, to
        // the colour controller's create function.
        parts.colourIntegratedLine = [this] (TimeInvariantValueLayer& layer)
        { IntegratedLoudnessLayerColorController::create (*this, layer); };
    }

    // Layers and sections are cleared here, in the body, so this runs before any member or base is
    // destroyed.
    ~HistoryPanelHost() override
    {
        historyView.removeAllLayers();
        overviewView.removeAllLayers();
        root.getContentRoot()->removeAllSections();
    }

    void build() { HistoryPanelBuilder::build (parts); }

    // The section at path must exist: the result of findSection is dereferenced without a check.
    vantor::Layout::Section& section (const juce::String& path)
    {
        return *root.getContentRoot()->findSection (path);
    }

    // Mouse activity is registered on the history view, which the editor owns before the builder runs.
    LayeredTimeLineView historyView;
    LayeredTimeLineView overviewView;
    // Members are built in declaration order, after the FakeEditor base whose processor and tree
    // the initialisers below use.
    vantor::Layout::LayoutRoot root{*this};
    juce::ApplicationCommandManager commandManager;
    EditorCommandTarget target{*this, commandManager};
    LoudnessViewScaleController scaleController{processor.getProfileManager(), tree};
    TruePeakViewController truePeakController{processor.getProfileManager(),
                                              processor.getRealtimeParameters(), tree};
    LayeredTimeLineViewRefresher refresher{processor.getRealtimeParameters().measurementState};
    // Declared after historyView, so the view it watches already exists when it is built.
    EventOnComponentMouseActivity mouseActivity{historyView};
    ViewPortController viewPortController{overviewView, tree, processor.getRealtimeParameters()};
    TimeLineGeneratorController timeLineGenerator{processor};
    HistoryViewLayerVisibilityController layerHighlight;
    EditorStateValues stateValues;
    HistoryPanelBuilder::Parts parts;

    // Records filled by the Parts callbacks for tests to inspect.
    juce::Array<LayeredTimeLineView*> highlightedViews;
    juce::StringArray layerButtons;
    int timeScaleBoxes = 0;
    int timeBaseBoxes = 0;
};
