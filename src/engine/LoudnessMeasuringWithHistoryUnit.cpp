/*
 * Configures and drives one loudness meter with history. configureMeter turns the hop and block
 * settings from seconds into sample counts, prepares the meter and resets the caches. processBlock
 * feeds the meter audio on the worker and marks the six lazy results dirty when the meter reports
 * changed loudness. refreshHistory builds the time-stamped history from the meter's own list when
 * a query asks for it. The results, the below-gate test and the history all read the current meter
 * under stateLock. A successful configureMeter must come before processBlock, because processBlock
 * uses the channel layout and the cache that configureMeter sets up.
 */
#include "engine/LoudnessMeasuringWithHistoryUnit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Audio
{

namespace
{
// Hops and blocks beyond this many samples are not a loudness measurement but a broken setting;
// refusing them keeps the rings and the history from being sized by it.
constexpr juce::int64 maxWindowSamples = juce::int64 (1) << 24;
} // namespace

// Each key is built once, on first use, and the same object is returned to every caller.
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

// The first three results read the meter's latest instantaneous, maximum instantaneous and
// integrated loudness. All of them share stateLock with this unit.
LoudnessMeasuringWithHistoryUnit::LoudnessMeasuringWithHistoryUnit()
    : LoudnessResults (*this, stateLock, Meter::latestInstantaneousLoudnessInLUFS(),
                       Meter::maxInstantaneousLoudnessInLUFS(), Meter::integratedLoudnessInLUFS())
{
    // True when the latest instantaneous loudness lies below the gating threshold. A missing
    // output reads as -120, so with both outputs missing the test is -120 < -120, which is false.
    // With no meter the result is also false.
    belowGate.setProvider (
        [this]
        {
            const juce::ScopedLock lock (stateLock);
            auto* meter = getCurrentInstance();
            if (meter == nullptr)
                return false;
            const auto fallback = fallbackLoudness;
            return meter->getAuxOutputOr (Meter::latestInstantaneousLoudnessInLUFS(), fallback) <
                   meter->getAuxOutputOr (Meter::gatingThresholdInLUFS(), fallback);
        });
}

// The instances are disposed here, before this class's own members are destroyed.
LoudnessMeasuringWithHistoryUnit::~LoudnessMeasuringWithHistoryUnit()
{
    disposeInstances();
}

vantor::SurroundChannelLayout
LoudnessMeasuringWithHistoryUnit::makeChannelLayout (const std::vector<int>& channelKinds)
{
    std::vector<vantor::MultiChannelLayout::ChannelDescription> names;
    std::vector<vantor::optional<vantor::SurroundChannelLayout::Position>> positions;
    for (std::size_t i = 0; i < channelKinds.size(); ++i)
    {
        names.emplace_back ("Channel " + std::to_string (i), "#" + std::to_string (i));
        // Example: kinds {front, front, lfe, surround} give the positions (0,0), (0,0), none and
        // (-90,0). Any kind other than front or lfe is placed as a surround channel.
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

bool LoudnessMeasuringWithHistoryUnit::hasRequiredProperties (const juce::NamedValueSet& properties) const
{
    // All four keys must be present. Their values are not checked here; configureMeter checks
    // them.
    for (const auto* key : {&hopSizeInSec(), &blockSizeInSec(), &absoluteGatingThresholdInLUFS(),
                            &relativeGatingThresholdInLU()})
        if (!properties.contains (*key))
            return false;
    return true;
}

bool LoudnessMeasuringWithHistoryUnit::configureMeter (Meter& meter, const ProcessingSetup& setup,
                                                       const juce::NamedValueSet& properties)
{
    // The meter is released before anything is checked, so every refusal below returns with the
    // meter released.
    meter.release();

    const double rate = setup.sampleRate;
    // Example: a hop of 0.1 s and a block of 0.45 s at 48000 Hz give 4800 and 21600 samples. A hop
    // or block below 1 sample or above 2^24 samples is refused before any member changes.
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
    // The block length divided by the hop length, truncated by the cast. For 21600 and 4800
    // samples the quotient is 4.5, so four hops per block are set.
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

    // The sample cache holds up to one hop per channel. The silent sample has at least one
    // channel, so the priming block has a buffer even when there are no channels.
    channelPointers.assign (static_cast<std::size_t> (numChannels), nullptr);
    sampleCache.resize (numChannels, static_cast<int> (hop));
    silentSample.setSize (juce::jmax (1, numChannels), 1);
    silentSample.clear();
    // The next processed block is preceded by the priming sample, and a time queued for the old
    // meter is dropped.
    needsPriming = true;
    hasProcessed = false;
    timeToSend.reset();

    // The meter's own check says why the parameters cannot be used, and its message is logged.
    const auto check = meter.canPrepare (parameters);
    if (!check.success())
    {
        juce::Logger::writeToLog (check.getMessage());
        return false;
    }
    meter.prepare (parameters, true);

    // The old history and query cache belong to the old grid. rebuildRequested makes the next
    // refreshHistory build the history anew.
    clearHistory (static_cast<double> (block) / rate);
    clearQueryCache();
    rebuildRequested = true;
    return true;
}

void LoudnessMeasuringWithHistoryUnit::setTimeOfNextInputLocked (const Time& t)
{
    // A rate below 1 cannot place a sample time, so such a call changes nothing.
    if (t.sampleRate < 1.0)
        return;
    timeOfNextInput = t;
    sampleCache.setPosition (t.samples);
    // Sent with the next block, when the worker holds the meter.
    timeToSend = t.samples;
}

std::size_t LoudnessMeasuringWithHistoryUnit::getHistoryCapacity() const
{
    const juce::ScopedReadLock historyRead (historyLock);
    return history.capacity();
}

Time LoudnessMeasuringWithHistoryUnit::getEndOfBlockContaining (const Time& t) const
{
    const juce::ScopedLock lock (stateLock);
    // Example with a hop of 4800 and a block of 19200 samples: t = 10000 gives offset 400, a block
    // start of 9600 and an end of 28800. t = -100 gives offset -100, which is raised to 4700, so
    // the start is -4800 and the end 14400. With no hop set, the block starts at t.
    const auto hop = hopLength.samples;
    if (hop <= 0)
        return {blockLength.samples + t.samples, t.sampleRate};
    auto offset = t.samples % hop;
    if (offset < 0)
        offset += hop;
    return {blockLength.samples + t.samples - offset, t.sampleRate};
}

void LoudnessMeasuringWithHistoryUnit::processBlock (Meter& meter, const ProcessingBlock& block)
{
    // These two are set even when the block below is then skipped.
    hasProcessed = true;
    processingStamp = juce::Time::currentTimeMillis();

    if (needsPriming)
    {
        // One silent sample at time 0 anchors the meter's block grid at 0, whatever time the first
        // block has; the block itself keeps its own time.
        needsPriming = false;
        // The recursive call finds needsPriming already false, so it processes only the silent
        // sample. Afterwards the remembered time is restored, or time 0 when no time was set.
        const auto remembered = timeOfNextInput.value_or (Time (0, sampleRate));
        setTimeOfNextInputLocked (Time (0, sampleRate));
        processBlock (meter, {&silentSample, 0, 1});
        setTimeOfNextInputLocked (remembered);
    }

    try
    {
        // A pending time reaches the meter even when this block is then skipped.
        sendPendingTime (meter);

        // A block with fewer channels than configured is skipped rather than read past its
        // channels.
        if (block.buffer == nullptr || block.numSamples <= 0 || block.buffer->getNumChannels() < numChannels)
            return;
        viewAndCache (block, *channelLayout);

        // A block the meter cannot take is left out.
        if (!meter.canProcess (input, output).success())
            return;
        meter.process (input, output);
        meter.setProcessed (true);

        // A present range means the meter's instantaneous loudness changed within it. An absent
        // range leaves the results and the recorded ranges as they were.
        const auto modified = meter.getAuxOutputOr (
            Meter::timeStampRangeOfContinuousModifiedInstantaneousLoudnessInS(), Meter::TimeRange());
        if (modified.has_value())
        {
            // Computed by the next reader, under the state lock, from the meter as this block left
            // it: the worker publishes only some of the six, and the others cost as much again.
            markResultsDirty();
            // A range ends where its last loudness block ends.
            recordChanged (modified.value(), blockLength.samples);
        }
    }
    catch (const std::exception& e)
    {
        // An exception from the meter is logged and the block is dropped, so the exception does
        // not reach the caller.
        juce::Logger::writeToLog (e.what());
    }
}

bool LoudnessMeasuringWithHistoryUnit::refreshHistory()
{
    const double r = sampleRate;
    const double d = historyRate();
    const auto recorded = recordedRanges.getOverallRange();
    const Time rangeStart = recorded ? Time (recorded->getStart().samples, d) : Time (0, d);
    const Time rangeEnd = recorded ? recorded->getEnd() : Time (0, d);
    const double blockSeconds = secondsOf (blockLength);
    const Time nextBlockEnd = endOfBlockStartingAt (timeOfNextInput.value_or (Time (0, r)), d, blockSeconds);

    // A reset, or a time of next input moved back into measured time while the ranges changed:
    // the history is built anew.
    const auto stamp = recordedRanges.getStamp();
    // Example: with recorded ranges spanning 0 to 96000 and the next block ending at 48000, a
    // changed stamp means audio already in the history was measured again, so the history is
    // cleared. An unchanged stamp keeps the history.
    const bool rebuild =
        rebuildRequested.exchange (false) ||
        (rangeStart <= nextBlockEnd && nextBlockEnd <= rangeEnd && stamp != lastSeenRangesStamp);
    if (rebuild)
        clearHistory (blockSeconds);
    // Blocks from the one in progress onwards may still change.
    const bool changed =
        dropEntriesFrom (nextBlockEnd.samples + roundToSamples (d * blockSeconds)) || rebuild;

    lastSeenRangesStamp = stamp;

    // Without a meter, only the dropped entries and the rebuild count as a change.
    auto* meter = getCurrentInstance();
    if (meter == nullptr)
        return changed;
    const auto& h = meter->getLoudnessHistory();
    // appendNewEntries runs before the || test, so new entries are appended even when changed is
    // already true. The result is true when anything was rebuilt, dropped or appended.
    return appendNewEntries (h.loudness, h.converter, blockLength.samples, hopLength.samples, d, rangeEnd,
                             [this] (const Meter::LoudnessList::Entry& e, const Time& t)
                             {
                                 history.push_back ({e.value, t});
                                 return true;
                             }) ||
           changed;
}

// refreshHistory is handed to queryHistory as the step that brings the history up to date.
LoudnessMeasuringWithHistoryUnit::Items
LoudnessMeasuringWithHistoryUnit::getHistoryItemsInRange (const TimeRange& range)
{
    // Entries exactly at the range's end belong to it.
    return queryHistory (range, everyEntry, true, [this] { return refreshHistory(); });
}

std::vector<TimeRange> LoudnessMeasuringWithHistoryUnit::rangesOfMeterHistory (const Meter& meter) const
{
    const auto& h = meter.getLoudnessHistory();
    // The ranges come from the meter's own loudness list, converted with this unit's sample rate
    // and block length.
    return RecordedTimeRanges::rangesOfHistory (h.loudness, h.converter, sampleRate, blockLength.samples);
}

bool LoudnessMeasuringWithHistoryUnit::restoreMeterState (Meter& meter, vantor::BinaryData::Reader& reader)
{
    // restoreState runs first. A restored meter whose hop size or hops per block differ from this
    // unit's settings is refused, because the history would then lie on another grid.
    return meter.restoreState (reader, *channelLayout, nullptr) &&
           static_cast<juce::int64> (meter.getParameter (Meter::hopSize())) == hopLength.samples &&
           meter.getParameter (Meter::numHopsPerBlock()) == hopsPerBlock;
}

} // namespace Audio
