/*
 * Finds programs on PATH and starts them as child processes with juce::ChildProcess. run waits up
 * to a given time and reports the exit status. A child still running after that wait, and every
 * child from start, goes into a process-wide list guarded by a mutex. Finished children are
 * dropped from that list whenever a new one is added, so the list holds only children that were
 * running at the last pass, plus the new one.
 */
#include "platform/ExternalProgram.h"

#include <mutex>
#include <unistd.h>

namespace vantor
{
namespace
{
// Children that outlived their wait are kept so they can be reaped later, instead of being left as
// zombies for the life of the host.
struct LingeringChildren
{
    std::mutex lock;
    std::vector<std::unique_ptr<juce::ChildProcess>> children;

    void keep (std::unique_ptr<juce::ChildProcess> child)
    {
        // reapFinished runs under the same lock, so two callers never change the list at once.
        const std::lock_guard<std::mutex> hold (lock);
        reapFinished();
        children.push_back (std::move (child));
    }

    void reapFinished()
    {
        // Erasing destroys each finished ChildProcess; children still running stay for a later
        // pass.
        children.erase (
            std::remove_if (children.begin(), children.end(), [] (const auto& c) { return !c->isRunning(); }),
            children.end());
    }
};

std::unique_ptr<juce::ChildProcess> startChild (const juce::File& program, const juce::StringArray& arguments)
{
    if (!program.existsAsFile())
        return nullptr;
    juce::StringArray argv;
    // The full path becomes argv[0], so the program found on PATH is the one that runs.
    argv.add (program.getFullPathName());
    argv.addArray (arguments);
    auto child = std::make_unique<juce::ChildProcess>();
    if (!child->start (argv, 0))
        return nullptr;
    return child;
}

LingeringChildren& lingeringChildren()
{
    // A function-local static is built once, on first use, as C++ guarantees for such statics.
    static LingeringChildren instance;
    return instance;
}
} // namespace

juce::File ExternalProgram::findOnPath (const juce::String& programName)
{
    // A name containing "/" is a path, not a PATH lookup, so it is refused, as is an empty name.
    if (programName.isEmpty() || programName.containsChar ('/'))
        return {};
    auto folders =
        juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {});
    // Entries are tried in PATH order, and the first regular file this process may execute wins;
    // an empty entry is skipped because it is not absolute.
    for (const auto& folder : folders)
    {
        if (!juce::File::isAbsolutePath (folder))
            continue; // a relative PATH entry would depend on the working folder
        auto candidate = juce::File (folder).getChildFile (programName);
        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }
    return {};
}

bool ExternalProgram::run (const juce::String& programName, const juce::StringArray& arguments, int waitMs)
{
    const auto program = findOnPath (programName);
    // A default File means nothing was found on PATH.
    if (program == juce::File())
        return false;

    auto child = startChild (program, arguments);
    if (child == nullptr)
        return false;
    // A child that finishes in time counts as success only with exit code 0. One still running
    // after waitMs is kept and reported as true, so the result then means launched, not succeeded.
    if (child->waitForProcessToFinish (waitMs))
        return child->getExitCode() == 0;
    lingeringChildren().keep (std::move (child));
    return true;
}

bool ExternalProgram::start (const juce::File& program, const juce::StringArray& arguments)
{
    auto child = startChild (program, arguments);
    if (child == nullptr)
        return false;
    // start never waits, so every child it launches joins the lingering list.
    lingeringChildren().keep (std::move (child));
    return true;
}

} // namespace vantor
