#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{

// Keeps the user's keyboard shortcuts: whenever the watched mapping set changes, its differences
// from the default mappings are written into the user settings under "KeyMapping". Message thread
// only; the set and the settings must outlive the saver.
class KeyMappingAutoSaver : public juce::ChangeListener
{
public:
    KeyMappingAutoSaver (juce::KeyPressMappingSet& mappingsToWatch,
                         juce::ApplicationProperties& propertiesToUse);
    ~KeyMappingAutoSaver() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::KeyPressMappingSet& mappings;
    juce::ApplicationProperties& properties;

    JUCE_DECLARE_NON_COPYABLE (KeyMappingAutoSaver)
};

} // namespace vantor
