#include "engine/LoudnessMeasuringWithHistoryUnit.h"

#include "engine/MeasuringUnitState.h"
#include "engine/MeterHistorySearch.h"
#include "engine/MeterInstanceDisposal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Audio
{

namespace
{
constexpr float fallbackLoudness = -120.0f;
// Hops and blocks beyond this many samples are not a loudness measurement but a broken setting;
// refusing them keeps the rings and the history from being sized by it.
constexpr juce::int64 maxWindowSamples = juce::int64 (1) << 24;

// Restores the results to their fallbacks whatever way a configuration ends.
struct ResultsReset
{
    std::function<void()> reset;
    ~ResultsReset() { reset(); }
};
} // namespace

const juce::Identifier& LoudnessMeasuringWithHistoryUnit::hopSizeInSec()
{
    static const juce::Identifier id ("hopSizeInSec");
    return id;
}

const juce::Identifier& LoudnessMeasuringWithHistoryUnit::blockSizeInSec()
{
    static const juce::Identifier id ("blockSizeInSec");
    return id;
}

const juce::Identifier& LoudnessMeasuringWithHistoryUnit::absoluteGatingThresholdInLUFS()
{
    static const juce::Identifier id ("absoluteGatingThresholdInLUFS");
    return id;
}

const juce::Identifier& LoudnessMeasuringWithHistoryUnit::relativeGatingThresholdInLU()
{
    static const juce::Identifier id ("relativeGatingThresholdInLU");
    return id;
}

LoudnessMeasuringWithHistoryUnit::LoudnessMeasuringWithHistoryUnit()
    : latestLoudness (fallbackLoudness, &stateLock), maxLoudness (fallbackLoudness, &stateLock),
      integratedLoudness (fallbackLoudness, &stateLock), belowGate (false, &stateLock),
      loudnessRange (vantor::Range<float> (fallbackLoudness, fallbackLoudness), &stateLock),
      loudnessRangeWidth (-1.0f, &stateLock)
{
    latestLoudness.setProvider ([this] { return readLoudness (Meter::latestInstantaneousLoudnessInLUFS()); });
    maxLoudness.setProvider ([this] { return readLoudness (Meter::maxInstantaneousLoudnessInLUFS()); });
    integratedLoudness.setProvider ([this] { return readLoudness (Meter::integratedLoudnessInLUFS()); });
    belowGate.setProvider (
        [this]
        {
            const juce::ScopedLock lock (stateLock);
            auto* meter = getCurrentInstance();
            if (meter == nullptr)
                return false;
            return meter->getAuxOutputOr (Meter::latestInstantaneousLoudnessInLUFS(), fallbackLoudness) <
                   meter->getAuxOutputOr (Meter::gatingThresholdInLUFS(), fallbackLoudness);
        });
    loudnessRange.setProvider (
        [this]
        {
            const juce::ScopedLock lock (stateLock);
            auto* meter = getCurrentInstance();
            if (meter == nullptr)
                return loudnessRange.getFallback();
            return meter->getAuxOutputOr (Meter::loudnessRangeInLUFS(), loudnessRange.getFallback());
        });
    loudnessRangeWidth.setProvider (
        [this]
        {
            const juce::ScopedLock lock (stateLock);
            if (getCurrentInstance() == nullptr)
                return loudnessRangeWidth.getFallback();
            return widthOf (loudnessRange.get());
        });
}

LoudnessMeasuringWithHistoryUnit::~LoudnessMeasuringWithHistoryUnit()
{
    disposeInstances();
}

float LoudnessMeasuringWithHistoryUnit::widthOf (const vantor::Range<float>& range) noexcept
{
    if (range.hasStart() && range.hasEnd())
        return std::abs (range.getEnd().value() - range.getStart().value());
    return 3.4028235e38f;
}

vantor::SurroundChannelLayout
LoudnessMeasuringWithHistoryUnit::makeChannelLayout (const std::vector<int>& channelKinds)
{
    std::vector<vantor::MultiChannelLayout::ChannelDescription> names;
    std::vector<vantor::optional<vantor::SurroundChannelLayout::Position>> positions;
    for (std::size_t i = 0; i < channelKinds.size(); ++i)
    {
        names.emplace_back ("Channel " + std::to_string (i), "#" + std::to_string (i));
        switch (channelKinds[i])
        {
        case ProcessingSetup::front:
            positions.emplace_back (vantor::SurroundChannelLayout::Position{0.0f, 0.0f});
            break;
        case ProcessingSetup::lfe:
            positions.emplace_back();
            break;
        default:
            positions.emplace_back (vantor::SurroundChannelLayout::Position{-90.0f, 0.0f});
            break;
        }
    }
    return vantor::SurroundChannelLayout ("Custom", std::move (names), std::move (positions));
}

float LoudnessMeasuringWithHistoryUnit::readLoudness (const vantor::Parameter<float>& output) const
{
    const juce::ScopedLock lock (stateLock);
    auto* meter = getCurrentInstance();
    if (meter == nullptr)
        return fallbackLoudness;
    return juce::jmax (fallbackLoudness, meter->getAuxOutputOr (output, fallbackLoudness));
}

void LoudnessMeasuringWithHistoryUnit::resetResults()
{
    latestLoudness.resetToFallback();
    maxLoudness.resetToFallback();
    integratedLoudness.resetToFallback();
    belowGate.resetToFallback();
    loudnessRange.resetToFallback();
    loudnessRangeWidth.resetToFallback();
}

void LoudnessMeasuringWithHistoryUnit::markResultsDirty() noexcept
{
    latestLoudness.markDirty();
    maxLoudness.markDirty();
    integratedLoudness.markDirty();
    belowGate.markDirty();
    loudnessRange.markDirty();
    loudnessRangeWidth.markDirty();
}

bool LoudnessMeasuringWithHistoryUnit::onConfigured (const ProcessingSetup& setup,
                                                     const juce::NamedValueSet& properties)
{
    const ResultsReset guard{[this] { resetResults(); }};

    for (const auto* key : {&hopSizeInSec(), &blockSizeInSec(), &absoluteGatingThresholdInLUFS(),
                            &relativeGatingThresholdInLU()})
        if (!properties.contains (*key))
            return false;

    auto* meter = getConfiguringInstance();
    if (meter == nullptr)
        return false;

    const juce::ScopedWriteLock historyWrite (historyLock);
    const juce::ScopedLock lock (stateLock);
    try
    {
        return configureMeter (*meter, setup, properties);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (e.what());
        return false;
    }
}

bool LoudnessMeasuringWithHistoryUnit::configureMeter (Meter& meter, const ProcessingSetup& setup,
                                                       const juce::NamedValueSet& properties)
{
    meter.release();

    const double rate = setup.sampleRate;
    const auto hop = roundToSamples (static_cast<double> (properties[hopSizeInSec()]) * rate);
    const auto block = roundToSamples (static_cast<double> (properties[blockSizeInSec()]) * rate);
    if (hop < 1 || hop > maxWindowSamples || block < 1 || block > maxWindowSamples)
    {
        juce::Logger::writeToLog ("loudness hop of " + juce::String (hop) + " and block of " +
                                  juce::String (block) + " samples cannot be measured");
        return false;
    }
    sampleRate = setup.sampleRate;
    numChannels = setup.getNumChannels();
    hopLength = Time (hop, rate);
    blockLength = Time (block, rate);
    const auto numHops =
        static_cast<unsigned int> ((static_cast<double> (block) / rate) / (static_cast<double> (hop) / rate));
    hopsPerBlock = numHops;

    // Rebuilt before the meter refers to it.
    channelLayout.emplace (makeChannelLayout (setup.channelKinds));

    vantor::ParameterMap parameters;
    parameters.set (Meter::sampleRate(), setup.sampleRate);
    parameters.set (Meter::maxInputBlockSize(), static_cast<unsigned int> (juce::jmax (0, setup.blockSize)));
    parameters.set (Meter::hopSize(), static_cast<unsigned int> (hop));
    parameters.set (Meter::numHopsPerBlock(), numHops);
    parameters.set (Meter::absoluteGatingThresholdInLUFS(),
                    static_cast<float> (properties[absoluteGatingThresholdInLUFS()]));
    parameters.set (Meter::relativeGatingThresholdInLU(),
                    static_cast<float> (properties[relativeGatingThresholdInLU()]));
    parameters.set (Meter::resultResolutionInDecimalPlaces(), 1u);
    parameters.set (Meter::channelLayout(), Meter::LayoutReference (*channelLayout));

    channelPointers.assign (static_cast<std::size_t> (numChannels), nullptr);
    sampleCache.resize (numChannels, static_cast<int> (hop));
    silentSample.setSize (juce::jmax (1, numChannels), 1);
    silentSample.clear();
    needsPriming = true;
    hasProcessed = false;
    timeToSend.reset();

    const auto check = meter.canPrepare (parameters);
    if (!check.success())
    {
        juce::Logger::writeToLog (check.getMessage());
        return false;
    }
    meter.prepare (parameters, true);

    // A day of blocks, so the history does not reallocate while measuring.
    const double blockSeconds = static_cast<double> (block) / rate;
    history.clear();
    history.reserve (
        static_cast<std::size_t> (juce::jlimit (0L, 10000000L, std::lround (86400.0 / blockSeconds))));
    clearQueryCache();
    rebuildRequested = true;
    return true;
}

void LoudnessMeasuringWithHistoryUnit::setTimeOfNextInput (const Time& t)
{
    const juce::ScopedLock lock (stateLock);
    setTimeOfNextInputLocked (t);
}

void LoudnessMeasuringWithHistoryUnit::setTimeOfNextInputLocked (const Time& t)
{
    if (t.sampleRate < 1.0)
        return;
    timeOfNextInput = t;
    sampleCache.setPosition (t.samples);
    // Sent with the next block, when the worker holds the meter.
    timeToSend = t.samples;
}

std::optional<Time> LoudnessMeasuringWithHistoryUnit::getTimeOfNextInput() const
{
    const juce::ScopedLock lock (stateLock);
    return timeOfNextInput;
}

Time LoudnessMeasuringWithHistoryUnit::getHopLength() const
{
    const juce::ScopedLock lock (stateLock);
    return hopLength;
}

Time LoudnessMeasuringWithHistoryUnit::getBlockLength() const
{
    const juce::ScopedLock lock (stateLock);
    return blockLength;
}

std::size_t LoudnessMeasuringWithHistoryUnit::getHistoryCapacity() const
{
    const juce::ScopedReadLock historyRead (historyLock);
    return history.capacity();
}

Time LoudnessMeasuringWithHistoryUnit::getEndOfBlockContaining (const Time& t) const
{
    const juce::ScopedLock lock (stateLock);
    const auto hop = hopLength.samples;
    if (hop <= 0)
        return {blockLength.samples + t.samples, t.sampleRate};
    auto offset = t.samples % hop;
    if (offset < 0)
        offset += hop;
    return {blockLength.samples + t.samples - offset, t.sampleRate};
}

std::optional<TimeRange> LoudnessMeasuringWithHistoryUnit::getRecordedTimeRange() const
{
    const juce::ScopedLock lock (stateLock);
    return recordedRanges.getOverallRange();
}

std::vector<TimeRange> LoudnessMeasuringWithHistoryUnit::getRecordedTimeRanges() const
{
    const juce::ScopedLock lock (stateLock);
    return recordedRanges.getRanges();
}

int LoudnessMeasuringWithHistoryUnit::process (const ProcessingBlock& block)
{
    auto* meter = getInstanceInUse();
    if (meter == nullptr)
        return block.numSamples;
    const juce::ScopedLock lock (stateLock);
    processBlock (*meter, block);
    return block.numSamples;
}

void LoudnessMeasuringWithHistoryUnit::processBlock (Meter& meter, const ProcessingBlock& block)
{
    hasProcessed = true;
    processingStamp = juce::Time::currentTimeMillis();

    if (needsPriming)
    {
        // One silent sample at time 0 anchors the meter's block grid at 0, whatever time the first
        // block has; the block itself keeps its own time.
        needsPriming = false;
        const auto remembered = timeOfNextInput.value_or (Time (0, sampleRate));
        setTimeOfNextInputLocked (Time (0, sampleRate));
        processBlock (meter, {&silentSample, 0, 1});
        setTimeOfNextInputLocked (remembered);
    }

    try
    {
        if (timeToSend)
        {
            meter.setParameter (Meter::startTimeOfNextInputInSamples().getName(),
                                vantor::any (static_cast<std::int64_t> (*timeToSend)));
            timeToSend.reset();
        }

        if (block.buffer == nullptr || block.numSamples <= 0 || block.buffer->getNumChannels() < numChannels)
            return;
        for (int c = 0; c < numChannels; ++c)
            channelPointers[static_cast<std::size_t> (c)] =
                const_cast<float*> (block.buffer->getReadPointer (c, block.startSample));
        input.setDataToReferTo (*channelLayout, block.numSamples, channelPointers.data(), false);
        sampleCache.write (block);
        sampleCache.advancePosition (block.numSamples);

        // A block the meter cannot take is left out.
        if (!meter.canProcess (input, output).success())
            return;
        meter.process (input, output);
        meter.setProcessed (true);

        const auto modified = meter.getAuxOutputOr (
            Meter::timeStampRangeOfContinuousModifiedInstantaneousLoudnessInS(), Meter::TimeRange());
        if (modified.has_value())
        {
            // Computed by the next reader, under the state lock, from the meter as this block left
            // it: the worker publishes only some of the six, and the others cost as much again.
            markResultsDirty();
            // A range ends where its last loudness block ends.
            recordedRanges.add (RecordedTimeRanges::rangeOfChangedBlocks (
                modified.value(), static_cast<double> (sampleRate), blockLength.samples));
        }
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (e.what());
    }
}

void LoudnessMeasuringWithHistoryUnit::clearQueryCache() noexcept
{
    queryCache.range = TimeRange();
    queryCache.items.reset();
}

bool LoudnessMeasuringWithHistoryUnit::refreshHistory()
{
    bool changed = false;
    const double r = sampleRate;
    const double d = history.empty() ? r : history.front().time.sampleRate;
    const auto recorded = recordedRanges.getOverallRange();
    const Time rangeStart = recorded ? Time (recorded->getStart().samples, d) : Time (0, d);
    const Time rangeEnd = recorded ? recorded->getEnd() : Time (0, d);

    const Time next = timeOfNextInput.value_or (Time (0, r));
    const double blockSeconds = r > 0.0 ? static_cast<double> (blockLength.samples) / r : 0.0;
    const Time nextBlockEnd (
        roundToSamples ((static_cast<double> (next.samples) +
                         static_cast<double> (roundToSamples (next.sampleRate * blockSeconds))) /
                        next.sampleRate * d),
        d);

    // A reset, or a time of next input moved back into measured time while the ranges changed:
    // the history is built anew.
    const auto stamp = recordedRanges.getStamp();
    const bool rebuild =
        rebuildRequested.exchange (false) ||
        (rangeStart <= nextBlockEnd && nextBlockEnd <= rangeEnd && stamp != lastSeenRangesStamp);
    if (rebuild)
    {
        history.clear();
        if (blockSeconds > 0.0)
            history.reserve (static_cast<std::size_t> (
                juce::jlimit (0L, 10000000L, std::lround (86400.0 / blockSeconds))));
        changed = true;
    }

    if (!history.empty())
    {
        // Blocks from the one in progress onwards may still change.
        const auto cut = nextBlockEnd.samples + roundToSamples (d * blockSeconds);
        auto firstStale =
            std::lower_bound (history.begin(), history.end(), cut,
                              [] (const TimedValue& e, juce::int64 t) { return e.time.samples < t; });
        if (firstStale != history.end())
        {
            history.erase (firstStale, history.end());
            changed = true;
        }
    }

    lastSeenRangesStamp = stamp;

    const Time last = history.empty() ? Time (0, d) : history.back().time;
    if (last.samples >= rangeEnd.samples)
        return changed;

    auto* meter = getCurrentInstance();
    if (meter == nullptr || r <= 0.0 || d <= 0.0)
        return changed;

    const auto& loudness = meter->getLoudnessHistory().loudness;
    const auto& converter = meter->getLoudnessHistory().converter;
    const auto length = static_cast<double> (blockLength.samples);
    auto timeOf = [&] (const Meter::LoudnessList::Entry& e)
    { return converter.toTimeInSamples (e.timeIndex) + length; };

    return appendEntriesAfter (loudness, timeOf, r, d, last.samples, rangeEnd.samples, hopLength.samples,
                               [&] (const Meter::LoudnessList::Entry& e, juce::int64 t)
                               {
                                   history.push_back ({e.value, Time (t, d)});
                                   return true;
                               }) ||
           changed;
}

LoudnessMeasuringWithHistoryUnit::Items
LoudnessMeasuringWithHistoryUnit::getHistoryItemsInRange (const TimeRange& range)
{
    Items result;
    historyLock.enterWrite();
    try
    {
        bool changed;
        {
            const juce::ScopedLock lock (stateLock);
            changed = refreshHistory();
        }

        if (!changed && queryCache.items && queryCache.range == range)
        {
            result.items = queryCache.items;
        }
        else
        {
            clearQueryCache();
            const auto first =
                std::lower_bound (history.cbegin(), history.cend(), range.getStart().samples,
                                  [] (const TimedValue& e, juce::int64 t) { return e.time.samples < t; });
            if (first != history.cend())
            {
                // Entries exactly at the range's end belong to it.
                const auto last =
                    std::upper_bound (std::next (first), history.cend(), range.getEnd().samples,
                                      [] (juce::int64 t, const TimedValue& e) { return t < e.time.samples; });
                queryCache.range = range;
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

void LoudnessMeasuringWithHistoryUnit::reset (ResetScope& scope)
{
    resetResults();
    auto* meter = scope.takeInstance();
    const juce::ScopedWriteLock historyWrite (historyLock);
    const juce::ScopedLock lock (stateLock);
    resetResults();
    if (meter != nullptr)
        meter->reset();
    // The reset meter expects its input at 0 already.
    setTimeOfNextInputLocked (Time (0, sampleRate));
    timeToSend.reset();
    needsPriming = true;
    hasProcessed = false;
    clearQueryCache();
    rebuildRequested = true;
    recordedRanges.clear();
}

std::unique_ptr<LoudnessMeasuringWithHistoryUnit::InstanceDisposal>
LoudnessMeasuringWithHistoryUnit::createInstanceDisposal()
{
    return std::make_unique<MeterInstanceDisposal<Meter>> (stateLock);
}

void LoudnessMeasuringWithHistoryUnit::rebuildRecordedRanges (const Meter& meter)
{
    const auto& h = meter.getLoudnessHistory();
    recordedRanges.setRanges (
        RecordedTimeRanges::rangesOfHistory (h.loudness, h.converter, sampleRate, blockLength.samples), 0);
}

int LoudnessMeasuringWithHistoryUnit::store (juce::ValueTree tree)
{
    const juce::ScopedLock lock (stateLock);
    auto* meter = getCurrentInstance();
    if (!hasProcessed || meter == nullptr)
        return 1;
    return MeasuringUnitState::storeMeter (tree, *meter, sampleCache, nullptr);
}

int LoudnessMeasuringWithHistoryUnit::restore (const juce::ValueTree& tree, juce::NotificationType)
{
    resetResults();
    juce::MemoryBlock bytes;
    int result = MeasuringUnitState::readStateBytes (tree, bytes);
    if (result == 0)
        result = restoreMeter (tree, bytes);
    // Computed again from the meter that is current now: a refused restore leaves the results
    // as they were.
    markResultsDirty();
    return result;
}

int LoudnessMeasuringWithHistoryUnit::restoreMeter (const juce::ValueTree& tree,
                                                    const juce::MemoryBlock& bytes)
{
    const auto control = lockControl();
    const auto& setup = getCurrentSetup();

    ContiniousAudioSampleCache stored;
    if (MeasuringUnitState::readCache (tree, setup.getNumChannels(), static_cast<int> (hopLength.samples),
                                       stored) != 0)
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
        fits = restored->restoreState (reader, *channelLayout, nullptr) &&
               restored->getParameter (Meter::sampleRate()) == setup.sampleRate &&
               static_cast<int> (restored->getParameter (Meter::maxInputBlockSize())) == setup.blockSize &&
               static_cast<juce::int64> (restored->getParameter (Meter::hopSize())) == hopLength.samples &&
               restored->getParameter (Meter::numHopsPerBlock()) == hopsPerBlock;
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

    // The newest hop of input goes through the restored meter again: the meter drops what lies
    // before its next hop boundary and refills the hop that was in progress.
    auto samples = stored.readAll();
    const int n = samples.getNumSamples();
    const auto start = stored.getPosition() - n;
    const int chunk = juce::jmax (1, setup.blockSize);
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
