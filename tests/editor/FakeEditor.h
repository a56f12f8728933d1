/*
 * A window that serves PeerInterface to the editor's helpers. It hands out a real processor, its
 * "UI" tree and an overlay placer over itself, and answers null for every controller and manager.
 * It throws for the layout root, so any helper needing one fails at once, and it records each
 * message number it is asked to show.
 */
#pragma once

#include "processor/PluginProcessor.h"
#include "toolkit/OverlayPlacer.h"
#include "views/PeerInterface.h"

#include <stdexcept>

// A stand-in window for the editor's helpers: a real processor, a "UI" tree and overlays over
// itself; no layout, no controllers.
struct FakeEditor : juce::Component, PeerInterface
{
    explicit FakeEditor (bool standalone = false) : processor (standalone) { setSize (600, 400); }
    // Overlays are removed before the members are destroyed.
    ~FakeEditor() override { placer.removeAllOverlays(); }

    Audio::PluginProcessor& getProcessor() override { return processor; }
    juce::ValueTree getUiTree() override { return tree; }
    ComponentViewControllerBase* getViewController (const juce::String&) override { return nullptr; }
    NumericViewComplianceController* getComplianceController() override { return nullptr; }
    ViewPlacementManager* getPlacementManager() override { return nullptr; }
    vantor::OverlayPlacer& getOverlayPlacer() override { return placer; }
    vantor::Layout::LayoutRoot& getLayoutRoot() override { throw std::logic_error ("no layout here"); }
    void showMessage (int number) override { shownMessages.add (number); }

    Audio::PluginProcessor processor;
    juce::ValueTree tree{"UI"};
    vantor::OverlayPlacer placer{*this};
    juce::Array<int> shownMessages;
};
