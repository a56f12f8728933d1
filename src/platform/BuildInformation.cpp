/*
 * Answers build and platform questions. The version is fixed, and the build id and support address
 * come from build-configuration macros with fallbacks. The operating system and framework version
 * come from juce::SystemStats, and the architecture comes from the compiler's macros or from
 * uname.
 */
#include "platform/BuildInformation.h"

#include <sys/utsname.h>

// Both come from the build configuration, for this file only, so a new commit recompiles nothing else.
#ifndef KESTRA_BUILD_ID
#define KESTRA_BUILD_ID "local"
#endif
#ifndef KESTRA_SUPPORT_ADDRESS
#define KESTRA_SUPPORT_ADDRESS ""
#endif

namespace vantor
{

juce::String BuildInformation::getVersion()
{
    return "1.2.2";
}

juce::String BuildInformation::getBuildId()
{
    const juce::String id (KESTRA_BUILD_ID);
    // A build configured with an empty id still reports "local".
    return id.isEmpty() ? juce::String ("local") : id;
}

juce::String BuildInformation::getVersionText()
{
    return getVersion() + "+" + getBuildId();
}

juce::String BuildInformation::getOperatingSystemName()
{
    return juce::SystemStats::getOperatingSystemName();
}

juce::String BuildInformation::getArchitectureName()
{
#if defined(__x86_64__) || defined(_M_X64)
    return "x86_64";
#else
    struct utsname names
    {
    };
    // uname fills the machine field, for example "aarch64" on 64-bit ARM; if the call fails, the
    // text is "unknown".
    if (::uname (&names) == 0)
        return juce::String::fromUTF8 (names.machine);
    return "unknown";
#endif
}

juce::String BuildInformation::getFrameworkVersion()
{
    return juce::SystemStats::getJUCEVersion();
}

juce::String BuildInformation::getSupportAddress()
{
    // This is empty unless the build configuration defines the macro, and SetupPanelFactory then
    // disables its web buttons.
    return KESTRA_SUPPORT_ADDRESS;
}

} // namespace vantor
