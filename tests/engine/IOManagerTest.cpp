/*
 * Tests IOManager, which routes a processor's input channels onto an internal layout. Its routing
 * is a set of (input, internal) keys packed into one integer, each with an on or off flag; a
 * snapshot lists the input that feeds each internal channel, or -1 for none. The tests cover key
 * packing, the default routing for each input layout, the rule for competing inputs, re-preparing
 * the processor, labels, the offered layouts, round trips of the stored form, rejection of
 * nonsensical stored data, deferred notification, and listeners that remove themselves.
 * EngineTestProcessor counts prepares and releases, so the tests can see when a change re-prepares
 * it.
 */
#include "engine/IOManager.h"
#include "EngineTestProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Audio;
using C = juce::AudioChannelSet;

namespace
{
// Counts notifications, so a test can tell which changes notify and how often.
struct CountingListener : IOManager::Listener
{
    int calls = 0;
    void channelConfigurationChanged() override { ++calls; }
};

juce::int64 key (int input, int internal)
{
    return IOManager::routingKey (input, internal);
}

// Builds an expected routing from key and flag pairs.
IOManager::Routing routes (std::initializer_list<std::pair<const juce::int64, bool>> list)
{
    return IOManager::Routing (list);
}

// Runs the message loop for up to 50 ms, so that asynchronous notifications get delivered.
void pumpMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
} // namespace

TEST (IOManager, KeysPackInputAndInternalChannel)
{
    // A key is input × 65536 + internal, e.g. (3, 2) gives 196610, and both halves unpack again.
    EXPECT_EQ (key (0, 0), 0);
    EXPECT_EQ (key (1, 0), 65536);
    EXPECT_EQ (key (3, 2), 3 * 65536 + 2);
    EXPECT_EQ (IOManager::inputChannelOf (key (7, 9)), 7);
    EXPECT_EQ (IOManager::internalChannelOf (key (7, 9)), 9);
    // Each half must fit in 16 bits, so -1 and 2^32 are invalid.
    EXPECT_TRUE (IOManager::isValidKey (key (65535, 65535)));
    EXPECT_FALSE (IOManager::isValidKey (-1));
    EXPECT_FALSE (IOManager::isValidKey (65536LL * 65536LL));
}

TEST (IOManager, StereoInputGivesAStereoInternalLayout)
{
    EngineTestProcessor processor (C::stereo());
    IOManager io (processor);
    CountingListener listener;
    io.addListener (&listener);
    // Adding the same listener twice registers it only once.
    io.addListener (&listener);

    io.updateExternalLayout();
    EXPECT_EQ (io.getInternalLayout(), C::stereo());
    EXPECT_EQ (io.getExternalLayout(), C::stereo());
    // Stereo in gives a diagonal routing: left to left and right to right.
    EXPECT_EQ (io.getRouting(), routes ({{key (0, 0), true}, {key (1, 1), true}}));
    juce::StringArray abbreviated;
    abbreviated.add (C::getAbbreviatedChannelTypeName (C::left));
    abbreviated.add (C::getAbbreviatedChannelTypeName (C::right));
    // Internal labels are abbreviated channel names, while external labels are the full names.
    EXPECT_EQ (io.getInternalLabels(), abbreviated);
    EXPECT_EQ (io.getExternalLabels(), juce::StringArray ({"Left", "Right"}));
    EXPECT_EQ (listener.calls, 1) << "told once, and a listener is held once";
    // The snapshot holds, for each internal channel, the input that feeds it.
    EXPECT_EQ (*io.getRoutingSnapshot(), (IOManager::RoutingSnapshot{0, 1}));
    io.removeListener (&listener);
}

TEST (IOManager, MonoInputGivesStereoWithTheSecondRouteOff)
{
    EngineTestProcessor processor (C::mono());
    IOManager io (processor);
    io.updateExternalLayout();
    EXPECT_EQ (io.getInternalLayout(), C::stereo());
    // A mono input leaves the second internal channel's route in place but turned off.
    EXPECT_EQ (io.getRouting(), routes ({{key (0, 0), true}, {key (1, 1), false}}));
    EXPECT_EQ (*io.getRoutingSnapshot(), (IOManager::RoutingSnapshot{0, -1}));
    // An internal channel without an enabled route has no input.
    EXPECT_EQ (io.getInputChannelForInternalChannel (1), std::nullopt);
}

