#include "engine/TruePeakMeasuringWithHistoryUnit.h"

#include "engine/MeasuringUnitState.h"
#include "engine/MeterHistorySearch.h"
#include "engine/MeterInstanceDisposal.h"
#include "engine/TruePeakMeasuringUnit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Audio
{

namespace
{
constexpr float lowestThreshold = -3.4028235e38f;
} // namespace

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

bool TruePeakMeasuringWithHistoryUnit::onConfigured (const ProcessingSetup& setup, const juce::NamedValueSet&)
{
    auto* meter = getConfiguringInstance();
    if (meter == nullptr)
        return false;

    const juce::ScopedLock lock (stateLock);
    try
    {
        meter->release();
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

        meter->prepare (parameters, true);
    }
    catch (const std::exception&)
    {
        return false;
    }
    latestTruePeaks.refresh();
    maxTruePeaks.refresh();
    return true;
}

void TruePeakMeasuringWithHistoryUnit::setTimeOfNextInput (const Time& t)
{
    const juce::ScopedLock lock (stateLock);
    setTimeOfNextInputLocked (t);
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

std::optional<Time> TruePeakMeasuringWithHistoryUnit::getTimeOfNextInput() const
{
    const juce::ScopedLock lock (stateLock);
    return timeOfNextInput;
}

Time TruePeakMeasuringWithHistoryUnit::getInternalBlockLength() const
{
    const juce::ScopedLock lock (stateLock);
    return internalBlockLength;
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

std::optional<TimeRange> TruePeakMeasuringWithHistoryUnit::getRecordedTimeRange() const
{
    const juce::ScopedLock lock (stateLock);
    return recordedRanges.getOverallRange();
}

std::vector<TimeRange> TruePeakMeasuringWithHistoryUnit::getRecordedTimeRanges() const
{
    const juce::ScopedLock lock (stateLock);
    return recordedRanges.getRanges();
}

int TruePeakMeasuringWithHistoryUnit::process (const ProcessingBlock& block)
{
    auto* meter = getInstanceInUse();
    if (meter == nullptr)
        return block.numSamples;
    const juce::ScopedLock lock (stateLock);
    processBlock (*meter, block);
    return block.numSamples;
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

        if (timeToSend)
        {
            meter.setParameter (Meter::startTimeOfNextInputInSamples().getName(),
                                vantor::any (static_cast<std::int64_t> (*timeToSend)));
            timeToSend.reset();
        }

        if (block.buffer == nullptr || block.numSamples <= 0)
            return;
        if (block.buffer->getNumChannels() < numChannels)
            throw vantor::AlgorithmExceptions::InvalidArgument (
                &meter, "block has fewer channels than the unit measures");

        for (int c = 0; c < numChannels; ++c)
            channelPointers[static_cast<std::size_t> (c)] =
                const_cast<float*> (block.buffer->getReadPointer (c, block.startSample));
        input.setDataToReferTo (*layout, block.numSamples, channelPointers.data(), false);
        sampleCache.write (block);
        sampleCache.advancePosition (block.numSamples);

        meter.processChecked (input, output);

        const auto modified = meter.getAuxOutputOr (
            Meter::timeStampRangeOfContinuousModifiedTruePeakOversInS(), Meter::TimeRange());
        if (modified.has_value())
        {
            latestTruePeaks.refresh();
            maxTruePeaks.refresh();
            recordedRanges.add (RecordedTimeRanges::rangeOfChangedBlocks (
                modified.value(), static_cast<double> (sampleRate), internalBlockLength.samples));
        }
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (e.what());
    }
}

void TruePeakMeasuringWithHistoryUnit::clearQueryCache() noexcept
{
    queryCache.range = TimeRange();
    queryCache.threshold = lowestThreshold;
    queryCache.items.reset();
}

Time TruePeakMeasuringWithHistoryUnit::endOfBlockStartingAt (const Time& start, double rate) const
{
    const double r = sampleRate;
    const double blockSeconds = r > 0.0 ? static_cast<double> (internalBlockLength.samples) / r : 0.0;
    if (start.sampleRate < 1.0)
        return Time (0, rate);
    return Time (roundToSamples (rate * ((static_cast<double> (start.samples) +
                                          static_cast<double> (roundToSamples (start.sampleRate * blockSeconds))) /
                                         start.sampleRate)),
                 rate);
}

bool TruePeakMeasuringWithHistoryUnit::movesBackIntoMeasuredTime (const Time& next) const
{
    const auto recorded = recordedRanges.getOverallRange();
    if (!recorded || next.sampleRate < 1.0)
        return false;
    const double d = history.empty() ? static_cast<double> (sampleRate) : history.front().time.sampleRate;
    if (d < 1.0)
        return false;
    const Time rangeStart (recorded->getStart().samples, d);
    const Time nextBlockEnd = endOfBlockStartingAt (next, d);
    return rangeStart <= nextBlockEnd && nextBlockEnd <= recorded->getEnd();
}

bool TruePeakMeasuringWithHistoryUnit::refreshHistory (float threshold)
{
    bool changed = false;
    const double r = sampleRate;
    const double d = history.empty() ? r : history.front().time.sampleRate;
    const auto recorded = recordedRanges.getOverallRange();
    const Time rangeEnd = recorded ? recorded->getEnd() : Time (0, d);

    const Time next = timeOfNextInput.value_or (Time (0, r));
    const double blockSeconds = r > 0.0 ? static_cast<double> (internalBlockLength.samples) / r : 0.0;
    const Time nextBlockEnd = endOfBlockStartingAt (next, d);

    // A threshold other than the one the history was built with, a reset, or a time of next
    // input moved back into measured time: the history is built anew.
    const bool rebuild = threshold != historyThreshold || rebuildRequested.exchange (false);
    if (rebuild)
    {
        ++historyBuilds;
        history.clear();
        if (blockSeconds > 0.0)
            history.reserve (static_cast<std::size_t> (
                juce::jlimit (0L, 10000000L, std::lround (86400.0 / blockSeconds))));
        historyThreshold = threshold;
        changed = true;
    }

    if (!history.empty())
    {
        // Blocks at or after the one in progress may still change.
        const auto cut = nextBlockEnd.samples + internalBlockLength.samples;
        auto firstStale =
            std::lower_bound (history.begin(), history.end(), cut,
                              [] (const TimedTruePeak& e, juce::int64 t) { return e.time.samples < t; });
        if (firstStale != history.end())
        {
            history.erase (firstStale, history.end());
            changed = true;
        }
    }

    const Time last = history.empty() ? Time (0, d) : history.back().time;
    if (!(last < rangeEnd))
        return changed;

    auto* meter = getCurrentInstance();
    if (meter == nullptr || r <= 0.0 || d <= 0.0)
        return changed;

    const auto& overs = meter->getTruePeakHistory().overs;
    const auto& converter = meter->getTruePeakHistory().converter;
    const auto blockLength = static_cast<double> (internalBlockLength.samples);
    auto timeOf = [&] (const Meter::OverList::Entry& e)
    { return converter.toTimeInSamples (e.timeIndex) + blockLength; };

    return appendEntriesAfter (overs, timeOf, r, d, last.samples, rangeEnd.samples, internalBlockLength.samples,
                               [&] (const Meter::OverList::Entry& e, juce::int64 t)
                               {
                                   double peak = -3.4028234663852886e38;
                                   for (const auto& record : e.value)
                                       peak = juce::jmax (peak, static_cast<double> (record.truePeak));
                                   if (peak < threshold)
                                       return false;
                                   history.push_back ({Time (t, d), peak});
                                   return true;
                               })
           || changed;
}

TruePeakMeasuringWithHistoryUnit::Overs
TruePeakMeasuringWithHistoryUnit::getTruePeakOversInRange (const TimeRange& range, float thresholdInDb)
{
    Overs result;
    historyLock.enterWrite();
    try
    {
        bool changed;
        {
            const juce::ScopedLock lock (stateLock);
            changed = refreshHistory (thresholdInDb);
        }

        if (!changed && queryCache.items && queryCache.range == range &&
            queryCache.threshold == thresholdInDb)
        {
            result.items = queryCache.items;
        }
        else
        {
            clearQueryCache();
            const auto first =
                std::lower_bound (history.cbegin(), history.cend(), range.getStart().samples,
                                  [] (const TimedTruePeak& e, juce::int64 t) { return e.time.samples < t; });
            if (first != history.cend())
            {
                // A block that ends exactly at the range's end is left out.
                const auto& end = range.getEnd();
                auto last =
                    std::partition_point (std::next (first), history.cend(),
                                          [&end] (const TimedTruePeak& e) { return !(e.time >= end); });
                queryCache.range = range;
                queryCache.threshold = thresholdInDb;
                queryCache.items = std::make_pair (first, last);
                result.items = queryCache.items;
            }
        }
    }
    catch (const std::exception& e)
    {
        clearQueryCache();
        result.items.reset();
        juce::Logger::writeToLog (e.what());
    }
    historyLock.enterRead();
    result.access = HistoryReadAccess::adopt (historyLock);
    historyLock.exitWrite();
    return result;
}

void TruePeakMeasuringWithHistoryUnit::reset (ResetScope& scope)
{
    auto* meter = scope.takeInstance();
    const juce::ScopedWriteLock historyWrite (historyLock);
    const juce::ScopedLock lock (stateLock);
    timeOfNextInput.reset();
    timeToSend.reset();
    if (meter != nullptr)
        meter->reset();
    hasProcessed = false;
    needsPriming = true;
    clearQueryCache();
    rebuildRequested = true;
    recordedRanges.clear();
}

std::unique_ptr<TruePeakMeasuringWithHistoryUnit::InstanceDisposal>
TruePeakMeasuringWithHistoryUnit::createInstanceDisposal()
{
    return std::make_unique<MeterInstanceDisposal<Meter>> (stateLock);
}

void TruePeakMeasuringWithHistoryUnit::rebuildRecordedRanges (const Meter& meter)
{
    const auto& h = meter.getTruePeakHistory();
    recordedRanges.setRanges (
        RecordedTimeRanges::rangesOfHistory (h.overs, h.converter, sampleRate, internalBlockLength.samples),
        juce::Time::currentTimeMillis());
}

int TruePeakMeasuringWithHistoryUnit::store (juce::ValueTree tree)
{
    const juce::ScopedLock lock (stateLock);
    auto* meter = getCurrentInstance();
    if (!hasProcessed || meter == nullptr)
        return 1;
    return MeasuringUnitState::storeMeter (tree, *meter, sampleCache);
}

int TruePeakMeasuringWithHistoryUnit::restore (const juce::ValueTree& tree, juce::NotificationType)
{
    juce::MemoryBlock bytes;
    const int read = MeasuringUnitState::readStateBytes (tree, bytes);
    if (read != 0)
        return read;

    const int result = restoreMeter (tree, bytes);
    // Computed from the meter that is current now.
    latestTruePeaks.markDirty();
    maxTruePeaks.markDirty();
    return result;
}

int TruePeakMeasuringWithHistoryUnit::restoreMeter (const juce::ValueTree& tree,
                                                    const juce::MemoryBlock& bytes)
{
    const auto control = lockControl();
    const auto& setup = getCurrentSetup();

    ContiniousAudioSampleCache stored;
    if (MeasuringUnitState::readCache (tree, setup.getNumChannels(),
                                       static_cast<int> (internalBlockLength.samples), stored) != 0)
        return 2;

    ResetScope scope (*this);
    auto* meter = scope.takeInstance();
    if (meter == nullptr)
    {
        const juce::ScopedLock lock (stateLock);
        needsPriming = false;
        return 0;
    }

    // The stored state goes into a fresh meter; the unit's own meter stays unless it fits.
    auto* restored = scope.createReplacement();
    if (restored == nullptr)
        return 2;
    bool fits = false;
    try
    {
        const juce::ScopedLock lock (stateLock);
        vantor::BinaryData::Reader reader (bytes.getData(), bytes.getSize(), vantor::BinaryData::bigEndian);
        fits = restored->restoreState (reader, vantor::MultiChannelLayout::getGenericLayout (numChannels)) &&
               restored->getParameter (Meter::sampleRate()) == setup.sampleRate &&
               static_cast<int> (restored->getParameter (Meter::maxInputBlockSize())) == setup.blockSize &&
               static_cast<juce::int64> (restored->getParameter (Meter::internalBlockSize())) ==
                   internalBlockLength.samples;
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (e.what());
    }
    if (!fits)
    {
        scope.discard (restored);
        return 2;
    }

    const juce::ScopedWriteLock historyWrite (historyLock);
    const juce::ScopedLock lock (stateLock);
    needsPriming = false;

    // The newest input goes through the restored meter again, so it continues from it. The
    // meter's filter delay is filled with silence first, as after a reset: without it the meter
    // would align the replayed stretch to its next internal block and lose the block that was in
    // progress when the state was stored.
    auto samples = stored.readAll();
    const int n = samples.getNumSamples();
    const auto start = stored.getPosition() - n;
    const int chunk = juce::jmax (1, setup.blockSize);
    if (n > 0)
        flush (*restored, Time (start, setup.sampleRate), restored->getLatencyInSamples (start));
    for (int offset = 0; offset < n; offset += chunk)
    {
        setTimeOfNextInputLocked (Time (start + offset, setup.sampleRate));
        processBlock (*restored, {&samples, offset, juce::jmin (chunk, n - offset)});
    }

    rebuildRecordedRanges (*restored);
    clearQueryCache();
    rebuildRequested = true;
    scope.install (restored);
    return 0;
}

} // namespace Audio
