#include "engine/DialogLoudnessMeasuringUnit.h"

#include "engine/LoudnessMeasuringWithHistoryUnit.h"
#include "engine/MeasuringUnitState.h"
#include "engine/MeterInstanceDisposal.h"
#include "metering/DialogueDetector.h"

#include <cmath>

namespace Audio
{

namespace
{
constexpr float fallbackLoudness = -120.0f;
// Beyond this the lead-in is not a meter's delay but a broken setting; the cache stays smaller.
constexpr juce::int64 maxLeadIn = juce::int64 (1) << 22;

struct ResultsReset
{
    std::function<void()> reset;
    ~ResultsReset() { reset(); }
};
} // namespace

const juce::Identifier& DialogLoudnessMeasuringUnit::absoluteGatingThresholdInLUFS()
{
    static const juce::Identifier id ("absoluteGatingThresholdInLUFS");
    return id;
}

DialogLoudnessMeasuringUnit::DialogLoudnessMeasuringUnit()
    : integratedLoudness (fallbackLoudness, &stateLock), dialogLoudness (fallbackLoudness, &stateLock),
      speechContent (fallbackLoudness, &stateLock), belowGate (false, &stateLock),
      loudnessRange (vantor::Range<float> (fallbackLoudness, fallbackLoudness), &stateLock),
      loudnessRangeWidth (-1.0f, &stateLock)
{
    integratedLoudness.setProvider ([this] { return readFloat (Meter::integratedLoudnessInLUFS()); });
    dialogLoudness.setProvider ([this] { return readFloat (Meter::integratedLoudnessInLUFS()); });
    speechContent.setProvider ([this] { return readFloat (Meter::speechContentInPercent()); });
    belowGate.setProvider ([] { return false; });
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
            return LoudnessMeasuringWithHistoryUnit::widthOf (loudnessRange.get());
        });
}

DialogLoudnessMeasuringUnit::~DialogLoudnessMeasuringUnit()
{
    disposeInstances();
}

float DialogLoudnessMeasuringUnit::readFloat (const vantor::Parameter<float>& output) const
{
    const juce::ScopedLock lock (stateLock);
    auto* meter = getCurrentInstance();
    if (meter == nullptr)
        return fallbackLoudness;
    return juce::jmax (fallbackLoudness, meter->getAuxOutputOr (output, fallbackLoudness));
}

void DialogLoudnessMeasuringUnit::resetResults()
{
    integratedLoudness.resetToFallback();
    dialogLoudness.resetToFallback();
    speechContent.resetToFallback();
    belowGate.resetToFallback();
    loudnessRange.resetToFallback();
    loudnessRangeWidth.resetToFallback();
}

void DialogLoudnessMeasuringUnit::markResultsDirty() noexcept
{
    integratedLoudness.markDirty();
    dialogLoudness.markDirty();
    speechContent.markDirty();
    belowGate.markDirty();
    loudnessRange.markDirty();
    loudnessRangeWidth.markDirty();
}

std::vector<std::pair<juce::int64, int>>
DialogLoudnessMeasuringUnit::getPreRollChunks (juce::int64 streamStart, juce::int64 blockTime,
                                               int maxBlockSize)
{
    std::vector<std::pair<juce::int64, int>> chunks;
    const auto total = blockTime - streamStart;
    const auto chunk = static_cast<juce::int64> (juce::jmax (1, maxBlockSize));
    for (juce::int64 sum = 0; sum < total;)
    {
        const auto n = juce::jmin (total - sum, chunk);
        chunks.emplace_back (streamStart + sum, static_cast<int> (n));
        sum += n;
    }
    return chunks;
}

