#pragma once

#include "engine/LoudnessResults.h"
#include "engine/RestorableMeasuringUnit.h"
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
    : public RestorableMeasuringUnit<vantor::Metering::SpeechGatedLoudnessMeterWithHistory>,
      public LoudnessResults<vantor::Metering::SpeechGatedLoudnessMeterWithHistory>
{
public:
    static const juce::Identifier& absoluteGatingThresholdInLUFS(); // "absoluteGatingThresholdInLUFS"

    DialogLoudnessMeasuringUnit();
    ~DialogLoudnessMeasuringUnit() override;

    // The six results, numbered as the loudness unit's. 1 and 2: dialogue-gated integrated
    // loudness; 3: speech content in per cent (at least -120); 4: always false; 5: dialogue
    // loudness range; 6: its width, or the largest float when an end is missing.
    const LazyValue<float>& getIntegratedLoudness() const noexcept { return firstResult; }
    const LazyValue<float>& getDialogLoudness() const noexcept { return secondResult; }
    const LazyValue<float>& getSpeechContent() const noexcept { return thirdResult; }

    // The time reaches the meter with the next block, unless the meter already knows it.
    Time getTimeOfNextInput() const { return readLocked (timeOfNextInput); }

    // The meter's latency at a sample position, at the configured rate; (0, 0) without a meter.
    Time getLatencyAt (juce::int64 timeInSamples) const;

    Time getBlockLength() const { return readLocked (blockLength); }
    // The input position whose results line up with sample 0 (zero or negative).
    juce::int64 getLeadIn() const { return readLocked (leadIn); }

    // The silent pre-roll that fills the meter's delay: chunks of at most maxBlockSize samples,
    // each with its start time, from streamStart up to blockTime.
    static std::vector<std::pair<juce::int64, int>>
    getPreRollChunks (juce::int64 streamStart, juce::int64 blockTime, int maxBlockSize);

protected:
    bool hasRequiredProperties (const juce::NamedValueSet& properties) const override;
    bool configureMeter (Meter& meter, const ProcessingSetup& setup,
                         const juce::NamedValueSet& properties) override;
    void setTimeOfNextInputLocked (const Time& t) override;
    void processBlock (Meter& meter, const ProcessingBlock& block) override;
    void restart() override { setTimeOfNextInputLocked (Time (0, sampleRate)); }
    void resetResults() override { resetResultsToFallbacks(); }
    // Computed again from the meter that is current now: a refused restore leaves the results as
    // they were.
    void resultsRestored (bool) override { markResultsDirty(); }
    bool restoreMeterState (Meter& meter, vantor::BinaryData::Reader& reader) override;
    int getCacheCapacity() const override { return static_cast<int> (-leadIn); }
    void prepareReplay (Meter& meter, const Time& start, int numSamples) override;

private:
    void primeMeter (Meter& meter);

    Time blockLength;
    Time hopLength;
    Time timeOfNextInput;
    bool timeSent = true;
    juce::int64 leadIn = 0;
    std::optional<vantor::SurroundChannelLayout> channelLayout;
    juce::AudioBuffer<float> silence;
    int maxBlockSize = 0;
};

} // namespace Audio
