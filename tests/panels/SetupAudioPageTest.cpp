/*
 * Drives the audio page of the setup panel against a SetupWindow's processor and its IOManager.
 * The fixture sets the host's main buses to stereo and builds the page. SetUp then waits for the
 * profile manager's first look and all posted messages, so no later reset undoes a case's
 * measurement state. Helpers reach the routing strips, layout box, bus label and gain slider by
 * section path, pick items with synchronous notification, and read the IOManager routing map back.
 * Cases check that picks apply at once without measurement data and go through a warning with it,
 * and that changes made outside the page are shown.
 */
#include "SetupTestSupport.h"

#include "common/MessagePump.h"
#include "engine/IOManager.h"
#include "engine/RealtimeParameters.h"
#include "engine/StateKeys.h"
#include "profiles/ProfileManager.h"
#include "toolkit/OnePageSectionComponent.h"
#include "toolkit/Slider.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using C = juce::AudioChannelSet;
namespace Keys = StateKeys::Engine;

class SetupAudioPageTest : public ::testing::Test
{
protected:
    // The switch callback only counts calls. It is added before anything else so SetUp can tell
    // when the profile manager has made its first look.
    SetupAudioPageTest()
    {
        auto& switches = window.processor.getProfileManager().profileSwitchedCallbacks;
        switches.emplace_back ([this] { ++profileLooks; });
        setHostLayout (C::stereo());
        build();
    }

    void SetUp() override
    {
        // The engine's profile manager first looks at the active profile some 50 ms after it was
        // made. Once any reset has marked the engine configured, that look finds units that no
        // preparation configured and asks for another reset, which would take back a measurement
        // state a case set. Let the look, and whatever was posted meanwhile, pass first.
        ASSERT_TRUE (testgui::pumpUntil ([this] { return profileLooks > 0; }, 10000));
        ASSERT_TRUE (testgui::deliverPosted());
        ASSERT_FALSE (window.processor.isResetPending());
    }

    // Rebuilds the page content into panel from the window's context. Cases that change state the
    // page reads at build time reset content and call this again.
    void build() { content = SetupPanelFactory::createAudioPageContent (panel, window.context()); }

    // Sets the main input and output buses to the same set and returns whether the processor
    // accepted the layout.
    bool setHostLayout (const C& set)
    {
        auto layout = window.processor.getBusesLayout();
        layout.inputBuses.getReference (0) = set;
        layout.outputBuses.getReference (0) = set;
        return window.processor.setBusesLayout (layout);
    }

    Audio::IOManager& io() { return window.processor.getIOManager(); }

    void setState (Audio::RealtimeParameters::MeasurementState state)
    {
        window.processor.getRealtimeParameters().measurementState.set (state);
    }

    // Returns an empty array when the strip group is missing, so size checks fail without
    // dereferencing null. Each strip holds the input selector as child 0 and the name label as
    // child 1.
    juce::Array<vantor::Layout::Section*> strips()
    {
        auto* group = content->findSection ("*/ChannelStripSection", false);
        return group != nullptr ? group->getChildren() : juce::Array<vantor::Layout::Section*>();
    }
    juce::ComboBox* selector (int strip)
    {
        return componentAt<juce::ComboBox> (strips()[strip]->getChildren()[0]);
    }
    juce::Label* nameLabel (int strip)
    {
        return componentAt<juce::Label> (strips()[strip]->getChildren()[1]);
    }
    juce::Label* busLabel()
    {
        return componentAt<juce::Label> (content->findSection ("ROUTING/Content")->getChildren()[0]);
    }
    juce::ComboBox* layoutBox()
    {
        return componentAt<juce::ComboBox> (content->findSection ("ROUTING/Content")->getChildren()[1]);
    }
    vantor::BanneretSlider* gainSlider()
    {
        return componentAt<vantor::BanneretSlider> (
            content->findSection ("Input Gain/Content")->getChildren()[0]);
    }

    // Finds the combo box item by the set's description and returns its id, or 0 when the set is
    // not offered.
    int layoutItemId (const C& set)
    {
        auto* box = layoutBox();
        for (int i = 0; i < box->getNumItems(); ++i)
            if (box->getItemText (i) == set.getDescription())
                return box->getItemId (i);
        return 0;
    }

