/*
 * Keeps the host's input layout (external), the internal layout the engine runs on, per-channel
 * labels and a routing table from an (input, internal) key to on or off. Routing changes run
 * inside changeAndReprepare, which suspends processing around the change and prepares the
 * processor again. Changes publish an immutable snapshot, one input channel per internal channel,
 * through an atomic shared_ptr, so a reader taking the pointer gets one complete table. store and
 * restore write and read all of it as tree properties, and restore drops layouts and keys out of
 * range. Listeners are told directly or through the async updater.
 */
#include "engine/IOManager.h"

#include <algorithm>
#include <cmath>

namespace Audio
{

namespace
{
const juce::Identifier extLayoutKey ("Ext_Layout");
const juce::Identifier extLabelsKey ("Ext_ChannelLabel");
const juce::Identifier intLayoutKey ("Int_Layout");
const juce::Identifier intLabelsKey ("Int_ChannelLabel");
const juce::Identifier ioMapKey ("IOMap");

// A stored number as a 64-bit integer; a number beyond that range (or not finite) gives -1, which
// every caller refuses.
juce::int64 storedInteger (const juce::var& v)
{
    if (v.isDouble())
    {
        const double d = static_cast<double> (v);
        // 9e18 lies just below the int64 maximum, about 9.22e18, so the cast cannot overflow.
        return std::isfinite (d) && std::abs (d) < 9.0e18 ? static_cast<juce::int64> (d) : -1;
    }
    return static_cast<juce::int64> (v);
}

juce::StringArray labelsFromVar (const juce::var& v)
{
    juce::StringArray labels;
    // Anything but an array gives no labels.
    if (const auto* a = v.getArray())
        for (const auto& element : *a)
            labels.add (element.toString());
    return labels;
}

juce::StringArray fullNames (const juce::AudioChannelSet& layout)
{
    juce::StringArray names;
    for (auto type : layout.getChannelTypes())
        names.add (juce::AudioChannelSet::getChannelTypeName (type));
    return names;
}
} // namespace

juce::var IOManager::layoutToVar (const juce::AudioChannelSet& layout)
{
    // Channel types are stored as integers; layoutFromVar reads them back.
    juce::Array<juce::var> types;
    for (auto type : layout.getChannelTypes())
        types.add (static_cast<int> (type));
    return types;
}

juce::AudioChannelSet IOManager::layoutFromVar (const juce::var& v)
{
    const auto* a = v.getArray();
    // A non-array or more than maxStoredChannels entries gives the empty set.
    if (a == nullptr || a->size() > maxStoredChannels)
        return {};

    juce::Array<juce::AudioChannelSet::ChannelType> types;
    for (const auto& element : *a)
    {
        const auto type = storedInteger (element);
        // Types beyond the named ones and the first discrete channels would only make the
        // channel set's bit field huge.
        if (type < 1 || type >= juce::AudioChannelSet::discreteChannel0 + maxStoredChannels)
            return {};
        types.add (static_cast<juce::AudioChannelSet::ChannelType> (type));
    }
    return juce::AudioChannelSet::channelSetWithChannels (types);
}

IOManager::IOManager (juce::AudioProcessor& p) : processor (p)
{
    // Published here so a snapshot exists before any change; with an empty layout it is an empty
    // table.
    publishSnapshot();
}

IOManager::~IOManager()
{
    // Cancelled so no queued handleAsyncUpdate runs on a destroyed manager.
    cancelPendingUpdate();
}

void IOManager::setInternalLabel (int index, const juce::String& text)
{
    // An index out of range or an unchanged text changes nothing and tells no listeners.
    if (!juce::isPositiveAndBelow (index, internalLabels.size()) || internalLabels[index] == text)
        return;
    internalLabels.set (index, text);
    tellListeners();
}

void IOManager::setExternalLabels (const juce::StringArray& labels)
{
    // Listeners are not told; the labels are stored with the rest.
    externalLabels = labels;
}

template <typename Change> void IOManager::changeAndReprepare (Change&& change)
{
    // The host hands over no block while the mapping changes; a suspension that was already in
    // place is left to whoever made it.
    const bool wasSuspended = processor.isSuspended();
    processor.suspendProcessing (true);

    change();
    // Published before prepareToPlay runs.
    publishSnapshot();

    const double rate = processor.getSampleRate();
    // A rate of 0 means the processor was never prepared, so it is not prepared here.
    if (rate > 0.0)
    {
        processor.releaseResources();
        processor.prepareToPlay (rate, processor.getBlockSize());
    }

    if (!wasSuspended)
        processor.suspendProcessing (false);
}

void IOManager::resetRouting()
{
    internalLabels.clear();
    routing.clear();

    const int a = internalLayout.size();
    const int b = externalLayout.size();
    for (auto type : internalLayout.getChannelTypes())
        internalLabels.add (juce::AudioChannelSet::getAbbreviatedChannelTypeName (type));

    // Routes each channel to its own index. With internal 6 and external 2, (0,0) and (1,1) are on
    // and (2,2) to (5,5) are off.
    for (int i = 0; i < std::max (a, b); ++i)
        routing[routingKey (i, i)] = i < a && i < b;
}

void IOManager::setInternalChannelSet (const juce::AudioChannelSet& layout,
                                       juce::NotificationType notification)
{
    changeAndReprepare (
        [&]
        {
            internalLayout = layout;
            resetRouting();
        });
    if (notification == juce::sendNotification)
        tellListeners();
}

bool IOManager::setChannelRouting (int inputChannel, int internalChannel, bool enabled)
{
    // Both indexes must lie in [0, channelIndexLimit) to form a key; otherwise nothing changes and
    // false is returned.
    if (!juce::isPositiveAndBelow (inputChannel, channelIndexLimit) ||
        !juce::isPositiveAndBelow (internalChannel, channelIndexLimit))
        return false;

    changeAndReprepare ([&] { routing[routingKey (inputChannel, internalChannel)] = enabled; });
    tellListeners();
    return true;
}

std::optional<int> IOManager::getInputChannelForInternalChannel (int internalChannel) const
{
    // Walks the keys in ascending order and returns the first enabled route's input channel;
    // nullopt when none is on.
    for (const auto& [key, on] : routing)
        if (on && internalChannelOf (key) == internalChannel)
            return inputChannelOf (key);
    return std::nullopt;
}

IOManager::RoutingSnapshot IOManager::makeSnapshot (const Routing& routing, int numInternalChannels)
{
    // -1 marks an internal channel with no input.
    RoutingSnapshot inputs (static_cast<std::size_t> (std::max (0, numInternalChannels)), -1);
    // Keys ascend by input channel first, so the first route met for an internal channel is the
    // one with the lowest input channel.
    for (const auto& [key, on] : routing)
    {
        const int internal = internalChannelOf (key);
        // Routes to internal channels beyond the layout are left out of the table.
        if (on && internal < numInternalChannels && inputs[(std::size_t)internal] < 0)
            inputs[(std::size_t)internal] = inputChannelOf (key);
    }
    return inputs;
}

void IOManager::publishSnapshot()
{
    // The atomic store lets a concurrent reader see either the old table or the new one, never
    // half of each.
    std::atomic_store (&snapshot, std::shared_ptr<const RoutingSnapshot> (std::make_shared<RoutingSnapshot> (
                                      makeSnapshot (routing, internalLayout.size()))));
}

std::vector<juce::AudioChannelSet> IOManager::availableChannelSets()
{
    using C = juce::AudioChannelSet;
    std::vector<C> sets;
    // Starts from every built-in set of 1 to 63 channels.
    for (int n = 1; n <= 63; ++n)
        for (const auto& set : C::channelSetsWithNumberOfChannels (n))
            sets.push_back (C::channelSetWithChannels (set.getChannelTypes()));

    // Adds two 9- and 10-channel layouts with a top side pair.
    sets.push_back (C::channelSetWithChannels ({C::left, C::right, C::centre, C::leftSurroundSide,
                                                C::rightSurroundSide, C::leftSurroundRear,
                                                C::rightSurroundRear, C::topSideLeft, C::topSideRight}));
    sets.push_back (C::channelSetWithChannels ({C::left, C::right, C::centre, C::LFE, C::leftSurroundSide,
                                                C::rightSurroundSide, C::leftSurroundRear,
                                                C::rightSurroundRear, C::topSideLeft, C::topSideRight}));

    const std::vector<C> excluded{
        C::channelSetWithChannels ({C::centre}),
        C::channelSetWithChannels (
            {C::left, C::right, C::centre, C::leftSurround, C::rightSurround, C::leftCentre, C::rightCentre}),
        C::channelSetWithChannels ({C::left, C::right, C::centre, C::LFE, C::leftSurround, C::rightSurround,
                                    C::leftCentre, C::rightCentre}),
        C::channelSetWithChannels ({C::left, C::right, C::leftSurround, C::rightSurround}),
        C::channelSetWithChannels ({C::left, C::right, C::centre, C::leftSurroundRear, C::rightSurroundRear}),
        C::channelSetWithChannels (
            {C::left, C::right, C::centre, C::centreSurround, C::leftSurroundRear, C::rightSurroundRear}),
        C::channelSetWithChannels ({C::left, C::right, C::centre, C::leftSurround, C::rightSurround,
                                    C::centreSurround, C::wideLeft, C::wideRight}),
    };

    // Ambisonic sets, discrete sets and the excluded list are removed.
    sets.erase (std::remove_if (sets.begin(), sets.end(),
                                [&] (const C& set)
                                {
                                    return set.getAmbisonicOrder() >= 0 || set.isDiscreteLayout() ||
                                           std::find (excluded.begin(), excluded.end(), set) !=
                                               excluded.end();
                                }),
                sets.end());
    return sets;
}

std::vector<juce::AudioChannelSet> IOManager::getAvailableChannelSets() const
{
    // Built once and copied on each call.
    static const auto sets = availableChannelSets();
    return sets;
}

juce::AudioChannelSet IOManager::chooseInternalLayoutFor (const juce::AudioChannelSet& hostLayout)
{
    static const auto sets = availableChannelSets();
    if (std::find (sets.begin(), sets.end(), hostLayout) != sets.end())
        return hostLayout;

    // Stable, so the choice among layouts of equal size is always the same.
    auto bySize = sets;
    std::stable_sort (bySize.begin(), bySize.end(),
                      [] (const juce::AudioChannelSet& a, const juce::AudioChannelSet& b)
                      { return a.size() < b.size(); });
    // A layout not in the list falls back to the first listed layout of the same size. Failing
    // that, it gets the smallest one, or stereo when the list is empty.
    for (const auto& set : bySize)
        if (set.size() == hostLayout.size())
            return set;
    return bySize.empty() ? juce::AudioChannelSet::stereo() : bySize.front();
}

void IOManager::updateExternalLayout()
{
    // Without an input bus nothing changes and no one is told.
    if (processor.getBusCount (true) == 0)
        return;
    const auto* bus = processor.getBus (true, 0);
    if (bus == nullptr)
        return;

    const auto hostLayout = bus->getCurrentLayout();
    // Labels are replaced only when the host layout changes, so labels set through
    // setExternalLabels survive an unchanged layout.
    if (hostLayout != externalLayout)
        externalLabels = fullNames (hostLayout);
    externalLayout = hostLayout;

    // Only the first time; without notification here, since listeners are told below.
    if (internalLayout.size() == 0)
        setInternalChannelSet (chooseInternalLayoutFor (hostLayout), juce::dontSendNotification);

    // When the host has no more channels than the internal layout, routes from inputs at or beyond
    // the internal size are switched off.
    if (externalLayout.size() <= internalLayout.size())
        for (auto& [key, on] : routing)
            if (inputChannelOf (key) >= internalLayout.size())
                on = false;

    publishSnapshot();
    tellListeners();
}

void IOManager::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void IOManager::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void IOManager::tellListeners()
{
    // From a copy: a listener may remove itself or others while it is told; one removed meanwhile is
    // not called any more.
    const auto toTell = listeners;
    for (auto* l : toTell)
        if (std::find (listeners.begin(), listeners.end(), l) != listeners.end())
            l->channelConfigurationChanged();
}

void IOManager::handleAsyncUpdate()
{
    tellListeners();
}

int IOManager::store (juce::ValueTree tree)
{
    tree.setProperty (extLayoutKey, layoutToVar (externalLayout), nullptr);
    tree.setProperty (extLabelsKey, juce::var (externalLabels), nullptr);
    tree.setProperty (intLayoutKey, layoutToVar (internalLayout), nullptr);
    tree.setProperty (intLabelsKey, juce::var (internalLabels), nullptr);

    // Stored as a flat list of key, flag, key, flag, in ascending key order.
    juce::Array<juce::var> map;
    for (const auto& [key, on] : routing)
    {
        map.add (juce::var (key));
        map.add (juce::var (on));
    }
    tree.setProperty (ioMapKey, map, nullptr);
    return 0;
}

int IOManager::restore (const juce::ValueTree& tree, juce::NotificationType notification)
{
    // An unreadable layout restores as the empty set. Restore neither suspends nor prepares the
    // processor again.
    externalLayout = layoutFromVar (tree[extLayoutKey]);
    externalLabels = labelsFromVar (tree[extLabelsKey]);
    internalLayout = layoutFromVar (tree[intLayoutKey]);
    internalLabels = labelsFromVar (tree[intLabelsKey]);

    routing.clear();
    if (const auto* map = tree[ioMapKey].getArray())
    {
        // Reads pairs. A trailing key without a flag restores as off, and a repeated key keeps the
        // last flag.
        for (int i = 0; i < map->size(); i += 2)
        {
            const auto key = storedInteger (map->getReference (i));
            // A key outside the two 16-bit channel indexes names no route.
            if (!isValidKey (key))
                continue;
            routing[key] = i + 1 < map->size() && static_cast<bool> (map->getReference (i + 1));
        }
    }

    publishSnapshot();
    // Listeners are told through the async updater only for sendNotificationAsync; any other type,
    // including dontSendNotification, tells them directly.
    if (notification == juce::sendNotificationAsync)
        triggerAsyncUpdate();
    else
        tellListeners();
    return 0;
}

} // namespace Audio
