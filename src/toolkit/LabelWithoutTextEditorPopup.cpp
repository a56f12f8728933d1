/*
 * A Label that builds its editor through the base class and then turns off that editor's
 * right-click popup menu.
 */
#include "toolkit/LabelWithoutTextEditorPopup.h"

namespace vantor
{

LabelWithoutTextEditorPopup::LabelWithoutTextEditorPopup (const juce::String& componentName,
                                                          const juce::String& text)
    : juce::Label (componentName, text)
{
}

juce::TextEditor* LabelWithoutTextEditorPopup::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    // The null check covers the case where the base class returns no editor.
    if (editor != nullptr)
        editor->setPopupMenuEnabled (false);
    return editor;
}

} // namespace vantor
