#pragma once

#include "engine/AbstractThreadSafeProcessingUnit.h"
#include "engine/ContiniousAudioSampleCache.h"
#include "engine/HistoryReadAccess.h"
#include "engine/LazyValue.h"
#include "engine/RecordedTimeRanges.h"
#include "engine/Restorable.h"
#include "engine/TimedValue.h"
#include "framework/MultiChannel.h"
#include "framework/NoInputOrOutput.h"
#include "metering/TruePeakMeterWithHistory.h"

#include <atomic>
#include <optional>
#include <vector>

namespace Audio
{

// Runs the true-peak meter with history while a measurement runs: the latest and the highest true
// peak of every channel, the measured time ranges, and the 0.1-second blocks whose highest true
// peak reaches a threshold the caller gives.
//
// The worker holds the unit's state lock around each block's work on the meter; queries and
// readers on other threads take it to read the meter's over list, the recorded ranges and the
// time of next input, so they never see them half changed, and a replaced meter is freed only
// once no reader looks at it.
class TruePeakMeasuringWithHistoryUnit
    : public vantor::AbstractThreadSafeProcessingUnit<vantor::Metering::TruePeakMeterWithHistory>,
      public Restorable
{
public:
    using Meter = vantor::Metering::TruePeakMeterWithHistory;
    using Overs = HistoryItems<TimedTruePeak>;

    TruePeakMeasuringWithHistoryUnit();
    ~TruePeakMeasuringWithHistoryUnit() override;

    juce::int64 getLatency() override { return 0; }

    // Worker thread, before each block: where the next block starts. Another position than the
    // end of the last block empties the sample cache.
    void setTimeOfNextInput (const Time& t);

    // The blocks whose highest true peak is at least the threshold, from the first at or after the
    // range's start to the last before its end. The entries stay valid while the result is held.
    Overs getTruePeakOversInRange (const TimeRange& range, float thresholdInDb);

    std::optional<TimeRange> getRecordedTimeRange() const;
    // How often the overs kept for queries were built from the meter's whole history.
    int getNumHistoryBuilds() const noexcept { return historyBuilds.load(); }
    std::vector<TimeRange> getRecordedTimeRanges() const;
    std::optional<Time> getTimeOfNextInput() const;
    juce::int64 getLatencyInSamples (juce::int64 timeInSamples) const;
    Time getInternalBlockLength() const;
    // Wall-clock milliseconds taken before the unit last processed a block.
    juce::int64 getProcessingStamp() const noexcept { return processingStamp.load(); }

    // Per channel, linear: the latest internal block's true peak, and the highest since the last
    // reset.
    const LazyValue<std::vector<float>>& getLatestTruePeaks() const noexcept { return latestTruePeaks; }
    const LazyValue<std::vector<float>>& getMaxTruePeaks() const noexcept { return maxTruePeaks; }
    // The guard of the results: a reader of several results holds it across them, so they come
    // from one state of the meter and each read no longer takes the lock on its own.
    const juce::CriticalSection& getResultsLock() const noexcept { return stateLock; }

    // The internal block length for a rate: a tenth of the whole-hertz rate.
    static juce::int64 internalBlockSizeFor (float sampleRate) noexcept;

    int store (juce::ValueTree tree) override;
    int restore (const juce::ValueTree& tree, juce::NotificationType notification) override;

protected:
    bool onConfigured (const ProcessingSetup& setup, const juce::NamedValueSet& properties) override;
    int process (const ProcessingBlock& block) override;
    void reset (ResetScope& scope) override;
    void onConfigureFailed() override {}
    std::unique_ptr<InstanceDisposal> createInstanceDisposal() override;

private:
    using HistoryIterator = std::vector<TimedTruePeak>::const_iterator;

    int restoreMeter (const juce::ValueTree& tree, const juce::MemoryBlock& bytes);
    void processBlock (Meter& meter, const ProcessingBlock& block);
    void flush (Meter& meter, const Time& t, juce::int64 latency);
    void setTimeOfNextInputLocked (const Time& t);
    std::vector<float> readPeaks (const vantor::Parameter<Meter::TruePeaks>& output) const;
    // The end, at the rate, of an internal block that starts at the time.
    Time endOfBlockStartingAt (const Time& start, double rate) const;
    // Whether a new time of next input lies a block or more inside the measured time.
    bool movesBackIntoMeasuredTime (const Time& next) const;
    bool refreshHistory (float threshold);
    void rebuildRecordedRanges (const Meter& meter);
    void clearQueryCache() noexcept;

    // Declared first: the lazy results use it as their guard.
    juce::CriticalSection stateLock;

    LazyValue<std::vector<float>> latestTruePeaks;
    LazyValue<std::vector<float>> maxTruePeaks;
    Time internalBlockLength;
    std::optional<Time> timeOfNextInput;
    std::optional<juce::int64> timeToSend;
    bool hasProcessed = false;
    bool needsPriming = false;
    std::vector<TimedTruePeak> history;
    float historyThreshold = -3.4028235e38f;
    std::atomic<bool> rebuildRequested{false};
    std::atomic<int> historyBuilds{0};
    juce::AudioBuffer<float> silence;
    ContiniousAudioSampleCache sampleCache;
    std::vector<float*> channelPointers;
    vantor::MultiChannel<Vector<float>> input;
    vantor::NoInputOrOutput_t output;
    const vantor::MultiChannelLayout* layout = nullptr;
    float sampleRate = 0.0f;
    int numChannels = 0;
    int maxBlockSize = 0;
    std::atomic<juce::int64> processingStamp{0};

    struct QueryCache
    {
        TimeRange range;
        float threshold = -3.4028235e38f;
        std::optional<std::pair<HistoryIterator, HistoryIterator>> items;
    } queryCache;
    juce::ReadWriteLock historyLock;

    RecordedTimeRanges recordedRanges;
};

} // namespace Audio
