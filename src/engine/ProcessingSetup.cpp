/*
 * Builds the setup from the host's rate, block size and channel set, narrowing the rate to float
 * and mapping each channel type, in the set's order, to one of three kinds, so index i holds the
 * kind of internal channel i.
 */
#include "engine/ProcessingSetup.h"

namespace Audio
{

ProcessingSetup::ProcessingSetup (double rate, int maximumBlockSize, const juce::AudioChannelSet& channels)
    : sampleRate (static_cast<float> (rate)), blockSize (maximumBlockSize)
{
    const auto types = channels.getChannelTypes();
    channelKinds.reserve (static_cast<std::size_t> (types.size()));
    for (const auto type : types)
        channelKinds.push_back (getChannelKind (type));
}

int ProcessingSetup::getChannelKind (juce::AudioChannelSet::ChannelType type) noexcept
{
    switch (type)
    {
    case juce::AudioChannelSet::left:
    case juce::AudioChannelSet::right:
    case juce::AudioChannelSet::centre:
        return front;
    case juce::AudioChannelSet::LFE:
    case juce::AudioChannelSet::LFE2:
        return lfe;
    // Surrounds and every unlisted type, unknown ones included, count as surround.
    default:
        return surround;
    }
}

} // namespace Audio
