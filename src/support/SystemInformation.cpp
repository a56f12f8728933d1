/*
 * Gathers facts about the framework, system, product and host into one XML element named
 * "SystemInfo", with one attribute per fact. Host facts come in a SystemInfoHost, which current()
 * fills from the running process and a caller can also build itself. The result is wrapped at 60
 * characters with CRLF line ends. copySystemInfoToClipboard puts that text on the clipboard and
 * reads it back to judge success.
 */
#include "support/SystemInformation.h"

#include "platform/BuildInformation.h"

namespace vantor
{

SystemInfoHost SystemInfoHost::current()
{
    SystemInfoHost host;
    // A snapshot taken once; later changes to the process are not followed.
    host.standalone = juce::JUCEApplicationBase::isStandaloneApp();
    host.hostDescription = juce::PluginHostType().getHostDescription();
    host.hostPath = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
    return host;
}

juce::String collectSystemInfo (const juce::String& productName, const juce::String& productVersion,
                                const juce::String& edition, const juce::AudioProcessor* processor)
{
    return collectSystemInfo (productName, productVersion, edition, processor, SystemInfoHost::current());
}

juce::String collectSystemInfo (const juce::String& productName, const juce::String& productVersion,
                                const juce::String& edition, const juce::AudioProcessor* processor,
                                const SystemInfoHost& host)
{
    using S = juce::SystemStats;
    // Case-sensitive keys in insertion order, so the attributes come out in the order they are set
    // here.
    juce::StringPairArray values (false);
    values.set ("JuceVersion", BuildInformation::getFrameworkVersion());
    values.set ("OSType", S::getOperatingSystemName());
    values.set ("OSBuild", S::isOperatingSystem64Bit() ? "64Bit" : "32Bit");
    values.set ("CPUModel", S::getCpuModel());
    values.set ("NumCPUs", juce::String (S::getNumCpus()));
    values.set ("CPUSpeed", juce::String (S::getCpuSpeedInMegahertz()));
    values.set ("DeviceDescription", S::getDeviceDescription());
    values.set ("ProductBuild", getBuildArchitectureName());
    values.set ("ProductEdition", edition);
    values.set ("ProductName", productName);
    values.set ("ProductVersion", productVersion);
    values.set ("ProductWrapper", host.standalone ? "Standalone" : "Plugin");
    // A standalone run writes no host facts. A plug-in without a processor also leaves out
    // PluginWrapperType.
    if (!host.standalone)
    {
        if (processor != nullptr)
            values.set ("PluginWrapperType", getWrapperTypeName ((int)processor->wrapperType));
        values.set ("HostType", host.hostDescription);
        values.set ("HostPath", host.hostPath);
    }

    juce::XmlElement element ("SystemInfo");
    for (int i = 0; i < values.size(); ++i)
        element.setAttribute (values.getAllKeys()[i], values.getAllValues()[i]);

    juce::XmlElement::TextFormat format;
    // Attributes move onto further lines once a line passes 60 characters, and every break uses
    // "\r\n".
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return element.toString (format);
}

bool copySystemInfoToClipboard (const juce::String& productName, const juce::String& productVersion,
                                const juce::String& edition, const juce::AudioProcessor* processor)
{
    const auto text = collectSystemInfo (productName, productVersion, edition, processor);
    juce::SystemClipboard::copyTextToClipboard (text);
    // Success means the clipboard reads back exactly the same text. A failed copy, or another
    // program writing to the clipboard in between, gives false.
    return juce::SystemClipboard::getTextFromClipboard() == text;
}

juce::String getBuildArchitectureName()
{
    return BuildInformation::getArchitectureName();
}

juce::String getWrapperTypeName (int wrapperType)
{
    // The framework's own numbering of its wrapper types.
    static const char* const names[] = {"Undefined", "VST",        "VST3",  "AudioUnit", "AudioUnitv3",
                                        "AAX",       "Standalone", "Unity", "LV2"};
    // Any number outside the table, negative or 9 and above, gives "Undefined"; 8 gives "LV2".
    if (wrapperType < 0 || wrapperType >= (int)std::size (names))
        return names[0];
    return names[wrapperType];
}

} // namespace vantor
