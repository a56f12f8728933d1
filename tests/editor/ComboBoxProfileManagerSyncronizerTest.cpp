/*
 * Tests the synchroniser that fills combo boxes with the profile manager's profiles and keeps them
 * marked and selected. It also switches the active profile when a box item is picked. The fixture
 * binds one synchroniser to a FakeEditor and one box. A switch that would throw away measured data
 * under other algorithm settings goes through an overlay dialog first, which the tests find by its
 * button texts and answer.
 */
#include "editor/ComboBoxProfileManagerSyncronizer.h"

#include "FakeEditor.h"
#include "common/MessagePump.h"
#include "engine/RealtimeParameters.h"
#include "engine/StateKeys.h"
#include "profiles/ProfileManager.h"

#include <gtest/gtest.h>

namespace
{
using State = Audio::RealtimeParameters::MeasurementState;

juce::StringArray itemsOf (const juce::ComboBox& box)
{
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i));
    return items;
}

// A depth-first search that tests the root itself before its children. It returns the first match
// or null.
juce::TextButton* findButton (juce::Component& root, const juce::String& text)
{
    if (auto* b = dynamic_cast<juce::TextButton*> (&root); b != nullptr && b->getButtonText() == text)
        return b;
    for (auto* child : root.getChildren())
        if (auto* found = findButton (*child, text))
            return found;
    return nullptr;
}

struct Fixture : ::testing::Test
{
    Processing::ProfileManager& manager() { return editor.processor.getProfileManager(); }
    juce::Identifier active() { return manager().getActiveProfileIdentifier(); }

    // A profile other than the active one whose algorithm settings are the same, or differ.
    juce::Identifier otherProfile (bool sameAlgorithms)
    {
        // Returns the first match in the manager's order, or an invalid identifier when none fits,
        // which callers assert against.
        for (const auto& id : manager().getProfileIdentifiers())
            if (id != active() && manager().haveSameAlgorithmProperties (active(), id) == sameAlgorithms)
                return id;
        return {};
    }

    void pick (const juce::Identifier& id)
    {
        // Item ids are index + 1 because a ComboBox id of 0 means nothing is selected. The
        // synchronous notification makes the synchroniser act before pick returns.
        const int index = syncer().getProfileIdentifiers().indexOf (id);
        ASSERT_GE (index, 0);
        box->setSelectedId (index + 1, juce::sendNotificationSync);
    }

    ComboBoxProfileManagerSyncronizer& syncer() { return *owned; }

    int numDialogs()
    {
        int n = 0;
        // Counts only overlays that have a container and are not being dismissed, so a dialog
        // being closed no longer counts.
        for (const auto& entry : editor.placer.getOverlays())
            n += entry->container != nullptr && !entry->container->isDismissing();
        return n;
    }

    // Declared before the box and the synchroniser, so it outlives both. Members are destroyed in
    // reverse order, the synchroniser first.
    FakeEditor editor;
    std::unique_ptr<juce::ComboBox> box = std::make_unique<juce::ComboBox>();
    std::unique_ptr<ComboBoxProfileManagerSyncronizer> owned =
        std::make_unique<ComboBoxProfileManagerSyncronizer> (editor, *box);
};
} // namespace

TEST_F (Fixture, ListsItuThenEbuThenTheRestAndSelectsTheActiveProfile)
{
    const auto items = itemsOf (*box);
    ASSERT_EQ (items.size(), manager().getNumProfiles());
    EXPECT_EQ (items[0], "ITU-R BS.1770-4");
    for (int i = 1; i < items.size(); ++i)
    {
        // Index 0 is the ITU profile, 1 to 5 are the EBU ones, and the rest follow. Ascending
        // order is checked within each group, skipping the step from 5 to 6 between groups.
        const bool ebu = i <= 5;
        EXPECT_EQ (items[i].contains ("EBU"), ebu) << items[i];
        EXPECT_FALSE (items[i].contains ("ITU")) << items[i];
        if (i != 6 && i > 1)
            EXPECT_LT (items[i - 1].compare (items[i]), 0) << items[i - 1] << " / " << items[i];
    }
    // Pins case-sensitive ordering, where 'T' sorts before 'm'.
    EXPECT_LT (items.indexOf ("ATSC A-85 ('13)"), items.indexOf ("Amazon Music/Alexa"));
    EXPECT_EQ (box->getText(), active().toString());
}

