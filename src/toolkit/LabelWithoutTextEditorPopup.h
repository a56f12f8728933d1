#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{

// A label whose text editor has no context menu.
class LabelWithoutTextEditorPopup : public juce::Label
{
public:
    LabelWithoutTextEditorPopup (const juce::String& componentName = {}, const juce::String& text = {});

protected:
    juce::TextEditor* createEditorComponent() override;
};

} // namespace vantor