TEST (IOManager, SurroundInternalLayoutWithStereoInput)
{
    EngineTestProcessor processor (C::stereo());
    IOManager io (processor);
    io.updateExternalLayout();
    io.setInternalChannelSet (C::create5point1(), juce::dontSendNotification);
    // Internal channels beyond the two inputs get diagonal routes that stay off.
    EXPECT_EQ (io.getRouting(), routes ({{key (0, 0), true},
                                         {key (1, 1), true},
                                         {key (2, 2), false},
                                         {key (3, 3), false},
                                         {key (4, 4), false},
                                         {key (5, 5), false}}));
    EXPECT_EQ (io.getInternalLabels().size(), 6);
    EXPECT_EQ (*io.getRoutingSnapshot(), (IOManager::RoutingSnapshot{0, 1, -1, -1, -1, -1}));
}

TEST (IOManager, TheLowestInputWinsAnInternalChannel)
{
    EngineTestProcessor processor (C::create5point1());
    IOManager io (processor);
    io.updateExternalLayout();
    ASSERT_EQ (io.getInternalLayout(), C::create5point1());

    // Turns off the default route to internal 0 and then enables two competing inputs; input 1
    // wins over input 3 because it is lower.
    EXPECT_TRUE (io.setChannelRouting (0, 0, false));
    EXPECT_TRUE (io.setChannelRouting (3, 0, true));
    EXPECT_TRUE (io.setChannelRouting (1, 0, true));
    EXPECT_EQ (io.getInputChannelForInternalChannel (0), 1);
    EXPECT_EQ ((*io.getRoutingSnapshot())[0], 1);
    // Input 1 feeds two internal channels now.
    EXPECT_EQ (io.getInputChannelForInternalChannel (1), 1);

    // A negative input or an internal channel of 65536 is rejected, and setChannelRouting returns
    // false.
    EXPECT_FALSE (io.setChannelRouting (-1, 0, true));
    EXPECT_FALSE (io.setChannelRouting (0, 65536, true));
}

TEST (IOManager, ChangesRePrepareOnlyAPreparedProcessor)
{
    EngineTestProcessor processor (C::stereo());
    IOManager io (processor);
    CountingListener listener;
    io.addListener (&listener);
    io.updateExternalLayout();
    ASSERT_EQ (listener.calls, 1);

    io.setChannelRouting (1, 0, true);
    // Without a rate the processor was never prepared, so a change only notifies.
    EXPECT_EQ (processor.prepares, 0) << "never prepared: no rate";
    EXPECT_EQ (listener.calls, 2);

    // Once it has a rate, each routing change releases and re-prepares once, with processing
    // suspended during the prepare and resumed afterwards.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    io.setChannelRouting (0, 1, true);
    EXPECT_EQ (processor.releases, 1);
    EXPECT_EQ (processor.prepares, 1);
    EXPECT_TRUE (processor.suspendedWhilePreparing);
    EXPECT_FALSE (processor.isSuspended()) << "processing resumes";
    EXPECT_EQ (listener.calls, 3);

    // A layout change re-prepares even without notification; the listener count changes only with
    // sendNotification.
    io.setInternalChannelSet (C::createLCR(), juce::dontSendNotification);
    EXPECT_EQ (processor.prepares, 2);
    EXPECT_EQ (listener.calls, 3);
    io.setInternalChannelSet (C::stereo(), juce::sendNotification);
    EXPECT_EQ (listener.calls, 4);

    // A suspension someone else made stays.
    processor.suspendProcessing (true);
    // A suspension set from outside survives the re-prepare.
    io.setChannelRouting (0, 0, true);
    EXPECT_TRUE (processor.isSuspended());
    processor.suspendProcessing (false);
    io.removeListener (&listener);
}

