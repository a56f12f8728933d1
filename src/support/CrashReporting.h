#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vantor
{

// The crash-dump client: process-wide state and free operations. Nothing in the plug-in sets it up;
// an embedding that wants crash reports calls setUpCrashReporting. After a fatal signal or an
// uncaught exception a marker file goes into the "Pending" folder of the dump folder and the
// crash reporter, when one is set, is started with "--dir=<dump folder>" and one
// "--annotation=<key>=<value>" argument per annotation.
namespace CrashReporting
{
// Installs the handlers and prepares the reporter's arguments; returns at once when done before.
void setUpCrashReporting();

// Calls the function at once and keeps its result under the key. A key set again keeps its place.
void setCrashAnnotation (const juce::String& key, const std::function<juce::String()>& value);

// Adds the crash-time annotations and starts the reporter: for a dump asked for by hand.
void handleCrash();

// "<dump folder>/Pending", emptied (only when it lies below the default dump root) and created.
juce::File getPendingDumpFolder();

// Adds the memory and processor annotations.
void addSystemAnnotations();

// Starts the reporter with its arguments, without waiting; false when none is set or it cannot start.
bool launchFaultRelay();

// Settings. The reporter program: none by default. The dump folder: by default the dump root,
// $XDG_STATE_HOME/KESTRA/crash (~/.local/state/KESTRA/crash without XDG_STATE_HOME).
void setCrashReporter (const juce::File& program);
juce::File getCrashReporter();
void setDumpBaseFolder (const juce::File& folder);
juce::File getDumpBaseFolder();
juce::File getDefaultDumpRoot();

juce::StringPairArray getCrashAnnotations();
// What the reporter is started with, after the program's own path.
juce::StringArray getCrashReporterArguments();
} // namespace CrashReporting

} // namespace vantor
