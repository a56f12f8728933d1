#pragma once

// Synthetic mouse and key events for headless GUI tests: the events are built for a component
// and handed straight to a listener (a component is one), without a native window.
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace testgui
{
enum class Mouse
{
    enter,
    exit,
    move,
    down,
    drag,
    up,
    doubleClick,
    wheel,
    magnify
};

// A mouse event of the main mouse source at a position in the component's coordinates. The
// mouse-down position defaults to the position itself; a drag is marked as dragged.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                    juce::ModifierKeys modifiers = {}, int numberOfClicks = 1,
                                    std::optional<juce::Point<float>> mouseDownPosition = {},
                                    bool wasDragged = false, juce::Time time = juce::Time::getCurrentTime())
{
    const auto downPosition = mouseDownPosition.value_or (position);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, time, downPosition,
                             time, numberOfClicks, wasDragged);
}

// Hands the event to a listener's handler of that kind (wheel and magnify with the given amounts).
inline void send (juce::MouseListener& target, Mouse kind, const juce::MouseEvent& e,
                  float wheelDeltaY = 0.0f, float scaleFactor = 1.0f)
{
    switch (kind)
    {
    case Mouse::enter:
        target.mouseEnter (e);
        break;
    case Mouse::exit:
        target.mouseExit (e);
        break;
    case Mouse::move:
        target.mouseMove (e);
        break;
    case Mouse::down:
        target.mouseDown (e);
        break;
    case Mouse::drag:
        target.mouseDrag (e);
        break;
    case Mouse::up:
        target.mouseUp (e);
        break;
    case Mouse::doubleClick:
        target.mouseDoubleClick (e);
        break;
    case Mouse::wheel:
    {
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = wheelDeltaY;
        target.mouseWheelMove (e, wheel);
        break;
    }
    case Mouse::magnify:
        target.mouseMagnify (e, scaleFactor);
        break;
    }
}

// Builds the event for the component and sends it to the component itself.
inline void send (juce::Component& component, Mouse kind, juce::Point<float> position,
                  juce::ModifierKeys modifiers = {})
{
    const auto wasDragged = kind == Mouse::drag;
    send (static_cast<juce::MouseListener&> (component), kind,
          mouseEvent (component, position, modifiers, kind == Mouse::doubleClick ? 2 : 1, {}, wasDragged));
}

// Down then up at one position: a plain click on the component.
inline void click (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers = {})
{
    send (component, Mouse::down, position, modifiers);
    send (component, Mouse::up, position, modifiers);
}

// Down at one point, drags through the steps to the other, up there.
inline void drag (juce::Component& component, juce::Point<float> from, juce::Point<float> to, int steps = 4,
                  juce::ModifierKeys modifiers = {})
{
    send (component, Mouse::down, from, modifiers);
    juce::Point<float> at = from;
    for (int i = 1; i <= juce::jmax (1, steps); ++i)
    {
        at = from + (to - from) * ((float)i / (float)juce::jmax (1, steps));
        send (static_cast<juce::MouseListener&> (component), Mouse::drag,
              mouseEvent (component, at, modifiers, 1, from, true));
    }
    send (static_cast<juce::MouseListener&> (component), Mouse::up,
          mouseEvent (component, at, modifiers, 1, from, true));
}

// A key press handed to the component's key handler; answers whether it used the key.
inline bool pressKey (juce::Component& component, const juce::KeyPress& key)
{
    return component.keyPressed (key);
}

inline bool pressKey (juce::Component& component, int keyCode, juce::ModifierKeys modifiers = {},
                      juce::juce_wchar character = 0)
{
    return pressKey (component, juce::KeyPress (keyCode, modifiers, character));
}

// Types the text into a component one character at a time (each a key press of that character).
inline void typeText (juce::Component& component, const juce::String& text)
{
    for (auto c : text)
        pressKey (component, juce::KeyPress ((int)c, {}, c));
}
} // namespace testgui
