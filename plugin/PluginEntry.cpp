#include "editor/Peer.h"
#include "panels/ReportPanelFactory.h"
#include "panels/SetupPanelFactory.h"
#include "processor/PluginProcessor.h"

// The factory the format wrappers call for every new plug-in instance. Only the file meter makes a
// processor that counts as running without a host; here the flag follows the kind of build. The
// window and its panels are linked here, above the processor, which only holds the factory.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new Audio::PluginProcessor (juce::JUCEApplicationBase::isStandaloneApp());
    processor->setEditorFactory (
        [] (Audio::PluginProcessor& p) -> juce::AudioProcessorEditor*
        { return new Peer (p, PanelMakers{SetupPanelFactory::makePanel, ReportPanelFactory::makePanel}); });
    return processor;
}
