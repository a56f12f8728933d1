#pragma once

#include "history/LayeredTimeLineView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

// Highlights a history layer while the mouse is over the toggle button that shows it.
class HistoryViewLayerVisibilityController : public juce::MouseListener
{
public:
    HistoryViewLayerVisibilityController() = default;
    ~HistoryViewLayerVisibilityController() override;

    void setView (LayeredTimeLineView* viewToHighlight) { view = viewToHighlight; }
    // A name already present keeps its button.
    void addButton (juce::Component* button, const juce::String& layerName);
    void removeAllButtons();

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    void highlight (const juce::MouseEvent& e, bool on);

    juce::Component::SafePointer<LayeredTimeLineView> view;
    std::map<juce::String, juce::WeakReference<juce::Component>> buttons;

    JUCE_DECLARE_NON_COPYABLE (HistoryViewLayerVisibilityController)
};
