#pragma once

#include "engine/ContiniousAudioSampleCache.h"
#include "engine/ContiniousAudioSampleCacheRestorable.h"
#include "engine/StoredBytes.h"
#include "framework/BinaryData.h"

#include <juce_data_structures/juce_data_structures.h>

#include <exception>
#include <functional>

// What the measuring units with a history have in common when they store themselves into a tree
// and restore themselves from one: the meter's state snapshot in "DATA" and the newest input
// samples in the child "RestorableContiniousAudioSampleCache".
namespace MeasuringUnitState
{

const juce::Identifier& data(); // "DATA"

// A bound for a stored meter snapshot: more than a day of history of ten channels.
constexpr std::size_t maxStateBytes = std::size_t (512) << 20;

// Writes the snapshot (through writeState, given a writer of stateSize bytes) and the cache.
// 1 when nothing was written, else 0.
int store (juce::ValueTree tree, std::uint64_t stateSize,
           const std::function<bool (vantor::BinaryData::Writer&)>& writeState,
           ContiniousAudioSampleCache& cache);

// store() for a unit's meter: its snapshot (written with writeState (writer, extra...)) and the
// cache. A meter that throws while sizing or writing its snapshot is logged and stores nothing (1).
template <typename MeterType, typename... Extra>
int storeMeter (juce::ValueTree tree, const MeterType& meter, ContiniousAudioSampleCache& cache,
                Extra... extra)
{
    try
    {
        return store (
            tree, meter.getStateSize(),
            [&meter, extra...] (vantor::BinaryData::Writer& w) { return meter.writeState (w, extra...); },
            cache);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (e.what());
        return 1;
    }
}

// The stored snapshot bytes: 1 when there are none, 2 when the text is not a well-formed
// encoding, else 0.
int readStateBytes (const juce::ValueTree& tree, juce::MemoryBlock& bytes);

// The stored cache, checked against the unit's channel count and ring size before anything is
// allocated: 0 (also for no stored cache, which leaves out empty) or 2.
int readCache (const juce::ValueTree& tree, int numChannels, int capacity, ContiniousAudioSampleCache& out);

} // namespace MeasuringUnitState
