/*
 * Tests for modules that keep state. An observer hears of module state changes and destruction. A
 * master module gathers its children's state trees and stores them, base-64 encoded, in user
 * settings. A key-mapping saver stores only departures from the default mappings. A background
 * thread watches parameter bindings and calls back when a value moves into another hundredth. Each
 * storage test writes into a throwaway properties folder from TemporarySettings, and decode turns
 * a stored string back into a ValueTree so its content can be checked.
 */
#include "common/MessagePump.h"
#include "toolkit/InternalStateModul.h"
#include "toolkit/KeyMappingAutoSaver.h"
#include "toolkit/PlugParameterChangeAndNotifyThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// Settings in a file of their own under the test's home folder, removed afterwards.
struct TemporarySettings
{
    // A fresh Uuid in the folder name keeps each run apart from real settings and from other runs.
    explicit TemporarySettings (const juce::String& name)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = name;
        options.filenameSuffix = ".settings";
        options.folderName = "kestra-test-" + juce::Uuid().toString();
        properties.setStorageParameters (options);
    }
    ~TemporarySettings()
    {
        // The folder is taken from the user settings file before closeFiles releases the files;
        // then the whole folder is deleted.
        const auto folder = properties.getUserSettings()->getFile().getParentDirectory();
        properties.closeFiles();
        folder.deleteRecursively();
    }
    juce::ApplicationProperties properties;
};

struct Observer : vantor::InternalStateObserver
{
    void moduleStateChanged (const juce::String& name) override { changed.add (name); }
    void moduleBeingDestroyed (vantor::InternalStateModul&) override { ++destroyed; }
    juce::StringArray changed;
    int destroyed = 0;
};

// Reverses the master's storage format: base-64 text to bytes, then bytes to a ValueTree. The
// result is invalid when the bytes do not hold a tree.
juce::ValueTree decode (const juce::String& base64)
{
    juce::MemoryBlock block;
    block.fromBase64Encoding (base64);
    return juce::ValueTree::readFromData (block.getData(), block.getSize());
}
} // namespace

// An empty name reports the module's own name, Meter, and a given name is passed on as it is.
// Destroying the module tells the observer exactly once.
TEST (InternalStateModul, ObserversHearOfChangesAndDestruction)
{
    Observer observer;
    {
        vantor::InternalStateModul module ("Meter");
        module.observer = &observer;
        module.stateChanged ({});
        module.stateChanged ("Other");
    }
    EXPECT_EQ (observer.changed, (juce::StringArray{"Meter", "Other"}));
    EXPECT_EQ (observer.destroyed, 1);
}

TEST (InternalStateModul, TheMasterStoresTheAssembledStateUnderItsType)
{
    TemporarySettings settings ("state-modules");
    vantor::InternalStateMasterModul master ("KestraState", settings.properties);
    vantor::InternalStateModul meter ("Meter"), history ("History");
    Observer observer;
    meter.observer = &observer;

    master.state.setProperty ("version", 2, nullptr);
    master.state.appendChild (juce::ValueTree ("Extra"), nullptr);
    meter.state.setProperty ("scale", "wide", nullptr);
    meter.state.appendChild (juce::ValueTree ("Zone"), nullptr);
    history.hasState = false;
    // addChild takes over each child's observer slot, leaving it null. History, with hasState
    // false, is still stored as a child, but with no properties.
    master.addChild (&meter);
    master.addChild (&history);
    EXPECT_EQ (meter.observer, nullptr);

    // A later change of a child's state is what gets stored, with its children once.
    meter.state.setProperty ("scale", "narrow", nullptr);
    // Telling the master of the child's change makes it write the assembled tree into user
    // settings under its type name.
    master.stateChanged ("Meter");

    auto* user = settings.properties.getUserSettings();
    const auto stored = decode (user->getValue ("KestraState"));
    ASSERT_TRUE (stored.isValid());
    EXPECT_EQ (stored.getType().toString(), "KestraState");
    EXPECT_EQ ((int)stored["version"], 2);
    EXPECT_TRUE (stored.getChildWithName ("Extra").isValid());
    const auto storedMeter = stored.getChildWithName ("Meter");
    EXPECT_EQ (storedMeter["scale"].toString(), "narrow");
    // The Zone child appears once, so the child's own children are not copied twice.
    EXPECT_EQ (storedMeter.getNumChildren(), 1);
    EXPECT_EQ (stored.getChildWithName ("History").getNumProperties(), 0);
    // Three children in total: the master's own Extra plus one per module, Meter and History.
    EXPECT_EQ (stored.getNumChildren(), 3);

    // Exactly the serialised bytes, base-64 encoded.
    juce::ValueTree expected ("KestraState");
    // Building the same tree again and serialising it gives the exact bytes whose base-64 text
    // must equal the stored value.
    master.writeStateTo (expected);
    juce::MemoryOutputStream bytes;
    expected.writeToStream (bytes);
    EXPECT_EQ (user->getValue ("KestraState"), bytes.getMemoryBlock().toBase64Encoding());
}

