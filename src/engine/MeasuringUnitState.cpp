/*
 * Stores a meter's binary state and its sample cache in a ValueTree, and reads them back. The
 * state bytes are written big-endian, encoded as text into the DATA property, and the cache goes
 * into a child tree. Each function reports a number: 0 for success, 1 for nothing to store or
 * read, 2 for stored data that cannot be used.
 */
#include "engine/MeasuringUnitState.h"

namespace MeasuringUnitState
{

const juce::Identifier& data()
{
    static const juce::Identifier id ("DATA");
    return id;
}

int store (juce::ValueTree tree, std::uint64_t stateSize,
           const std::function<bool (vantor::BinaryData::Writer&)>& writeState,
           ContiniousAudioSampleCache& cache)
{
    // A state size of 0 or above maxStateBytes is refused before the writer is created.
    if (!tree.isValid() || stateSize == 0 || stateSize > maxStateBytes)
        return 1;
    vantor::BinaryData::Writer writer (stateSize, vantor::BinaryData::bigEndian);
    // When the writer fails or writes nothing, the tree is left as it was.
    if (!writeState (writer) || writer.getPosition() == 0)
        return 1;

    tree.setProperty (data(),
                      StoredBytes::encode (writer.getData(), static_cast<std::size_t> (writer.getPosition())),
                      nullptr);
    auto child = tree.getOrCreateChildWithName (ContiniousAudioSampleCacheRestorable::treeType(), nullptr);
    ContiniousAudioSampleCacheRestorable (&cache).store (child);
    return 0;
}

int readStateBytes (const juce::ValueTree& tree, juce::MemoryBlock& bytes)
{
    const auto text = tree.getProperty (data()).toString();
    if (text.isEmpty())
        return 1;
    if (!StoredBytes::decode (text, maxStateBytes, bytes))
        return 2;
    // Bytes that decode to nothing count as absent, the same as a missing property.
    return bytes.isEmpty() ? 1 : 0;
}

int readCache (const juce::ValueTree& tree, int numChannels, int capacity, ContiniousAudioSampleCache& out)
{
    const auto child = tree.getChildWithName (ContiniousAudioSampleCacheRestorable::treeType());
    if (!child.isValid())
        return 0;
    // Channels must be the unit's own; none at all is an empty cache.
    const auto storedChannels = child.getProperty (ContiniousAudioSampleCacheRestorable::numChannels());
    // A stored count that is void or 0 is accepted. Otherwise the count must match, so a stored 2
    // for a 6-channel unit gives 2.
    if (!storedChannels.isVoid() && static_cast<int> (storedChannels) != 0 &&
        storedChannels.toString() != juce::String (numChannels))
        return 2;
    ContiniousAudioSampleCacheRestorable restorable (&out, numChannels, capacity);
    // Only a restore result of 2 is passed on; any other result counts as success.
    return restorable.restore (child, juce::dontSendNotification) == 2 ? 2 : 0;
}

} // namespace MeasuringUnitState
