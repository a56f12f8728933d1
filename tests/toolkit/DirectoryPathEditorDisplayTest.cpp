/*
 * Exercises DirectoryPathEditorValueSyncronizer against a real temporary folder.
 * isUsableDirectoryPath must accept existing, missing and file paths, reject invalid names, and
 * leave the disk untouched. The synchroniser attached to a TextEditor commits on Return and puts
 * the value back on Escape or focus loss. For an unusable path it asks through a desktop Dialog.
 * The TextEditor posts its listener calls, so each step pumps the message loop before checking.
 */
#include "common/MessagePump.h"
#include "toolkit/Dialog.h"
#include "toolkit/DirectoryPathEditorValueSyncronizer.h"

#include <gtest/gtest.h>

namespace
{
struct Folder
{
    Folder()
    {
        root.createDirectory();
        root.getChildFile ("existing.txt").replaceWithText ("x");
        root.getChildFile ("dummy.txt").replaceWithText ("keep");
    }
    ~Folder() { root.deleteRecursively(); }
    // A random suffix keeps repeated runs from sharing a folder; the constructor creates the
    // directory and the destructor removes it recursively.
    juce::File root =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("kestra-path-" + juce::String (juce::Random::getSystemRandom().nextInt()));
};

vantor::Dialog* findDialog()
{
    // Returns the first desktop component that is a Dialog, or nullptr when none is showing.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* d = dynamic_cast<vantor::Dialog*> (juce::Desktop::getInstance().getComponent (i)))
            return d;
    return nullptr;
}
} // namespace

TEST (DirectoryPathEditor, PathCheck)
{
    Folder f;
    const auto time = f.root.getChildFile ("dummy.txt").getLastModificationTime();
    struct Case
    {
        juce::String path;
        bool usable;
    };
    const Case cases[] = {
        {f.root.getFullPathName(), true},
        {f.root.getChildFile ("missing").getFullPathName(), true},
        {f.root.getChildFile ("existing.txt").getFullPathName(), true},
        {f.root.getFullPathName() + "/bad:name", false},
        {f.root.getFullPathName() + "/what?", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (vantor::DirectoryPathEditorValueSyncronizer::isUsableDirectoryPath (c.path), c.usable)
            << c.path;
    // Shows that checking the paths neither rewrote the existing file nor created the missing
    // directory.
    EXPECT_EQ (f.root.getChildFile ("dummy.txt").loadFileAsString(), "keep");
    EXPECT_EQ (f.root.getChildFile ("dummy.txt").getLastModificationTime(), time);
    EXPECT_FALSE (f.root.getChildFile ("missing").exists());
}

TEST (DirectoryPathEditor, ReturnEscapeAndFocus)
{
    Folder f;
    juce::Component parent;
    juce::TextEditor editor, next;
    parent.addAndMakeVisible (editor);
    parent.addAndMakeVisible (next);
    vantor::DirectoryPathEditorValueSyncronizer::Value value (f.root);
    vantor::DirectoryPathEditorValueSyncronizer::create (editor, value);
    const auto target = f.root.getChildFile ("sub");

    editor.setText (target.getFullPathName());
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    testgui::pumpFor (20); // the editor posts its listener calls
    EXPECT_EQ (value.get(), target);
    // Committing leaves no selection in the editor.
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());

    editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

    testgui::pumpFor (20); // the editor posts its listener calls
    EXPECT_EQ (value.get(), f.root);
    EXPECT_EQ (editor.getText(), f.root.getFullPathName());

    editor.setText ("typed");
    editor.focusLost (juce::Component::focusChangedDirectly);
    testgui::pumpFor (20);
    // Losing focus with uncommitted text puts the value's path back in the editor.
    EXPECT_EQ (editor.getText(), f.root.getFullPathName());
}

TEST (DirectoryPathEditor, InvalidPathAsksAndKeepsOrRestores)
{
    // Result 1 keeps the typed invalid path; result 0 resets.
    for (int result : {1, 0})
    {
        Folder f;
        juce::Component parent;
        juce::TextEditor editor;
        parent.addAndMakeVisible (editor);
        vantor::DirectoryPathEditorValueSyncronizer::Value value (f.root);
        // Moving the value to other before attaching lets the two branches tell keeping it (other)
        // apart from resetting it to the folder.
        value.set (f.root.getChildFile ("other"));
        auto* sync = vantor::DirectoryPathEditorValueSyncronizer::create (editor, value);
        const juce::String bad = f.root.getFullPathName() + "/bad:name";
        editor.setText (bad);
        editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        testgui::pumpFor (20); // the editor posts its listener calls
        auto* dialog = findDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_TRUE (sync->isDialogShowing());
        // While the dialog is up, losing focus does not replace the invalid text.
        editor.focusLost (juce::Component::focusChangedDirectly); // the dialog took the focus
        testgui::pumpFor (20);
        EXPECT_EQ (editor.getText(), bad);
        juce::Component::SafePointer<vantor::Dialog> weak (dialog);
        dialog->close (result);
        // The dialog is deleted through the message loop after close, so the test waits on a weak
        // pointer.
        ASSERT_TRUE (testgui::pumpUntil ([&] { return weak == nullptr; }));
        EXPECT_FALSE (sync->isDialogShowing());
        if (result == 1)
        {
            EXPECT_EQ (editor.getText(), bad);
            EXPECT_EQ (editor.getHighlightedRegion().getLength(), bad.length());
            // Keeping leaves the value at other and selects the whole invalid text for editing.
            EXPECT_EQ (value.get(), f.root.getChildFile ("other"));
        }
        else
        {
            EXPECT_EQ (value.get(), f.root);
            EXPECT_EQ (editor.getText(), f.root.getFullPathName());
        }
    }
}
