/*
 * Implements a multi-state button and a text cycle button. setState switches the state at once,
 * unless the user asks while an animated state runs. In that case the state is told to finish, and
 * the timer, which repaints at the state's frame rate, makes the pending switch once the progress
 * reaches 1. Listeners are called from a copy of the list. TextCycleButton steps through its texts
 * on each click and wraps to the first.
 */
#include "toolkit/MultiStateButton.h"

namespace vantor
{

MultiStateButton::MultiStateButton() = default;

MultiStateButton::~MultiStateButton()
{
    stopTimer();
}

void MultiStateButton::setState (int index, bool userInitiated)
{
    // Out-of-range indices and the current index are ignored, so a button with no states never
    // switches.
    if (index < 0 || index >= states.size() || index == currentState)
        return;
    auto* current = states[currentState];
    if (userInitiated && current != nullptr && current->getFramesPerSecond() != 0)
    {
        current->finish();
        changePending = true;
        pendingState = index;
        return;
    }
    currentState = index;
    if (current != nullptr)
        current->leave();
    auto* next = states[currentState];
    next->enter();
    const int fps = next->getFramesPerSecond();
    if (fps > 0)
        startTimer (1000 / fps);
    else
        stopTimer();
    repaint();
    for (auto* l : juce::Array<Listener*> (listeners))
        if (listeners.contains (l)) // one listener may remove another
            l->multiStateButtonStateChanged (*this);
}

void MultiStateButton::mouseUp (const juce::MouseEvent& e)
{
    lastClickModifiers = e.mods;
    // While a switch is pending, clicks neither advance the state nor reach the listeners, but
    // their modifiers are still recorded.
    if (changePending)
        return;
    // Advancing wraps around, so with 3 states, state 2 goes to state 0.
    if (advanceOnClick && !states.isEmpty())
        setState ((currentState + 1) % states.size(), true);
    for (auto* l : juce::Array<Listener*> (listeners))
        if (listeners.contains (l)) // one listener may remove another
            l->multiStateButtonClicked (*this);
}

void MultiStateButton::timerCallback()
{
    repaint();
    auto* current = states[currentState];
    if (changePending && current != nullptr && current->getProgress() == 1.0f)
    {
        changePending = false;
        setState (pendingState, false);
    }
}

void MultiStateButton::paint (juce::Graphics& g)
{
    if (auto* current = states[currentState])
        current->paint (g, getLocalBounds().toFloat(), isMouseOver (true), isMouseButtonDown (true));
}

namespace Components
{
ToggleButton::ToggleButton (DrawFunction f, const juce::String& name) : juce::Button (name), drawFunction (f)
{
}

ToggleButton::~ToggleButton() = default;

void ToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (drawFunction != nullptr)
        drawFunction (g, *this);
}
} // namespace Components

TextCycleButton::TextCycleButton (const juce::StringArray& t) : juce::Button ({})
{
    setTexts (t);
}

void TextCycleButton::setTexts (const juce::StringArray& newTexts)
{
    texts = newTexts;
    // The index is reset to -1 so that setIndex(0) counts as a change and shows the first text;
    // with an empty list the index stays at -1.
    currentIndex = -1;
    setIndex (0);
}

void TextCycleButton::setIndex (int index)
{
    if (index < 0 || index >= texts.size() || index == currentIndex)
        return;
    currentIndex = index;
    setButtonText (texts[index]);
    for (auto* l : juce::Array<Listener*> (listeners))
        if (listeners.contains (l)) // one listener may remove another
            l->textCycleButtonIndexChanged (*this);
}

void TextCycleButton::next()
{
    // After the last text this wraps to 0; with no texts, setIndex ignores the call.
    setIndex (currentIndex + 1 < texts.size() ? currentIndex + 1 : 0);
}

void TextCycleButton::clicked()
{
    next();
}

void TextCycleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId),
                                           highlighted, down);
    g.setColour (findColour (juce::TextButton::textColourOffId));
    g.setFont ((float)getHeight() * 0.5f);
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}

} // namespace vantor
