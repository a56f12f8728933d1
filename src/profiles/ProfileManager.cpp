/*
 * Keeps the instance's profiles in a deque and the active identifier as text in a juce::Value,
 * with lookups that fall back to a shared empty profile. The owned change listener polls the
 * manager and calls forward, which runs the switch or the change callback list. store writes the
 * active identifier and one child per profile into a tree. restore merges a tree's profiles back
 * in, picks the active one and resets the listener's snapshot.
 */
#include "profiles/ProfileManager.h"

#include <algorithm>

namespace Processing
{

namespace
{
const juce::Identifier activeProfileIdKey ("activeProfileId");

const Profile& sharedEmptyProfile()
{
    // Function-local static, built on first use and alive for the whole program, so returned
    // references never dangle.
    static const Profile empty;
    return empty;
}
} // namespace

// Starts as empty text, so getActiveProfileIdentifier answers a default identifier until one is
// set.
ProfileManager::ProfileManager() : activeProfileId (juce::var (juce::String()))
{
    changeListener = std::make_unique<ProfileManagerChangeListener> (
        *this, [this] (ProfileManagerChangeListener::ChangeType kind) { forward (kind); });
    activeProfileId.addListener (this);
}

ProfileManager::~ProfileManager()
{
    // The listener goes first, so its timer is stopped before the manager stops listening to its
    // own value.
    changeListener.reset();
    activeProfileId.removeListener (this);
}

void ProfileManager::forward (ProfileManagerChangeListener::ChangeType kind)
{
    auto& list = kind == ProfileManagerChangeListener::profileSwitched ? profileSwitchedCallbacks
                                                                       : profileChangedCallbacks;
    // Dead entries are pruned from the real list before the copy is taken, so retired subscribers
    // do not pile up.
    list.erase (std::remove_if (list.begin(), list.end(), [] (const CallbackEntry<>& e) { return !e.isAlive(); }),
                list.end());

    // Called from a copy, so a subscriber may register or retire entries; a subscriber's failure
    // neither stops the others nor reaches the message loop.
    const auto entries = list;
    for (const auto& entry : entries)
    {
        // An entry retired by an earlier callback in the same round is skipped.
        if (!entry.isAlive() || !entry.callback)
            continue;
        try
        {
            entry.callback();
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog (juce::String ("profile change callback failed: ") + e.what());
        }
    }
}

void ProfileManager::add (const Profile& profile, bool makeActive)
{
    // No duplicate check: with two profiles of one identifier, every lookup finds the first.
    profiles.push_back (profile);
    if (makeActive)
        setActiveProfile (profile.getIdentifier());
}

const Profile& ProfileManager::getProfile (const juce::Identifier& identifier) const
{
    for (const auto& p : profiles)
        if (p.getIdentifier() == identifier)
            return p;
    return sharedEmptyProfile();
}

Profile* ProfileManager::findProfile (const juce::Identifier& identifier)
{
    for (auto& p : profiles)
        if (p.getIdentifier() == identifier)
            return &p;
    return nullptr;
}

const Profile& ProfileManager::getActiveProfile() const
{
    const auto text = activeProfileId.toString();
    for (const auto& p : profiles)
        if (p.getIdentifier().toString() == text)
            return p;
    return sharedEmptyProfile();
}

Profile* ProfileManager::getActiveProfileForEditing()
{
    const auto text = activeProfileId.toString();
    for (auto& p : profiles)
        if (p.getIdentifier().toString() == text)
            return &p;
    return nullptr;
}

void ProfileManager::setActiveProfile (const juce::Identifier& identifier)
{
    activeProfileId = identifier.toString();
}

juce::Identifier ProfileManager::getActiveProfileIdentifier() const
{
    const auto text = activeProfileId.toString();
    // A juce::Identifier must not be built from empty text, hence the default identifier when
    // nothing is active.
    return text.isEmpty() ? juce::Identifier() : juce::Identifier (text);
}

std::vector<juce::Identifier> ProfileManager::getProfileIdentifiers() const
{
    std::vector<juce::Identifier> result;
    result.reserve (profiles.size());
    for (const auto& p : profiles)
        result.push_back (p.getIdentifier());
    return result;
}

bool ProfileManager::haveSameAlgorithmProperties (const juce::Identifier& a, const juce::Identifier& b) const
{
    const auto& first = getProfile (a);
    const auto& second = getProfile (b);
    // Only the first profile's sets are walked, so when b has an extra set the answer for (a, b)
    // can be true while (b, a) differs.
    for (const auto& set : first.AlgorithmProperties)
        if (set.values != second.getAlgorithmProperties (set.identifier).values)
            return false;
    return true;
}

std::optional<Profile> ProfileManager::findBuiltInProfile (const juce::Identifier& identifier)
{
    for (auto& p : createBuiltInProfiles())
        if (p.getIdentifier() == identifier)
            return p;
    return std::nullopt;
}

int ProfileManager::store (juce::ValueTree tree)
{
    if (!tree.isValid())
        return 1;

    tree.setProperty (activeProfileIdKey, activeProfileId.getValue(), nullptr);
    for (auto& p : profiles)
        if (p.getIdentifier().isValid())
            p.store (tree.getOrCreateChildWithName (p.getIdentifier(), nullptr));
    return 0;
}

int ProfileManager::restore (const juce::ValueTree& tree, juce::NotificationType)
{
    if (!tree.isValid())
        return 1;

    for (const auto& child : tree)
    {
        // Merges rather than replaces: profiles named in the tree are updated in place, new names
        // are appended, and profiles absent from the tree stay.
        if (auto* existing = findProfile (child.getType()))
            existing->restore (child);
        else
            profiles.emplace_back (child);
    }

    if (!profiles.empty())
    {
        // A stored active identifier wins, else the first profile becomes active; with no profiles
        // at all the active identifier is left as it was.
        if (tree.hasProperty (activeProfileIdKey))
            activeProfileId = tree.getProperty (activeProfileIdKey).toString();
        else
            activeProfileId = profiles.front().getIdentifier().toString();
        // The listener adopts the restored state as known, so its next poll reports neither a
        // switch nor a change for the restore itself.
        changeListener->takeSnapshot();
    }
    return 0;
}

} // namespace Processing
