#include "platform/DesktopOpener.h"

#include "platform/ExternalProgram.h"

#include <unistd.h>

namespace vantor
{

bool DesktopOpener::openFile (const juce::File& file)
{
    if (!file.exists())
        return false;
    if (file.existsAsFile() && ::access (file.getFullPathName().toRawUTF8(), X_OK) == 0)
        return false;
    // The full path starts with "/", so xdg-open never takes it for an option.
    return ExternalProgram::run ("xdg-open", {file.getFullPathName()});
}

bool DesktopOpener::openAddress (const juce::String& address)
{
    const auto scheme = address.upToFirstOccurrenceOf (":", false, false).toLowerCase();
    if (!address.containsChar (':') || !(scheme == "http" || scheme == "https" || scheme == "mailto"))
        return false;
    return ExternalProgram::run ("xdg-open", {address});
}

} // namespace vantor
