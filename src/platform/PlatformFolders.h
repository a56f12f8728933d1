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

    // A folder only this user can read, created on first use with mode 0700. Files handed to
    // other programs (mail attachments, reports to open) go here. Returns an invalid
    // juce::File when no such folder can be made safely.
    static juce::File getPrivateTemporaryFolder();
    static juce::File getPrivateTemporaryFolder (const Environment& env);

    // Creates a new file in the private temporary folder with a name that cannot clash with an
    // existing file (exclusive creation). Returns an invalid juce::File on failure.
    static juce::File createPrivateTemporaryFile (const juce::String& preferredName);
};

} // namespace vantor
