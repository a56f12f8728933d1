/*
 * Checks the XML record that collectSystemInfo builds for standalone and plug-in hosts: the
 * declaration, CRLF line endings, line wrapping, attribute order and attribute values. A table of
 * cases drives the checks, from no processor to VST and AAX processors. A second table checks that
 * getWrapperTypeName maps each framework wrapper number to its name, and numbers outside those
 * listed to "Undefined".
 */
#include "support/SystemInformation.h"
#include "common/SilentProcessor.h"

#include <gtest/gtest.h>

using namespace vantor;

namespace
{
// The framework reads the pending wrapper type when an AudioProcessor is constructed. It is set
// just before construction and reset to Undefined right after, so processors created later in the
// process are not affected.
std::unique_ptr<SilentProcessor> processorOfType (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto p = std::make_unique<SilentProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

// Collects names in document order, so comparing against an expected array checks attribute order
// as well as presence.
juce::StringArray attributeNames (const juce::XmlElement& e)
{
    juce::StringArray names;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        names.add (e.getAttributeName (i));
    return names;
}

// Attributes that every record carries, in the expected order; host-specific ones must follow
// them.
const juce::StringArray common{"JuceVersion",    "OSType",      "OSBuild",           "CPUModel",
                               "NumCPUs",        "CPUSpeed",    "DeviceDescription", "ProductBuild",
                               "ProductEdition", "ProductName", "ProductVersion",    "ProductWrapper"};
} // namespace

TEST (SystemInformation, RecordsOfStandaloneAndPluginKeepTheirAttributeOrder)
{
    const SystemInfoHost host{false, "Reaper", "/opt/REAPER/reaper"};
    // With the standalone flag set, the host type and path are not written, so the "ignored"
    // values never appear in the record.
    const SystemInfoHost standalone{true, "ignored", "/ignored"};
    const auto vst = processorOfType (juce::AudioProcessor::wrapperType_VST);
    const auto aax = processorOfType (juce::AudioProcessor::wrapperType_AAX);

    // Each row lists the attributes expected after the common ones and the expected
    // PluginWrapperType. An empty wrapper matches a missing attribute, because getStringAttribute
    // returns an empty string for it.
    const struct
    {
        const char* name;
        SystemInfoHost host;
        const juce::AudioProcessor* processor;
        juce::StringArray extra;
        const char* wrapper;
    } table[] = {{"standalone", standalone, vst.get(), {}, ""},
                 {"plug-in, no processor", host, nullptr, {"HostType", "HostPath"}, ""},
                 {"VST 2", host, vst.get(), {"PluginWrapperType", "HostType", "HostPath"}, "VST"},
                 {"AAX", host, aax.get(), {"PluginWrapperType", "HostType", "HostPath"}, "AAX"}};

    for (const auto& row : table)
    {
        const auto text = collectSystemInfo ("KESTRA", "1.2.2+abc", "Pro", row.processor, row.host);
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << row.name;
        // Once the CRLF pairs are removed, no lone LF or CR may remain, so every line break in the
        // record is CRLF.
        EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << row.name;
        EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1) << row.name;
        // More than four lines means the long attribute list was wrapped rather than written on
        // one line.
        EXPECT_GT (juce::StringArray::fromLines (text).size(), 4) << "wrapped at 60: " << row.name;

        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr) << row.name;
        EXPECT_EQ (xml->getTagName(), "SystemInfo");
        auto expected = common;
        expected.addArray (row.extra);
        EXPECT_EQ (attributeNames (*xml), expected) << row.name;
        // ProductWrapper depends only on the host's standalone flag. The standalone row still
        // passes a VST processor and must report "Standalone".
        EXPECT_EQ (xml->getStringAttribute ("ProductWrapper"), row.host.standalone ? "Standalone" : "Plugin");
        EXPECT_EQ (xml->getStringAttribute ("PluginWrapperType"), row.wrapper) << row.name;
        EXPECT_EQ (xml->getStringAttribute ("ProductName"), "KESTRA");
        EXPECT_EQ (xml->getStringAttribute ("ProductVersion"), "1.2.2+abc");
        EXPECT_EQ (xml->getStringAttribute ("ProductEdition"), "Pro");
        EXPECT_EQ (xml->getStringAttribute ("JuceVersion"), juce::SystemStats::getJUCEVersion());
        EXPECT_EQ (xml->getStringAttribute ("OSBuild"), "64Bit");
        EXPECT_EQ (xml->getStringAttribute ("ProductBuild"), getBuildArchitectureName());
        EXPECT_EQ (xml->getStringAttribute ("HostPath"), row.host.standalone ? "" : "/opt/REAPER/reaper");
    }
}

TEST (SystemInformation, WrapperTypeNamesFollowTheFrameworksNumbers)
{
    using P = juce::AudioProcessor;
    const struct
    {
        int number;
        const char* name;
    } table[] = {{P::wrapperType_Undefined, "Undefined"},
                 {P::wrapperType_VST, "VST"},
                 {P::wrapperType_VST3, "VST3"},
                 {P::wrapperType_AudioUnit, "AudioUnit"},
                 {P::wrapperType_AudioUnitv3, "AudioUnitv3"},
                 {P::wrapperType_AAX, "AAX"},
                 {P::wrapperType_Standalone, "Standalone"},
                 {P::wrapperType_Unity, "Unity"},
                 {P::wrapperType_LV2, "LV2"},
                 {9, "Undefined"},
                 {-1, "Undefined"}};
    // The streamed number identifies which row failed.
    for (const auto& row : table)
        EXPECT_EQ (getWrapperTypeName (row.number), row.name) << row.number;
}
