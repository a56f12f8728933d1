#pragma once

#include "engine/AbstractThreadSafeProcessingUnit.h"
#include "engine/ContiniousAudioSampleCache.h"
#include "engine/LazyValue.h"
#include "engine/Restorable.h"
#include "engine/Time.h"
#include "framework/MultiChannel.h"
#include "framework/NoInputOrOutput.h"
#include "framework/Range.h"
#include "framework/SurroundChannelLayout.h"
#include "metering/SpeechGatedLoudnessMeterWithHistory.h"

#include <optional>
#include <utility>
#include <vector>

namespace Audio
{

// Runs the dialogue-gated loudness meter: integrated loudness and loudness range of the speech
// only, and the share of speech. Configured from the profile's "dialog" settings.
//
// After a configuration or reset the meter's delay (resampler and classifier) is filled with
// silence that ends exactly where the first block starts, so the dialogue results lie on the same
// time line as the other units' results.
class DialogLoudnessMeasuringUnit
    : public vantor::AbstractThreadSafeProcessingUnit<vantor::Metering::SpeechGatedLoudnessMeterWithHistory>,
      public Restorable
{
public:
    using Meter = vantor::Metering::SpeechGatedLoudnessMeterWithHistory;

    static const juce::Identifier& absoluteGatingThresholdInLUFS(); // "absoluteGatingThresholdInLUFS"

    DialogLoudnessMeasuringUnit();
    ~DialogLoudnessMeasuringUnit() override;

    juce::int64 getLatency() override { return 0; }

    // The six results, numbered as the loudness unit's. 1 and 2: dialogue-gated integrated
    // loudness; 3: speech content in per cent (at least -120); 4: always false; 5: dialogue
    // loudness range; 6: its width, or the largest float when an end is missing.
    const LazyValue<float>& getIntegratedLoudness() const noexcept { return integratedLoudness; }
    const LazyValue<float>& getDialogLoudness() const noexcept { return dialogLoudness; }
    const LazyValue<float>& getSpeechContent() const noexcept { return speechContent; }
    const LazyValue<bool>& getIsBelowGate() const noexcept { return belowGate; }
    const LazyValue<vantor::Range<float>>& getLoudnessRange() const noexcept { return loudnessRange; }
    const LazyValue<float>& getLoudnessRangeWidth() const noexcept { return loudnessRangeWidth; }
    // The guard of the results: a reader of several results holds it across them, so they come
    // from one state of the meter and each read no longer takes the lock on its own.
    const juce::CriticalSection& getResultsLock() const noexcept { return stateLock; }

    // Worker thread, before each block. The time reaches the meter with the block, unless the
    // meter already knows it.
    void setTimeOfNextInput (const Time& t);
    Time getTimeOfNextInput() const;

    // The meter's latency at a sample position, at the configured rate; (0, 0) without a meter.
    Time getLatencyAt (juce::int64 timeInSamples) const;

    Time getBlockLength() const;
    // The input position whose results line up with sample 0 (zero or negative).
    juce::int64 getLeadIn() const;

    // The silent pre-roll that fills the meter's delay: chunks of at most maxBlockSize samples,
    // each with its start time, from streamStart up to blockTime.
    static std::vector<std::pair<juce::int64, int>>
    getPreRollChunks (juce::int64 streamStart, juce::int64 blockTime, int maxBlockSize);

    int store (juce::ValueTree tree) override;
    int restore (const juce::ValueTree& tree, juce::NotificationType notification) override;

protected:
    bool onConfigured (const ProcessingSetup& setup, const juce::NamedValueSet& properties) override;
    int process (const ProcessingBlock& block) override;
    void reset (ResetScope& scope) override;
    void onConfigureFailed() override {}
    std::unique_ptr<InstanceDisposal> createInstanceDisposal() override;

private:
    bool configureMeter (Meter& meter, const ProcessingSetup& setup, const juce::NamedValueSet& properties);
    void processBlock (Meter& meter, const ProcessingBlock& block);
    void primeMeter (Meter& meter);
    void setTimeOfNextInputLocked (const Time& t);
    void resetResults();
    void markResultsDirty() noexcept;
    int restoreMeter (const juce::ValueTree& tree, const juce::MemoryBlock& bytes);
    float readFloat (const vantor::Parameter<float>& output) const;

    // Declared first: the results use it as their guard.
    juce::CriticalSection stateLock;

    LazyValue<float> integratedLoudness;
    LazyValue<float> dialogLoudness;
    LazyValue<float> speechContent;
    LazyValue<bool> belowGate;
    LazyValue<vantor::Range<float>> loudnessRange;
    LazyValue<float> loudnessRangeWidth;

    Time blockLength;
    Time hopLength;
    Time timeOfNextInput;
    bool timeSent = true;
    bool hasProcessed = false;
    bool needsPriming = false;
    juce::int64 leadIn = 0;
    ContiniousAudioSampleCache sampleCache;
    std::vector<float*> channelPointers;
    std::optional<vantor::SurroundChannelLayout> channelLayout;
    juce::AudioBuffer<float> silence;
    vantor::MultiChannel<Vector<float>> input;
    vantor::NoInputOrOutput_t output;
    float sampleRate = 0.0f;
    int numChannels = 0;
    int maxBlockSize = 0;
};

} // namespace Audio