    void pickLayout (const C& set)
    {
        layoutBox()->setSelectedId (layoutItemId (set), juce::sendNotificationSync);
    }
    void pickInput (int strip, int id) { selector (strip)->setSelectedId (id, juce::sendNotificationSync); }
    // A routing key absent from the map and one stored as false both count as not routed.
    bool routed (int input, int internal)
    {
        const auto& routing = io().getRouting();
        const auto it = routing.find (Audio::IOManager::routingKey (input, internal));
        return it != routing.end() && it->second;
    }

    SetupWindow window;
    OnePageSectionComponent panel;
    std::unique_ptr<vantor::Layout::Section> content;
    int profileLooks = 0;
};
} // namespace

TEST_F (SetupAudioPageTest, RowsInOrderWithoutDeviceRows)
{
    juce::StringArray names;
    for (auto* row : content->getChildren())
        names.add (row->getName());
    // Only the routing and gain rows appear; the page builds no device rows.
    EXPECT_EQ (names, juce::StringArray ({"ROUTING", "Input Gain"}));
    EXPECT_EQ (content->getName(), "AUDIO");
    EXPECT_EQ (busLabel()->getText(), "Stereo");
    EXPECT_EQ (layoutBox()->getText(), "Stereo");
    ASSERT_EQ (strips().size(), 2);
    // Strips are named by internal channel index.
    EXPECT_EQ (strips()[0]->getName(), "0");
    EXPECT_EQ (strips()[1]->getName(), "1");
    EXPECT_EQ (nameLabel (0)->getText(), io().getInternalLabels()[0]);
}

TEST_F (SetupAudioPageTest, StereoToFivePointOneGivesSixStripsWithEveryInput)
{
    // The host goes to 5.1 first. The first pick of stereo matches the current layout and must
    // change nothing.
    ASSERT_TRUE (setHostLayout (C::create5point1()));
    pickLayout (C::stereo()); // nothing changes: the layout is stereo already
    pickLayout (C::create5point1());
    ASSERT_EQ (io().getInternalLayout(), C::create5point1());
    ASSERT_EQ (strips().size(), 6);
    for (int s = 0; s < 6; ++s)
    {
        SCOPED_TRACE (s);
        auto* box = selector (s);
        // One 'No Input' item with id 1000 comes first, then one item per external input with id
        // input index + 1, so six inputs give seven items.
        ASSERT_EQ (box->getNumItems(), 7);
        EXPECT_EQ (box->getItemId (0), 1000);
        EXPECT_EQ (box->getItemText (0), "No Input");
        for (int k = 0; k < 6; ++k)
        {
            EXPECT_EQ (box->getItemId (k + 1), k + 1);
            EXPECT_EQ (box->getItemText (k + 1), io().getExternalLabels()[k]);
        }
        // Default routing maps external input s to internal channel s, so strip 2 selects id 3.
        EXPECT_EQ (box->getSelectedId(), s + 1); // the default routing, one to one
    }
    EXPECT_EQ (layoutBox()->getText(), C::create5point1().getDescription());
    EXPECT_EQ (busLabel()->getText(), C::create5point1().getDescription());

    // A notice that changes no channel count refreshes the strips in place.
    auto* kept = strips()[0];
    // Unrouting input 0 from channel 0 keeps six channels, so strip 0 must be the same object
    // afterwards, now showing 'No Input'.
    io().setChannelRouting (0, 0, false);
    EXPECT_EQ (strips()[0], kept);
    EXPECT_EQ (selector (0)->getSelectedId(), 1000);
}

TEST_F (SetupAudioPageTest, PickWithoutDataRoutesAtOnce)
{
    // Id 2 is external input 1. Picking it for strip 0 replaces the 0 -> 0 route instead of adding
    // to it, and with no measurement data no warning appears.
    pickInput (0, 2);
    EXPECT_TRUE (routed (1, 0));
    EXPECT_FALSE (routed (0, 0));
    EXPECT_EQ (window.warning(), nullptr);
    EXPECT_EQ (selector (0)->getSelectedId(), 2);

    // "No Input" only removes.
    pickInput (0, 1000);
    EXPECT_FALSE (routed (1, 0));
    EXPECT_FALSE (io().getInputChannelForInternalChannel (0).has_value());
    EXPECT_EQ (selector (0)->getSelectedId(), 1000);
    // Strip 1's own route is untouched by strip 0's removal.
    EXPECT_TRUE (routed (1, 1));
}

