#pragma once

#include <juce_core/juce_core.h>

namespace vantor
{

// Starts desktop helper programs (xdg-open, xdg-email) from an argument vector, never through a
// shell, so nothing in a file name or address can be read as a command.
class ExternalProgram
{
public:
    // The executable file of that name in a folder of PATH, or an invalid juce::File.
    static juce::File findOnPath (const juce::String& programName);

    // Runs the program found on PATH with these arguments. Gives true when it exits with 0, or is
    // still running after waitMs (a helper that stays with the application it opened has
    // started it); false when the program is missing, cannot start or exits otherwise.
    static bool run (const juce::String& programName, const juce::StringArray& arguments, int waitMs = 2000);

    // Starts the program with these arguments without waiting for it; it is reaped later.
    static bool start (const juce::File& program, const juce::StringArray& arguments);
};

} // namespace vantor
