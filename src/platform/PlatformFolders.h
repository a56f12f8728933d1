#pragma once

#include <juce_core/juce_core.h>

namespace vantor
{

// Where the system puts the files it writes for the user and the files it hands to other programs.
// This is the one place that knows the Linux conventions (XDG); the rest of the code asks here.
class PlatformFolders
{
public:
    using Environment = std::function<juce::String (const juce::String& name)>;

    // The user's documents folder: the XDG documents folder, else ~/Documents, else the home
    // folder. Never the file-system root, even when HOME is unset or "/".
    static juce::File getDocumentsFolder();
    static juce::File getDocumentsFolder (const Environment& env);

    // The user's desktop folder: the XDG desktop folder, else an existing ~/Desktop when the XDG
    // settings name none. An invalid juce::File when there is no such folder (the home folder
    // itself does not count).
    static juce::File getDesktopFolder();
    static juce::File getDesktopFolder (const Environment& env);

    // Where the program keeps state that outlives a run (crash dumps): $XDG_STATE_HOME, else
    // ~/.local/state. Not created here.
    static juce::File getStateFolder();
    static juce::File getStateFolder (const Environment& env);

    // The first existing file at that relative path under the XDG data folders: $XDG_DATA_HOME
    // (else ~/.local/share), then each of $XDG_DATA_DIRS (else /usr/local/share and /usr/share).
    // An invalid juce::File when none holds it; never a path at the file-system root.
    static juce::File findDataFile (const juce::String& relativePath);
    static juce::File findDataFile (const juce::String& relativePath, const Environment& env);

    // A folder only this user can read, created on first use with mode 0700. Files handed to
    // other programs (mail attachments, reports to open) go here. Returns an invalid
    // juce::File when no such folder can be made safely.
    static juce::File getPrivateTemporaryFolder();
    static juce::File getPrivateTemporaryFolder (const Environment& env);

    // Creates a new file in the private temporary folder with a name that cannot clash with an
    // existing file (exclusive creation). Returns an invalid juce::File on failure.
    static juce::File createPrivateTemporaryFile (const juce::String& preferredName);

    // Creates a new folder (mode 0700) in the private temporary folder, named after the prefix
    // with a part no other folder has, so callers never share it. An invalid juce::File on failure.
    static juce::File createPrivateTemporarySubfolder (const juce::String& prefix);
};

} // namespace vantor
