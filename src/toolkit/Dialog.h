#pragma once

#include "toolkit/Panel.h"

namespace vantor
{
// A panel with a title, a message, an icon chosen by its type and buttons whose component IDs are
// their results. Without the toolkit look it draws title and message as a dialog without icon.
class Dialog : public Panel, public juce::Button::Listener
{
public:
    Dialog (const juce::String& title, const juce::String& message, int type, juce::Component* target);
    ~Dialog() override;

    juce::TextButton* addButton (const juce::String& text, int result);
    void setCustomComponent (std::unique_ptr<juce::Component> component);

    // Shows a message; types 0 and 2 get an "OK" button with result 1. The dialog deletes itself
    // when its modal state ends; onResult (may be empty) receives the result.
    static Dialog* showMessage (const juce::String& title, const juce::String& message, int type,
                                juce::Component* target, std::function<void (int)> onResult = {});

    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    const juce::OwnedArray<juce::TextButton>& getButtons() const { return buttons; }

private:
    juce::AttributedString title, message, combined;
    juce::TextLayout messageLayout;
    juce::OwnedArray<juce::TextButton> buttons;
    int type;
    std::unique_ptr<juce::Component> customComponent;
    int titleHeight = 0;
};
} // namespace vantor
