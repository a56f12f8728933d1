#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// Stand-ins for desktop programs (xdg-open, xdg-email, a crash reporter): shell scripts that record
// the arguments they get, NUL-separated, so tests see exactly what arrived.
namespace teststub
{

// Sets an environment variable for the life of the object and restores it after.
struct ScopedEnvironmentVariable
{
    juce::String name;
    bool wasSet = std::getenv (name.toRawUTF8()) != nullptr;
    juce::String old = juce::SystemStats::getEnvironmentVariable (name, {});

    ScopedEnvironmentVariable (const juce::String& n, const juce::String& value) : name (n) { set (value); }
    ~ScopedEnvironmentVariable()
    {
        if (wasSet)
            set (old);
        else
            ::unsetenv (name.toRawUTF8());
    }
    void set (const juce::String& value) const { ::setenv (name.toRawUTF8(), value.toRawUTF8(), 1); }
};

// Writes an executable script that records its arguments into `record` (written whole, by renaming,
// so a reader never sees half of it) and exits with exitCode.
inline bool writeRecordingProgram (const juce::File& program, const juce::File& record, int exitCode = 0)
{
    const auto path = record.getFullPathName();
    const auto script = "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + path + ".part'\nmv '" + path + ".part' '" +
                        path + "'\nexit " + juce::String (exitCode) + "\n";
    return program.replaceWithText (script, false, false, "\n") && program.setExecutePermission (true);
}

// The recorded arguments; waits up to timeoutMs for a program started without waiting.
inline juce::StringArray readRecord (const juce::File& record, int timeoutMs = 0)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!record.existsAsFile() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (10);
    juce::MemoryBlock data;
    if (!record.loadFileAsData (data))
        return {};
    juce::StringArray args;
    auto* p = static_cast<const char*> (data.getData());
    for (size_t start = 0, i = 0; i < data.getSize(); ++i)
        if (p[i] == 0)
        {
            args.add (juce::String::fromUTF8 (p + start, (int)(i - start)));
            start = i + 1;
        }
    return args;
}

} // namespace teststub
