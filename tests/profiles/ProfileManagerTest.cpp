/*
 * Tests ProfileManager, which holds profiles, tracks the active one, forwards switches and changes
 * to its callback lists, and stores to and restores from a ValueTree. It also tests
 * ProfileManagerChangeListener, which reports switches and changes of a manager on the message
 * thread. Reports are asynchronous, so each test runs the message loop. pumpUntil waits for an
 * expected report, and aTick is a fixed pause after which no further report is expected. Recorder
 * collects the reported kinds in order.
 */
#include "engine/StateKeys.h"
#include "profiles/ProfileManager.h"

#include <gtest/gtest.h>

using Processing::Profile;
using Processing::ProfileManager;
using Processing::ProfileManagerChangeListener;
namespace Ids = RealtimeParameterIdentifiers;

namespace
{
using Kind = ProfileManagerChangeListener::ChangeType;

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A tick comes every 50 ms; 120 ms normally hold at least two. Where a report is awaited, the
// loop runs until it comes (or a generous deadline passes), so a loaded machine cannot fail it.
constexpr int aTick = 120;

template <typename Predicate>
void pumpUntil (Predicate done)
{
    // pumpUntil returns on success or after 5 s without failing anything, and the EXPECT that
    // follows gives the verdict.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (!done() && juce::Time::getMillisecondCounter() < deadline)
        pump (10);
}

void addBuiltIns (ProfileManager& manager)
{
    // Only the first built-in profile is added as the active one.
    bool first = true;
    for (const auto& p : ProfileManager::createBuiltInProfiles())
    {
        manager.add (p, first);
        first = false;
    }
}

struct Recorder
{
    // kinds is declared before listener, so it exists before the callback can push into it and is
    // destroyed only after the listener.
    explicit Recorder (ProfileManager& m) : listener (m, [this] (Kind k) { kinds.push_back (k); }) {}
    std::vector<Kind> kinds;
    ProfileManagerChangeListener listener;
};
} // namespace

TEST (ProfileManager, TheFirstAddedProfileIsActiveAndLookupsFallBackToTheEmptyProfile)
{
    ProfileManager manager;
    // Before any profile is added, the active profile has an empty identifier.
    EXPECT_EQ (manager.getActiveProfile().getIdentifier(), juce::Identifier());
    addBuiltIns (manager);
    EXPECT_EQ (manager.getActiveProfile().getIdentifier().toString(), "ITU-R BS.1770-4");
    // There are 26 built-ins, and Netflix is the last of them.
    EXPECT_EQ (manager.getProfileIdentifiers().size(), 26u);
    EXPECT_EQ (manager.getProfileIdentifiers()[25].toString(), "Netflix");

    // An unknown name gives a profile with no values. Made active, it has an empty identifier and
    // no editable pointer, and value lookups on it throw.
    EXPECT_TRUE (manager.getProfile ("Nowhere").Values.empty());
    manager.setActiveProfile ("Nowhere");
    EXPECT_EQ (manager.getActiveProfile().getIdentifier(), juce::Identifier());
    EXPECT_EQ (manager.getActiveProfileForEditing(), nullptr);
    EXPECT_THROW (manager.getActiveProfile().getValue (Ids::integratedLoudness()), std::exception);
}

TEST (ProfileManager, TheActiveProfileStaysInPlaceWhenProfilesAreAdded)
{
    ProfileManager manager;
    addBuiltIns (manager);
    const Profile& active = manager.getActiveProfile();
    // After 200 more additions, the reference to the active profile still points at the same
    // object with the same identifier.
    for (int i = 0; i < 200; ++i)
        manager.add (Profile (juce::Identifier ("Extra " + juce::String (i)), {}, {}), false);
    EXPECT_EQ (&active, &manager.getActiveProfile());
    EXPECT_EQ (active.getIdentifier().toString(), "ITU-R BS.1770-4");
}