TEST (KeyMappingAutoSaver, StoresOnlyDifferencesAndOnlyForItsSet)
{
    TemporarySettings settings ("key-mapping");
    juce::ApplicationCommandManager manager;
    juce::ApplicationCommandInfo info (3001);
    info.setInfo ("Reset", "Reset", "Measurement", 0);
    info.addDefaultKeypress ('r', juce::ModifierKeys::commandModifier);
    manager.registerCommand (info);
    auto& mappings = *manager.getKeyMappings();
    vantor::KeyMappingAutoSaver saver (mappings, settings.properties);
    auto* user = settings.properties.getUserSettings();

    juce::ChangeBroadcaster other;
    // A change message from any broadcaster other than the mappings must not cause a save.
    saver.changeListenerCallback (&other);
    EXPECT_FALSE (user->containsKey ("KeyMapping"));

    // Adding ctrl+T and then removing the default ctrl+R for command 3001 should store only these
    // two differences, each after its own change message.
    mappings.addKeyPress (3001, juce::KeyPress ('t', juce::ModifierKeys::commandModifier, 0));
    saver.changeListenerCallback (&mappings);
    mappings.removeKeyPress (juce::KeyPress ('r', juce::ModifierKeys::commandModifier, 0));
    saver.changeListenerCallback (&mappings);

    const auto xml = user->getXmlValue ("KeyMapping");
    ASSERT_NE (xml, nullptr);
    juce::StringArray entries;
    for (auto* e : xml->getChildIterator())
        entries.add (e->getTagName() + " " + e->getStringAttribute ("key"));
    EXPECT_EQ (entries, (juce::StringArray{"MAPPING ctrl + T", "UNMAPPING ctrl + R"}));
}

TEST (PlugParameterChangeAndNotifyThread, OneNotificationPerHundredthCrossed)
{
    using Thread = vantor::PlugParameterChangeAndNotifyThread;
    Thread thread (5);
    std::vector<Thread::Binding::Ptr> bindings;
    std::vector<int> notified (2, 0);
    for (int i = 0; i < 2; ++i)
    {
        // A binding with no parameter reads cachedValue instead; both start at 0.5.
        bindings.push_back (new Thread::Binding (nullptr));
        bindings.back()->useCachedValue = true;
        bindings.back()->cachedValue = 0.5f;
        bindings.back()->onChange = [&notified, i] { ++notified[(size_t)i]; };
        thread.addBinding (bindings.back());
    }
    // addBinding marks the binding as watched, and stopThread clears the mark again.
    EXPECT_TRUE (bindings[0]->watched);
    thread.startThread();

    // Within the same hundredth: nothing, for either binding.
    bindings[1]->cachedValue = 0.509f;
    // 0.509 stays in the same hundredth as 0.5, so no callback may arrive while the loop is
    // pumped.
    testgui::pumpFor (60);
    EXPECT_EQ (notified, (std::vector<int>{0, 0}));

    // The second binding crosses a hundredth, the first stays: only the second is told.
    bindings[1]->cachedValue = 0.52f;
    // Callbacks arrive through the message loop, so it is pumped until the second binding has been
    // told once, giving up after 2000.
    EXPECT_TRUE (testgui::pumpUntil ([&] { return notified[1] == 1; }, 2000));
    // A little more pumping shows that no repeat call and no call for the first binding follow.
    testgui::pumpFor (30);
    EXPECT_EQ (notified, (std::vector<int>{0, 1}));

    thread.stopThread (1000);
    EXPECT_FALSE (bindings[0]->watched);
}
