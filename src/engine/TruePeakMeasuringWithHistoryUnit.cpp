#include "engine/TruePeakMeasuringWithHistoryUnit.h"

#include "engine/TruePeakMeasuringUnit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Audio
{

TruePeakMeasuringWithHistoryUnit::TruePeakMeasuringWithHistoryUnit()
    : latestTruePeaks ({}, &stateLock), maxTruePeaks ({}, &stateLock)
{
    latestTruePeaks.setProvider ([this] { return readPeaks (Meter::truePeaksOfLatestBlockInDBTP()); });
    maxTruePeaks.setProvider ([this] { return readPeaks (Meter::maxTruePeakInDBTP()); });
}

TruePeakMeasuringWithHistoryUnit::~TruePeakMeasuringWithHistoryUnit()
{
    disposeInstances();
}

juce::int64 TruePeakMeasuringWithHistoryUnit::internalBlockSizeFor (float rate) noexcept
{
    return roundToSamples (std::trunc (static_cast<double> (rate)) * 0.1);
}

std::vector<float>
TruePeakMeasuringWithHistoryUnit::readPeaks (const vantor::Parameter<Meter::TruePeaks>& output) const
{
    const juce::ScopedLock lock (stateLock);
    std::vector<float> peaks (static_cast<std::size_t> (numChannels), 0.0f);
    auto* meter = getCurrentInstance();
    if (meter == nullptr)
        return peaks;
    try
    {
        for (const auto& record : meter->getAuxOutputOr (output, Meter::TruePeaks()))
            if (record.channelIndex >= 0 && record.channelIndex < numChannels)
                peaks[static_cast<std::size_t> (record.channelIndex)] =
                    TruePeakMeasuringUnit::toAmplitude (record.truePeak);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (e.what());
    }
    return peaks;
}

bool TruePeakMeasuringWithHistoryUnit::configureMeter (Meter& meter, const ProcessingSetup& setup,
                                                       const juce::NamedValueSet&)
{
    try
    {
        meter.release();
        sampleRate = setup.sampleRate;
        numChannels = setup.getNumChannels();
        maxBlockSize = setup.blockSize;
        internalBlockLength = Time (internalBlockSizeFor (setup.sampleRate), setup.sampleRate);
        layout = &vantor::MultiChannelLayout::getGenericLayout (juce::jmax (1, numChannels));

        vantor::ParameterMap parameters;
        parameters.set (Meter::sampleRate(), setup.sampleRate);
        parameters.set (Meter::channelLayout(),
                        Meter::LayoutReference (vantor::MultiChannelLayout::getGenericLayout (numChannels)));
        parameters.set (Meter::maxInputBlockSize(),
                        static_cast<unsigned int> (juce::jmax (0, setup.blockSize)));
        parameters.set (Meter::internalBlockSize(),
                        static_cast<unsigned int> (juce::jmax<juce::int64> (0, internalBlockLength.samples)));
        // Every block is recorded; each query applies its own threshold.
        parameters.set (Meter::truePeakThresholdInDb(), -120.0f);

        const int blockSamples =
            static_cast<int> (juce::jlimit<juce::int64> (0, 1 << 24, internalBlockLength.samples));
        silence.setSize (juce::jmax (1, numChannels), blockSamples);
        silence.clear();
        sampleCache.resize (numChannels, blockSamples);
        channelPointers.assign (static_cast<std::size_t> (numChannels), nullptr);
        setTimeOfNextInputLocked (Time (0, setup.sampleRate));
        timeToSend.reset();
        hasProcessed = false;
        needsPriming = true;
        rebuildRequested = true;

        meter.prepare (parameters, true);
    }
    catch (const std::exception&)
    {
        // A meter that cannot be prepared ends the configuration without a message.
        return false;
    }
    latestTruePeaks.refresh();
    maxTruePeaks.refresh();
    return true;
}

void TruePeakMeasuringWithHistoryUnit::setTimeOfNextInputLocked (const Time& t)
{
    // A time moved back into measured time makes the overs kept for queries stale: the next query
    // builds them anew. Decided here, where the time is set, because between a block and the next
    // setting the time still names the block's start, which can lie a whole block inside the
    // measured time without any move.
    if (movesBackIntoMeasuredTime (t))
        rebuildRequested = true;
    timeOfNextInput = t;
    // Sent with the next block, when the worker holds the meter.
    timeToSend = t.samples;
    // The cache follows the time, so that a restore replays its samples where they were measured.
    sampleCache.setPosition (t.samples);
}

juce::int64 TruePeakMeasuringWithHistoryUnit::getLatencyInSamples (juce::int64 timeInSamples) const
{
    const juce::ScopedLock lock (stateLock);
    auto* meter = getCurrentInstance();
    if (meter == nullptr)
        return 0;
    try
    {
        return meter->getLatencyInSamples (timeInSamples);
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

void TruePeakMeasuringWithHistoryUnit::flush (Meter& meter, const Time& t, juce::int64 latency)
{
    latency = juce::jlimit<juce::int64> (0, 1 << 24, latency);
    setTimeOfNextInputLocked (Time (t.samples - latency, t.sampleRate));
    if (silence.getNumSamples() < latency)
    {
        silence.setSize (silence.getNumChannels(), static_cast<int> (latency));
        silence.clear();
    }
    const auto chunk = static_cast<juce::int64> (juce::jmax (1, maxBlockSize));
    juce::int64 remaining = latency;
    do
    {
        const auto n = juce::jmin (remaining, chunk);
        processBlock (meter, {&silence, static_cast<int> (latency - remaining), static_cast<int> (n)});
        remaining -= n;
    } while (remaining > 0);
}

void TruePeakMeasuringWithHistoryUnit::processBlock (Meter& meter, const ProcessingBlock& block)
{
    hasProcessed = true;
    processingStamp = juce::Time::currentTimeMillis();

    try
    {
        if (needsPriming)
        {
            // The meter's filter delay is filled with silence, first at time 0 (which anchors the
            // block grid there), then up to the block, so the block meets a settled meter.
            needsPriming = false;
            const auto start = timeOfNextInput.value_or (Time (0, sampleRate));
            flush (meter, Time (0, sampleRate), meter.getLatencyInSamples (0));
            flush (meter, start, meter.getLatencyInSamples (start.samples));
            // The flush ends where the block starts; that is the time the unit was given.
            timeOfNextInput = start;
        }

        sendPendingTime (meter);

        if (block.buffer == nullptr || block.numSamples <= 0)
            return;
        if (block.buffer->getNumChannels() < numChannels)
            throw vantor::AlgorithmExceptions::InvalidArgument (
                &meter, "block has fewer channels than the unit measures");

        viewAndCache (block, *layout);

        meter.processChecked (input, output);

        const auto modified = meter.getAuxOutputOr (
            Meter::timeStampRangeOfContinuousModifiedTruePeakOversInS(), Meter::TimeRange());
        if (modified.has_value())
        {
            latestTruePeaks.refresh();
            maxTruePeaks.refresh();
            recordChanged (modified.value(), internalBlockLength.samples);
        }
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (e.what());
    }
}

bool TruePeakMeasuringWithHistoryUnit::movesBackIntoMeasuredTime (const Time& next) const
{
    const auto recorded = recordedRanges.getOverallRange();
    if (!recorded || next.sampleRate < 1.0)
        return false;
    const double d = historyRate();
    if (d < 1.0)
        return false;
    const Time rangeStart (recorded->getStart().samples, d);
    const Time nextBlockEnd = endOfBlockStartingAt (next, d, secondsOf (internalBlockLength));
    return rangeStart <= nextBlockEnd && nextBlockEnd <= recorded->getEnd();
}

bool TruePeakMeasuringWithHistoryUnit::refreshHistory (float threshold)
{
    const double r = sampleRate;
    const double d = historyRate();
    const auto recorded = recordedRanges.getOverallRange();
    const Time rangeEnd = recorded ? recorded->getEnd() : Time (0, d);
    const double blockSeconds = secondsOf (internalBlockLength);
    const Time nextBlockEnd = endOfBlockStartingAt (timeOfNextInput.value_or (Time (0, r)), d, blockSeconds);

    // A threshold other than the one the history was built with, a reset, or a time of next
    // input moved back into measured time: the history is built anew.
    const bool rebuild = threshold != historyThreshold || rebuildRequested.exchange (false);
    if (rebuild)
    {
        ++historyBuilds;
        clearHistory (blockSeconds);
        historyThreshold = threshold;
    }
    // Blocks at or after the one in progress may still change.
    const bool changed = dropEntriesFrom (nextBlockEnd.samples + internalBlockLength.samples) || rebuild;

    auto* meter = getCurrentInstance();
    if (meter == nullptr)
        return changed;
    const auto& h = meter->getTruePeakHistory();
    return appendNewEntries (h.overs, h.converter, internalBlockLength.samples, internalBlockLength.samples,
                             d, rangeEnd,
                             [this, threshold] (const Meter::OverList::Entry& e, const Time& t)
                             {
                                 double peak = -3.4028234663852886e38;
                                 for (const auto& record : e.value)
                                     peak = juce::jmax (peak, static_cast<double> (record.truePeak));
                                 if (peak < threshold)
                                     return false;
                                 history.push_back ({t, peak});
                                 return true;
                             }) ||
           changed;
}

TruePeakMeasuringWithHistoryUnit::Overs
TruePeakMeasuringWithHistoryUnit::getTruePeakOversInRange (const TimeRange& range, float thresholdInDb)
{
    // A block that ends exactly at the range's end is left out.
    return queryHistory (range, thresholdInDb, false,
                         [this, thresholdInDb] { return refreshHistory (thresholdInDb); });
}

std::vector<TimeRange> TruePeakMeasuringWithHistoryUnit::rangesOfMeterHistory (const Meter& meter) const
{
    const auto& h = meter.getTruePeakHistory();
    return RecordedTimeRanges::rangesOfHistory (h.overs, h.converter, sampleRate,
                                                internalBlockLength.samples);
}

void TruePeakMeasuringWithHistoryUnit::resultsRestored (bool stateRead)
{
    // Computed from the meter that is current now.
    if (stateRead)
    {
        latestTruePeaks.markDirty();
        maxTruePeaks.markDirty();
    }
}

bool TruePeakMeasuringWithHistoryUnit::restoreMeterState (Meter& meter, vantor::BinaryData::Reader& reader)
{
    return meter.restoreState (reader, vantor::MultiChannelLayout::getGenericLayout (numChannels)) &&
           static_cast<juce::int64> (meter.getParameter (Meter::internalBlockSize())) ==
               internalBlockLength.samples;
}

void TruePeakMeasuringWithHistoryUnit::prepareReplay (Meter& meter, const Time& start, int numSamples)
{
    // The meter's filter delay is filled with silence first, as after a reset: without it the
    // meter would align the replayed stretch to its next internal block and lose the block that
    // was in progress when the state was stored.
    if (numSamples > 0)
        flush (meter, start, meter.getLatencyInSamples (start.samples));
}

} // namespace Audio
