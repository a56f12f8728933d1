/*
 * Keeps the replaceable output function in a function-local static guarded by a mutex. Writing
 * copies the function under the lock and calls it after the lock is released. When the function is
 * empty, the message goes to the debugger output.
 */
#include "toolkit/DebugOutput.h"

#include <mutex>

namespace vantor
{
namespace
{
std::mutex& functionLock()
{
    static std::mutex lock;
    return lock;
}

DebugOutputFunction& currentFunction()
{
    static DebugOutputFunction function;
    return function;
}
} // namespace

void writeDebugOutput (const juce::String& message)
{
    DebugOutputFunction function;
    {
        std::lock_guard<std::mutex> hold (functionLock());
        function = currentFunction();
    }

    if (function)
        function (message);
    else
        juce::Logger::outputDebugString (message);
}

DebugOutputFunction setDebugOutputFunction (DebugOutputFunction function)
{
    std::lock_guard<std::mutex> hold (functionLock());
    // The swap leaves the previous function in the parameter, which is then returned.
    std::swap (currentFunction(), function);
    return function;
}

} // namespace vantor
