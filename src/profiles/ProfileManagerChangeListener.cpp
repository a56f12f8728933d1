/*
 * Implements the polling listener behind a pimpl: a timer compares the manager's active profile
 * with a stored copy and calls the callback with a switch or a change. The manager is held through
 * a weak reference, so a poll after the manager is destroyed stops the timer.
 */
#include "profiles/ProfileManagerChangeListener.h"

#include "profiles/ProfileManager.h"

#include <juce_events/juce_events.h>

namespace Processing
{

class ProfileManagerChangeListener::Impl : public juce::Timer
{
public:
    Impl (ProfileManager& m, std::function<void (ChangeType)> cb) : manager (&m), callback (std::move (cb)) {}
    ~Impl() override { stopTimer(); }

    void timerCallback() override
    {
        // Nothing thrown here may reach the message loop.
        try
        {
            poll();
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog (juce::String ("ProfileManagerChangeListener: ") + e.what());
        }
    }

    void poll()
    {
        if (manager == nullptr)
        {
            stopTimer();
            return;
        }
        // With no profiles nothing is reported and the snapshot is kept.
        if (manager->getNumProfiles() == 0)
            return;

        const Profile& active = manager->getActiveProfile();
        ChangeType kind;
        if (active.getIdentifier() == snapshot.getIdentifier())
        {
            if (!differs (active))
                return;
            kind = profileChanged;
        }
        else
        {
            kind = profileSwitched;
        }

        // The snapshot is updated before the callback, so a callback that throws does not get the
        // same report again on the next poll.
        snapshot = active;
        if (callback)
            callback (kind);
    }

    // A profile whose property sets cannot be matched up with the snapshot's has changed.
    bool differs (const Profile& active) const
    {
        try
        {
            return active != snapshot;
        }
        catch (const ProfileLookupError&)
        {
            return true;
        }
    }

    juce::WeakReference<ProfileManager> manager;
    Profile snapshot;
    std::function<void (ChangeType)> callback;
};

ProfileManagerChangeListener::ProfileManagerChangeListener (ProfileManager& manager,
                                                            std::function<void (ChangeType)> callback)
    : impl (std::make_unique<Impl> (manager, std::move (callback)))
{
    // Reports lag a switch or an edit by up to one 50 ms period.
    impl->startTimer (50);
}

ProfileManagerChangeListener::~ProfileManagerChangeListener()
{
    impl->stopTimer();
}

void ProfileManagerChangeListener::stop()
{
    impl->stopTimer();
}

void ProfileManagerChangeListener::takeSnapshot()
{
    // Does nothing once the manager is gone.
    if (impl->manager != nullptr)
        impl->snapshot = impl->manager->getActiveProfile();
}

} // namespace Processing
