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
#include "framework/Range.h"
#include "framework/SurroundChannelLayout.h"
#include "metering/LoudnessMeterWithHistory.h"

#include <atomic>
#include <optional>
#include <vector>

namespace Audio
{

// Runs one loudness meter with history on the worker thread: six results for the realtime values,
// a time-stamped history of instantaneous loudness built lazily for the queries of the history
// view and the logger, and the list of measured time ranges. The engine owns two, configured from
// the profile's "intergatedMomentary" and "rangeShortterm" settings.
//
// The worker holds the unit's state lock around each block's work on the meter; queries and
// readers on other threads take it to read the meter's loudness list, the recorded ranges and the
// time of next input, so they never see them half changed, and a replaced meter is freed only once
// no reader looks at it.
class LoudnessMeasuringWithHistoryUnit
    : public vantor::AbstractThreadSafeProcessingUnit<vantor::Metering::LoudnessMeterWithHistory>,
      public Restorable
{
public:
    using Meter = vantor::Metering::LoudnessMeterWithHistory;
    using Items = HistoryItems<TimedValue>;

    static const juce::Identifier& hopSizeInSec();                  // "hopSizeInSec"
    static const juce::Identifier& blockSizeInSec();                // "blockSizeInSec"
    static const juce::Identifier& absoluteGatingThresholdInLUFS(); // "absoluteGatingThresholdInLUFS"
    static const juce::Identifier& relativeGatingThresholdInLU();   // "relativeGatingThresholdInLU"

    LoudnessMeasuringWithHistoryUnit();
    ~LoudnessMeasuringWithHistoryUnit() override;

    juce::int64 getLatency() override { return 0; }

    // The six results. 1: latest instantaneous loudness; 2: its maximum; 3: integrated loudness
    // (all LUFS, at least -120); 4: the latest loudness lies below the gate; 5: the loudness range
    // {first, second}; 6: its width, or the largest float when an end is missing.
    const LazyValue<float>& getLatestLoudness() const noexcept { return latestLoudness; }
    const LazyValue<float>& getMaxLoudness() const noexcept { return maxLoudness; }
    const LazyValue<float>& getIntegratedLoudness() const noexcept { return integratedLoudness; }
    const LazyValue<bool>& getIsBelowGate() const noexcept { return belowGate; }
    const LazyValue<vantor::Range<float>>& getLoudnessRange() const noexcept { return loudnessRange; }
    const LazyValue<float>& getLoudnessRangeWidth() const noexcept { return loudnessRangeWidth; }
    // The guard of the results: a reader of several results holds it across them, so they come
    // from one state of the meter and each read no longer takes the lock on its own.
    const juce::CriticalSection& getResultsLock() const noexcept { return stateLock; }

    // Worker thread, before each block. A rate below 1 is ignored; another position than the end
    // of the last block empties the sample cache.
    void setTimeOfNextInput (const Time& t);

    // The history entries from the first at or after the range's start up to and including those
    // at its end. The entries stay valid while the result is held.
    Items getHistoryItemsInRange (const TimeRange& range);

    std::optional<TimeRange> getRecordedTimeRange() const;
    std::vector<TimeRange> getRecordedTimeRanges() const;
    std::optional<Time> getTimeOfNextInput() const;
    Time getHopLength() const;
    Time getBlockLength() const;
    // The end of the loudness block that starts on the hop grid at or before t.
    Time getEndOfBlockContaining (const Time& t) const;
    // Wall-clock milliseconds taken before the unit last processed a block.
    juce::int64 getProcessingStamp() const noexcept { return processingStamp.load(); }
    std::size_t getHistoryCapacity() const;

    // |second - first| when both ends are present, else the largest float.
    static float widthOf (const vantor::Range<float>& range) noexcept;
    // "Custom": channel i named "Channel i" / "#i"; front channels straight ahead, surround at
    // -90 degrees, low-frequency effects without a position (left out of the loudness).
    static vantor::SurroundChannelLayout makeChannelLayout (const std::vector<int>& channelKinds);

    int store (juce::ValueTree tree) override;
    int restore (const juce::ValueTree& tree, juce::NotificationType notification) override;

protected:
    bool onConfigured (const ProcessingSetup& setup, const juce::NamedValueSet& properties) override;
    int process (const ProcessingBlock& block) override;
    void reset (ResetScope& scope) override;
    void onConfigureFailed() override {}
    std::unique_ptr<InstanceDisposal> createInstanceDisposal() override;

private:
    using HistoryIterator = std::vector<TimedValue>::const_iterator;

    bool configureMeter (Meter& meter, const ProcessingSetup& setup, const juce::NamedValueSet& properties);
    void processBlock (Meter& meter, const ProcessingBlock& block);
    void setTimeOfNextInputLocked (const Time& t);
    void resetResults();
    void markResultsDirty() noexcept;
    bool refreshHistory();
    void rebuildRecordedRanges (const Meter& meter);
    void clearQueryCache() noexcept;
    int restoreMeter (const juce::ValueTree& tree, const juce::MemoryBlock& bytes);
    float readLoudness (const vantor::Parameter<float>& output) const;

    // Declared first: the results use it as their guard.
    juce::CriticalSection stateLock;

    LazyValue<float> latestLoudness;
    LazyValue<float> maxLoudness;
    LazyValue<float> integratedLoudness;
    LazyValue<bool> belowGate;
    LazyValue<vantor::Range<float>> loudnessRange;
    LazyValue<float> loudnessRangeWidth;

    Time blockLength;
    Time hopLength;
    std::optional<Time> timeOfNextInput;
    std::optional<juce::int64> timeToSend;
    bool hasProcessed = false;
    std::vector<TimedValue> history;
    juce::int64 lastSeenRangesStamp = 0;
    std::atomic<bool> rebuildRequested{false};
    bool needsPriming = false;
    ContiniousAudioSampleCache sampleCache;
    std::vector<float*> channelPointers;
    std::optional<vantor::SurroundChannelLayout> channelLayout;
    juce::AudioBuffer<float> silentSample;
    vantor::MultiChannel<Vector<float>> input;
    vantor::NoInputOrOutput_t output;
    float sampleRate = 0.0f;
    int numChannels = 0;
    unsigned int hopsPerBlock = 0;
    std::atomic<juce::int64> processingStamp{0};

    struct QueryCache
    {
        TimeRange range;
        std::optional<std::pair<HistoryIterator, HistoryIterator>> items;
    } queryCache;
    juce::ReadWriteLock historyLock;

    RecordedTimeRanges recordedRanges;
};

} // namespace Audio
