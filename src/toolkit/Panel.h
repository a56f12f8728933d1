#pragma once

#include "toolkit/DropShadowFX.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace vantor
{
// A floating panel with a soft shadow, shown inside a target component or on the desktop. Its modal
// state is asynchronous: `onResult` receives the value it was closed with; no modal loop runs.
class Panel : public juce::Component, public juce::ComponentListener
{
public:
    Panel (juce::Rectangle<int> bounds, juce::Component* target);
    ~Panel() override;

    // Places and shows the panel: centred in the area, else in the target, else on the screen.
    void show (juce::Rectangle<int> area = {});
    void showOnMessageThread();
    // Ends the modal state with the result: onResult runs, then the panel goes unless kept.
    void close (int result);

    virtual juce::Component* getDefaultParent();
    virtual int getResult() { return result; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void broughtToFront() override;
    void inputAttemptWhenModal() override;
    void componentVisibilityChanged (juce::Component& c) override;
    void componentBeingDeleted (juce::Component& c) override;

    std::function<void (int)> onResult;
    bool dismissOnOutsideClick = false;
    bool modal = true;
    bool keepAfterDismiss = false;
    bool closeOnDoubleClick = false;

protected:
    juce::WeakReference<juce::Component> target;
    int result = 0;
    juce::Rectangle<int> requestedBounds;

private:
    void closeAndDelete();
    void stopWatchingParent();
    void modalEnded (int value);

    DropShadowFX shadow{juce::DropShadow (juce::Colour (0x90000000), 4, {0, 0})};
    juce::Point<int> dragStart;
    juce::WeakReference<juce::Component> parentComponent;
    std::atomic<int> closing{0};
    bool lookTakenOver = false;
};
} // namespace vantor
