#pragma once

#include "engine/LazyValue.h"
#include "engine/MeasuringUnitWithHistory.h"
#include "engine/TimedValue.h"
#include "metering/TruePeakMeterWithHistory.h"

#include <optional>
#include <vector>

namespace Audio
{

// Runs the true-peak meter with history while a measurement runs: the latest and the highest true
// peak of every channel, the measured time ranges, and the 0.1-second blocks whose highest true
// peak reaches a threshold the caller gives.
class TruePeakMeasuringWithHistoryUnit
    : public MeasuringUnitWithHistory<vantor::Metering::TruePeakMeterWithHistory, TimedTruePeak>
{
public:
    using Overs = Items;

    TruePeakMeasuringWithHistoryUnit();
    ~TruePeakMeasuringWithHistoryUnit() override;

    // The blocks whose highest true peak is at least the threshold, from the first at or after the
    // range's start to the last before its end; when none lies in the range, the first after it.
    // The entries stay valid while the result is held.
    Overs getTruePeakOversInRange (const TimeRange& range, float thresholdInDb);

    // How often the overs kept for queries were built from the meter's whole history.
    int getNumHistoryBuilds() const noexcept { return historyBuilds.load(); }
    juce::int64 getLatencyInSamples (juce::int64 timeInSamples) const;
    Time getInternalBlockLength() const { return readLocked (internalBlockLength); }

    // Per channel, linear: the latest internal block's true peak, and the highest since the last
    // reset.
    const LazyValue<std::vector<float>>& getLatestTruePeaks() const noexcept { return latestTruePeaks; }
    const LazyValue<std::vector<float>>& getMaxTruePeaks() const noexcept { return maxTruePeaks; }

    // The internal block length for a rate: a tenth of the whole-hertz rate.
    static juce::int64 internalBlockSizeFor (float sampleRate) noexcept;

protected:
    // The properties are not read.
    bool configureMeter (Meter& meter, const ProcessingSetup& setup,
                         const juce::NamedValueSet& properties) override;
    // Another position than the end of the last block empties the sample cache.
    void setTimeOfNextInputLocked (const Time& t) override;
    void processBlock (Meter& meter, const ProcessingBlock& block) override;
    // The peak vectors stay as they are until the meter reports new blocks.
    void resultsRestored (bool stateRead) override;
    void restartTimeOfNextInput() override { timeOfNextInput.reset(); }
    bool restoreMeterState (Meter& meter, vantor::BinaryData::Reader& reader) override;
    int getCacheCapacity() const override { return static_cast<int> (internalBlockLength.samples); }
    void prepareReplay (Meter& meter, const Time& start, int numSamples) override;
    std::vector<TimeRange> rangesOfMeterHistory (const Meter& meter) const override;

private:
    void flush (Meter& meter, const Time& t, juce::int64 latency);
    std::vector<float> readPeaks (const vantor::Parameter<Meter::TruePeaks>& output) const;
    // Whether a new time of next input lies a block or more inside the measured time.
    bool movesBackIntoMeasuredTime (const Time& next) const;
    bool refreshHistory (float threshold);

    LazyValue<std::vector<float>> latestTruePeaks;
    LazyValue<std::vector<float>> maxTruePeaks;
    Time internalBlockLength;
    float historyThreshold = everyEntry;
    std::atomic<int> historyBuilds{0};
    juce::AudioBuffer<float> silence;
    const vantor::MultiChannelLayout* layout = nullptr;
    int maxBlockSize = 0;
};

} // namespace Audio
