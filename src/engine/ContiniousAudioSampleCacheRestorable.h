#pragma once

#include "engine/ContiniousAudioSampleCache.h"
#include "engine/Restorable.h"

// Stores a sample cache as the properties of a tree and rebuilds it from one.
// Stored trees are outside input: a restore refuses (with 2, the cache unchanged) a tree whose
// channel count or ring size exceeds the limits, whose counts disagree, or whose channel data is
// not exactly the announced number of samples, before anything is allocated.
class ContiniousAudioSampleCacheRestorable : public Restorable
{
public:
    static constexpr int defaultMaxChannels = 32;
    static constexpr int defaultMaxCapacity = 1 << 20;

    explicit ContiniousAudioSampleCacheRestorable (ContiniousAudioSampleCache* cacheToUse,
                                                   int maxChannels = defaultMaxChannels,
                                                   int maxCapacity = defaultMaxCapacity)
        : cache (cacheToUse), channelLimit (maxChannels), capacityLimit (maxCapacity)
    {
    }

    // 1 for an invalid tree, else 0.
    int store (juce::ValueTree tree) override;
    // 0 when done (also, unchanged, when the cached samples are empty), 1 for an invalid tree,
    // 2 when the stored data is refused.
    int restore (const juce::ValueTree& tree, juce::NotificationType notification) override;

    // "RestorableContiniousAudioSampleCache": also the type of the child tree it is stored in.
    juce::String getName() const;

    static const juce::Identifier& treeType();         // "RestorableContiniousAudioSampleCache"
    static const juce::Identifier& position();         // "POSITION"
    static const juce::Identifier& numChannels();      // "NUMCHANNELS"
    static const juce::Identifier& cacheSize();        // "CACHESIZE"
    static const juce::Identifier& numSamplesCached(); // "NUMSAMPLESCACHED"
    static juce::Identifier channelData (int channel); // "CHANNELDATA" followed by the channel index

private:
    ContiniousAudioSampleCache* cache;
    int channelLimit;
    int capacityLimit;
};
