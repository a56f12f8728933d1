/*
 * Binds one combo box to one property of an audio device manager's set-up, the property chosen by
 * kind. rebuild lists the choices in the box and their values in itemValues in the same order,
 * then selects the current one. comboBoxChanged maps the picked index back to its value and
 * applies it, asking first while data is measured except for device type changes. The manager's
 * change messages trigger rebuild, and once releaseDeviceManager has run, the manager is no longer
 * touched.
 */
#include "panels/AudioDevicePropertyComboBoxSyncronizer.h"

#include "editor/EditorMessages.h"
#include "toolkit/ComponentOwnedObjectDeleteHelper.h"

#include <cmath>
#include <utility>

AudioDevicePropertyComboBoxSyncronizer* AudioDevicePropertyComboBoxSyncronizer::attach (
    const SetupPanelContext& context, juce::AudioDeviceManager& manager, juce::ComboBox& box, int kind)
{
    using Helper = vantor::ComponentOwnedObjectDeleteHelper<AudioDevicePropertyComboBoxSyncronizer>;

    // The synchroniser goes later than its box, and the device manager's owner may delete the
    // manager in between: let go of the manager while it is known to be alive.
    struct ReleaseManagerWhenBoxGoes : Helper::Listener
    {
        void objectWillBeDeleted (juce::Component&, AudioDevicePropertyComboBoxSyncronizer* sync) override
        {
            if (sync != nullptr)
                sync->releaseDeviceManager();
        }
    };

    // The raw pointer is taken before ownership moves to the helper, which deletes the
    // synchroniser along with the box.
    auto sync = std::make_unique<AudioDevicePropertyComboBoxSyncronizer> (context, manager, box, kind);
    auto* raw = sync.get();
    Helper::create (box, std::move (sync), true, std::make_unique<ReleaseManagerWhenBoxGoes>());
    return raw;
}

AudioDevicePropertyComboBoxSyncronizer::AudioDevicePropertyComboBoxSyncronizer (
    const SetupPanelContext& contextToUse, juce::AudioDeviceManager& manager, juce::ComboBox& box,
    int kindToUse)
    : context (contextToUse), deviceManager (&manager), comboBox (&box), kind (kindToUse)
{
    box.addListener (this);
    deviceManager->addChangeListener (this);
    // Runs the first fill through the same path as later change messages; the source is
    // deviceManager, so rebuild runs.
    changeListenerCallback (deviceManager);
}

AudioDevicePropertyComboBoxSyncronizer::~AudioDevicePropertyComboBoxSyncronizer()
{
    if (auto* box = dynamic_cast<juce::ComboBox*> (comboBox.get()))
        box->removeListener (this);
    releaseDeviceManager();
    masterReference.clear();
}

void AudioDevicePropertyComboBoxSyncronizer::releaseDeviceManager()
{
    // exchange nulls the pointer before the listener is removed, so a second call, such as the
    // destructor's after the box went, does nothing.
    if (auto* manager = std::exchange (deviceManager, nullptr))
        manager->removeChangeListener (this);
}

juce::String AudioDevicePropertyComboBoxSyncronizer::getBufferSizeText (int size, double rate)
{
    // E.g. 512 samples at 48000 Hz give 10.67 ms, shown as "10.7ms"; a rate of 0 or less shows 0
    // ms.
    const double ms = rate > 0.0 ? (double)size / rate * 1000.0 : 0.0;
    return juce::String (size) + " samples (" + juce::String (ms, 1) + "ms)";
}

juce::String AudioDevicePropertyComboBoxSyncronizer::getSampleRateText (double rate)
{
    // Rounds to the nearest whole hertz: 44099.6 becomes "44100 Hz".
    return juce::String ((juce::int64)std::llround (rate)) + " Hz";
}

void AudioDevicePropertyComboBoxSyncronizer::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != nullptr && source == deviceManager)
        rebuild();
}

