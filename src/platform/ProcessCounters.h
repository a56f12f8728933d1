#pragma once

#include "platform/SignalSafeText.h"

#include <cstdint>

namespace vantor
{

// Memory and processor counters of the machine and of this process, read from /proc and the
// clocks with plain system calls only, so a crash handler may read them too.
class ProcessCounters
{
public:
    struct Memory
    {
        int64_t commitLimitKiB = 0; // what the system may commit in all
        int64_t committedKiB = 0;   // what is committed now
        int64_t privateKiB = 0;     // this process's private data
        int64_t physicalTotalKiB = 0;
        int64_t physicalAvailableKiB = 0;
        int64_t residentKiB = 0; // this process's resident set
    };

    struct Sample
    {
        int64_t wallNanoseconds = 0;
        int64_t processNanoseconds = 0; // user and kernel time of this process
        uint64_t systemBusyTicks = 0;
        uint64_t systemTotalTicks = 0;
    };

    // A value that cannot be read stays 0.
    static Memory readMemory() noexcept;
    static Sample takeSample() noexcept;
    // The processor time the calling thread has used, user and kernel: time spent waiting for a
    // processor or a lock does not count. 0 when it cannot be read.
    static int64_t threadNanoseconds() noexcept;

    // The process's share of all processors between two samples, in percent; 0 for no time step.
    static double processPercent (const Sample& before, const Sample& after, int processors) noexcept;
    // The machine's busy share between two samples, in percent; 0 for no time step.
    static double systemPercent (const Sample& before, const Sample& after) noexcept;

    // Milliseconds of the monotonic clock.
    static int64_t monotonicMilliseconds() noexcept;
    // Milliseconds since 1970 (UTC).
    static int64_t wallClockMilliseconds() noexcept;

    // "2026-12-17T04:29:11.123Z" for milliseconds since 1970.
    static void addIsoTime (SignalSafeText& text, int64_t millisecondsSince1970) noexcept;
};

} // namespace vantor
