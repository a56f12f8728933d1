/*
 * Decides which bus layouts the plug-in offers from the host and wrapper alone. maximumChannelsFor
 * picks a channel ceiling, supportedChannelSets expands it into the framework's layouts plus two
 * height layouts, and isSupported checks a requested layout against that list.
 */
#include "engine/BusLayoutSupport.h"

#include <algorithm>

namespace Audio
{

int BusLayoutSupport::maximumChannelsFor (juce::PluginHostType::HostType host,
                                          juce::AudioProcessor::WrapperType wrapper)
{
    using H = juce::PluginHostType;
    // Premiere Pro gets stereo under every wrapper.
    if (host == H::AdobePremierePro)
        return 2;

    // All the named Live versions and the generic Live entry are treated alike; only the VST
    // wrapper is capped, so Live with any other wrapper falls through to 10.
    const bool isLive = host == H::AbletonLive6 || host == H::AbletonLive7 || host == H::AbletonLive8 ||
                        host == H::AbletonLive9 || host == H::AbletonLive10 || host == H::AbletonLive11 ||
                        host == H::AbletonLiveGeneric;
    if (isLive && wrapper == juce::AudioProcessor::wrapperType_VST)
        return 2;

    return 10;
}

std::vector<juce::AudioChannelSet> BusLayoutSupport::supportedChannelSets (int maximumChannels)
{
    std::vector<juce::AudioChannelSet> sets;
    // Counts start at 1, so a maximum of 0 or less lists no framework layouts at all.
    for (int n = 1; n <= maximumChannels; ++n)
        for (const auto& set : juce::AudioChannelSet::channelSetsWithNumberOfChannels (n))
            sets.push_back (set);

    using C = juce::AudioChannelSet;
    const auto appendIfMissing = [&sets] (const juce::AudioChannelSet& set)
    {
        // The linear search keeps the list free of duplicates when the framework's own lists
        // already hold the set.
        if (std::find (sets.begin(), sets.end(), set) == sets.end())
            sets.push_back (set);
    };
    // The two height layouts are appended whatever the maximum, so a maximum of 2 still accepts
    // these 9- and 10-channel sets.
    appendIfMissing (C::channelSetWithChannels ({C::left, C::right, C::centre, C::leftSurroundSide,
                                                 C::rightSurroundSide, C::leftSurroundRear,
                                                 C::rightSurroundRear, C::topSideLeft, C::topSideRight}));
    appendIfMissing (C::channelSetWithChannels ({C::left, C::right, C::centre, C::LFE, C::leftSurroundSide,
                                                 C::rightSurroundSide, C::leftSurroundRear,
                                                 C::rightSurroundRear, C::topSideLeft, C::topSideRight}));
    return sets;
}

bool BusLayoutSupport::isSupported (const juce::AudioProcessor::BusesLayout& layout, int maximumChannels)
{
    const auto input = layout.getMainInputChannelSet();
    // Comparing input with output rejects layouts such as mono in, stereo out; a disabled input
    // equals a disabled output, which is why disabled is tested separately.
    if (input != layout.getMainOutputChannelSet() || input.isDisabled())
        return false;

    const auto sets = supportedChannelSets (maximumChannels);
    return std::find (sets.begin(), sets.end(), input) != sets.end();
}

} // namespace Audio
