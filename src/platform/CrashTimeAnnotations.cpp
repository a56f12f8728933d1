/*
 * Collects the crash report's time, memory and processor entries through ProcessCounters and
 * writes them into a SignalSafeText. start must run first: it records the start instant, the
 * processor count and a baseline sample in file-level state that addTimes and addSystem read
 * later. Each entry is written as prefix, key, "=" and value, closed by endEntry. addSystem
 * measures processor load over the interval since the previous sample and then moves that baseline
 * forward.
 */
#include "platform/CrashTimeAnnotations.h"

#include "platform/ProcessCounters.h"

#include <atomic>
#include <unistd.h>

namespace vantor
{
namespace
{
// exchange lets only the first call to start do the setup; every later call returns at once.
std::atomic<bool> started{false};
int64_t startMilliseconds = 0;
int processorCount = 1;
ProcessCounters::Sample previousSample;

void addEntry (SignalSafeText& text, const char* prefix, const char* key)
{
    text.add (prefix).add (key).addChar ('=');
}

void addMebibytes (SignalSafeText& text, const char* prefix, const char* key, int64_t kibibytes)
{
    addEntry (text, prefix, key);
    // Shifting right by 10 divides by 1024 and rounds down, so 1536 KiB is written as "1 MB".
    text.addInt (kibibytes >> 10).add (" MB").endEntry();
}

void addPercent (SignalSafeText& text, const char* prefix, const char* key, double percent)
{
    addEntry (text, prefix, key);
    text.addOneDecimal (percent).add (" %").endEntry();
}
} // namespace

void CrashTimeAnnotations::start()
{
    if (started.exchange (true))
        return;
    startMilliseconds = ProcessCounters::monotonicMilliseconds();
    const auto online = ::sysconf (_SC_NPROCESSORS_ONLN);
    // A failed or zero answer from sysconf falls back to one processor.
    processorCount = online > 0 ? (int)online : 1;
    previousSample = ProcessCounters::takeSample();
}

void CrashTimeAnnotations::addTimes (SignalSafeText& text, const char* prefix) noexcept
{
    addEntry (text, prefix, "processUptime");
    // Uptime is in whole seconds, rounded down: 61500 ms since start is written as "61 sec".
    text.addInt ((ProcessCounters::monotonicMilliseconds() - startMilliseconds) / 1000)
        .add (" sec")
        .endEntry();
    addEntry (text, prefix, "crashTime");
    ProcessCounters::addIsoTime (text, ProcessCounters::wallClockMilliseconds());
    text.endEntry();
}

void CrashTimeAnnotations::addSystem (SignalSafeText& text, const char* prefix) noexcept
{
    const auto m = ProcessCounters::readMemory();
    addMebibytes (text, prefix, "totalVirtualMem", m.commitLimitKiB);
    addMebibytes (text, prefix, "virtualMemUsed", m.committedKiB);
    addMebibytes (text, prefix, "virtualMemUsedByMe", m.privateKiB);
    addMebibytes (text, prefix, "totalPhysMem", m.physicalTotalKiB);
    // Used physical memory is the total minus the available amount.
    addMebibytes (text, prefix, "physMemUsed", m.physicalTotalKiB - m.physicalAvailableKiB);
    addMebibytes (text, prefix, "physMemUsedByMe", m.residentKiB);

    const auto now = ProcessCounters::takeSample();
    // The first call's load covers the time since start; each later call covers the time since the
    // previous addSystem.
    addPercent (text, prefix, "cpuUsed", ProcessCounters::systemPercent (previousSample, now));
    addPercent (text, prefix, "cpuUsedByMe",
                ProcessCounters::processPercent (previousSample, now, processorCount));
    previousSample = now;
}

} // namespace vantor
