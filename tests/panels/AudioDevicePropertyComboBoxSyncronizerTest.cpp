/*
 * Checks the synchroniser that keeps a combo box in step with one property of an audio device
 * manager. A fake device type gives the manager one device with a single 48 kHz rate, whatever
 * channels, rate and size it is asked to open, and default fallbacks. `attach` hands back a raw
 * pointer to a synchroniser that is deleted some time after its box. The tests therefore watch it
 * through a `WeakReference` and pump the message loop until that reference clears. The tests cover
 * the items listed for each kind, the texts for sizes and rates, the warning shown when a change
 * would hit a running measurement, and a manager deleted before its synchroniser.
 */
#include "SetupTestSupport.h"

#include "common/MessagePump.h"
#include "engine/RealtimeParameters.h"
#include "panels/AudioDevicePropertyComboBoxSyncronizer.h"
#include "toolkit/OnePageSectionComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// A device at 48 kHz that offers 256 and 480 samples and opens whatever it is asked to.
struct FakeDevice : juce::AudioIODevice
{
    FakeDevice() : juce::AudioIODevice ("Fake Device", "Fake") {}
    juce::StringArray getOutputChannelNames() override { return {"Out 1", "Out 2"}; }
    juce::StringArray getInputChannelNames() override { return {"In 1", "In 2"}; }
    juce::Array<double> getAvailableSampleRates() override { return {48000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {256, 480}; }
    int getDefaultBufferSize() override { return 256; }
    // The requested channels are recorded as given, so the active-channel getters report exactly
    // what the manager asked for.
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double rate,
                       int size) override
    {
        inputs = ins;
        outputs = outs;
        // A non-positive rate or size falls back to 48 kHz and 256 samples, so the state the tests
        // read stays known whatever the manager passes.
        sampleRate = rate > 0.0 ? rate : 48000.0;
        bufferSize = size > 0 ? size : 256;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    // The callback is told it is about to start straight away, in the caller's thread, and
    // `isPlaying` turns true as soon as a non-null callback is held.
    void start (juce::AudioIODeviceCallback* cb) override
    {
        callback = cb;
        if (cb != nullptr)
            cb->audioDeviceAboutToStart (this);
    }
    void stop() override
    {
        // `std::exchange` clears the callback before notifying it, so `isPlaying` is already false
        // inside `audioDeviceStopped` and a second `stop` notifies nobody.
        if (auto* cb = std::exchange (callback, nullptr))
            cb->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    juce::BigInteger inputs, outputs;
    double sampleRate = 48000.0;
    int bufferSize = 256;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

struct FakeType : juce::AudioIODeviceType
{
    FakeType() : juce::AudioIODeviceType ("Fake") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return {"Fake Device"}; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    // There is only one device name, so any non-null device maps to index 0.
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override { return d != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override
    {
        // Each call makes a new device, which the manager that asked for it owns.
        return new FakeDevice();
    }
};

class AudioDevicePropertyComboBoxSyncronizerTest : public ::testing::Test
{
protected:
    AudioDevicePropertyComboBoxSyncronizerTest()
    {
        // The fake type has to be registered before `initialise`, which then opens its only device
        // with two inputs and two outputs and no saved state.
        manager.addAudioDeviceType (std::make_unique<FakeType>());
        manager.initialise (2, 2, nullptr, false);
    }
    // The device is closed before the members go, so the fake is stopped and closed while the
    // manager still exists.
    ~AudioDevicePropertyComboBoxSyncronizerTest() override { manager.closeAudioDevice(); }

    // Members are destroyed in reverse order, so the manager goes before the window.
    SetupWindow window;
    juce::AudioDeviceManager manager;
};
} // namespace

TEST_F (AudioDevicePropertyComboBoxSyncronizerTest, ItemsPerKind)
{
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    struct Case
    {
        int kind;
        juce::StringArray texts;
    };
    // The expected texts show the kinds in order: device type, device name, sample rate and buffer
    // size. The rate and size texts come from the fake's single 48 kHz rate and its sizes.
    const Case cases[] = {
        {0, {"Fake"}},
        {1, {"Fake Device"}},
        {2, {"48000 Hz"}},
        {3, {"256 samples (5.3ms)"}}, // 480 is no power of two
    };
    // Weak references let the test see each synchroniser deleted without owning it; they clear to
    // null once it is gone.
    std::vector<juce::WeakReference<AudioDevicePropertyComboBoxSyncronizer>> made;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        // Each box dies at the end of its iteration, while its synchroniser may live on until
        // posted messages run.
        juce::ComboBox box;
        auto* sync = AudioDevicePropertyComboBoxSyncronizer::attach (window.context(), manager, box, c.kind);
        made.emplace_back (sync);
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i));
        EXPECT_EQ (texts, c.texts);
        // Every case lists one item, and the device's current value is that item, so id 1 must be
        // selected.
        EXPECT_EQ (box.getSelectedId(), 1);
        // One stored value per item text, so the values can be matched back to what the box shows.
        EXPECT_EQ (sync->getItemValues().size(), c.texts.size());
    }
    // The synchronisers go after their boxes.
    EXPECT_TRUE (testgui::pumpUntil ([&]
                                     { return std::all_of (made.begin(), made.end(),
                                                           [] (const auto& s) { return s == nullptr; }); }));
}

