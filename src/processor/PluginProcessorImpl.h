#pragma once

#include "engine/IOManager.h"
#include "engine/PeakBallistics.h"
#include "engine/ProcessingBlockRecord.h"
#include "engine/PublishedValue.h"
#include "engine/RealtimeParameters.h"
#include "engine/ThreadedAudioProcessing.h"
#include "engine/TimeLine.h"
#include "engine/TimeLinePositionManager.h"
#include "engine/ValueTreePropertyListener.h"
#include "processor/MeasuringUnits.h"
#include "processor/PluginProcessor.h"
#include "profiles/ConstantLogger.h"
#include "profiles/ProfileManager.h"
#include "profiles/ReportWriter.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Audio
{

// The engine of one plug-in instance: the "Engine" settings tree, the measuring units, the realtime
// values, the peak chains, the profiles, the channel mapping, the time line with its positions and
// the worker with its block ring.
//
// Threads: the host's audio thread only copies blocks into the ring (processBlock). The worker runs
// processQueuedBlock for each block while it holds the ring lock; everything it touches besides the
// realtime values (units, chains, time line, positions, work buffer) is changed elsewhere only under
// that same lock: by prepareToPlay, by a reset on the message thread and by stopping the worker.
// The settings tree is read and written on the message thread only; the worker decides from atomic
// copies of the settings it needs and posts its own changes of "shouldMeasure" to the message thread.
class PluginProcessor::Impl : public IOManager::Listener,
                              private ReportWriter::AudioSource,
                              private juce::ValueTree::Listener,
                              private juce::AsyncUpdater
{
public:
    using PositionInfo = juce::AudioPlayHead::PositionInfo;
    using Worker = ThreadedAudioProcessing<PositionInfo>;

    Impl (PluginProcessor& processor, bool isStandalone, std::unique_ptr<MeasuringUnits> units);
    ~Impl() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize);
    void releaseResources();
    void processBlock (const juce::AudioBuffer<float>& buffer);
    void onLayoutChanged();

    void requestReset();
    void adoptProfile (const Processing::Profile& profile);
    void resetAll (bool toggleResetSignal);
    // After a measurement was restored into the units and the time line: publishes its values as
    // a block would, in the given state, without measuring. The caller holds the ring lock.
    void publishRestoredMeasurement (RealtimeParameters::MeasurementState state);

    bool isStandalone() const noexcept { return standalone; }
    RealtimeParameters& getRealtimeParameters() noexcept { return realtimeParameters; }
    juce::ValueTree getEngineState() const { return engineState; }
    MeasuringUnits& getMeasuringUnits() noexcept { return *units; }
    Processing::ProfileManager& getProfileManager() noexcept { return profileManager; }
    IOManager& getIOManager() noexcept { return ioManager; }
    TimeLine& getTimeLine() noexcept { return timeLine; }
    ConstantLogger& getConstantLogger() noexcept { return constantLogger; }
    ReportWriter& getReportWriter() noexcept { return reportWriter; }
    Worker& getWorker() noexcept { return worker; }
    bool isConfigured() const noexcept { return configured.load(); }
    bool isResetPending() const noexcept { return resetRequested.load() != 0; }
    void finishMeasuringBlocks();
    bool isBypassed() const noexcept { return bypassed.load(); }
    float getInputGainFactor() const noexcept { return inputGainFactor.load(); }
    float getCorrelation() const noexcept { return correlationState.getCorrelation(); }

    // IOManager::Listener
    void channelConfigurationChanged() override;

private:
    // The settings the worker needs, mirrored from the tree as they change.
    enum class TimeBase
    {
        hostTime,
        processedSampleCounter,
        systemTime,
        other
    };

    void processQueuedBlock (const Worker::Slot& block);
    void followHostTransport (const PositionInfo& position);
    void mapChannels (const Worker::Slot& block);
    void publishRealtimeParameters (bool resetPerformed);
    void publishTruePeaks (RealtimeParameters::MeasurementState state);
    void activateTimeBase();
    void flushLog();
    void onProfileChanged();
    // The message thread copies the active profile whenever it switches or changes; the worker (in
    // resetAll) and the host's set-up thread (in prepareToPlay) read that copy, never the manager.
    void publishActiveProfile();
    std::shared_ptr<const Processing::Profile> getActiveProfileSnapshot() const;
    void onProfileChangedForCompliance();
    void stopMeasuringFromAnyThread();
    bool isRestoring() const noexcept;

    static TimeBase timeBaseOf (const juce::var& value);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void handleAsyncUpdate() override;

    // ReportWriter::AudioSource
    double getCurrentSampleRate() const override;
    juce::AudioChannelSet getMeasuredChannelSet() const override;

    PluginProcessor& processor;
    const bool standalone;

    RealtimeParameters realtimeParameters;
    juce::ValueTree engineState;
    std::unique_ptr<MeasuringUnits> units;
    std::vector<PeakMeterChain> channelPeakChains;
    PeakMeterChain momentaryPeakChain;
    PeakMeterChain shortTermPeakChain;
    ProcessingBlockRecord correlationState;
    // The worker's per-block copies of the true-peak lists, kept so publishing allocates nothing.
    std::vector<float> latestPeaksScratch, maximumPeaksScratch;
    Processing::ProfileManager profileManager;
    std::shared_ptr<const Processing::Profile> activeProfile;
    IOManager ioManager;
    TimeLine timeLine;
    TimeLinePositionManager positionManager;
    ConstantLogger constantLogger;
    ReportWriter reportWriter;
    Worker worker;

    std::atomic<int> constructing{0};
    std::atomic<juce::int64> lastBlockTimeMs{0};
    juce::AudioBuffer<float> workBuffer;
    std::atomic<int> resetRequested{0};
    std::atomic<bool> bypassed{false};
    std::atomic<bool> configured{false};
    std::atomic<float> inputGainFactor{1.0f};

    juce::CachedValue<bool> shouldMeasure;
    juce::CachedValue<bool> syncToHostMode;
    juce::CachedValue<float> audioInputGainInDB;
    juce::CachedValue<juce::String> timelineGenerationType;
    ValueTreePropertyListener propertyListener;

    // Mirrors of the settings for the worker, and its pending change of "shouldMeasure" (-1: none).
    std::atomic<bool> measureWanted{false};
    std::atomic<bool> followHost{true};
    std::atomic<TimeBase> timeBase{TimeBase::hostTime};
    std::atomic<int> pendingShouldMeasure{-1};
    // A reset made anywhere (also by a preparation or on the message thread) makes the next
    // published position a jump.
    std::atomic<bool> resetSincePublish{false};

    // Where the last measured block ended: the log writes every whole interval up to it before the
    // measurement goes.
    PublishedValue<Time> lastMeasuredEnd;

    // The configuration the units were last set up with (rate -1 until then).
    double currentSampleRate = -1.0;
    int currentBlockSize = 0;
    juce::AudioChannelSet currentChannelSet;
    bool preparing = false;

    JUCE_DECLARE_NON_COPYABLE (Impl)
};

} // namespace Audio
