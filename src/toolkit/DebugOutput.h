#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vantor
{

// The one channel of the toolkit's diagnostic messages (layout paths not found, markup problems).
// By default a message goes to the debugger output (juce::Logger::outputDebugString); tests and
// tools may put a function of their own in its place. Any thread; the function is called outside
// the lock, so it may itself write messages.
using DebugOutputFunction = std::function<void (const juce::String&)>;

void writeDebugOutput (const juce::String& message);

// Installs the function (an empty one restores the default) and answers the one it replaces.
DebugOutputFunction setDebugOutputFunction (DebugOutputFunction function);

} // namespace vantor
