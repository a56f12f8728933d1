#pragma once

#include <juce_core/juce_core.h>

namespace vantor
{

// Catches fatal signals (on an alternate stack) and std::terminate. It leaves a marker file in the
// dump folder (signal, address, pid, time, backtrace), starts the crash reporter from an argument
// vector prepared beforehand and hands the signal on, so the process ends as it would have. Only
// async-signal-safe calls run in the handler: everything it needs is prepared here first.
class FatalSignalHandler
{
public:
    struct Plan
    {
        juce::File markerFolder;             // where the marker goes; none when invalid
        juce::File reporter;                 // started after a crash; none when invalid
        juce::StringArray arguments;         // after the program name
        bool addCrashTimeAnnotations = true; // "--annotation=" entries appended at crash time
    };

    // Installs the handlers once; later calls change nothing. Gives whether they are installed.
    static bool install();
    static bool isInstalled();

    // Publishes what the next crash uses. The handler reads a copy that is never changed.
    static void setPlan (const Plan& plan);
};

} // namespace vantor
