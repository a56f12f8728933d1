#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

// One button of a message: its text, its action (may be empty) and whether Escape triggers it.
struct DialogButton
{
    DialogButton() = default;
    DialogButton (std::string labelToUse, std::function<void()> action, bool escape = false)
        : label (std::move (labelToUse)), onClick (std::move (action)), isEscapeButton (escape)
    {
    }
    std::string label;
    std::function<void()> onClick;
    bool isEscapeButton = false;
};

// A message for the user: a title, a text and its buttons in order.
struct DialogContent
{
    std::string title;
    std::string text;
    std::vector<DialogButton> buttons;
};

namespace Dialog
{
// The body of a message panel: the text in large type, a separator line and a row of buttons
// flush right. Any button runs beforeAction, its own action, then afterAction.
struct InternalDialog : juce::Component
{
    InternalDialog (std::string text, std::vector<DialogButton> buttons);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    juce::TextLayout layout;
    std::string text;
    juce::OwnedArray<juce::TextButton> buttons;
    std::function<void()> beforeAction;
    std::function<void()> afterAction;
    juce::Rectangle<int> textArea;
};
} // namespace Dialog
