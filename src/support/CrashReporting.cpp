/*
 * Keeps the crash-report client's process-wide state behind one recursive mutex: annotations,
 * reporter program and dump folder. Every change republishes a plan for FatalSignalHandler with
 * the marker folder, reporter and arguments already formatted, so the handler formats nothing
 * itself. The mutex is recursive because locked operations call others that lock again:
 * handleCrash runs addSystemAnnotations and launchFaultRelay while it holds the lock. The reporter
 * is started with "--dir=" and then one "--annotation=" per key, in insertion order.
 */
#include "support/CrashReporting.h"

#include "platform/CrashTimeAnnotations.h"
#include "platform/ExternalProgram.h"
#include "platform/FatalSignalHandler.h"
#include "platform/PlatformFolders.h"
#include "platform/SignalSafeText.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vantor::CrashReporting
{
namespace
{
struct State
{
    std::recursive_mutex lock;
    // The false makes key comparison case-sensitive. set on an existing key replaces its value at
    // the same position.
    juce::StringPairArray annotations{false};
    juce::File reporter;
    juce::File baseFolder;
    bool baseFolderSet = false;
    bool setUp = false;
};

State& state()
{
    // A function-local static, built on first use; its initialisation is thread-safe under C++11.
    static State s;
    return s;
}

// The caller must hold the lock. An unset folder means the default dump root.
juce::File baseFolderLocked (State& s)
{
    return s.baseFolderSet ? s.baseFolder : getDefaultDumpRoot();
}

// The keys a crash fills in afresh; the handler appends them itself.
const juce::StringArray crashTimeKeys{
    "processUptime", "crashTime",   "totalVirtualMem", "virtualMemUsed", "virtualMemUsedByMe",
    "totalPhysMem",  "physMemUsed", "physMemUsedByMe", "cpuUsed",        "cpuUsedByMe"};

// The handed-over plan passes false and leaves out the crash-time keys. A launch by hand passes
// true and sends all keys, with the values recorded at the last addCrashTimeEntries.
juce::StringArray argumentsLocked (State& s, bool withCrashTimeKeys = true)
{
    juce::StringArray args;
    args.add ("--dir=" + baseFolderLocked (s).getFullPathName());
    const auto& keys = s.annotations.getAllKeys();
    const auto& values = s.annotations.getAllValues();
    for (int i = 0; i < keys.size(); ++i)
        if (withCrashTimeKeys || !crashTimeKeys.contains (keys[i]))
            args.add ("--annotation=" + keys[i] + "=" + values[i]);
    return args;
}

// The handler gets its own copy of everything, formatted now.
void publishPlanLocked (State& s)
{
    FatalSignalHandler::Plan plan;
    plan.markerFolder = baseFolderLocked (s).getChildFile ("Pending");
    plan.reporter = s.reporter;
    plan.arguments = argumentsLocked (s, false);
    FatalSignalHandler::setPlan (plan);
}

juce::String realPath (const juce::File& f)
{
    // realpath resolves links and ".." and fails for a path that does not exist. An empty result
    // then makes liesBelowDumpRoot refuse.
    char resolved[PATH_MAX];
    if (::realpath (f.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return juce::String::fromUTF8 (resolved);
}

// Only a folder that really lies below the dump root may be emptied: a setting or a link
// pointing elsewhere must never make the client delete someone else's files.
bool liesBelowDumpRoot (const juce::File& folder)
{
    const auto root = realPath (getDefaultDumpRoot());
    const auto resolved = realPath (folder);
    // The link test looks at the folder itself, because realpath would already have followed the
    // link. The root itself is not its own child, so it can never be emptied.
    return root.isNotEmpty() && resolved.isNotEmpty() && !folder.isSymbolicLink() &&
           juce::File (resolved).isAChildOf (juce::File (root));
}

void addEntries (State& s, const char* text, size_t length)
{
    // The text is a run of NUL-terminated "key=value" entries; the offset skips each entry and its
    // terminator. An entry without "=" becomes a key with an empty value.
    for (size_t offset = 0; offset < length;)
    {
        const juce::String entry = juce::String::fromUTF8 (text + offset);
        offset += std::strlen (text + offset) + 1;
        s.annotations.set (entry.upToFirstOccurrenceOf ("=", false, false),
                           entry.fromFirstOccurrenceOf ("=", false, false));
    }
}
// The same text the crash handler writes, kept as annotations.
void addCrashTimeEntries (State& s, void (*write) (SignalSafeText&, const char*) noexcept)
{
    CrashTimeAnnotations::start();
    char buffer[1024];
    SignalSafeText text (buffer, sizeof (buffer));
    write (text, "");
    // Only the bytes the 1024-byte buffer took are parsed, as getLength reports them.
    addEntries (s, buffer, text.getLength());
}
} // namespace

void setUpCrashReporting()
{
    auto& s = state();
    const std::lock_guard<std::recursive_mutex> hold (s.lock);
    // setUp becomes true only when install succeeds, so after a failed install a later call tries
    // again.
    if (s.setUp)
        return;
    CrashTimeAnnotations::start();
    // Run before the plan is published, so the marker folder already exists and has been emptied
    // when a handler could use it.
    getPendingDumpFolder();
    publishPlanLocked (s);
    s.setUp = FatalSignalHandler::install();
}

void setCrashAnnotation (const juce::String& key, const std::function<juce::String()>& value)
{
    // Called outside the lock: the function may take its time or ask for annotations itself.
    const auto text = value ? value() : juce::String();
    auto& s = state();
    const std::lock_guard<std::recursive_mutex> hold (s.lock);
    s.annotations.set (key, text);
    publishPlanLocked (s);
}

void handleCrash()
{
    auto& s = state();
    const std::lock_guard<std::recursive_mutex> hold (s.lock);
    // First the current crash-time values, then the system values, then the launch, so the
    // reporter's arguments carry the newest of both.
    addCrashTimeEntries (s, CrashTimeAnnotations::addTimes);
    addSystemAnnotations();
    launchFaultRelay();
}

juce::File getPendingDumpFolder()
{
    auto& s = state();
    const std::lock_guard<std::recursive_mutex> hold (s.lock);
    const auto pending = baseFolderLocked (s).getChildFile ("Pending");
    // Each call discards any markers already there. A folder outside the default root is left as
    // it is, but it is still created.
    if (pending.isDirectory() && liesBelowDumpRoot (pending))
        pending.deleteRecursively();
    pending.createDirectory();
    return pending;
}

void addSystemAnnotations()
{
    auto& s = state();
    const std::lock_guard<std::recursive_mutex> hold (s.lock);
    addCrashTimeEntries (s, CrashTimeAnnotations::addSystem);
    publishPlanLocked (s);
}

bool launchFaultRelay()
{
    auto& s = state();
    const std::lock_guard<std::recursive_mutex> hold (s.lock);
    // A default File has an empty path, so both checks reject an unset reporter.
    if (s.reporter == juce::File() || !s.reporter.existsAsFile())
        return false;
    // Not waited for: the reporter lives on its own.
    return ExternalProgram::start (s.reporter, argumentsLocked (s));
}

void setCrashReporter (const juce::File& program)
{
    auto& s = state();
    const std::lock_guard<std::recursive_mutex> hold (s.lock);
    s.reporter = program;
    publishPlanLocked (s);
}

juce::File getCrashReporter()
{
    auto& s = state();
    const std::lock_guard<std::recursive_mutex> hold (s.lock);
    return s.reporter;
}

void setDumpBaseFolder (const juce::File& folder)
{
    auto& s = state();
    const std::lock_guard<std::recursive_mutex> hold (s.lock);
    s.baseFolder = folder;
    // Passing an empty File brings back the default dump root.
    s.baseFolderSet = folder != juce::File();
    publishPlanLocked (s);
}

juce::File getDumpBaseFolder()
{
    auto& s = state();
    const std::lock_guard<std::recursive_mutex> hold (s.lock);
    return baseFolderLocked (s);
}

juce::File getDefaultDumpRoot()
{
    return PlatformFolders::getStateFolder().getChildFile ("KESTRA").getChildFile ("crash");
}

juce::StringPairArray getCrashAnnotations()
{
    auto& s = state();
    const std::lock_guard<std::recursive_mutex> hold (s.lock);
    return s.annotations;
}

juce::StringArray getCrashReporterArguments()
{
    auto& s = state();
    const std::lock_guard<std::recursive_mutex> hold (s.lock);
    return argumentsLocked (s);
}

} // namespace vantor::CrashReporting
