#pragma once

#include "platform/ProcessCounters.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>

// The longest a provider kept a unit's history read-locked at one time: its thread's processor
// time from having the entries to letting them go, so that waiting for a processor on a busy
// machine does not count, and beside it the wall-clock time of the same stretch.
class LockHoldMeter
{
public:
    // Measures from construction to destruction: create it right after the query has answered and
    // let it end before the answer (and with it the read lock) goes.
    class Hold
    {
    public:
        explicit Hold (LockHoldMeter& m)
            : meter (m), cpuStart (vantor::ProcessCounters::threadNanoseconds()),
              wallStart (juce::Time::getMillisecondCounterHiRes())
        {
        }
        ~Hold()
        {
            const double cpu = (double)(vantor::ProcessCounters::threadNanoseconds() - cpuStart) / 1.0e6;
            const double wall = juce::Time::getMillisecondCounterHiRes() - wallStart;
            raise (meter.longestMs, cpu);
            raise (meter.longestWallMs, wall);
        }

    private:
        static void raise (std::atomic<double>& longest, double value)
        {
            auto current = longest.load();
            while (value > current && !longest.compare_exchange_weak (current, value))
            {
            }
        }
        LockHoldMeter& meter;
        const int64_t cpuStart;
        const double wallStart;
        JUCE_DECLARE_NON_COPYABLE (Hold)
    };

    double getLongestMs() const noexcept { return longestMs.load(); }
    double getLongestWallMs() const noexcept { return longestWallMs.load(); }

private:
    std::atomic<double> longestMs{0.0};
    std::atomic<double> longestWallMs{0.0};
};