TEST (IOManager, LabelsChangeOnlyForExistingChannels)
{
    EngineTestProcessor processor (C::stereo());
    IOManager io (processor);
    io.updateExternalLayout();
    CountingListener listener;
    io.addListener (&listener);

    // A new label for an existing channel notifies once; the same label again, or an index outside
    // the layout, is ignored and does not notify.
    io.setInternalLabel (1, "Right");
    EXPECT_EQ (io.getInternalLabels()[1], "Right");
    EXPECT_EQ (listener.calls, 1);
    io.setInternalLabel (1, "Right");
    io.setInternalLabel (2, "none");
    io.setInternalLabel (-1, "none");
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (io.getInternalLabels().size(), 2);

    // Setting external labels does not notify listeners.
    io.setExternalLabels ({"a", "b"});
    EXPECT_EQ (io.getExternalLabels(), juce::StringArray ({"a", "b"}));
    EXPECT_EQ (listener.calls, 1);
    io.removeListener (&listener);
}

TEST (IOManager, OfferedLayouts)
{
    EngineTestProcessor processor (C::stereo());
    IOManager io (processor);
    // Offered layouts have no mono, no quadraphonic, no SDDS, no ambisonic or discrete sets, and
    // at least two channels.
    const auto sets = io.getAvailableChannelSets();
    const auto contains = [&sets] (const C& set)
    { return std::find (sets.begin(), sets.end(), set) != sets.end(); };

    EXPECT_FALSE (contains (C::mono()));
    EXPECT_FALSE (contains (C::quadraphonic()));
    EXPECT_FALSE (contains (C::create7point0SDDS()));
    EXPECT_FALSE (contains (C::create7point1SDDS()));
    EXPECT_TRUE (contains (C::stereo()));
    EXPECT_TRUE (contains (C::create5point1()));
    EXPECT_TRUE (contains (C::create7point1point2()));
    EXPECT_TRUE (contains (C::create7point0point2()));
    for (const auto& set : sets)
    {
        EXPECT_LT (set.getAmbisonicOrder(), 0);
        EXPECT_FALSE (set.isDiscreteLayout());
        EXPECT_GE (set.size(), 2);
    }
    // Stereo comes first, which the fallback choices below depend on.
    EXPECT_EQ (sets.front(), C::stereo());
    // The framework lists 7.0.2 and 7.1.2 among its own layouts, and they are appended once more.
    EXPECT_EQ (std::count (sets.begin(), sets.end(), C::create7point1point2()), 2);
    // Each call gives the same list in the same order.
    EXPECT_EQ (sets, io.getAvailableChannelSets());
}

TEST (IOManager, TheChoiceAmongLayoutsOfOneSizeIsStable)
{
    // The list here must hold layouts of 3, 6 and 10 channels, because firstOfSize dereferences
    // its search result.
    const auto sets = IOManager::availableChannelSets();
    // A host layout that is not offered gets the first offered layout of its size, in list order.
    const auto firstOfSize = [&sets] (int n)
    { return *std::find_if (sets.begin(), sets.end(), [n] (const C& s) { return s.size() == n; }); };
    for (int n : {3, 6, 10})
    {
        // Asking twice gives the same layout, so the choice does not depend on call order.
        const auto chosen = IOManager::chooseInternalLayoutFor (C::discreteChannels (n));
        EXPECT_EQ (chosen, firstOfSize (n)) << n;
        EXPECT_EQ (IOManager::chooseInternalLayoutFor (C::discreteChannels (n)), chosen);
    }
    EXPECT_EQ (IOManager::chooseInternalLayoutFor (C::create5point1()), C::create5point1());
    // A mono or disabled host layout falls back to stereo.
    EXPECT_EQ (IOManager::chooseInternalLayoutFor (C::mono()), C::stereo());
    EXPECT_EQ (IOManager::chooseInternalLayoutFor (C::disabled()), C::stereo());
}

