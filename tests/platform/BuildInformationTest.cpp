/*
 * Checks that the version text is the version, a "+" and the build id, that the build id is either
 * "local" or at least seven lowercase hex digits, and that framework, system and architecture
 * answers pass through from JUCE's SystemStats.
 */
#include "platform/BuildInformation.h"

#include <gtest/gtest.h>

using vantor::BuildInformation;

TEST (BuildInformation, VersionTextJoinsVersionAndBuildId)
{
    EXPECT_EQ (BuildInformation::getVersion(), "1.2.2");
    const auto id = BuildInformation::getBuildId();
    // Accepts either a local build or a hash-like id, and prints the id on failure.
    EXPECT_TRUE (id == "local" || (id.length() >= 7 && id.containsOnly ("0123456789abcdef"))) << id;
    EXPECT_EQ (BuildInformation::getVersionText(), "1.2.2+" + id);
}

TEST (BuildInformation, PlatformAnswersComeFromTheFramework)
{
    EXPECT_EQ (BuildInformation::getFrameworkVersion(), juce::SystemStats::getJUCEVersion());
    EXPECT_TRUE (BuildInformation::getFrameworkVersion().startsWith ("JUCE v7."));
    EXPECT_EQ (BuildInformation::getOperatingSystemName(), juce::SystemStats::getOperatingSystemName());
#if defined(__x86_64__)
    // Only x86_64 builds pin the exact name; other architectures just need a non-empty one.
    EXPECT_EQ (BuildInformation::getArchitectureName(), "x86_64");
#else
    EXPECT_TRUE (BuildInformation::getArchitectureName().isNotEmpty());
#endif
}