void AudioDevicePropertyComboBoxSyncronizer::rebuild()
{
    if (deviceManager == nullptr)
        return;
    auto setup = deviceManager->getAudioDeviceSetup();
    if (setup.inputChannels.isZero() && !triedDefaultDevices)
    {
        // Metering needs inputs: fall back on the default devices with every input open. Only once:
        // a default device without inputs would otherwise re-initialise on every change message
        // the re-initialisation itself sends.
        triedDefaultDevices = true;
        // Asks for up to 256 input channels and no outputs, then rereads the set-up the default
        // devices gave.
        deviceManager->initialiseWithDefaultDevices (256, 0);
        setup = deviceManager->getAudioDeviceSetup();
    }

    auto* device = deviceManager->getCurrentAudioDevice();
    auto* type = deviceManager->getCurrentDeviceTypeObject();
    // Device type is the only list that can be built without an open device and its type.
    if (!((device != nullptr && type != nullptr) || kind == deviceType))
        return;

    itemValues.clear();
    juce::StringArray texts;
    juce::var current;
    switch (kind)
    {
    case deviceType:
        for (auto* t : deviceManager->getAvailableDeviceTypes())
        {
            t->scanForDevices();
            // false asks for output device names, so a type that lists none is left out.
            if (t->getDeviceNames (false).isEmpty())
                continue;
            texts.add (t->getTypeName());
            itemValues.add (t->getTypeName());
        }
        current = deviceManager->getCurrentAudioDeviceType();
        break;
    case inputDevice:
        for (const auto& name : type->getDeviceNames (true))
        {
            texts.add (name);
            itemValues.add (name);
        }
        current = setup.inputDeviceName;
        break;
    case sampleRate:
        for (auto rate : device->getAvailableSampleRates())
        {
            texts.add (getSampleRateText (rate));
            itemValues.add (rate);
        }
        current = setup.sampleRate;
        break;
    case bufferSize:
    {
        auto sizes = device->getAvailableBufferSizes();
        juce::Array<int> powersOfTwo;
        for (auto size : sizes)
            if (juce::isPowerOfTwo (size))
                powersOfTwo.add (size);
        // Only powers of two are offered when any exist: {64, 100, 128, 480} becomes {64, 128},
        // while {100, 480} is kept whole.
        if (!powersOfTwo.isEmpty())
            sizes = powersOfTwo;
        for (auto size : sizes)
        {
            texts.add (getBufferSizeText (size, setup.sampleRate));
            itemValues.add (size);
        }
        current = setup.bufferSize;
        break;
    }
    default:
        return;
    }

    auto* box = dynamic_cast<juce::ComboBox*> (comboBox.get());
    if (box == nullptr)
        return;
    box->clear (juce::dontSendNotification);
    int selected = 0;
    for (int i = 0; i < texts.size(); ++i)
    {
        box->addItem (texts[i], i + 1);
        // var equality matches the current value; with no match the ID stays 0 and nothing is
        // selected.
        if (itemValues.getReference (i) == current)
            selected = i + 1;
    }
    box->setSelectedId (selected, juce::dontSendNotification);
    // A current buffer size the list lacks, say 100 after filtering, is still shown as text.
    if (selected == 0 && kind == bufferSize && (int)current > 0)
        box->setText (getBufferSizeText ((int)current, setup.sampleRate), juce::dontSendNotification);
}

void AudioDevicePropertyComboBoxSyncronizer::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr || deviceManager == nullptr)
        return;
    // Item index, not ID: items were added in itemValues order, so index i is itemValues[i].
    const int index = box->getSelectedItemIndex();
    if (!juce::isPositiveAndBelow (index, itemValues.size()))
        return;
    const auto value = itemValues[index];

    if (kind == deviceType)
    {
        // A device type switch is applied at once, without asking even while data is measured.
        deviceManager->setCurrentAudioDeviceType (value.toString(), true);
        return;
    }

    // Only the chosen field changes; the rest of the set-up is the manager's current one.
    auto setup = deviceManager->getAudioDeviceSetup();
    if (kind == inputDevice)
        setup.inputDeviceName = value.toString();
    else if (kind == sampleRate)
        setup.sampleRate = (double)value;
    else if (kind == bufferSize)
        setup.bufferSize = (int)value;

    if (!SetupPanelFactory::hasMeasuredData (context))
    {
        applySetup (setup);
        return;
    }

    juce::WeakReference<AudioDevicePropertyComboBoxSyncronizer> weak (this);
    SetupPanelFactory::askBeforeChange (
        context, EditorMessages::audioSettingsChange,
        [weak, setup]
        {
            if (auto* s = weak.get())
                s->applySetup (setup);
        },
        [weak]
        {
            // Cancelling rebuilds the box so it shows the set-up still in force.
            if (auto* s = weak.get())
                s->rebuild();
        });
}

void AudioDevicePropertyComboBoxSyncronizer::applySetup (
    const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    // A refused set-up keeps the device as it was and says so through a change message.
    if (deviceManager != nullptr)
        deviceManager->setAudioDeviceSetup (setup, true);
}
