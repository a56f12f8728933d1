#pragma once

#include <juce_core/juce_core.h>

namespace vantor
{

// Opens documents, folders and web pages with the desktop's default application (xdg-open).
class DesktopOpener
{
public:
    // Opens an existing file or folder. Executable files are refused: opening must never run one.
    static bool openFile (const juce::File& file);

    // Opens an http, https or mailto address in the default browser or mail program.
    static bool openAddress (const juce::String& address);
};

} // namespace vantor
