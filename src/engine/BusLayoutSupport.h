#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace Audio
{

// Which bus layouts the plug-in accepts. Pure decisions, so every host and wrapper combination can
// be checked without a host.
struct BusLayoutSupport
{
    // The largest channel count offered: 2 under Premiere Pro, and under any Live version when the
    // plug-in runs as a VST 2; 10 everywhere else.
    static int maximumChannelsFor (juce::PluginHostType::HostType host,
                                   juce::AudioProcessor::WrapperType wrapper);

    // Every layout the framework lists for 1 .. maximumChannels channels, in its order, followed by
    // 7.0.2 and 7.1.2 unless the list holds them already.
    static std::vector<juce::AudioChannelSet> supportedChannelSets (int maximumChannels);

    // Input and output must carry the same layout, and that layout must be offered. A missing bus
    // counts as the disabled layout, which is never offered.
    static bool isSupported (const juce::AudioProcessor::BusesLayout& layout, int maximumChannels);
};

} // namespace Audio
