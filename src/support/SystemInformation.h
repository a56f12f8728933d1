#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vantor
{

// The system-information record ("SystemInfo") that a user copies into a support request.

// Where the program runs: a stand-alone application or a plug-in in a host.
struct SystemInfoHost
{
    bool standalone = false;
    juce::String hostDescription; // the framework's description of the host
    juce::String hostPath;        // the host executable's full path

    static SystemInfoHost current();
};

// The record as XML text: the framework's declaration, lines wrapped at 60, "\r\n" line ends.
juce::String collectSystemInfo (const juce::String& productName, const juce::String& productVersion,
                                const juce::String& edition = {},
                                const juce::AudioProcessor* processor = nullptr);
juce::String collectSystemInfo (const juce::String& productName, const juce::String& productVersion,
                                const juce::String& edition, const juce::AudioProcessor* processor,
                                const SystemInfoHost& host);

// Puts the record on the clipboard; true only when the clipboard gives back the same text.
bool copySystemInfoToClipboard (const juce::String& productName, const juce::String& productVersion,
                                const juce::String& edition = {},
                                const juce::AudioProcessor* processor = nullptr);

// "x86_64" on 64-bit x86, the machine's name elsewhere.
juce::String getBuildArchitectureName();

// The name of the framework's plug-in wrapper type of that number; "Undefined" for unknown numbers.
juce::String getWrapperTypeName (int wrapperType);

} // namespace vantor