bool DialogLoudnessMeasuringUnit::onConfigured (const ProcessingSetup& setup,
                                                const juce::NamedValueSet& properties)
{
    const ResultsReset guard{[this] { resetResults(); }};

    if (!properties.contains (absoluteGatingThresholdInLUFS()))
        return false;
    auto* meter = getConfiguringInstance();
    if (meter == nullptr)
        return false;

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

bool DialogLoudnessMeasuringUnit::configureMeter (Meter& meter, const ProcessingSetup& setup,
                                                  const juce::NamedValueSet& properties)
{
    meter.release();
    sampleRate = setup.sampleRate;
    numChannels = setup.getNumChannels();
    maxBlockSize = setup.blockSize;
    blockLength = hopLength = Time();

    channelLayout.emplace (LoudnessMeasuringWithHistoryUnit::makeChannelLayout (setup.channelKinds));
    std::vector<bool> speechChannels;
    for (const auto kind : setup.channelKinds)
        speechChannels.push_back (kind == ProcessingSetup::front);

    vantor::ParameterMap parameters;
    parameters.set (Meter::sampleRate(), setup.sampleRate);
    parameters.set (Meter::maxInputBlockSize(), static_cast<unsigned int> (juce::jmax (0, setup.blockSize)));
    parameters.set (Meter::absoluteGatingThresholdInLUFS(),
                    static_cast<float> (properties[absoluteGatingThresholdInLUFS()]));
    parameters.set (Meter::resultResolutionInDecimalPlaces(), 1u);
    parameters.set (Meter::channelLayout(), Meter::LayoutReference (*channelLayout));
    parameters.set (Meter::speechChannelMask(), speechChannels);
    parameters.set (Meter::classifierFactory(), &vantor::Metering::createDialogueDetector);

    const auto check = meter.canPrepare (parameters);
    if (!check.success())
    {
        juce::Logger::writeToLog (check.getMessage());
        return false;
    }
    meter.prepare (parameters, true);

    const auto rate = static_cast<double> (setup.sampleRate);
    blockLength = hopLength = Time (roundToSamples (meter.getClassifierBlockDuration() * rate), rate);

    channelPointers.assign (static_cast<std::size_t> (numChannels), nullptr);
    leadIn = juce::jlimit<juce::int64> (-maxLeadIn, 0, meter.compensateLatency (0));
    sampleCache.resize (numChannels, static_cast<int> (-leadIn));
    silence.setSize (juce::jmax (1, numChannels), juce::jmax (1, maxBlockSize));
    silence.clear();
    hasProcessed = false;
    needsPriming = true;
    timeSent = false;
    return true;
}

void DialogLoudnessMeasuringUnit::setTimeOfNextInput (const Time& t)
{
    const juce::ScopedLock lock (stateLock);
    setTimeOfNextInputLocked (t);
}

void DialogLoudnessMeasuringUnit::setTimeOfNextInputLocked (const Time& t)
{
    timeSent = t == timeOfNextInput;
    timeOfNextInput = t;
    sampleCache.setPosition (t.samples);
}

Time DialogLoudnessMeasuringUnit::getTimeOfNextInput() const
{
    const juce::ScopedLock lock (stateLock);
    return timeOfNextInput;
}

Time DialogLoudnessMeasuringUnit::getBlockLength() const
{
    const juce::ScopedLock lock (stateLock);
    return blockLength;
}

juce::int64 DialogLoudnessMeasuringUnit::getLeadIn() const
{
    const juce::ScopedLock lock (stateLock);
    return leadIn;
}

Time DialogLoudnessMeasuringUnit::getLatencyAt (juce::int64 timeInSamples) const
{
    const juce::ScopedLock lock (stateLock);
    auto* meter = getCurrentInstance();
    if (meter == nullptr)
        return {};
    try
    {
        return {meter->getLatencyInSamples (timeInSamples), static_cast<double> (sampleRate)};
    }
    catch (const std::exception&)
    {
        return {};
    }
}

int DialogLoudnessMeasuringUnit::process (const ProcessingBlock& block)
{
    auto* meter = getInstanceInUse();
    if (meter == nullptr)
        return block.numSamples;
    const juce::ScopedLock lock (stateLock);
    processBlock (*meter, block);
    return block.numSamples;
}

void DialogLoudnessMeasuringUnit::primeMeter (Meter& meter)
{
    // The stream starts early enough for the block holding the first block's time to be the first
    // measured one, and the silence ends exactly at that time: the block then continues the stream
    // and the results stay on the worker's time line.
    const auto blockTime = timeOfNextInput;
    juce::int64 streamStart = blockTime.samples;
    try
    {
        streamStart = juce::jlimit<juce::int64> (blockTime.samples - maxLeadIn, blockTime.samples,
                                                 meter.compensateLatency (blockTime.samples));
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (e.what());
    }

    setTimeOfNextInputLocked (Time (0, sampleRate));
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
    hasProcessed = true;
    if (needsPriming)
    {
        needsPriming = false;
        primeMeter (meter);
    }

    try
    {
        if (block.buffer == nullptr || block.numSamples < 0 || block.buffer->getNumChannels() < numChannels)
            return;
        for (int c = 0; c < numChannels; ++c)
            channelPointers[static_cast<std::size_t> (c)] =
                const_cast<float*> (block.buffer->getReadPointer (c, block.startSample));
        input.setDataToReferTo (*channelLayout, block.numSamples, channelPointers.data(), false);
        sampleCache.write (block);
        sampleCache.advancePosition (block.numSamples);

        if (!timeSent)
        {
            meter.setParameter (Meter::startTimeOfNextInputInSamples().getName(),
                                vantor::any (static_cast<std::int64_t> (timeOfNextInput.samples)));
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

void DialogLoudnessMeasuringUnit::reset (ResetScope& scope)
{
    resetResults();
    auto* meter = scope.takeInstance();
    const juce::ScopedLock lock (stateLock);
    resetResults();
    if (meter != nullptr)
        meter->reset();
    setTimeOfNextInputLocked (Time (0, sampleRate));
    hasProcessed = false;
    needsPriming = true;
}

std::unique_ptr<DialogLoudnessMeasuringUnit::InstanceDisposal>
DialogLoudnessMeasuringUnit::createInstanceDisposal()
{
    return std::make_unique<MeterInstanceDisposal<Meter>> (stateLock);
}

int DialogLoudnessMeasuringUnit::store (juce::ValueTree tree)
{
    const juce::ScopedLock lock (stateLock);
    auto* meter = getCurrentInstance();
    if (!hasProcessed || meter == nullptr)
        return 1;
    return MeasuringUnitState::storeMeter (tree, *meter, sampleCache, nullptr);
}

int DialogLoudnessMeasuringUnit::restore (const juce::ValueTree& tree, juce::NotificationType)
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

int DialogLoudnessMeasuringUnit::restoreMeter (const juce::ValueTree& tree, const juce::MemoryBlock& bytes)
{
    const auto control = lockControl();
    const auto& setup = getCurrentSetup();

    ContiniousAudioSampleCache stored;
    if (MeasuringUnitState::readCache (tree, setup.getNumChannels(), static_cast<int> (-leadIn), stored) != 0)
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
        fits = restored->restoreState (reader, *channelLayout, &vantor::Metering::createDialogueDetector,
                                       nullptr) &&
               restored->getParameter (Meter::sampleRate()) == setup.sampleRate &&
               static_cast<int> (restored->getParameter (Meter::maxInputBlockSize())) == setup.blockSize;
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

    const juce::ScopedLock lock (stateLock);
    needsPriming = false;

    // The newest input goes through the restored meter again; the first chunk's time restarts its
    // stream, which a restored meter waits for.
    auto samples = stored.readAll();
    const int n = samples.getNumSamples();
    const auto start = stored.getPosition() - n;
    const int chunk = juce::jmax (1, setup.blockSize);
    for (int offset = 0; offset < n; offset += chunk)
    {
        setTimeOfNextInputLocked (Time (start + offset, setup.sampleRate));
        if (offset == 0)
            timeSent = false;
        processBlock (*restored, {&samples, offset, juce::jmin (chunk, n - offset)});
    }
    scope.install (restored);
    return 0;
}

} // namespace Audio
