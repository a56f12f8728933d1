#pragma once

#include "platform/SignalSafeText.h"

namespace vantor
{

// The annotations only known when a crash happens (uptime, time, memory and processor load),
// written as NUL-separated "<prefix><key>=<value>" entries without allocating, so the crash handler
// and a dump asked for by hand give the same text.
class CrashTimeAnnotations
{
public:
    // Records the start instant, the processor count and the first processor-time sample, once.
    static void start();

    // "processUptime" and "crashTime".
    static void addTimes (SignalSafeText& text, const char* prefix) noexcept;

    // The memory and processor annotations; the processor sample taken becomes the previous one.
    static void addSystem (SignalSafeText& text, const char* prefix) noexcept;
};

} // namespace vantor
