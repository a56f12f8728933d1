#include "processor/PluginProcessor.h"

// The factory the format wrappers call for every new plug-in instance. Only the file meter makes a
// processor that counts as running without a host; here the flag follows the kind of build.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Audio::PluginProcessor (juce::JUCEApplicationBase::isStandaloneApp());
}
