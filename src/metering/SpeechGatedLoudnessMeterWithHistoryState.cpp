/*
 * Serialises and restores the speech-gated meter with history. A StateSnapshot gathers the stored
 * prepare parameters, the two child meters' states and the runtime fields (speech history,
 * converter start time, block counters), and writes or reads them in one fixed field order.
 * getStateSize and writeState both build a snapshot from the live meter; getStateSize does not
 * capture the children's bytes, because it needs only their sizes. restoreState reads a snapshot
 * and prepares the meter afresh from its parameters plus the caller's layout and classifier
 * factory. It then restores the children from the captured blocks and puts back the runtime
 * fields, reporting progress in fixed fractions per stage.
 */
#include "metering/SpeechGatedLoudnessMeterWithHistory.h"

#include "framework/AlgorithmExceptions.h"

#include <stdexcept>

namespace vantor::Metering
{

namespace
{
using Meter = SpeechGatedLoudnessMeterWithHistory;

// An entry of the speech history: its block index and its flag.
constexpr std::uint64_t historyEntrySize = 5;
} // namespace

// Snapshot ----------------------------------------------------------------------------------------

Meter::StateSnapshot::StateSnapshot (ProgressChangeCallback* progressCallback) : callback (progressCallback)
{
}

// Copies everything needed to rebuild the meter. With capture false the child states are only
// sized, not written, which is all getSize needs. valid starts as capture and drops if either
// child fails to write, so write then refuses the snapshot.
Meter::StateSnapshot::StateSnapshot (const Meter& owner, bool capture,
                                     ProgressChangeCallback* progressCallback)
    : stepCount (6), callback (progressCallback), valid (capture)
{
    // An unprepared meter has no stored parameters: the lookups throw MissingRequiredParameter.
    const ParameterMap& parameters = owner.getStoredParameters();
    sampleRate = parameters.get (Meter::sampleRate(), &owner);
    speechChannelMask = parameters.get (Meter::speechChannelMask(), &owner);
    maxInputBlockSize = parameters.get (Meter::maxInputBlockSize(), &owner);
    absoluteGatingThresholdInLUFS = parameters.get (Meter::absoluteGatingThresholdInLUFS(), &owner);
    resultResolutionInDecimalPlaces = parameters.get (Meter::resultResolutionInDecimalPlaces(), &owner);
    kFilterDisabled = parameters.get (Meter::disableKFilter(), &owner);
    speechClassifierDisabled = parameters.get (Meter::disableSpeechClassifier(), &owner);

    // The child sizes are recorded even without capture, because getSize adds them.
    integratedStateSize = owner.integratedMeter.getStateSize();
    rangeStateSize = owner.rangeMeter.getStateSize();

    processed = owner.hasProcessed();
    awaitingFirstInput = owner.awaitingFirstInput;
    converterStartTimeInSamples = owner.converter.getStartTimeInSamples();
    expectedStart = owner.expectedStart;
    speechHistory = owner.speechHistory;
    // Only the copy's modified ranges are cleared, so a restored meter starts with none pending;
    // the owner's own history is untouched.
    speechHistory.resetModifiedRange();
    speechHistory.resetContinuousModifiedRange();
    // Kept apart from the history because read rebuilds the history entry by entry, which moves
    // its next index; restoreState applies this stored value afterwards.
    historyNextIndex = owner.speechHistory.getNextIndex();
    classifiedBlocks = owner.classifiedBlocks;
    speechBlocks = owner.speechBlocks;

    // The first of stepCount equal progress steps; each child write then reports within a further
    // sixth.
    step();
    if (capture)
    {
        integratedState.resize (integratedStateSize);
        ChildProgressChangeCallback integratedCallback (callback, progress, 1.0f / 6.0f);
        if (!owner.integratedMeter.writeState (integratedState, &integratedCallback))
            valid = false;
        rangeState.resize (rangeStateSize);
        ChildProgressChangeCallback rangeCallback (callback, progress, 1.0f / 6.0f);
        if (!owner.rangeMeter.writeState (rangeState, &rangeCallback))
            valid = false;
    }
}

void Meter::StateSnapshot::step() const
{
    progress += 1.0f / static_cast<float> (stepCount);
    if (callback != nullptr)
        callback->progressChanged (progress);
}

// Mirrors write field for field. The channel mask packs into one byte per eight channels, rounded
// up (6 channels give 1 byte, 9 give 2). Each history entry adds historyEntrySize bytes, and the
// children count at their reported sizes.
std::uint64_t Meter::StateSnapshot::getSize() const
{
    return 84 + (speechChannelMask.size() + 7) / 8 + integratedStateSize + rangeStateSize +
           historyEntrySize * speechHistory.size();
}

// Refuses a snapshot taken without capture, or one whose child buffers differ from their recorded
// sizes, so no truncated state goes out. Fields are written in exactly the order read takes them;
// the unsigned counts are cast to int32 for a fixed width, and each history flag goes out as one
// byte.
bool Meter::StateSnapshot::write (BinaryData::Writer& writer) const
{
    if (!valid || integratedState.getSize() != integratedStateSize || rangeState.getSize() != rangeStateSize)
        return false;
    if (!writer.write (sampleRate))
        return false;
    if (!writer.writeBits (speechChannelMask) || !writer.write (std::int32_t (maxInputBlockSize)) ||
        !writer.write (absoluteGatingThresholdInLUFS) ||
        !writer.write (std::int32_t (resultResolutionInDecimalPlaces)) || !writer.write (kFilterDisabled) ||
        !writer.write (speechClassifierDisabled) || !writer.writeBlock (integratedState))
        return false;
    step();
    if (!writer.writeBlock (rangeState))
        return false;
    step();

    bool written = writer.write (processed) && writer.write (awaitingFirstInput) &&
                   writer.write (converterStartTimeInSamples) && writer.write (expectedStart) &&
                   writer.writeSize (speechHistory.size());
    // The loop stops at the first failed write.
    for (auto entry = speechHistory.begin(); written && entry != speechHistory.end(); ++entry)
        written = writer.write (std::int32_t (entry->timeIndex)) &&
                  writer.write (std::uint8_t (entry->value ? 1 : 0));
    written = written && writer.write (std::int32_t (historyNextIndex)) && writer.write (classifiedBlocks) &&
              writer.write (speechBlocks);
    if (!written)
        return false;
    step();
    return true;
}

// The version argument is not used. Every field is read in write's order, and the child sizes are
// taken from the blocks actually read.
bool Meter::StateSnapshot::read (std::uint16_t, BinaryData::Reader& reader)
{
    std::int32_t maxBlock = 0, decimals = 0;
    if (!reader.read (sampleRate) || !reader.readBits (speechChannelMask) || !reader.read (maxBlock) ||
        !reader.read (absoluteGatingThresholdInLUFS) || !reader.read (decimals) ||
        !reader.read (kFilterDisabled) || !reader.read (speechClassifierDisabled) ||
        !reader.readBlock (integratedState))
        return false;
    maxInputBlockSize = std::uint32_t (maxBlock);
    resultResolutionInDecimalPlaces = std::uint32_t (decimals);
    integratedStateSize = integratedState.getSize();
    step();
    if (!reader.readBlock (rangeState))
        return false;
    rangeStateSize = rangeState.getSize();
    step();
    if (!reader.read (processed) || !reader.read (awaitingFirstInput) ||
        !reader.read (converterStartTimeInSamples) || !reader.read (expectedStart))
        return false;

    // A count beyond what the bytes can hold is corrupt: refused before anything is built.
    std::uint64_t numEntries = 0;
    if (!reader.readSize (numEntries) || numEntries > reader.getNumBytesRemaining() / historyEntrySize)
        return false;
    speechHistory.clear();
    try
    {
        // Each entry first moves the history's next index to its own index, so entries land at
        // their stored indices even with gaps between them. Afterwards the next index sits one
        // past the last entry, not at the stored value.
        for (std::uint64_t i = 0; i < numEntries; ++i)
        {
            std::int32_t index = 0;
            std::uint8_t flag = 0;
            if (!reader.read (index) || !reader.read (flag))
                return false;
            speechHistory.setNextIndex (index);
            speechHistory.write (flag != 0);
        }
    }
    catch (const std::overflow_error&)
    {
        return false; // an entry at the last possible index leaves no next index
    }
    // Clearing the ranges after the rebuild leaves none of the restored entries reported as
    // modified.
    speechHistory.resetModifiedRange();
    speechHistory.resetContinuousModifiedRange();
    if (!reader.read (historyNextIndex) || !reader.read (classifiedBlocks) || !reader.read (speechBlocks))
        return false;
    step();
    return true;
}

// Meter -------------------------------------------------------------------------------------------

std::uint64_t Meter::getStateSize() const
{
    // Built without capturing the child states. Their sizes alone are enough, so asking for the
    // size does not serialise the children.
    const StateSnapshot snapshot (*this, false, nullptr);
    return BinaryData::getSerialisedSize (snapshot);
}

bool Meter::writeState (BinaryData::Writer& writer, ProgressChangeCallback* callback) const
{
    const StateSnapshot snapshot (*this, true, callback);
    // On failure the writer goes back to where the object began, so a later write starts there
    // instead of after a partial object.
    const auto start = writer.getPosition();
    if (!writer.writeObject (snapshot))
    {
        writer.setPosition (start);
        return false;
    }
    return true;
}

// The layout and classifier factory are not part of the stored state, so the caller supplies them.
// Exceptions from prepare are not caught here. A false return after prepare can leave the meter
// prepared but only partly restored.
bool Meter::restoreState (BinaryData::Reader reader, const SurroundChannelLayout& layout,
                          SpeechClassifierFactory factory, ProgressChangeCallback* callback)
{
    float progress = 0.0f;
    auto step = [&] (float amount)
    {
        progress += amount;
        if (callback != nullptr)
            callback->progressChanged (progress);
    };

    step (1.0f / 3.0f);
    ChildProgressChangeCallback readCallback (callback, progress, 1.0f / 3.0f);
    // Constructed with the child callback only, so its step calls report within the reading stage.
    StateSnapshot snapshot (&readCallback);
    if (!reader.readObject (snapshot))
        return false;

    ParameterMap parameters;
    parameters.set (sampleRate(), snapshot.sampleRate);
    parameters.set (channelLayout(), cref (layout));
    parameters.set (speechChannelMask(), snapshot.speechChannelMask);
    parameters.set (classifierFactory(), factory);
    parameters.set (maxInputBlockSize(), snapshot.maxInputBlockSize);
    parameters.set (absoluteGatingThresholdInLUFS(), snapshot.absoluteGatingThresholdInLUFS);
    parameters.set (resultResolutionInDecimalPlaces(), snapshot.resultResolutionInDecimalPlaces);
    parameters.set (disableKFilter(), snapshot.kFilterDisabled);
    parameters.set (disableSpeechClassifier(), snapshot.speechClassifierDisabled);
    // Prepared with reset, so the children and runtime fields start empty; the following steps
    // then overwrite them from the snapshot.
    prepare (parameters, true);
    step (1.0f / 12.0f);

    // Each child reads from its own reader over its captured block, keeping the byte order that
    // block was stored with.
    BinaryData::Reader integratedReader (snapshot.integratedState.getData(),
                                         snapshot.integratedState.getSize(),
                                         snapshot.integratedState.getByteOrderMode());
    ChildProgressChangeCallback integratedCallback (callback, progress, 1.0f / 12.0f);
    if (!integratedMeter.restoreState (integratedReader, &integratedCallback))
        return false;
    const BinaryData::Reader rangeReader (snapshot.rangeState.getData(), snapshot.rangeState.getSize(),
                                          snapshot.rangeState.getByteOrderMode());
    ChildProgressChangeCallback rangeCallback (callback, progress, 1.0f / 12.0f);
    if (!rangeMeter.restoreState (rangeReader, speechLayout, &rangeCallback))
        return false;

    // Only the converter's start time comes from the snapshot; the sample rate and hop stay as
    // prepare set them.
    converter.setup (converter.getSampleRate(), converter.getHopSize(), snapshot.converterStartTimeInSamples);
    speechHistory = snapshot.speechHistory;
    // Needed because the snapshot's rebuilt history ends one past its last entry, not at the
    // stored next index.
    speechHistory.setNextIndex (snapshot.historyNextIndex);
    step (1.0f / 12.0f);

    awaitingFirstInput = snapshot.awaitingFirstInput;
    setProcessed (snapshot.processed);
    // The stream restarts where it stood when it was stored; a start time that has no block index
    // leaves nothing to measure on.
    if (!setParameter (startTimeOfNextInputInSamples().getName(), any (snapshot.expectedStart)).success())
        return false;
    classifiedBlocks = snapshot.classifiedBlocks;
    speechBlocks = snapshot.speechBlocks;
    flush();
    return true;
}

} // namespace vantor::Metering
