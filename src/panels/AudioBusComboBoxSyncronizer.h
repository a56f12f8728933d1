#pragma once

#include "engine/IOManager.h"
#include "panels/SetupPanelFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Keeps a combo box on the engine's internal channel layout: one item per layout offered, the
// current one selected. A pick applies at once while nothing is measured and asks first otherwise;
// a layout changed anywhere else reselects. Goes with its combo box.
class AudioBusComboBoxSyncronizer : public juce::ComboBox::Listener, public Audio::IOManager::Listener
{
public:
    static void attach (const SetupPanelContext& context, juce::WeakReference<juce::Component> comboBox);

    AudioBusComboBoxSyncronizer (const SetupPanelContext& context,
                                 juce::WeakReference<juce::Component> comboBox);
    ~AudioBusComboBoxSyncronizer() override;

    void updateComboBox();
    const std::vector<juce::AudioChannelSet>& getChannelSets() const { return channelSets; }

    void comboBoxChanged (juce::ComboBox* box) override;
    // May come on any thread: the update then runs later on the message thread.
    void channelConfigurationChanged() override;

private:
    void apply (const juce::AudioChannelSet& set);
    juce::ComboBox* getComboBox() const;

    SetupPanelContext context;
    juce::WeakReference<juce::Component> comboBox;
    std::vector<juce::AudioChannelSet> channelSets;
    // Made on the message thread, so a copy taken on another thread only shares it.
    juce::WeakReference<AudioBusComboBoxSyncronizer> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioBusComboBoxSyncronizer)
    JUCE_DECLARE_NON_COPYABLE (AudioBusComboBoxSyncronizer)
};
