#pragma once

#include "engine/Restorable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Audio
{

// The channel mapping: the layout of the host's input bus (external), the layout the meters
// measure (internal), a label per channel of each, and the routes that say which input channel
// feeds which internal channel. Every change is made with the processor suspended and is followed
// by a re-preparation, then the listeners are told. Message thread only, except the routing
// snapshot, which the worker reads for every block.
class IOManager : public Restorable, private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual void channelConfigurationChanged() = 0;

    protected:
        ~Listener() = default;
    };

    // key = input channel × 65536 + internal channel; the value says whether the route is on.
    using Routing = std::map<juce::int64, bool>;

    // For each internal channel, the input channel that feeds it (-1: none). Published whole after
    // every change; the worker keeps the one it took for the length of a block.
    using RoutingSnapshot = std::vector<int>;

    static constexpr int channelIndexLimit = 65536;

    static juce::int64 routingKey (int inputChannel, int internalChannel) noexcept
    {
        return static_cast<juce::int64> (inputChannel) * channelIndexLimit + internalChannel;
    }
    static int inputChannelOf (juce::int64 key) noexcept
    {
        return static_cast<int> (key / channelIndexLimit);
    }
    static int internalChannelOf (juce::int64 key) noexcept
    {
        return static_cast<int> (key % channelIndexLimit);
    }
    // Both channel indexes lie in [0, 65536).
    static bool isValidKey (juce::int64 key) noexcept
    {
        return key >= 0 && key < static_cast<juce::int64> (channelIndexLimit) * channelIndexLimit;
    }

    explicit IOManager (juce::AudioProcessor& processor);
    ~IOManager() override;

    const juce::AudioChannelSet& getInternalLayout() const noexcept { return internalLayout; }
    const juce::AudioChannelSet& getExternalLayout() const noexcept { return externalLayout; }
    const juce::StringArray& getInternalLabels() const noexcept { return internalLabels; }
    const juce::StringArray& getExternalLabels() const noexcept { return externalLabels; }
    const Routing& getRouting() const noexcept { return routing; }

    // An index without a channel is ignored.
    void setInternalLabel (int index, const juce::String& text);
    void setExternalLabels (const juce::StringArray& labels);

    void setInternalChannelSet (const juce::AudioChannelSet& layout, juce::NotificationType notification);
    // Returns false, changing nothing, when a channel index lies outside [0, 65536).
    bool setChannelRouting (int inputChannel, int internalChannel, bool enabled);

    // The input of the first route in key order that is on and feeds the internal channel.
    std::optional<int> getInputChannelForInternalChannel (int internalChannel) const;

    // The internal layouts offered to the user (every framework layout of 1 to 63 channels and the
    // two 7.x.2 layouts, without ambisonic, discrete and a few unusual layouts). Order and
    // duplicates as listed.
    std::vector<juce::AudioChannelSet> getAvailableChannelSets() const;

    // Takes the host's input layout; chooses an internal layout when none is set yet.
    void updateExternalLayout();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    int store (juce::ValueTree tree) override;
    int restore (const juce::ValueTree& tree, juce::NotificationType notification) override;

    std::shared_ptr<const RoutingSnapshot> getRoutingSnapshot() const { return std::atomic_load (&snapshot); }

    // The pure parts, usable without a processor.
    static std::vector<juce::AudioChannelSet> availableChannelSets();
    // The layout chosen for a host layout when no internal layout is set.
    static juce::AudioChannelSet chooseInternalLayoutFor (const juce::AudioChannelSet& hostLayout);
    static RoutingSnapshot makeSnapshot (const Routing& routing, int numInternalChannels);

    // A stored layout wider than any layout offered is refused rather than allocated.
    static constexpr int maxStoredChannels = 64;
    // The stored form of a layout: its channel types as an array of numbers. Reading gives the
    // empty set for anything else, for too many channels and for types beyond the first
    // maxStoredChannels discrete ones.
    static juce::var layoutToVar (const juce::AudioChannelSet& layout);
    static juce::AudioChannelSet layoutFromVar (const juce::var& v);

private:
    void handleAsyncUpdate() override;
    void tellListeners();
    void publishSnapshot();
    void resetRouting();
    template <typename Change> void changeAndReprepare (Change&& change);

    juce::AudioProcessor& processor;
    juce::AudioChannelSet internalLayout;
    juce::StringArray internalLabels;
    juce::AudioChannelSet externalLayout;
    juce::StringArray externalLabels;
    Routing routing;
    std::vector<Listener*> listeners;
    std::shared_ptr<const RoutingSnapshot> snapshot;

    JUCE_DECLARE_NON_COPYABLE (IOManager)
};

} // namespace Audio
