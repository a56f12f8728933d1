/*
 * Serialises a true-peak meter's state and restores it. A StateSnapshot copies the meter's
 * parameters, counters, over list and per-channel records, then writes them in a fixed order;
 * getSize counts the same bytes and read takes them back in that order. restoreState reads a
 * snapshot and checks it with fits against the layout's channel count. Only when both succeed does
 * it prepare the meter with the stored parameters and assign the state, so a failed read or check
 * leaves the meter as it was. Record vectors go out as sized sequences, and the three optional
 * ones carry a presence flag.
 */
#include "metering/TruePeakMeterWithHistory.h"

#include "metering/SingleChannelTruePeakMeter.h"

#include <cstdint>
#include <limits>

namespace vantor::Metering
{

namespace
{
using TruePeak = TruePeakMeterWithHistory::TruePeak;
using TruePeaks = TruePeakMeterWithHistory::TruePeaks;
using BinaryData::Reader;
using BinaryData::Writer;

// Each record is written as channel index, true peak and reserved field, and readSequence is given
// this per-record size, so it must equal the bytes of those three fields.
constexpr std::uint64_t recordSize = 12;
constexpr std::uint64_t sizeFieldSize = BinaryData::getSerialisedSizeOfSizeField();
/** Block index and the size field of its overs. */
constexpr std::uint64_t minEntrySize = 4 + sizeFieldSize;
/** Every field but the over entries and the three optional vectors. */
constexpr std::uint64_t fixedFieldsSize = 4 + 4 + 4 + 4 + 8 + 1 + 8 + 4 + 4 + 4 + 4 + sizeFieldSize + 4;

// A record sequence takes its size field plus 12 bytes per record, e.g. three records take
// sizeFieldSize + 36.
std::uint64_t recordsSize (const TruePeaks& records)
{
    return sizeFieldSize + recordSize * records.size();
}

// One byte for the presence flag, plus the records only when they are present.
std::uint64_t optionalRecordsSize (const optional<TruePeaks>& records)
{
    return 1 + (records.has_value() ? recordsSize (*records) : 0);
}

// The field order here and in readRecords must be the same, and recordsSize must count exactly
// what this writes.
bool writeRecords (Writer& writer, const TruePeaks& records)
{
    return BinaryData::writeSequence (writer, records,
                                      [] (Writer& w, const TruePeak& record) {
                                          return w.write (record.channelIndex) && w.write (record.truePeak) &&
                                                 w.write (record.reserved);
                                      });
}

bool readRecords (Reader& reader, TruePeaks& records)
{
    return BinaryData::readSequence (reader, records, recordSize,
                                     [] (Reader& r, TruePeak& record) {
                                         return r.read (record.channelIndex) && r.read (record.truePeak) &&
                                                r.read (record.reserved);
                                     });
}

bool writeOptionalRecords (Writer& writer, const optional<TruePeaks>& records)
{
    return BinaryData::writeOptional (writer, records.has_value(),
                                      [&records] (Writer& w) { return writeRecords (w, *records); });
}

// The records are read into a local and assigned only on success, so a sequence that fails
// part-way leaves records as they were; an absent flag empties them.
bool readOptionalRecords (Reader& reader, optional<TruePeaks>& records)
{
    return BinaryData::readOptional (
        reader,
        [&records] (Reader& r)
        {
            TruePeaks read;
            if (!readRecords (r, read))
                return false;
            records = std::move (read);
            return true;
        },
        [&records] { records.reset(); });
}

/** One record per channel, the c-th for channel c. */
bool isPerChannel (const optional<TruePeaks>& records, int numChannels)
{
    if (!records.has_value())
        return true;
    // Two channels need exactly two records with indices 0 and 1 in that order; {1, 0} or a third
    // record fails, while absent records pass for any count.
    if (records->size() != static_cast<std::size_t> (numChannels))
        return false;
    for (std::size_t c = 0; c < records->size(); ++c)
        if ((*records)[c].channelIndex != static_cast<std::int32_t> (c))
            return false;
    return true;
}

/** Channels of the layout, each at most once, in ascending order. */
bool namesChannelsInOrder (const TruePeaks& records, int numChannels)
{
    // Starting below every valid index lets the first record name channel 0; an empty list passes.
    std::int32_t previous = -1;
    for (const auto& record : records)
    {
        // Rejects duplicates, descending order and indices beyond the layout: with 3 channels {0,
        // 2} passes, {2, 2} and {0, 3} fail, and a negative index fails at once.
        if (record.channelIndex <= previous || record.channelIndex >= numChannels)
            return false;
        previous = record.channelIndex;
    }
    return true;
}
} // namespace

// Snapshot ------------------------------------------------------------------------------------------

TruePeakMeterWithHistory::StateSnapshot::StateSnapshot (const TruePeakMeterWithHistory& meter)
    : sampleRate (meter.getParameter (TruePeakMeterWithHistory::sampleRate())),
      maxInputBlockSize (
          static_cast<std::int32_t> (meter.getParameter (TruePeakMeterWithHistory::maxInputBlockSize()))),
      internalBlockSize (
          static_cast<std::int32_t> (meter.getParameter (TruePeakMeterWithHistory::internalBlockSize()))),
      thresholdInDb (meter.getParameter (TruePeakMeterWithHistory::truePeakThresholdInDb())),
      converterStartTimeInSamples (meter.converter.getStartTimeInSamples()),
      awaitingFirstInput (meter.awaitingFirstInput), expectedStart (meter.expectedStart),
      nextBlockIndex (meter.nextBlockIndex), pendingSkip (meter.pendingSkip),
      firstWarmUpCount (meter.firstWarmUpCount), secondWarmUpCount (meter.secondWarmUpCount),
      overs (meter.overList), latestBlockPeaks (meter.latestBlockPeaks),
      latestBlockOvers (meter.latestBlockOvers), maxima (meter.maxima)
{
    // The copied list's modified ranges are cleared, so the snapshot carries none of the live
    // list's change tracking.
    overs.resetModifiedRange();
    overs.resetContinuousModifiedRange();
}

std::uint64_t TruePeakMeterWithHistory::StateSnapshot::getSize() const
{
    // Mirrors write: the fixed header and counts, then 4 bytes of time index plus the records for
    // each over entry, then the three optional vectors.
    std::uint64_t size = fixedFieldsSize;
    for (const auto& entry : overs)
        size += 4 + recordsSize (entry.value);
    return size + optionalRecordsSize (latestBlockPeaks) + optionalRecordsSize (latestBlockOvers) +
           optionalRecordsSize (maxima);
}

bool TruePeakMeterWithHistory::StateSnapshot::write (Writer& writer) const
{
    // read expects exactly this header order; expectedStart goes out as its unsigned bit pattern
    // and comes back by the reverse cast, negative values included.
    const bool headerWritten =
        writer.write (sampleRate) && writer.write (maxInputBlockSize) && writer.write (internalBlockSize) &&
        writer.write (thresholdInDb) && writer.write (converterStartTimeInSamples) &&
        writer.write (awaitingFirstInput) && writer.write (static_cast<std::uint64_t> (expectedStart)) &&
        writer.write (nextBlockIndex) && writer.write (pendingSkip) && writer.write (firstWarmUpCount) &&
        writer.write (secondWarmUpCount);
    if (!headerWritten)
        return false;

    const bool oversWritten =
        BinaryData::writeSequence (writer, overs,
                                   [] (Writer& w, const OverList::Entry& entry)
                                   { return w.write (entry.timeIndex) && writeRecords (w, entry.value); });
    // Stops at the first failed write, leaving what was written so far; writeState rewinds the
    // position in that case.
    return oversWritten && writer.write (overs.getNextIndex()) &&
           writeOptionalRecords (writer, latestBlockPeaks) &&
           writeOptionalRecords (writer, latestBlockOvers) && writeOptionalRecords (writer, maxima);
}

// The version argument is ignored: the same layout is read for every version.
bool TruePeakMeterWithHistory::StateSnapshot::read (std::uint16_t, Reader& reader)
{
    std::uint64_t expectedStartBits = 0;
    const bool headerRead =
        reader.read (sampleRate) && reader.read (maxInputBlockSize) && reader.read (internalBlockSize) &&
        reader.read (thresholdInDb) && reader.read (converterStartTimeInSamples) &&
        reader.read (awaitingFirstInput) && reader.read (expectedStartBits) && reader.read (nextBlockIndex) &&
        reader.read (pendingSkip) && reader.read (firstWarmUpCount) && reader.read (secondWarmUpCount);
    if (!headerRead)
        return false;
    expectedStart = static_cast<std::int64_t> (expectedStartBits);

    // The count is checked against the bytes left before anything is built from it.
    std::uint64_t numEntries = 0;
    // Each entry needs at least minEntrySize bytes (its index and its records' size field), so a
    // count above remaining / minEntrySize cannot fit and is refused before the list is cleared.
    if (!reader.readSize (numEntries) || numEntries > reader.getNumBytesRemaining() / minEntrySize)
        return false;
    overs.clear();
    for (std::uint64_t e = 0; e < numEntries; ++e)
    {
        std::int32_t index = 0;
        TruePeaks records;
        // The meter never files a block at the last index: the next one would not exist.
        if (!reader.read (index) || index == std::numeric_limits<std::int32_t>::max() ||
            !readRecords (reader, records))
            return false;
        // Later entries of a repeated index win, and the list stays in index order.
        overs.setNextIndex (index);
        // The list is positioned at the entry's index so write files the records there; the stored
        // next index read afterwards overrides wherever these writes leave it.
        overs.write (std::move (records));
    }

    std::int32_t listNextIndex = 0;
    if (!reader.read (listNextIndex))
        return false;
    overs.setNextIndex (listNextIndex);
    // Reset after the rebuild, so the entries just filed do not count as modified.
    overs.resetModifiedRange();
    overs.resetContinuousModifiedRange();

    return readOptionalRecords (reader, latestBlockPeaks) && readOptionalRecords (reader, latestBlockOvers) &&
           readOptionalRecords (reader, maxima);
}

bool TruePeakMeterWithHistory::StateSnapshot::fits (int numChannels) const
{
    // Counters the meter cannot have made would cut blocks at positions outside the input.
    const std::int32_t latency =
        48 / SingleChannelTruePeakMeter::ratioForSampleRate (TruePeakMeter::toWholeHertz (sampleRate));
    // Example: if the ratio for the rate is 4, latency is 12 and each warm-up count must lie in 0
    // to 12; pendingSkip may range from 0 to internalBlockSize inclusive.
    if (pendingSkip < 0 || pendingSkip > internalBlockSize || firstWarmUpCount < 0 ||
        firstWarmUpCount > latency || secondWarmUpCount < 0 || secondWarmUpCount > latency)
        return false;

    // Peaks and maxima are dense, one per channel in channel order; block overs and each over
    // entry are sparse but ascending and within the layout.
    if (!isPerChannel (latestBlockPeaks, numChannels) || !isPerChannel (maxima, numChannels))
        return false;
    if (latestBlockOvers.has_value() && !namesChannelsInOrder (*latestBlockOvers, numChannels))
        return false;
    for (const auto& entry : overs)
        if (!namesChannelsInOrder (entry.value, numChannels))
            return false;
    return true;
}

// Meter ---------------------------------------------------------------------------------------------

std::uint64_t TruePeakMeterWithHistory::getStateSize() const
{
    // Builds a throwaway snapshot of the current state just to measure it, so the result holds for
    // the state at the time of the call.
    return BinaryData::getSerialisedSize (StateSnapshot (*this));
}

bool TruePeakMeterWithHistory::writeState (Writer& writer) const
{
    const StateSnapshot snapshot (*this);
    // The start is remembered so a failed write can rewind the writer, and later writes then
    // overwrite the partial bytes.
    const auto start = writer.getPosition();
    if (!writer.writeObject (snapshot))
    {
        writer.setPosition (start);
        return false;
    }
    return true;
}

bool TruePeakMeterWithHistory::restoreState (Reader reader, const MultiChannelLayout& layout)
{
    // The snapshot is filled and checked before anything in the meter changes; either failure
    // returns false with the meter untouched.
    StateSnapshot snapshot;
    if (!reader.readObject (snapshot))
        return false;
    // Records of other channels than the layout's would be taken for channels the meter does not
    // have, and the maxima are updated by position.
    if (!snapshot.fits (layout.getNumChannels()))
        return false;

    ParameterMap parameters;
    parameters.set (sampleRate(), snapshot.sampleRate);
    parameters.set (maxInputBlockSize(), static_cast<unsigned int> (snapshot.maxInputBlockSize));
    parameters.set (channelLayout(), LayoutReference (layout));
    parameters.set (internalBlockSize(), static_cast<unsigned int> (snapshot.internalBlockSize));
    parameters.set (truePeakThresholdInDb(), snapshot.thresholdInDb);
    // prepare runs before the assignments below, so any values it sets for these members are
    // replaced by the snapshot's.
    prepare (parameters, true);

    // Keeps the rate and hop size that prepare just gave the converter and restores only its start
    // time.
    converter.setup (converter.getSampleRate(), converter.getHopSize(), snapshot.converterStartTimeInSamples);
    // The continuous modified range is the snapshot list's (empty): the list keeps no way to take
    // entries over while keeping its own ranges.
    overList = snapshot.overs;
    overList.resetModifiedRange();
    awaitingFirstInput = snapshot.awaitingFirstInput;
    expectedStart = snapshot.expectedStart;
    nextBlockIndex = snapshot.nextBlockIndex;
    pendingSkip = snapshot.pendingSkip;
    firstWarmUpCount = snapshot.firstWarmUpCount;
    secondWarmUpCount = snapshot.secondWarmUpCount;
    latestBlockPeaks = snapshot.latestBlockPeaks;
    latestBlockOvers = snapshot.latestBlockOvers;
    maxima = snapshot.maxima;
    return true;
}

} // namespace vantor::Metering
