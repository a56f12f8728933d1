#pragma once

#include "engine/LoudnessResults.h"
#include "engine/MeasuringUnitWithHistory.h"
#include "engine/TimedValue.h"
#include "framework/Range.h"
#include "framework/SurroundChannelLayout.h"
#include "metering/LoudnessMeterWithHistory.h"

#include <optional>
#include <vector>

namespace Audio
{

// Runs one loudness meter with history on the worker thread: six results for the realtime values,
// a time-stamped history of instantaneous loudness built lazily for the queries of the history
// view and the logger, and the list of measured time ranges. The engine owns two, configured from
// the profile's "intergatedMomentary" and "rangeShortterm" settings.
class LoudnessMeasuringWithHistoryUnit
    : public MeasuringUnitWithHistory<vantor::Metering::LoudnessMeterWithHistory, TimedValue>,
      public LoudnessResults<vantor::Metering::LoudnessMeterWithHistory>
{
public:
    static const juce::Identifier& hopSizeInSec();                  // "hopSizeInSec"
    static const juce::Identifier& blockSizeInSec();                // "blockSizeInSec"
    static const juce::Identifier& absoluteGatingThresholdInLUFS(); // "absoluteGatingThresholdInLUFS"
    static const juce::Identifier& relativeGatingThresholdInLU();   // "relativeGatingThresholdInLU"

    LoudnessMeasuringWithHistoryUnit();
    ~LoudnessMeasuringWithHistoryUnit() override;

    // The six results. 1: latest instantaneous loudness; 2: its maximum; 3: integrated loudness
    // (all LUFS, at least -120); 4: the latest loudness lies below the gate; 5: the loudness range
    // {first, second}; 6: its width, or the largest float when an end is missing.
    const LazyValue<float>& getLatestLoudness() const noexcept { return firstResult; }
    const LazyValue<float>& getMaxLoudness() const noexcept { return secondResult; }
    const LazyValue<float>& getIntegratedLoudness() const noexcept { return thirdResult; }

    // The history entries from the first at or after the range's start up to and including those
    // at its end; when none lies in the range, the first entry after it. The entries stay valid
    // while the result is held.
    Items getHistoryItemsInRange (const TimeRange& range);

    Time getHopLength() const { return readLocked (hopLength); }
    Time getBlockLength() const { return readLocked (blockLength); }
    // The end of the loudness block that starts on the hop grid at or before t.
    Time getEndOfBlockContaining (const Time& t) const;
    std::size_t getHistoryCapacity() const;

    // |second - first| when both ends are present, else the largest float.
    static float widthOf (const vantor::Range<float>& range) noexcept { return widthOfLoudnessRange (range); }
    // "Custom": channel i named "Channel i" / "#i"; front channels straight ahead, surround at
    // -90 degrees, low-frequency effects without a position (left out of the loudness).
    static vantor::SurroundChannelLayout makeChannelLayout (const std::vector<int>& channelKinds);

protected:
    bool hasRequiredProperties (const juce::NamedValueSet& properties) const override;
    bool configureMeter (Meter& meter, const ProcessingSetup& setup,
                         const juce::NamedValueSet& properties) override;
    // A rate below 1 is ignored; another position than the end of the last block empties the
    // sample cache.
    void setTimeOfNextInputLocked (const Time& t) override;
    void processBlock (Meter& meter, const ProcessingBlock& block) override;
    void resetResults() override { resetResultsToFallbacks(); }
    // Computed again from the meter that is current now: a refused restore leaves the results as
    // they were.
    void resultsRestored (bool) override { markResultsDirty(); }
    // The reset meter expects its input at 0 already.
    void restartTimeOfNextInput() override { setTimeOfNextInputLocked (Time (0, sampleRate)); }
    bool restoreMeterState (Meter& meter, vantor::BinaryData::Reader& reader) override;
    int getCacheCapacity() const override { return static_cast<int> (hopLength.samples); }
    std::vector<TimeRange> rangesOfMeterHistory (const Meter& meter) const override;

private:
    bool refreshHistory();

    Time blockLength;
    Time hopLength;
    juce::int64 lastSeenRangesStamp = 0;
    std::optional<vantor::SurroundChannelLayout> channelLayout;
    juce::AudioBuffer<float> silentSample;
    unsigned int hopsPerBlock = 0;
};

} // namespace Audio
