#pragma once

#include <functional>
#include <memory>

namespace Processing
{

class ProfileManager;

// Follows the active profile of a manager by polling it every 50 ms on the message thread and
// comparing it with its own copy. Reports another profile becoming active as a switch and a change
// of the active profile's content as a change. The first poll after construction reports a switch.
// The manager may go first: the listener then reports nothing more.
class ProfileManagerChangeListener
{
public:
    enum ChangeType
    {
        profileSwitched = 0,
        profileChanged = 1
    };

    ProfileManagerChangeListener (ProfileManager& manager, std::function<void (ChangeType)> callback);
    // No report reaches the callback afterwards.
    ~ProfileManagerChangeListener();

    // Stops polling for good: no report reaches the callback afterwards and the manager is not read
    // again. A listener whose manager has gone stops by itself.
    void stop();

    // Takes the current active profile as the known state, without reporting.
    void takeSnapshot();

private:
    class Impl;
    std::unique_ptr<Impl> impl;

    ProfileManagerChangeListener (const ProfileManagerChangeListener&) = delete;
    ProfileManagerChangeListener& operator= (const ProfileManagerChangeListener&) = delete;
};

} // namespace Processing
