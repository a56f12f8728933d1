#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Keeps the last mouse position inside a component (its children included) and calls one callback
// per event kind. A position covered by another component counts as outside: (-1, -1). The watched
// component must outlive the listener. Message thread only.
struct EventBasedMousePosition : public juce::MouseListener
{
    explicit EventBasedMousePosition (juce::Component& componentToWatch);
    ~EventBasedMousePosition() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    juce::Point<int> getPosition() const { return position; }
    juce::Point<float> getPositionAsFloat() const { return position.toFloat(); }
    bool isMouseOver() const { return isOver; }

    juce::Point<int> position{-1, -1};
    bool isOver = false;
    std::function<void (const juce::MouseEvent&)> onEnter, onExit, onMove;
    juce::Component* component;

private:
    void update (const juce::MouseEvent& e, const std::function<void (const juce::MouseEvent&)>& callback);

    JUCE_DECLARE_NON_COPYABLE (EventBasedMousePosition)
};