TEST (ProfileManager, HaveSameAlgorithmProperties)
{
    ProfileManager manager;
    addBuiltIns (manager);
    // An unknown first name compares as the same, while an unknown second name throws, as the
    // check below shows.
    const std::tuple<const char*, const char*, bool> table[] = {
        {"EBU R128 ('20)", "Spotify", true},
        {"EBU R128 ('20)", "AGCOM 219/09/CSP", false},
        {"EBU R128 ('20)", "FreeTV OP-59 ('13)", false},
        {"Dialog LKFS", "Netflix", true},
        {"Unknown", "Netflix", true},
    };
    for (const auto& [a, b, same] : table)
        EXPECT_EQ (manager.haveSameAlgorithmProperties (a, b), same) << a << " / " << b;
    EXPECT_THROW (manager.haveSameAlgorithmProperties ("Netflix", "Unknown"), Processing::ProfileLookupError);
}

TEST (ProfileManagerChangeListener, ReportsSwitchesAndChanges)
{
    ProfileManager manager;
    addBuiltIns (manager);

    Recorder recorder (manager);
    // The listener's first tick reports a switch to the profile active at that time.
    pumpUntil ([&] { return !recorder.kinds.empty(); });
    pump (aTick);
    EXPECT_EQ (recorder.kinds, std::vector<Kind> {Kind::profileSwitched}); // the first tick

    pump (aTick);
    EXPECT_EQ (recorder.kinds.size(), 1u); // nothing new

    manager.setActiveProfile ("Netflix");
    // Switching away and back between two ticks is not reported, since the listener sees only the
    // state at each tick.
    manager.setActiveProfile ("ITU-R BS.1770-4"); // back before the next tick
    pump (aTick);
    EXPECT_EQ (recorder.kinds.size(), 1u);

    auto* active = manager.getActiveProfileForEditing();
    ASSERT_NE (active, nullptr);
    active->setValueEnabled (Ids::loudnessRange(), true);
    pumpUntil ([&] { return recorder.kinds.size() == 2; });
    EXPECT_EQ (recorder.kinds.back(), Kind::profileChanged);
    active->setValueEnabled (Ids::loudnessRange(), true); // no change
    pump (aTick);
    EXPECT_EQ (recorder.kinds.size(), 2u);

    // Same content, another name: a switch.
    auto twin = manager.getActiveProfile();
    // A copy of the active profile under another identifier. Added as active, it counts as a
    // switch, not as a change.
    twin.identifier = "Twin";
    manager.add (twin, true);
    pumpUntil ([&] { return recorder.kinds.size() == 3; });
    EXPECT_EQ (recorder.kinds, (std::vector<Kind> {Kind::profileSwitched, Kind::profileChanged, Kind::profileSwitched}));

    // An unknown identifier makes the empty profile active: one switch.
    manager.setActiveProfile ("Nowhere");
    pumpUntil ([&] { return recorder.kinds.size() == 4; });
    pump (aTick);
    EXPECT_EQ (recorder.kinds.size(), 4u);
    EXPECT_EQ (recorder.kinds.back(), Kind::profileSwitched);
}

TEST (ProfileManagerChangeListener, AnEmptyManagerReportsNothingAndADestroyedListenerNoMore)
{
    ProfileManager manager;
    int reports = 0;
    {
        // With no profile, ticks report nothing. The listener is destroyed before profiles are
        // added, so nothing reaches reports afterwards.
        ProfileManagerChangeListener listener (manager, [&reports] (Kind) { ++reports; });
        pump (aTick);
        EXPECT_EQ (reports, 0);
    }
    addBuiltIns (manager);
    pump (aTick);
    EXPECT_EQ (reports, 0);

    // A listener without a callback just polls.
    ProfileManagerChangeListener silent (manager, nullptr);
    pump (aTick);
}

TEST (ProfileManagerChangeListener, ReportsNothingOnceStoppedOrOnceItsManagerHasGone)
{
    int reports = 0;
    auto manager = std::make_unique<ProfileManager>();
    addBuiltIns (*manager);
    ProfileManagerChangeListener stopped (*manager, [&reports] (Kind) { ++reports; });
    stopped.stop();
    pump (aTick);
    EXPECT_EQ (reports, 0);

    // A listener that outlives its manager neither reads it nor reports.
    ProfileManagerChangeListener orphan (*manager, [&reports] (Kind) { ++reports; });
    pumpUntil ([&] { return reports == 1; });
    ASSERT_EQ (reports, 1);
    // Once the manager is destroyed, neither a later tick nor takeSnapshot adds a report.
    manager.reset();
    pump (aTick);
    orphan.takeSnapshot();
    EXPECT_EQ (reports, 1);
}