TEST (IOManager, StoredFormRoundTrip)
{
    EngineTestProcessor processor (C::create5point1());
    IOManager io (processor);
    io.updateExternalLayout();
    io.setInternalChannelSet (C::stereo(), juce::dontSendNotification);
    io.setChannelRouting (4, 1, true);
    io.setInternalLabel (0, "Dialogue");

    juce::ValueTree tree ("IO");
    // Layouts and labels are stored as arrays, and the routing as a flat list of key and flag
    // pairs, so IOMap has twice as many entries as there are routes.
    EXPECT_EQ (io.store (tree), 0);
    EXPECT_TRUE (tree["Ext_Layout"].isArray());
    EXPECT_EQ (tree["Ext_Layout"].size(), 6);
    EXPECT_EQ (tree["IOMap"].size(), 2 * (int)io.getRouting().size());
    EXPECT_EQ (static_cast<juce::int64> (tree["IOMap"][0]), 0);

    EngineTestProcessor other (C::stereo());
    IOManager copy (other);
    CountingListener listener;
    copy.addListener (&listener);
    // Restoring into a manager for another processor copies every field and notifies once, without
    // preparing the processor.
    EXPECT_EQ (copy.restore (tree, juce::sendNotification), 0);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (copy.getExternalLayout(), C::create5point1());
    EXPECT_EQ (copy.getInternalLayout(), C::stereo());
    EXPECT_EQ (copy.getInternalLabels(), io.getInternalLabels());
    EXPECT_EQ (copy.getExternalLabels(), io.getExternalLabels());
    EXPECT_EQ (copy.getRouting(), io.getRouting());
    EXPECT_EQ (*copy.getRoutingSnapshot(), *io.getRoutingSnapshot());
    EXPECT_EQ (other.prepares, 0) << "restoring prepares nothing";
    copy.removeListener (&listener);
}

TEST (IOManager, StoredRoutesAndLayoutsThatMakeNoSenseAreIgnored)
{
    EngineTestProcessor processor (C::stereo());
    IOManager io (processor);

    juce::ValueTree tree ("IO");
    // A trailing key without a flag still makes a route, and that route is off: 1 becomes key (0,
    // 1) set to false.
    tree.setProperty ("IOMap", juce::Array<juce::var>{65536, true, 1}, nullptr);
    io.restore (tree, juce::dontSendNotification);
    EXPECT_EQ (io.getRouting(), routes ({{key (1, 0), true}, {key (0, 1), false}}));

    // Keys that are negative, too large, wider than 32 bits or not a number are dropped; only 2,
    // which is key (0, 2), survives.
    tree.setProperty ("IOMap",
                      juce::Array<juce::var>{-5, true, 1.0e30, true, juce::var ((juce::int64)1 << 32), true,
                                             std::numeric_limits<double>::quiet_NaN(), true, 2, true},
                      nullptr);
    juce::Array<juce::var> huge;
    for (int i = 0; i < 100; ++i)
        huge.add (1);
    // An external layout of 100 channels, an internal layout holding an invalid entry, and labels
    // that are not an array each restore as empty.
    tree.setProperty ("Ext_Layout", huge, nullptr);
    tree.setProperty ("Int_Layout", juce::Array<juce::var>{1, 1000000000}, nullptr);
    tree.setProperty ("Int_ChannelLabel", "not an array", nullptr);
    io.restore (tree, juce::dontSendNotification);
    EXPECT_EQ (io.getRouting(), routes ({{key (0, 2), true}}));
    EXPECT_EQ (io.getExternalLayout().size(), 0);
    EXPECT_EQ (io.getInternalLayout().size(), 0);
    EXPECT_TRUE (io.getInternalLabels().isEmpty());

    // A tree without an IOMap clears the routing.
    io.restore (juce::ValueTree ("empty"), juce::dontSendNotification);
    EXPECT_TRUE (io.getRouting().empty());
}

TEST (IOManager, AsynchronousRestoreTellsTheListenersLater)
{
    EngineTestProcessor processor (C::stereo());
    IOManager io (processor);
    CountingListener listener;
    io.addListener (&listener);
    // An asynchronous restore does not notify at once; the listener hears only after the message
    // loop runs.
    io.restore (juce::ValueTree ("IO"), juce::sendNotificationAsync);
    EXPECT_EQ (listener.calls, 0);
    pumpMessages();
    EXPECT_EQ (listener.calls, 1);
    io.removeListener (&listener);
}

TEST (IOManager, AListenerMayRemoveItselfWhileBeingTold)
{
    EngineTestProcessor processor (C::stereo());
    IOManager io (processor);
    struct SelfRemoving : IOManager::Listener
    {
        IOManager* manager = nullptr;
        int calls = 0;
        void channelConfigurationChanged() override
        {
            ++calls;
            manager->removeListener (this);
        }
    } first;
    CountingListener second;
    first.manager = &io;
    io.addListener (&first);
    io.addListener (&second);
    // The first listener removes itself during its callback, and the second is still told; the
    // next update reaches only the second.
    io.updateExternalLayout();
    io.updateExternalLayout();
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 2);
    io.removeListener (&second);
}
