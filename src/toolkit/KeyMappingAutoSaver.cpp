/*
 * Registers as a change listener on the mapping set for its whole lifetime. Each change from that
 * set writes the set's XML into the user settings under "KeyMapping".
 */
#include "toolkit/KeyMappingAutoSaver.h"

namespace vantor
{

KeyMappingAutoSaver::KeyMappingAutoSaver (juce::KeyPressMappingSet& mappingsToWatch,
                                          juce::ApplicationProperties& propertiesToUse)
    : mappings (mappingsToWatch), properties (propertiesToUse)
{
    mappings.addChangeListener (this);
}

KeyMappingAutoSaver::~KeyMappingAutoSaver()
{
    mappings.removeChangeListener (this);
}

void KeyMappingAutoSaver::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &mappings)
        return;

    // The true argument makes the XML contain only the differences from the default mappings.
    const auto xml = mappings.createXml (true);
    // Nothing is written when there are no user settings or no XML was produced.
    if (auto* settings = properties.getUserSettings(); settings != nullptr && xml != nullptr)
        settings->setValue ("KeyMapping", xml.get());
}

} // namespace vantor
