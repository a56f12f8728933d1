/*
 * Saves a prepared meter as a binary record and rebuilds it from one. A StateSnapshot gathers the
 * prepare parameters from the stored parameter map, the child meter's state size (and its bytes
 * when capturing), the grid start and the expected input position. Its write and read handle the
 * same fields in the same order. getStateSize builds a snapshot without capturing, just to measure
 * it, while writeState captures one and moves the writer back on failure. restoreState reads a
 * record, releases the meter and prepares it again with the caller's layout, restores the child,
 * and then puts back the grid start and the expected start.
 */
#include "metering/LoudnessMeterWithHistory.h"

#include "framework/AlgorithmExceptions.h"

#include <stdexcept>

namespace vantor::Metering
{

// Snapshot ----------------------------------------------------------------------------------------

LoudnessMeterWithHistory::StateSnapshot::StateSnapshot (const LoudnessMeterWithHistory& owner, bool capture,
                                                        ProgressChangeCallback* progressCallback)
    : callback (progressCallback), valid (capture)
{
    // An unprepared meter has no stored parameters: the lookups throw MissingRequiredParameter.
    const ParameterMap& parameters = owner.getStoredParameters();
    sampleRate = parameters.get (LoudnessMeterWithHistory::sampleRate(), &owner);
    hopSize = parameters.get (LoudnessMeterWithHistory::hopSize(), &owner);
    numHopsPerBlock = parameters.get (LoudnessMeterWithHistory::numHopsPerBlock(), &owner);
    maxInputBlockSize = parameters.get (LoudnessMeterWithHistory::maxInputBlockSize(), &owner);
    absoluteGatingThresholdInLUFS =
        parameters.get (LoudnessMeterWithHistory::absoluteGatingThresholdInLUFS(), &owner);
    relativeGatingThresholdInLU =
        parameters.get (LoudnessMeterWithHistory::relativeGatingThresholdInLU(), &owner);
    resultResolutionInDecimalPlaces =
        parameters.get (LoudnessMeterWithHistory::resultResolutionInDecimalPlaces(), &owner);
    kFilterDisabled = parameters.get (LoudnessMeterWithHistory::disableKFilter(), &owner);

    // The child's size is asked for even without capture, so getSize gives the full record size
    // when only measuring.
    childStateSize = owner.meter.getStateSize();
    converterStartTimeInSamples = owner.converter.getStartTimeInSamples();
    awaitingFirstInput = owner.awaitingFirstInput;
    expectedStart = owner.expectedStart;

    if (capture)
    {
        childState.resize (childStateSize);
        // The child's progress reaches the caller through childCallback, which shares this
        // snapshot's progress value.
        ChildProgressChangeCallback childCallback (callback, progress, 0.5f);
        // A failed child write marks the snapshot invalid, so write refuses it later.
        if (!owner.meter.writeState (childState, &childCallback))
            valid = false;
    }
}

bool LoudnessMeterWithHistory::StateSnapshot::write (BinaryData::Writer& writer) const
{
    // This refuses a snapshot built without capture or with a failed capture, and one whose child
    // bytes differ from the size reported by getSize.
    if (!valid || childState.getSize() != childStateSize)
        return false;
    // The field order must match read exactly. The unsigned counts go out as int32, and the &&
    // chain stops at the first write that fails.
    const bool written =
        writer.write (sampleRate) && writer.write (std::int32_t (hopSize)) &&
        writer.write (std::int32_t (numHopsPerBlock)) && writer.write (std::int32_t (maxInputBlockSize)) &&
        writer.write (absoluteGatingThresholdInLUFS) && writer.write (relativeGatingThresholdInLU) &&
        writer.write (std::int32_t (resultResolutionInDecimalPlaces)) && writer.write (kFilterDisabled) &&
        writer.writeBlock (childState) && writer.write (converterStartTimeInSamples) &&
        writer.write (awaitingFirstInput) && writer.write (expectedStart);
    if (!written)
        return false;
    // Progress reaches 1 only after every field is written.
    progress = 1.0f;
    if (callback != nullptr)
        callback->progressChanged (progress);
    return true;
}

bool LoudnessMeterWithHistory::StateSnapshot::read (std::uint16_t, BinaryData::Reader& reader)
{
    // These signed temporaries mirror the int32 fields of write; the unsigned members are set from
    // them only once every read has succeeded.
    std::int32_t hop = 0, hops = 0, maxBlock = 0, decimals = 0;
    if (!reader.read (sampleRate) || !reader.read (hop) || !reader.read (hops) || !reader.read (maxBlock) ||
        !reader.read (absoluteGatingThresholdInLUFS) || !reader.read (relativeGatingThresholdInLU) ||
        !reader.read (decimals) || !reader.read (kFilterDisabled))
        return false;
    // readBlock refuses a child state longer than the rest of the body.
    if (!reader.readBlock (childState))
        return false;
    // The size comes from the bytes actually read, so getSize and write agree for a snapshot that
    // was read in.
    childStateSize = childState.getSize();
    if (!reader.read (converterStartTimeInSamples) || !reader.read (awaitingFirstInput) ||
        !reader.read (expectedStart))
        return false;
    hopSize = std::uint32_t (hop);
    numHopsPerBlock = std::uint32_t (hops);
    maxInputBlockSize = std::uint32_t (maxBlock);
    resultResolutionInDecimalPlaces = std::uint32_t (decimals);
    return true;
}

// Meter -------------------------------------------------------------------------------------------

std::uint64_t LoudnessMeterWithHistory::getStateSize() const
{
    // A snapshot without capture asks only for sizes; the serialised size includes the object
    // header.
    const StateSnapshot snapshot (*this, false, nullptr);
    return BinaryData::getSerialisedSize (snapshot);
}

bool LoudnessMeterWithHistory::writeState (BinaryData::Writer& writer, ProgressChangeCallback* callback) const
{
    const StateSnapshot snapshot (*this, true, callback);
    // The start is remembered so that a failed write leaves the writer's position unchanged.
    const auto start = writer.getPosition();
    if (!writer.writeObject (snapshot))
    {
        writer.setPosition (start);
        return false;
    }
    return true;
}

bool LoudnessMeterWithHistory::restoreState (BinaryData::Reader reader, const SurroundChannelLayout& layout,
                                             ProgressChangeCallback* callback)
{
    // Progress moves in quarters: 0.25 before reading, 0.5 after reading, 0.75 after prepare, and
    // the child's restore covers the rest.
    float progress = 0.0f;
    auto step = [&]
    {
        progress += 0.25f;
        if (callback != nullptr)
            callback->progressChanged (progress);
    };

    step();
    StateSnapshot snapshot;
    // Returning before release leaves the meter untouched when the record cannot be read.
    if (!reader.readObject (snapshot))
        return false;
    step();

    // Release drops the old state before the snapshot's parameters are applied; exceptions thrown
    // by prepare pass through to the caller.
    release();
    ParameterMap parameters;
    parameters.set (sampleRate(), snapshot.sampleRate);
    parameters.set (channelLayout(), cref (layout));
    parameters.set (hopSize(), snapshot.hopSize);
    parameters.set (numHopsPerBlock(), snapshot.numHopsPerBlock);
    parameters.set (maxInputBlockSize(), snapshot.maxInputBlockSize);
    parameters.set (absoluteGatingThresholdInLUFS(), snapshot.absoluteGatingThresholdInLUFS);
    parameters.set (relativeGatingThresholdInLU(), snapshot.relativeGatingThresholdInLU);
    parameters.set (resultResolutionInDecimalPlaces(), snapshot.resultResolutionInDecimalPlaces);
    parameters.set (disableKFilter(), snapshot.kFilterDisabled);
    prepare (parameters, true);
    step();

    BinaryData::Reader childReader (snapshot.childState.getData(), snapshot.childState.getSize(),
                                    snapshot.childState.getByteOrderMode());
    ChildProgressChangeCallback childCallback (callback, progress, 0.25f);
    const bool restored = meter.restoreState (childReader, &childCallback);
    // This runs even when the restore fails, so cached answers for the gated results are never
    // reused after the child may have changed.
    childChanged();
    if (!restored)
        return false;

    // Only the start time comes from the record; the sample rate and hop size stay as prepare set
    // them.
    converter.setup (converter.getSampleRate(), converter.getHopSize(), snapshot.converterStartTimeInSamples);
    awaitingFirstInput = snapshot.awaitingFirstInput;
    // The pending skip and the child's next hop follow from the expected start as for any start time;
    // also when it equals the 0 left by the reset, since the grid need not start there.
    try
    {
        moveStartOfNextInput (snapshot.expectedStart, true);
    }
    catch (const std::invalid_argument&)
    {
        // A saved expected start with no 32-bit hop index leaves the meter prepared but reports
        // failure.
        return false;
    }
    return true;
}

} // namespace vantor::Metering
