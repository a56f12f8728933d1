/*
 * Keeps a text editor and a cancelable folder value in step by listening to the editor's text and
 * component events and to the value. Return checks the typed path and either sets the value or
 * opens a non-modal dialog. Escape and focus loss put the value's path back, and a change of the
 * value rewrites the text. While the dialog is open, dialogShowing stops focus loss from undoing
 * the typing. The object deletes itself when the editor or the value goes away, after
 * unregistering from the one still alive.
 */
#include "toolkit/DirectoryPathEditorValueSyncronizer.h"

#include "toolkit/Dialog.h"

namespace vantor
{
DirectoryPathEditorValueSyncronizer* DirectoryPathEditorValueSyncronizer::create (juce::TextEditor& e,
                                                                                  Value& v)
{
    // The caller gets no ownership; the object lives until valueBeingDeleted or
    // componentBeingDeleted deletes it.
    return new DirectoryPathEditorValueSyncronizer (e, v);
}

DirectoryPathEditorValueSyncronizer::DirectoryPathEditorValueSyncronizer (juce::TextEditor& e, Value& v)
    : editor (&e), value (&v)
{
    editor->addListener (this);
    editor->addComponentListener (this);
    value->addListener (this);
}

DirectoryPathEditorValueSyncronizer::~DirectoryPathEditorValueSyncronizer()
{
    // A pointer is null once its object's deletion callback has run, so only the survivor is
    // unregistered here.
    if (editor != nullptr)
    {
        editor->removeListener (this);
        editor->removeComponentListener (this);
    }
    if (value != nullptr)
        value->removeListener (this);
}

bool DirectoryPathEditorValueSyncronizer::isUsableDirectoryPath (const juce::String& path)
{
    const juce::File file (path);
    const auto full = file.getFullPathName();
    // A path that createLegalPathName alters holds characters or parts the platform rejects.
    if (full != juce::File::createLegalPathName (full))
        return false;
    // A path that does not name an existing folder, such as one still to be created, is judged by
    // its parent folder.
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    return folder.getChildFile ("dummy.txt").hasWriteAccess();
}

void DirectoryPathEditorValueSyncronizer::textEditorReturnKeyPressed (juce::TextEditor&)
{
    const auto text = editor->getText();
    if (isUsableDirectoryPath (text))
    {
        value->set (juce::File (text));
        editor->setHighlightedRegion ({0, 0});
        return;
    }
    // No modal loop: the dialog reports its result later; the flag stays set until then.
    auto* dialog = new Dialog ("Set Path", "Invalid path. Please enter a valid path", 2, nullptr);
    dialog->addButton ("OK", 1);
    dialog->addButton ("Cancel", 0);
    // The weak reference turns the callback into a no-op if this object was deleted while the
    // dialog was open.
    dialog->onResult = [weak = juce::WeakReference<DirectoryPathEditorValueSyncronizer> (this)] (int result)
    {
        if (auto* self = weak.get())
            self->dialogEnded (result);
    };
    dialogShowing = true;
    dialog->show();
}

void DirectoryPathEditorValueSyncronizer::dialogEnded (int result)
{
    dialogShowing = false;
    if (result != 0)
    {
        editor->selectAll();
        return;
    }
    // Cancel drops the typed path: the value is cancelled and a change is announced, so the editor
    // text is rebuilt from the value.
    value->cancel();
    value->callValueChanged();
    editor->moveKeyboardFocusToSibling (true);
}

void DirectoryPathEditorValueSyncronizer::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    value->cancel();
    value->callValueChanged();
    editor->setHighlightedRegion ({0, 0});
}

void DirectoryPathEditorValueSyncronizer::textEditorFocusLost (juce::TextEditor&)
{
    if (dialogShowing)
        return;
    editor->setText (value->get().getFullPathName(), true);
    editor->setHighlightedRegion ({0, 0});
}

void DirectoryPathEditorValueSyncronizer::valueChanged (Value& v)
{
    // false sends no text-change notification, so refreshing the editor from the value triggers
    // nothing back.
    editor->setText (v.get().getFullPathName(), false);
}

void DirectoryPathEditorValueSyncronizer::valueBeingDeleted (Value&)
{
    value->removeListener (this);
    value = nullptr;
    delete this;
}

void DirectoryPathEditorValueSyncronizer::componentBeingDeleted (juce::Component&)
{
    editor->removeListener (this);
    editor->removeComponentListener (this);
    editor = nullptr;
    delete this;
}
} // namespace vantor
