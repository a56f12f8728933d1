/*
 * Configures and drives the dialogue-gated loudness meter. configureMeter builds the meter's
 * parameters from the processing setup and the gating threshold property, prepares the meter, and
 * sizes the sample cache by the meter's lead-in. The first processBlock after that primes the
 * meter with silence. Every block is then viewed and cached, the start time is sent when the meter
 * does not know it yet, and the results are marked dirty. timeOfNextInput and timeSent are shared
 * state: setTimeOfNextInputLocked clears timeSent when the time changes, so the next block sends
 * that time again.
 */
#include "engine/DialogLoudnessMeasuringUnit.h"

#include "engine/LoudnessMeasuringWithHistoryUnit.h"
#include "metering/DialogueDetector.h"

#include <cmath>

namespace Audio
{

namespace
{
// Beyond this the lead-in is not a meter's delay but a broken setting; the cache stays smaller.
constexpr juce::int64 maxLeadIn = juce::int64 (1) << 22;
} // namespace

const juce::Identifier& DialogLoudnessMeasuringUnit::absoluteGatingThresholdInLUFS()
{
    // Delegates to the history unit's identifier, so both units read the threshold from the same
    // property key.
    return LoudnessMeasuringWithHistoryUnit::absoluteGatingThresholdInLUFS();
}

// The integrated-loudness identifier is passed for both the first and the second result, and the
// speech-content identifier for the third.
DialogLoudnessMeasuringUnit::DialogLoudnessMeasuringUnit()
    : LoudnessResults (*this, stateLock, Meter::integratedLoudnessInLUFS(), Meter::integratedLoudnessInLUFS(),
                       Meter::speechContentInPercent())
{
}

DialogLoudnessMeasuringUnit::~DialogLoudnessMeasuringUnit()
{
    // Runs in the destructor body, so the instances go before this class's members, such as
    // channelLayout and silence, are destroyed.
    disposeInstances();
}

std::vector<std::pair<juce::int64, int>>
DialogLoudnessMeasuringUnit::getPreRollChunks (juce::int64 streamStart, juce::int64 blockTime,
                                               int maxBlockSize)
{
    std::vector<std::pair<juce::int64, int>> chunks;
    const auto total = blockTime - streamStart;
    // A zero or negative block size becomes one sample per chunk, so the loop still advances. With
    // streamStart -1000, blockTime 0 and maxBlockSize 512, the chunks are (-1000, 512) and (-488,
    // 488). With total <= 0 there are none.
    const auto chunk = static_cast<juce::int64> (juce::jmax (1, maxBlockSize));
    for (juce::int64 sum = 0; sum < total;)
    {
        const auto n = juce::jmin (total - sum, chunk);
        chunks.emplace_back (streamStart + sum, static_cast<int> (n));
        sum += n;
    }
    return chunks;
}

bool DialogLoudnessMeasuringUnit::hasRequiredProperties (const juce::NamedValueSet& properties) const
{
    return properties.contains (absoluteGatingThresholdInLUFS());
}

bool DialogLoudnessMeasuringUnit::configureMeter (Meter& meter, const ProcessingSetup& setup,
                                                  const juce::NamedValueSet& properties)
{
    // Released first, so a refused configuration leaves no prepared meter behind.
    meter.release();
    sampleRate = setup.sampleRate;
    numChannels = setup.getNumChannels();
    maxBlockSize = setup.blockSize;
    blockLength = hopLength = Time();

    channelLayout.emplace (LoudnessMeasuringWithHistoryUnit::makeChannelLayout (setup.channelKinds));
    std::vector<bool> speechChannels;
    // Only front channels are marked as speech, one mask entry per channel kind.
    for (const auto kind : setup.channelKinds)
        speechChannels.push_back (kind == ProcessingSetup::front);

    vantor::ParameterMap parameters;
    parameters.set (Meter::sampleRate(), setup.sampleRate);
    // A negative block size is clamped to 0 before the unsigned conversion, which would otherwise
    // wrap.
    parameters.set (Meter::maxInputBlockSize(), static_cast<unsigned int> (juce::jmax (0, setup.blockSize)));
    parameters.set (Meter::absoluteGatingThresholdInLUFS(),
                    static_cast<float> (properties[absoluteGatingThresholdInLUFS()]));
    parameters.set (Meter::resultResolutionInDecimalPlaces(), 1u);
    parameters.set (Meter::channelLayout(), Meter::LayoutReference (*channelLayout));
    parameters.set (Meter::speechChannelMask(), speechChannels);
    parameters.set (Meter::classifierFactory(), &vantor::Metering::createDialogueDetector);

    // Checked before prepare; on failure the message is logged and blockLength and hopLength stay
    // zero.
    const auto check = meter.canPrepare (parameters);
    if (!check.success())
    {
        juce::Logger::writeToLog (check.getMessage());
        return false;
    }
    meter.prepare (parameters, true);

    const auto rate = static_cast<double> (setup.sampleRate);
    // The classifier's block duration times the rate, rounded to samples; 0.5 at 48000 gives
    // 24000.
    blockLength = hopLength = Time (roundToSamples (meter.getClassifierBlockDuration() * rate), rate);

    channelPointers.assign (static_cast<std::size_t> (numChannels), nullptr);
    // Clamped to between -maxLeadIn and 0. A result of -1000 gives a 1000-sample cache, which is
    // also getCacheCapacity.
    leadIn = juce::jlimit<juce::int64> (-maxLeadIn, 0, meter.compensateLatency (0));
    sampleCache.resize (numChannels, static_cast<int> (-leadIn));
    // At least 1×1, so the one-sample priming block has a buffer even with zero channels or a zero
    // block size.
    silence.setSize (juce::jmax (1, numChannels), juce::jmax (1, maxBlockSize));
    silence.clear();
    hasProcessed = false;
    needsPriming = true;
    timeSent = false;
    return true;
}

void DialogLoudnessMeasuringUnit::setTimeOfNextInputLocked (const Time& t)
{
    // Setting the same time again counts it as already sent; a different time makes the next block
    // send it.
    timeSent = t == timeOfNextInput;
    timeOfNextInput = t;
    sampleCache.setPosition (t.samples);
}

Time DialogLoudnessMeasuringUnit::getLatencyAt (juce::int64 timeInSamples) const
{
    const juce::ScopedLock lock (stateLock);
    auto* meter = getCurrentInstance();
    if (meter == nullptr)
        return {};
    // Any exception from the meter gives the empty time, as a missing meter does.
    try
    {
        return {meter->getLatencyInSamples (timeInSamples), static_cast<double> (sampleRate)};
    }
    catch (const std::exception&)
    {
        return {};
    }
}

void DialogLoudnessMeasuringUnit::primeMeter (Meter& meter)
{
    // The stream starts early enough for the block holding the first block's time to be the first
    // measured one, and the silence ends exactly at that time: the block then continues the stream
    // and the results stay on the worker's time line.
    const auto blockTime = timeOfNextInput;
    // Stays at blockTime when compensateLatency throws, which gives no pre-roll chunks.
    juce::int64 streamStart = blockTime.samples;
    try
    {
        // E.g. blockTime 48000 with a result of 47000 pre-rolls samples 47000 up to 48000. A
        // result beyond the bounds is clamped to the nearest one.
        streamStart = juce::jlimit<juce::int64> (blockTime.samples - maxLeadIn, blockTime.samples,
                                                 meter.compensateLatency (blockTime.samples));
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (e.what());
    }

    setTimeOfNextInputLocked (Time (0, sampleRate));
    // needsPriming is already cleared, so these nested processBlock calls do not prime again.
    processBlock (meter, {&silence, 0, 1});
    for (const auto& chunk : getPreRollChunks (streamStart, blockTime.samples, maxBlockSize))
    {
        setTimeOfNextInputLocked (Time (chunk.first, sampleRate));
        processBlock (meter, {&silence, 0, chunk.second});
    }
    setTimeOfNextInputLocked (blockTime);
    // Known to the meter: its stream has arrived exactly there.
    timeSent = streamStart < blockTime.samples;
}

void DialogLoudnessMeasuringUnit::processBlock (Meter& meter, const ProcessingBlock& block)
{
    // Set even when the block below is refused.
    hasProcessed = true;
    if (needsPriming)
    {
        needsPriming = false;
        primeMeter (meter);
    }

    try
    {
        // A refused block is dropped without marking results dirty.
        if (block.buffer == nullptr || block.numSamples < 0 || block.buffer->getNumChannels() < numChannels)
            return;
        viewAndCache (block, *channelLayout);

        if (!timeSent)
        {
            sendStartTime (meter, timeOfNextInput.samples);
            timeSent = true;
        }

        meter.processChecked (input, output);
        // Computed by the next reader, under the state lock, from the meter as this block left it.
        markResultsDirty();
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (e.what());
    }
}

bool DialogLoudnessMeasuringUnit::restoreMeterState (Meter& meter, vantor::BinaryData::Reader& reader)
{
    // Uses the same layout and classifier factory as configureMeter; channelLayout must have been
    // set by it.
    return meter.restoreState (reader, *channelLayout, &vantor::Metering::createDialogueDetector, nullptr);
}

void DialogLoudnessMeasuringUnit::prepareReplay (Meter&, const Time&, int numSamples)
{
    // A time no chunk has: the first chunk's time then reaches the meter and restarts its stream,
    // which a restored meter waits for.
    if (numSamples > 0)
        timeOfNextInput = Time();
}

} // namespace Audio
