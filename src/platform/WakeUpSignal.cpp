/*
 * Chooses the wait behind WakeUpSignal: on Linux and BSD an unnamed POSIX semaphore whose timed
 * waits run against the monotonic clock, elsewhere a JUCE waitable event; the public methods
 * forward to the one Impl built at construction.
 */
#include "platform/WakeUpSignal.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <ctime>
#include <semaphore.h>
#endif

namespace vantor
{

#if JUCE_LINUX || JUCE_BSD
struct WakeUpSignal::Impl
{
    sem_t semaphore;
    bool valid = false;

    // The semaphore is shared only between threads of this process and starts at zero, so the
    // first wait blocks until a post; a failed init leaves valid false.
    Impl() { valid = sem_init (&semaphore, 0, 0) == 0; }
    ~Impl()
    {
        if (valid)
            sem_destroy (&semaphore);
    }

    void signal() noexcept
    {
        if (valid)
            sem_post (&semaphore);
    }

    bool wait (int timeoutMs) noexcept
    {
        if (!valid)
        {
            juce::Thread::sleep (timeoutMs);
            return false;
        }
        timespec until{};
        clock_gettime (CLOCK_MONOTONIC, &until);
        until.tv_sec += timeoutMs / 1000;
        until.tv_nsec += static_cast<long> (timeoutMs % 1000) * 1000000L;
        if (until.tv_nsec >= 1000000000L)
        {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000L;
        }
        // An interrupted wait (EINTR) retries with the same absolute deadline, so interruptions
        // never stretch the total wait.
        for (;;)
        {
            if (sem_clockwait (&semaphore, CLOCK_MONOTONIC, &until) == 0)
                return true;
            if (errno != EINTR)
                return false;
        }
    }
};
#else
// Elsewhere a waitable event; its signal takes a short lock, which the platform's own semaphore
// would avoid.
struct WakeUpSignal::Impl
{
    juce::WaitableEvent event;
    void signal() noexcept { event.signal(); }
    bool wait (int timeoutMs) noexcept { return event.wait (timeoutMs); }
};
#endif

WakeUpSignal::WakeUpSignal() : impl (std::make_unique<Impl>()) {}
WakeUpSignal::~WakeUpSignal() = default;

void WakeUpSignal::signal() noexcept
{
    impl->signal();
}

bool WakeUpSignal::wait (int timeoutMs) noexcept
{
    return impl->wait (timeoutMs);
}

} // namespace vantor