TEST_F (SetupAudioPageTest, PickWithDataAsksAndCancelOrEscapeRestores)
{
    // Both measuring and a stopped measurement count as having data; each is tried with Cancel and
    // with Escape.
    for (auto state : {Audio::RealtimeParameters::measuring, Audio::RealtimeParameters::measurementStopped})
        for (const bool viaEscape : {false, true})
        {
            SCOPED_TRACE (juce::String ((int)state) + (viaEscape ? " escape" : " cancel"));
            setState (state);
            pickInput (0, 2);
            ASSERT_NE (window.warning(), nullptr);
            // While the warning is open, the routing is still the old one.
            EXPECT_TRUE (routed (0, 0));
            EXPECT_FALSE (routed (1, 0));
            auto* button = viaEscape ? window.escapeButton() : window.warningButton ("Cancel");
            ASSERT_NE (button, nullptr);
            EXPECT_EQ (button->getButtonText(), "Cancel");
            button->onClick();
            // Answering Cancel puts the selector back to input 0, id 1.
            EXPECT_EQ (selector (0)->getSelectedId(), 1);
            EXPECT_TRUE (routed (0, 0));
            // The warning leaves asynchronously. The overlays are then cleared so the next round
            // starts with an empty placer.
            ASSERT_TRUE (testgui::pumpUntil ([&] { return window.warning() == nullptr; }));
            window.placer.removeAllOverlays();
        }
}

TEST_F (SetupAudioPageTest, OkInTheWarningApplies)
{
    setState (Audio::RealtimeParameters::measuring);
    // Strip 1 picks input 0, so OK must route 0 -> 1 and drop the default 1 -> 1.
    pickInput (1, 1);
    auto* ok = window.warningButton ("OK");
    ASSERT_NE (ok, nullptr);
    ok->onClick();
    EXPECT_TRUE (routed (0, 1));
    EXPECT_FALSE (routed (1, 1));
    EXPECT_EQ (selector (1)->getSelectedId(), 1);
}

TEST_F (SetupAudioPageTest, RefusedWarningRestores)
{
    setState (Audio::RealtimeParameters::measuring);
    // A modal dialog on top makes the placer refuse the next one.
    ASSERT_TRUE (
        window.placer.addDialog (HideableDialogPanel::createWarning ({"Warning", "busy", {}}), true));
    // With the warning refused, the pick is undone at once: the selector returns to id 1 and the
    // routing is unchanged.
    pickInput (0, 2);
    EXPECT_EQ (selector (0)->getSelectedId(), 1);
    EXPECT_TRUE (routed (0, 0));

    const auto before = io().getInternalLayout();
    // LCR must be offered, or pickLayout would pass id 0 and prove nothing.
    ASSERT_NE (layoutItemId (C::createLCR()), 0);
    pickLayout (C::createLCR());
    EXPECT_EQ (io().getInternalLayout(), before);
    EXPECT_EQ (layoutBox()->getText(), before.getDescription());
}

TEST_F (SetupAudioPageTest, TwoInputsOnOneChannelShowTheLower)
{
    // With inputs 0 and 1 both on channel 0, the selector shows the lower one. Once input 0 is
    // removed, it shows input 1, id 2.
    io().setChannelRouting (1, 0, true); // 0 -> 0 is on already
    EXPECT_EQ (selector (0)->getSelectedId(), 1);
    io().setChannelRouting (0, 0, false);
    EXPECT_EQ (selector (0)->getSelectedId(), 2);
}

TEST_F (SetupAudioPageTest, RenamingNotifiesOnlyOnChange)
{
    struct Counter : Audio::IOManager::Listener
    {
        void channelConfigurationChanged() override { ++calls; }
        int calls = 0;
    } counter;
    io().addListener (&counter);

    auto* label = nameLabel (1);
    // Setting the same text, and then the stored label, must not notify listeners.
    label->setText (label->getText(), juce::sendNotificationSync);
    label->setText (io().getInternalLabels()[1], juce::sendNotificationSync);
    EXPECT_EQ (counter.calls, 0);

    // A real change renames the channel exactly once, and the label shows the stored name.
    label->setText ("Right Main", juce::sendNotificationSync);
    EXPECT_EQ (counter.calls, 1);
    EXPECT_EQ (io().getInternalLabels()[1], "Right Main");
    EXPECT_EQ (nameLabel (1)->getText(), "Right Main");
    io().removeListener (&counter);
}

