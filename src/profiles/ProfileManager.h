#pragma once

#include "profiles/Profile.h"
#include "profiles/ProfileManagerChangeListener.h"
#include "toolkit/CallbackEntry.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace Processing
{

// The delivery profiles of one plug-in instance and which of them is active. Nothing is pushed
// when the active profile is switched or edited: parties follow it through their own
// ProfileManagerChangeListener, or through the two callback lists, which the manager's own listener
// notifies within 50 ms. Message thread only; the manager holds no lock.
class ProfileManager : public juce::Value::Listener, public Restorable
{
public:
    ProfileManager();
    ~ProfileManager() override;

    // Appends a copy. References to profiles stay valid when more profiles are added.
    void add (const Profile& profile, bool makeActive);

    // The profile with the identifier, else the shared empty profile.
    const Profile& getProfile (const juce::Identifier& identifier) const;
    // For editing: the profile with the identifier, or null.
    Profile* findProfile (const juce::Identifier& identifier);

    // The profile named by the active identifier, else the shared empty profile. A caller that
    // needs it across a later switch copies it.
    const Profile& getActiveProfile() const;
    // For editing the active profile: null when no profile is active.
    Profile* getActiveProfileForEditing();

    // Not checked against the list: an unknown identifier makes the empty profile active.
    void setActiveProfile (const juce::Identifier& identifier);
    juce::Identifier getActiveProfileIdentifier() const;

    std::vector<juce::Identifier> getProfileIdentifiers() const;
    int getNumProfiles() const { return (int) profiles.size(); }

    // Whether the two profiles demand the same algorithm settings for every property set of the
    // first. Throws ProfileLookupError when the second lacks one of the first's sets.
    bool haveSameAlgorithmProperties (const juce::Identifier& a, const juce::Identifier& b) const;

    // The 26 built-in delivery profiles, in their fixed order; built afresh on every call.
    static std::vector<Profile> createBuiltInProfiles();
    // A copy of the built-in profile with the identifier, from a fresh list.
    static std::optional<Profile> findBuiltInProfile (const juce::Identifier& identifier);

    int store (juce::ValueTree tree) override;
    int restore (const juce::ValueTree& tree, juce::NotificationType notification = juce::dontSendNotification) override;

    std::vector<CallbackEntry<>> profileSwitchedCallbacks;
    std::vector<CallbackEntry<>> profileChangedCallbacks;

private:
    void valueChanged (juce::Value&) override {}
    void forward (ProfileManagerChangeListener::ChangeType kind);

    juce::Value activeProfileId;
    // A deque keeps every profile in place when more are appended.
    std::deque<Profile> profiles;
    std::unique_ptr<ProfileManagerChangeListener> changeListener;

    // Listeners that outlive the manager find it gone instead of reading freed memory.
    JUCE_DECLARE_WEAK_REFERENCEABLE (ProfileManager)
};

} // namespace Processing