TEST (ProfileManager, ForwardsToItsCallbackListsAndRetiresDeadEntries)
{
    ProfileManager manager;
    addBuiltIns (manager);

    std::vector<std::string> calls;
    auto hook = std::make_unique<Events::EventHook>();
    // Entries may carry an EventHook, and the entry bound to hook stops being called once the hook
    // is destroyed.
    manager.profileSwitchedCallbacks.push_back ({[&] { calls.push_back ("switched"); }});
    manager.profileChangedCallbacks.push_back ({[&] { calls.push_back ("first"); }});
    manager.profileChangedCallbacks.push_back ({[&] { calls.push_back ("guarded"); }, *hook});
    // A throwing callback does not stop the ones after it, so "last" still runs.
    manager.profileChangedCallbacks.push_back ({[] { throw std::runtime_error ("a failing subscriber"); }});
    manager.profileChangedCallbacks.push_back ({[&] { calls.push_back ("last"); }});

    pumpUntil ([&] { return !calls.empty(); });
    // The first report is a switch, and it reaches only the switched list.
    EXPECT_EQ (calls, std::vector<std::string> {"switched"});

    manager.getActiveProfileForEditing()->setValueEnabled (Ids::loudnessRange(), true);
    pumpUntil ([&] { return calls.size() == 4; });
    EXPECT_EQ (calls, (std::vector<std::string> {"switched", "first", "guarded", "last"}));

    hook.reset();
    calls.clear();
    manager.getActiveProfileForEditing()->setValueEnabled (Ids::loudnessRange(), false);
    pumpUntil ([&] { return calls.size() == 2; });
    EXPECT_EQ (calls, (std::vector<std::string> {"first", "last"}));
    // Of the four change entries, only the hooked one is removed; the throwing entry stays.
    EXPECT_EQ (manager.profileChangedCallbacks.size(), 3u);
}

TEST (ProfileManager, StoreAndRestore)
{
    ProfileManager source;
    addBuiltIns (source);
    source.setActiveProfile ("Netflix");
    // Edits a tolerance, so the restore below must carry edited values and not just the built-ins.
    source.getActiveProfileForEditing()->getValue (Ids::integratedLoudness()).tolerance = {-1.5f, 1.5f};

    juce::ValueTree node ("Profiles");
    // store returns 0 and writes the active id as a property plus one child per profile.
    EXPECT_EQ (source.store (node), 0);
    EXPECT_EQ (node.getProperty ("activeProfileId").toString(), "Netflix");
    EXPECT_EQ (node.getNumChildren(), 26);

    ProfileManager target;
    addBuiltIns (target);
    // The target's own callback lists must stay silent during restore, while a separate change
    // listener sees exactly one switch.
    std::vector<Kind> ownReports;
    target.profileSwitchedCallbacks.push_back ({[&] { ownReports.push_back (Kind::profileSwitched); }});
    target.profileChangedCallbacks.push_back ({[&] { ownReports.push_back (Kind::profileChanged); }});
    pumpUntil ([&] { return !ownReports.empty(); });
    ownReports.clear();

    Recorder other (target);
    pumpUntil ([&] { return !other.kinds.empty(); });
    other.kinds.clear();

    EXPECT_EQ (target.restore (node), 0);
    pumpUntil ([&] { return !other.kinds.empty(); });
    pump (aTick);
    EXPECT_TRUE (ownReports.empty());
    EXPECT_EQ (other.kinds, std::vector<Kind> {Kind::profileSwitched});

    EXPECT_EQ (target.getProfileIdentifiers(), source.getProfileIdentifiers());
    EXPECT_EQ (target.getActiveProfile().getIdentifier().toString(), "Netflix");
    for (const auto& id : source.getProfileIdentifiers())
        EXPECT_EQ (target.getProfile (id), source.getProfile (id)) << id.toString();

    // Into an empty manager: the profiles are appended; without the property the first is active.
    node.removeProperty ("activeProfileId", nullptr);
    ProfileManager fresh;
    fresh.restore (node);
    EXPECT_EQ (fresh.getNumProfiles(), 26);
    EXPECT_EQ (fresh.getActiveProfile().getIdentifier().toString(), "ITU-R BS.1770-4");
}
