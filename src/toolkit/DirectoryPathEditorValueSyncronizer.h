#pragma once

#include "toolkit/SaveAndCancelableValue.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{
// Ties a folder path text field to a folder value: Return with a usable path sets the value,
// Escape or leaving the field puts the value's path back. Deletes itself with its editor or when
// the value goes.
class DirectoryPathEditorValueSyncronizer : public juce::TextEditor::Listener,
                                            public SaveAndCancelableValue<juce::File>::Listener,
                                            public juce::ComponentListener
{
public:
    using Value = SaveAndCancelableValue<juce::File>;

    // Owns itself from here on.
    static DirectoryPathEditorValueSyncronizer* create (juce::TextEditor& editor, Value& value);

    // A legal path whose folder (its parent when it is not one) may be written to; writes nothing.
    static bool isUsableDirectoryPath (const juce::String& path);

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void valueChanged (Value&) override;
    void valueBeingDeleted (Value&) override;
    void componentBeingDeleted (juce::Component&) override;

    bool isDialogShowing() const { return dialogShowing; }

private:
    DirectoryPathEditorValueSyncronizer (juce::TextEditor& editor, Value& value);
    ~DirectoryPathEditorValueSyncronizer() override;
    void dialogEnded (int result);

    juce::TextEditor* editor;
    Value* value;
    bool dialogShowing = false;
    JUCE_DECLARE_WEAK_REFERENCEABLE (DirectoryPathEditorValueSyncronizer)
};
} // namespace vantor
