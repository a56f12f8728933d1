#pragma once

#include "toolkit/BasePeer.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ComponentViewControllerBase;
class NumericViewComplianceController;
class ComponentViewInSectionPlacementManager;
using ViewPlacementManager = ComponentViewInSectionPlacementManager;
namespace Audio
{
class PluginProcessor;
}
namespace vantor
{
class OverlayPlacer;
}
namespace vantor::Layout
{
class LayoutRoot;
}

// What the views and their controllers use of the plug-in window. The editor implements it; a
// view finds it among its parents.
class PeerInterface : public vantor::BasePeer
{
public:
    virtual Audio::PluginProcessor& getProcessor() = 0;
    // The window's "UI" tree: settings and shared view state.
    virtual juce::ValueTree getUiTree() = 0;
    // A controller by its name, or null: the editor offers TruePeakViewController::controllerName
    // and LoudnessViewScaleController::controllerName.
    virtual ComponentViewControllerBase* getViewController (const juce::String& name) = 0;
    virtual NumericViewComplianceController* getComplianceController() = 0;
    virtual ViewPlacementManager* getPlacementManager() = 0;
    virtual vantor::OverlayPlacer& getOverlayPlacer() = 0;
    virtual vantor::Layout::LayoutRoot& getLayoutRoot() = 0;
    // Shows the message with this number to the user.
    virtual void showMessage (int messageNumber) = 0;

    // The nearest ancestor of the component (the component itself included) that is a PeerInterface, or null.
    static PeerInterface* find (juce::Component* component);
};
