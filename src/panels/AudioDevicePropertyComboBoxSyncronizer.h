#pragma once

#include "panels/SetupPanelFactory.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Keeps a combo box on one property of an audio device manager's set-up: 0 the device type, 1 the
// input device, 2 the sample rate, 3 the buffer size (powers of two only, when there are any). A
// change other than the device type asks first while data is measured. Goes with its combo box
// (deleted after it, on the message thread); the device manager must outlive the combo box.
class AudioDevicePropertyComboBoxSyncronizer : public juce::ComboBox::Listener, public juce::ChangeListener
{
public:
    enum Kind
    {
        deviceType = 0,
        inputDevice = 1,
        sampleRate = 2,
        bufferSize = 3
    };

    // Made and tied to the combo box; the returned pointer is for inspection only.
    static AudioDevicePropertyComboBoxSyncronizer* attach (const SetupPanelContext& context,
                                                           juce::AudioDeviceManager& deviceManager,
                                                           juce::ComboBox& comboBox, int kind);

    AudioDevicePropertyComboBoxSyncronizer (const SetupPanelContext& context,
                                            juce::AudioDeviceManager& deviceManager, juce::ComboBox& comboBox,
                                            int kind);
    ~AudioDevicePropertyComboBoxSyncronizer() override;

    // "512 samples (10.7ms)".
    static juce::String getBufferSizeText (int size, double sampleRate);
    // "48000 Hz".
    static juce::String getSampleRateText (double rate);

    const juce::Array<juce::var>& getItemValues() const { return itemValues; }

    // Stops following the device manager and never touches it again; called when the combo box
    // goes, as the manager may be deleted before the synchroniser is.
    void releaseDeviceManager();

    void comboBoxChanged (juce::ComboBox* box) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void rebuild();
    void applySetup (const juce::AudioDeviceManager::AudioDeviceSetup& setup);

    SetupPanelContext context;
    juce::AudioDeviceManager* deviceManager;
    juce::WeakReference<juce::Component> comboBox;
    int kind;
    juce::Array<juce::var> itemValues;
    bool triedDefaultDevices = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioDevicePropertyComboBoxSyncronizer)
    JUCE_DECLARE_NON_COPYABLE (AudioDevicePropertyComboBoxSyncronizer)
};
