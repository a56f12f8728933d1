/*
 * Maps layer names to toggle buttons it listens to, and as the pointer enters or leaves a button
 * asks the view to highlight or unhighlight that button's layer.
 */
#include "history/HistoryViewLayerVisibilityController.h"

HistoryViewLayerVisibilityController::~HistoryViewLayerVisibilityController()
{
    removeAllButtons();
}

void HistoryViewLayerVisibilityController::addButton (juce::Component* button, const juce::String& layerName)
{
    // Null buttons and names already mapped are ignored; a button's nested children do not report
    // to this listener.
    if (button == nullptr || buttons.count (layerName) != 0)
        return;
    buttons.emplace (layerName, button);
    button->addMouseListener (this, false);
}

void HistoryViewLayerVisibilityController::removeAllButtons()
{
    // Buttons already deleted show up as null weak references and are skipped.
    for (auto& entry : buttons)
        if (auto* button = entry.second.get())
            button->removeMouseListener (this);
    buttons.clear();
}

void HistoryViewLayerVisibilityController::mouseEnter (const juce::MouseEvent& e)
{
    highlight (e, true);
}

void HistoryViewLayerVisibilityController::mouseExit (const juce::MouseEvent& e)
{
    highlight (e, false);
}

void HistoryViewLayerVisibilityController::highlight (const juce::MouseEvent& e, bool on)
{
    auto* button = dynamic_cast<juce::Button*> (e.eventComponent);
    // Only a shown layer lights up; leaving always clears.
    if (button == nullptr || (on && !button->getToggleState()))
        return;
    for (const auto& entry : buttons)
        if (entry.second.get() == button)
        {
            // Empty names and a missing view do nothing.
            if (entry.first.isNotEmpty() && view != nullptr)
                view->highlightLayer (entry.first, on);
            return;
        }
}
