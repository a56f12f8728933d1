#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{

// A button that shows one of a list of (possibly animated) states. A change the user asks for while
// an animated state runs waits until that state has finished.
class MultiStateButton : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    class State
    {
    public:
        virtual ~State() = default;
        virtual void paint (juce::Graphics& g, juce::Rectangle<float> bounds, bool mouseOver,
                            bool mouseDown) = 0;
        virtual int getFramesPerSecond() { return 0; } // 0 for a still state
        virtual float getProgress() { return 1.0f; }   // 1.0 once its animation has finished
        virtual void finish() {}                       // asked to run to its end
        virtual void enter() {}
        virtual void leave() {}
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void multiStateButtonClicked (MultiStateButton&) {}
        virtual void multiStateButtonStateChanged (MultiStateButton&) {}
    };

    MultiStateButton();
    ~MultiStateButton() override;

    void addState (std::unique_ptr<State> state) { states.add (state.release()); }
    int getNumStates() const { return states.size(); }
    int getState() const { return currentState; }
    void setState (int index, bool userInitiated);
    void setAdvanceOnClick (bool shouldAdvance) { advanceOnClick = shouldAdvance; }
    bool isChangePending() const { return changePending; }
    juce::ModifierKeys getLastClickModifiers() const { return lastClickModifiers; }

    void addListener (Listener* l) { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l) { listeners.removeFirstMatchingValue (l); }

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    int currentState = 0;
    bool advanceOnClick = false;
    juce::OwnedArray<State> states;
    juce::Array<Listener*> listeners;
    juce::ModifierKeys lastClickModifiers;
    bool changePending = false;
    int pendingState = 0;
};

// A button whose painting is a stored drawing function.
namespace Components
{
class ToggleButton : public juce::Button
{
public:
    using DrawFunction = void (*) (juce::Graphics&, juce::Button&);

    explicit ToggleButton (DrawFunction drawFunction, const juce::String& name = {});
    ~ToggleButton() override;

    void setDrawFunction (DrawFunction f) { drawFunction = f; }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    DrawFunction drawFunction;
};
} // namespace Components

// A button that shows one text of a list and moves to the next on every click.
class TextCycleButton : public juce::Button
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void textCycleButtonIndexChanged (TextCycleButton&) = 0;
    };

    explicit TextCycleButton (const juce::StringArray& texts = {});

    void setTexts (const juce::StringArray& newTexts);
    int getIndex() const { return currentIndex; }
    void setIndex (int index);
    void next();

    void addListener (Listener* l) { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l) { listeners.removeFirstMatchingValue (l); }

protected:
    void clicked() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::StringArray texts;
    int currentIndex = -1;
    juce::Array<Listener*> listeners;
};

} // namespace vantor