TEST_F (SetupAudioPageTest, GainReadsZeroWhileAbsentAndWritesWhenMoved)
{
    // The engine property is removed and the page rebuilt, so the slider is created without a
    // stored gain.
    auto engine = window.processor.getEngineState();
    engine.removeProperty (Keys::audioInputGainInDB(), nullptr);
    content.reset();
    build();
    auto* slider = gainSlider();
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getRange(), juce::Range<float> (-100.0f, 24.0f));
    ASSERT_EQ (slider->getNumberOfValues(), 1);
    EXPECT_EQ (slider->getValueAt (0), 0.0f);
    // Posted messages are delivered first, so any asynchronous write from setup would already have
    // happened before the check.
    ASSERT_TRUE (testgui::deliverPosted());
    EXPECT_FALSE (engine.hasProperty (Keys::audioInputGainInDB())); // setting up writes nothing

    slider->setValueAt (-6.5f, 0);
    // Moving the slider writes its value straight into the engine state.
    EXPECT_EQ (static_cast<float> (engine[Keys::audioInputGainInDB()]), -6.5f);

    engine.setProperty (Keys::audioInputGainInDB(), 3.0, nullptr);
    // A write from outside reaches the slider asynchronously, hence the pump.
    EXPECT_TRUE (testgui::pumpUntil ([&] { return slider->getValueAt (0) == 3.0f; }));
}

TEST_F (SetupAudioPageTest, LayoutPickWithAndWithoutData)
{
    // Without data, the layout pick applies at once and rebuilds three strips.
    pickLayout (C::createLCR());
    EXPECT_EQ (io().getInternalLayout(), C::createLCR());
    EXPECT_EQ (strips().size(), 3);
    EXPECT_EQ (window.warning(), nullptr);

    setState (Audio::RealtimeParameters::measurementStopped);
    // With a stopped measurement, the pick waits for the warning, and the layout stays LCR until
    // it is answered.
    pickLayout (C::create5point0());
    EXPECT_EQ (io().getInternalLayout(), C::createLCR());
    ASSERT_NE (window.warningButton ("Cancel"), nullptr);
    window.warningButton ("Cancel")->onClick();
    EXPECT_EQ (layoutBox()->getText(), C::createLCR().getDescription());
    ASSERT_TRUE (testgui::pumpUntil ([&] { return window.warning() == nullptr; }));
    window.placer.removeAllOverlays();

    // After the first warning has gone, the same pick is made again, and OK applies 5.0 with five
    // strips.
    pickLayout (C::create5point0());
    ASSERT_NE (window.warningButton ("OK"), nullptr);
    window.warningButton ("OK")->onClick();
    EXPECT_EQ (io().getInternalLayout(), C::create5point0());
    EXPECT_EQ (strips().size(), 5);
    EXPECT_EQ (layoutBox()->getText(), C::create5point0().getDescription());
}

TEST_F (SetupAudioPageTest, LayoutChangedElsewhereReselects)
{
    // A notice sent on the message thread updates the page before setInternalChannelSet returns.
    io().setInternalChannelSet (C::createLCR(), juce::sendNotification);
    EXPECT_EQ (layoutBox()->getText(), C::createLCR().getDescription());
    EXPECT_EQ (strips().size(), 3);

    // From another thread the change arrives later, on the message thread.
    std::thread other ([&] { io().setInternalChannelSet (C::create5point0(), juce::sendNotification); });
    other.join();
    EXPECT_TRUE (testgui::pumpUntil ([&] { return strips().size() == 5; }));
    EXPECT_EQ (layoutBox()->getText(), C::create5point0().getDescription());

    // Nothing reaches a page that has gone.
    content.reset();
    // Content is destroyed before a change from another thread is posted, and delivering that
    // message must not touch the page that has gone.
    std::thread last ([&] { io().setInternalChannelSet (C::stereo(), juce::sendNotification); });
    last.join();
    EXPECT_TRUE (testgui::deliverPosted());
}

TEST_F (SetupAudioPageTest, LayoutItemsFollowTheOfferedSets)
{
    auto* box = layoutBox();
    // Sets with an empty description get no item, but item ids keep the set's position plus one,
    // so sets [A, '', B] give A id 1 and B id 3.
    const auto sets = io().getAvailableChannelSets();
    int expected = 0;
    for (size_t k = 0; k < sets.size(); ++k)
        if (sets[k].getDescription().isNotEmpty())
        {
            ASSERT_LT (expected, box->getNumItems());
            EXPECT_EQ (box->getItemId (expected), (int)k + 1);
            EXPECT_EQ (box->getItemText (expected), sets[k].getDescription());
            ++expected;
        }
    EXPECT_EQ (box->getNumItems(), expected);
}
