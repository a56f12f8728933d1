/*
 * Describes channel sets: a layout is a name plus a list of long and short channel names, either
 * generated from a channel count or supplied by a derived class. Generic layouts come from a
 * process-wide cache keyed by channel count. Callers asking for the same count therefore receive
 * the same object, and this matters because layouts are compared by address.
 */
#include "framework/MultiChannelLayout.h"

#include "framework/AlgorithmExceptions.h"

#include <map>
#include <memory>
#include <mutex>

namespace vantor
{

MultiChannelLayout::MultiChannelLayout (int numChannels)
    : name (std::to_string (numChannels) + "-channel"), generic (true)
{
    // The name is built before this check, but no object with zero or fewer channels is ever
    // completed; for example, 2 gives the entries ("Channel 1", "1") and ("Channel 2", "2").
    if (numChannels <= 0)
        throw AlgorithmExceptions::InvalidArgument (nullptr, "numChannels must be greater than 0");
    channels.reserve (static_cast<size_t> (numChannels));
    for (int k = 1; k <= numChannels; ++k)
        channels.emplace_back ("Channel " + std::to_string (k), std::to_string (k));
}

// The channel list is taken as given and may be empty, as with the "empty" default layout; such
// layouts are never generic.
MultiChannelLayout::MultiChannelLayout (std::string layoutName,
                                        std::vector<ChannelDescription> channelDescriptions)
    : name (std::move (layoutName)), channels (std::move (channelDescriptions)), generic (false)
{
}

void MultiChannelLayout::checkChannelIndex (int channelIndex) const
{
    if (channelIndex < 0 || channelIndex >= getNumChannels())
        throw AlgorithmExceptions::InvalidArgument (nullptr, "invalid channelIndex");
}

const std::string& MultiChannelLayout::getChannelName (int channelIndex) const
{
    checkChannelIndex (channelIndex);
    return channels[static_cast<size_t> (channelIndex)].first;
}

const std::string& MultiChannelLayout::getChannelShortName (int channelIndex) const
{
    checkChannelIndex (channelIndex);
    return channels[static_cast<size_t> (channelIndex)].second;
}

// Negative counts pass this test and reach the constructor, which throws before anything is
// inserted into the cache.
const MultiChannelLayout& MultiChannelLayout::getGenericLayout (int numChannels)
{
    if (numChannels == 0)
        throw AlgorithmExceptions::InvalidArgument (nullptr, "numChannels must be greater than 0");

    // Two plug-in instances, or the worker and the file-measuring thread, may ask at the same time.
    static std::mutex cacheLock;
    // Each layout sits behind a unique_ptr in a map node, so a returned reference stays valid
    // while later counts are added.
    static std::map<int, std::unique_ptr<const MultiChannelLayout>> cache;

    // The lookup and the insert happen under one lock, so two threads asking for a new count still
    // get a single shared object.
    const std::lock_guard<std::mutex> lock (cacheLock);
    auto found = cache.find (numChannels);
    if (found == cache.end())
        found = cache.emplace (numChannels, std::make_unique<const MultiChannelLayout> (numChannels)).first;
    return *found->second;
}

const MultiChannelLayout& MultiChannelLayout::getDefaultLayout()
{
    static const MultiChannelLayout defaultLayout ("empty", {});
    return defaultLayout;
}

} // namespace vantor