TEST_F (AudioDevicePropertyComboBoxSyncronizerTest, TextsOfSizesAndRates)
{
    // 512 / 48000 s is 10.666 ms, shown with one decimal as 10.7; 256 gives 5.333 and so 5.3.
    EXPECT_EQ (AudioDevicePropertyComboBoxSyncronizer::getBufferSizeText (512, 48000.0),
               "512 samples (10.7ms)");
    EXPECT_EQ (AudioDevicePropertyComboBoxSyncronizer::getBufferSizeText (256, 48000.0),
               "256 samples (5.3ms)");
    EXPECT_EQ (AudioDevicePropertyComboBoxSyncronizer::getSampleRateText (44100.0), "44100 Hz");
}

TEST_F (AudioDevicePropertyComboBoxSyncronizerTest, AChangeWithDataAsksFirst)
{
    juce::WeakReference<AudioDevicePropertyComboBoxSyncronizer> sync;
    {
        juce::ComboBox box;
        sync = AudioDevicePropertyComboBoxSyncronizer::attach (window.context(), manager, box, 3);
        // Marking a measurement as running is what makes a change ask for confirmation first.
        window.processor.getRealtimeParameters().measurementState.set (Audio::RealtimeParameters::measuring);
        // The box is cleared silently first, so selecting id 1 again counts as a change and sends
        // its notification synchronously.
        box.setSelectedId (0, juce::dontSendNotification);
        box.setSelectedId (1, juce::sendNotificationSync);
        auto* cancel = window.warningButton ("Cancel");
        ASSERT_NE (cancel, nullptr);
        EXPECT_NE (window.warning()->content, nullptr);
        cancel->onClick();
        // After Cancel the box is back on item 1, the size the device still runs at.
        EXPECT_EQ (box.getSelectedId(), 1);
    }
    EXPECT_TRUE (testgui::pumpUntil ([&] { return sync == nullptr; }));
}

TEST_F (AudioDevicePropertyComboBoxSyncronizerTest, AManagerGoneBeforeTheSynchroniserIsLeftAlone)
{
    // The window that owns a device manager may delete it between the box and the synchroniser,
    // which goes later; neither then nor afterwards may the synchroniser reach the manager.
    for (const bool answered : {false, true})
    {
        SCOPED_TRACE (answered ? "warning answered late" : "no warning");
        // A second manager that the test can delete mid-way, while the fixture's own manager stays
        // alive.
        auto other = std::make_unique<juce::AudioDeviceManager>();
        other->addAudioDeviceType (std::make_unique<FakeType>());
        other->initialise (2, 2, nullptr, false);
        // When a measurement runs, the selection below raises a warning that is answered only
        // after the manager is gone; otherwise no warning appears.
        window.processor.getRealtimeParameters().measurementState.set (
            answered ? Audio::RealtimeParameters::measuring : Audio::RealtimeParameters::noMeasurement);

        auto box = std::make_unique<juce::ComboBox>();
        juce::WeakReference<AudioDevicePropertyComboBoxSyncronizer> sync =
            AudioDevicePropertyComboBoxSyncronizer::attach (window.context(), *other, *box, 3);
        juce::TextButton* ok = nullptr;
        if (answered)
        {
            box->setSelectedId (0, juce::dontSendNotification);
            box->setSelectedId (1, juce::sendNotificationSync);
            ok = window.warningButton ("OK");
            ASSERT_NE (ok, nullptr);
        }

        // Box first, then manager, the order in which the owning window can tear them down, all
        // before the synchroniser's own deletion has run.
        box.reset();
        other->closeAudioDevice();
        other.reset();
        ASSERT_NE (sync, nullptr); // still waiting for its turn
        if (ok != nullptr)
            ok->onClick(); // applies to no manager
        EXPECT_TRUE (testgui::pumpUntil ([&] { return sync == nullptr; }));
        // The warning overlay is removed so the next pass starts with none.
        window.placer.removeAllOverlays();
    }
}

TEST_F (AudioDevicePropertyComboBoxSyncronizerTest, AudioPageShowsDeviceRowsWithAManager)
{
    // The context is a copy, so setting its device manager leaves the window's own context without
    // one.
    auto context = window.context();
    context.deviceManager = &manager;
    OnePageSectionComponent panel;
    auto content = SetupPanelFactory::createAudioPageContent (panel, context);
    juce::StringArray rows;
    for (auto* row : content->getChildren())
        rows.add (row->getName());
    // The device rows come before routing and gain only because the context has a manager.
    EXPECT_EQ (rows,
               juce::StringArray ({"DEVICE", "INPUT", "SAMPLERATE", "BUFFER", "ROUTING", "Input Gain"}));
    // The BUFFER section's first child wraps the combo box, and `componentAt` finds the box inside
    // it.
    auto* buffer = componentAt<juce::ComboBox> (content->findSection ("BUFFER/Content")->getChildren()[0]);
    ASSERT_NE (buffer, nullptr);
    // The fake's default of 256 samples at 48 kHz, already formatted as the buffer-size item.
    EXPECT_EQ (buffer->getText(), "256 samples (5.3ms)");
    content.reset();
    EXPECT_TRUE (testgui::deliverPosted()); // the synchronisers go after their boxes
}
