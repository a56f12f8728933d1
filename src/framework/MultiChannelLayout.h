#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vantor
{

/** How many channels a block has and what each is called. Layouts are compared by identity:
    a copy of a layout is a different layout. */
class MultiChannelLayout
{
public:
    /** Long name and short name of one channel. */
    using ChannelDescription = std::pair<std::string, std::string>;

    /** A generic layout of n channels, named e.g. "2-channel", with channels "Channel 1" / "1", ...
        Throws AlgorithmExceptions::InvalidArgument for n <= 0. */
    explicit MultiChannelLayout (int numChannels);

    MultiChannelLayout (const MultiChannelLayout& other) = default;
    MultiChannelLayout& operator= (const MultiChannelLayout& other) = default;
    MultiChannelLayout (MultiChannelLayout&& other) = default;
    MultiChannelLayout& operator= (MultiChannelLayout&& other) = default;
    virtual ~MultiChannelLayout() = default;

    const std::string& getName() const noexcept { return name; }
    int getNumChannels() const noexcept { return static_cast<int> (channels.size()); }
    /** Throw AlgorithmExceptions::InvalidArgument "invalid channelIndex" for an index outside the layout. */
    const std::string& getChannelName (int channelIndex) const;
    const std::string& getChannelShortName (int channelIndex) const;
    bool isGeneric() const noexcept { return generic; }

    /** The shared generic layout of n channels; it lives until the module is unloaded. Safe to call
        from several threads at once. */
    static const MultiChannelLayout& getGenericLayout (int numChannels);

    /** The layout named "empty" that containers point at before they get one. */
    static const MultiChannelLayout& getDefaultLayout();

protected:
    MultiChannelLayout (std::string layoutName, std::vector<ChannelDescription> channelDescriptions);

    void checkChannelIndex (int channelIndex) const;

private:
    std::string name;
    std::vector<ChannelDescription> channels;
    bool generic = false;
};

} // namespace vantor
