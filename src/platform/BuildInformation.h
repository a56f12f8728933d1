#pragma once

#include <juce_core/juce_core.h>

namespace vantor
{

// What this build is and where it runs: one answer for the About box, the setup page, the system
// information and the report.
class BuildInformation
{
public:
    // "1.2.2"
    static juce::String getVersion();

    // The short commit id the build was configured from, "local" outside a checkout.
    static juce::String getBuildId();

    // "1.2.2+<build id>"
    static juce::String getVersionText();

    // The operating system's name as the framework reports it.
    static juce::String getOperatingSystemName();

    // "x86_64" on 64-bit x86, the machine's name elsewhere.
    static juce::String getArchitectureName();

    // The framework's version text, e.g. "JUCE v7.0.5".
    static juce::String getFrameworkVersion();

    // The maker's web address set when the build was configured (KESTRA_SUPPORT_ADDRESS), else empty.
    static juce::String getSupportAddress();
};

} // namespace vantor
