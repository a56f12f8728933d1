#pragma once

#include <memory>

namespace vantor
{

// Wakes one waiting thread from a thread that must never block: signal takes no lock and never
// waits, so the audio thread may call it. On Linux it is a POSIX semaphore, whose post is an atomic
// increment and, only when someone waits, a wake-up of the kernel. Several signals before a wait
// wake it once or more; the waiter drains what it was woken for and waits again.
class WakeUpSignal
{
public:
    WakeUpSignal();
    ~WakeUpSignal();

    // Any thread, also the audio thread.
    void signal() noexcept;
    // The one waiting thread: returns true when signalled, false after timeoutMs milliseconds.
    bool wait (int timeoutMs) noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    WakeUpSignal (const WakeUpSignal&) = delete;
    WakeUpSignal& operator= (const WakeUpSignal&) = delete;
};

} // namespace vantor