TEST_F (Fixture, AChangedBuiltInProfileIsMarkedInEveryBox)
{
    juce::ComboBox second;
    syncer().addComboBox (second);
    const auto name = active().toString();
    auto* profile = manager().getActiveProfileForEditing();
    ASSERT_NE (profile, nullptr);
    // Changing a value of a built-in profile is enough to mark it with a leading '*'. The mark
    // arrives later, hence the pump, and reaches the second box too.
    profile->Values.front().value += 1.0f;
    ASSERT_TRUE (testgui::pumpUntil ([&] { return itemsOf (second).contains ("*" + name); }));
    EXPECT_TRUE (itemsOf (*box).contains ("*" + name));
    EXPECT_FALSE (itemsOf (*box).contains (name));
    EXPECT_EQ (box->getText(), "*" + name);
}

TEST_F (Fixture, PicksSwitchAtOnceOrAskFirst)
{
    struct Row
    {
        const char* name;
        State state;
        bool sameAlgorithms;
        bool asks;
    };
    const Row rows[] = {
        {"nothing measured", Audio::RealtimeParameters::noMeasurement, false, false},
        {"stopped, same settings", Audio::RealtimeParameters::measurementStopped, true, false},
        {"stopped, other settings", Audio::RealtimeParameters::measurementStopped, false, true},
        {"measuring, other settings", Audio::RealtimeParameters::measuring, false, true},
        {"measuring, same settings", Audio::RealtimeParameters::measuring, true, false},
    };
    const auto start = active();
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        // Each row starts from the same active profile and from a box resynchronised to it.
        manager().setActiveProfile (start);
        syncer().updateComboBoxes();
        editor.processor.getRealtimeParameters().measurementState.set (r.state);
        const auto target = otherProfile (r.sameAlgorithms);
        ASSERT_TRUE (target.isValid());
        pick (target);
        // The pick waits for the dialog only when measured data exists and the settings differ;
        // otherwise it switches at once.
        EXPECT_EQ (numDialogs(), r.asks ? 1 : 0);
        EXPECT_EQ (active(), r.asks ? start : target);
        if (r.asks)
        {
            auto* cancel = findButton (editor, "Cancel");
            ASSERT_NE (cancel, nullptr);
            cancel->triggerClick();
            ASSERT_TRUE (testgui::pumpUntil ([&] { return numDialogs() == 0; }));
            EXPECT_EQ (active(), start);
            // Cancel restores the box text as well as keeping the profile.
            EXPECT_EQ (box->getText(), start.toString());

            pick (target);
            auto* ok = findButton (editor, "OK");
            ASSERT_NE (ok, nullptr);
            ok->triggerClick();
            ASSERT_TRUE (testgui::pumpUntil ([&] { return numDialogs() == 0; }));
            EXPECT_EQ (active(), target);
        }
    }
}

TEST_F (Fixture, PickingTheActiveProfileChangesNothing)
{
    editor.processor.getRealtimeParameters().measurementState.set (
        Audio::RealtimeParameters::measurementStopped);
    const auto start = active();
    // The already active profile is picked with data present.
    pick (start);
    EXPECT_EQ (numDialogs(), 0);
    EXPECT_EQ (active(), start);
}

TEST (ComboBoxProfileManagerSyncronizer, TheCreatedBoxOwnsItsSynchroniser)
{
    FakeEditor editor;
    auto box = ComboBoxProfileManagerSyncronizer::createComboBox (editor);
    EXPECT_EQ (box->getName(), "");
    EXPECT_EQ (box->getNumItems(), editor.processor.getProfileManager().getNumProfiles());
    box.reset(); // the synchroniser goes with it; its timer must not call back afterwards
    // Lets timers of that period fire, so a callback into the freed synchroniser would surface
    // here.
    EXPECT_TRUE (testgui::waitForTimersOfPeriod (120));
}
