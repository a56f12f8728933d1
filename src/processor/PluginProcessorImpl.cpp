/*
 * Runs a measuring engine behind a plugin processor, passing host audio blocks to a worker thread
 * that routes channels, applies input gain, feeds the measuring units and publishes their results
 * as realtime parameters. Engine settings live in a ValueTree; the worker reads plain mirrors of
 * them, which the tree listener keeps current, and it sends changes it decides back to the tree
 * through an async update. prepareToPlay must run before blocks are measured: under the worker's
 * ring lock it installs the worker job, sizes per-channel state and configures the units from the
 * published profile snapshot. A reset runs at once under the ring lock when the worker is idle, or
 * is left for the next queued block when the worker is busy. Profile changes republish that
 * snapshot, may ask for a reset and rebuild the report writer's compliance checker.
 */
#include "processor/PluginProcessorImpl.h"

#include "engine/EngineRules.h"
#include "engine/StateKeys.h"
#include "engine/TimeLinePosition.h"
#include "profiles/DialogAwareChecker.h"

#include <algorithm>
#include <cmath>

namespace Audio
{

namespace
{
namespace Keys = StateKeys::Engine;
namespace TimeBases = StateKeys::TimeBases;

// Wall-clock milliseconds, used to stamp each worker block so requestReset can judge whether the
// worker is still being fed.
juce::int64 nowMs() noexcept
{
    return juce::Time::currentTimeMillis();
}

// How long the log's last rows may wait for a write job that is still running.
constexpr int logFlushWaitMs = 1000;

} // namespace

PluginProcessor::Impl::Impl (PluginProcessor& p, bool isStandaloneProcessor,
                             std::unique_ptr<MeasuringUnits> unitsToUse)
    : processor (p), standalone (isStandaloneProcessor), realtimeParameters (p.getSampleRate()),
      engineState (StateKeys::Trees::engine()),
      units (unitsToUse != nullptr ? std::move (unitsToUse) : MeasuringUnits::createDefault()), ioManager (p),
      positionManager (timeLine), constantLogger (timeLine),
      reportWriter (&constantLogger, &profileManager, this), worker ("ThreadedAudioProcessing")
{
    // Each cached value is bound to its tree property and falls back to the given default when the
    // property is missing.
    shouldMeasure.referTo (engineState, Keys::shouldMeasure(), nullptr, Keys::Defaults::shouldMeasure);
    syncToHostMode.referTo (engineState, Keys::syncToHostMode(), nullptr, Keys::Defaults::syncToHostMode);
    audioInputGainInDB.referTo (engineState, Keys::audioInputGainInDB(), nullptr,
                                Keys::Defaults::audioInputGainInDB);
    timelineGenerationType.referTo (engineState, Keys::timelineGenerationType(), nullptr,
                                    Keys::Defaults::timelineGenerationType (standalone).toString());
    // While this is 1, requestReset does nothing, so listeners fired during wiring cannot reset
    // half-built state; 2 marks a finished constructor.
    constructing = 1;

    // The tree always holds the settings, so every reader finds them.
    engineState.setProperty (Keys::shouldMeasure(), shouldMeasure.get(), nullptr);
    engineState.setProperty (Keys::syncToHostMode(), syncToHostMode.get(), nullptr);
    engineState.setProperty (Keys::audioInputGainInDB(), audioInputGainInDB.get(), nullptr);
    engineState.setProperty (Keys::timelineGenerationType(), timelineGenerationType.get(), nullptr);
    // Plain mirrors for the worker thread. They are seeded before the tree listener is added, and
    // valueTreePropertyChanged keeps them current after that.
    measureWanted = shouldMeasure.get();
    followHost = syncToHostMode.get();
    timeBase = timeBaseOf (timelineGenerationType.get());
    engineState.addListener (this);

    // Recomputes the linear factor that mapChannels applies whenever the stored input gain in
    // decibels changes.
    propertyListener.addProperty (
        {engineState, Keys::audioInputGainInDB()},
        [this] { inputGainFactor = EngineRules::inputGainFactor (audioInputGainInDB.get()); }, false);

    resetRequested = 0;
    configured = false;
    inputGainFactor = 1.0f;

    const auto builtIn = Processing::ProfileManager::createBuiltInProfiles();
    for (std::size_t i = 0; i < builtIn.size(); ++i)
        profileManager.add (builtIn[i], i == 0);
    // Published before any profile callback is registered, so prepareToPlay and resetAll always
    // find a snapshot.
    publishActiveProfile();
    profileManager.profileSwitchedCallbacks.emplace_back ([this] { onProfileChanged(); });
    profileManager.profileChangedCallbacks.emplace_back ([this] { onProfileChanged(); });

    // Shared by the reset signal and the time base setting. Writing shouldMeasure goes through the
    // tree, so the listener also clears measureWanted for the worker. A change made while state is
    // being restored is ignored, so restored settings leave the measurement intact.
    const auto resetAndStop = [this]
    {
        if (isRestoring())
            return;
        requestReset();
        shouldMeasure = false;
    };
    engineState.setProperty (Keys::resetAllSignal(), Keys::Defaults::resetAllSignal, nullptr);
    propertyListener.addProperty ({engineState, Keys::resetAllSignal()}, resetAndStop, false);

    engineState.setProperty (Keys::bypassMeasuring(), Keys::Defaults::bypassMeasuring, nullptr);
    propertyListener.addProperty (
        {engineState, Keys::bypassMeasuring()},
        [this] { bypassed = static_cast<bool> (engineState[Keys::bypassMeasuring()]); }, false);

    // Registers the three time sources under the same identifiers that the time base setting
    // stores, then activates the one that setting names.
    positionManager.addPosition (TimeBases::hostTime(), std::make_unique<HostTimePosition>());
    positionManager.addPosition (TimeBases::processedSampleCounter(),
                                 std::make_unique<ProcessedSamplesTimePosition>());
    positionManager.addPosition (TimeBases::systemTime(), std::make_unique<SystemTimePosition>());
    activateTimeBase();

    // The new time base becomes active with the reset.
    propertyListener.addProperty ({engineState, Keys::timelineGenerationType()}, resetAndStop, false);

    profileManager.profileSwitchedCallbacks.emplace_back ([this] { onProfileChangedForCompliance(); });
    profileManager.profileChangedCallbacks.emplace_back ([this] { onProfileChangedForCompliance(); });

    // The logger's columns come from the units; per-channel columns are added later, once
    // prepareToPlay knows the channel count.
    units->addLogDataProviders (constantLogger);

    ioManager.addListener (this);
    // Called once here so a plugin starts with its internal layout matching the host's layout.
    onLayoutChanged();

    constructing = 2;
}

PluginProcessor::Impl::~Impl()
{
    // 3 marks destruction while the io listener is removed; 0 afterwards.
    constructing = 3;
    ioManager.removeListener (this);
    constructing = 0;

    // The worker's job uses members declared after it: it stops before anything goes.
    worker.stop();
    // Clears the job, whose lambda captures this, so a late restart cannot call into a destroyed
    // object.
    worker.setJob ({});
    flushLog();
    // A pending async update would otherwise run handleAsyncUpdate on freed members.
    cancelPendingUpdate();
    engineState.removeListener (this);
    propertyListener.removeAllProperties();
    profileManager.profileSwitchedCallbacks.clear();
    profileManager.profileChangedCallbacks.clear();
}

// Matches by string text against the three registered identifiers. Any other stored value, such as
// an unknown name, gives TimeBase::other.
PluginProcessor::Impl::TimeBase PluginProcessor::Impl::timeBaseOf (const juce::var& value)
{
    const auto text = value.toString();
    if (text == TimeBases::hostTime().toString())
        return TimeBase::hostTime;
    if (text == TimeBases::processedSampleCounter().toString())
        return TimeBase::processedSampleCounter;
    if (text == TimeBases::systemTime().toString())
        return TimeBase::systemTime;
    return TimeBase::other;
}

void PluginProcessor::Impl::activateTimeBase()
{
    switch (timeBase.load())
    {
    case TimeBase::hostTime:
        positionManager.setActivePosition (TimeBases::hostTime());
        break;
    case TimeBase::processedSampleCounter:
        positionManager.setActivePosition (TimeBases::processedSampleCounter());
        break;
    case TimeBase::systemTime:
        positionManager.setActivePosition (TimeBases::systemTime());
        break;
    // A time base nobody registered leaves the time line without a source.
    case TimeBase::other:
        positionManager.setActivePosition (juce::Identifier ("none"));
        break;
    }
}

// True during either a synchronous or an asynchronous state restore; the reset paths skip their
// work while it holds.
bool PluginProcessor::Impl::isRestoring() const noexcept
{
    return realtimeParameters.isRestoringState.get() || realtimeParameters.isAsyncRestoreState.get();
}

//==============================================================================
void PluginProcessor::Impl::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only three settings have worker-side mirrors; other properties and other trees pass through
    // untouched.
    if (tree != engineState)
        return;
    if (property == Keys::shouldMeasure())
        measureWanted = static_cast<bool> (tree[property]);
    else if (property == Keys::syncToHostMode())
        followHost = static_cast<bool> (tree[property]);
    else if (property == Keys::timelineGenerationType())
        timeBase = timeBaseOf (tree[property]);
}

void PluginProcessor::Impl::handleAsyncUpdate()
{
    // -1 means nothing is pending. exchange takes the latest request and clears it in one step, so
    // several triggers collapse: if the worker asks for 1 and then 0 before this runs, only false
    // is written.
    const int pending = pendingShouldMeasure.exchange (-1);
    if (pending >= 0)
        shouldMeasure = pending != 0;
}

// On the message thread the tree is written directly. Elsewhere the worker mirror is cleared
// first, so the very next block stops, and the tree write is deferred.
void PluginProcessor::Impl::stopMeasuringFromAnyThread()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        shouldMeasure = false;
        return;
    }
    measureWanted = false;
    pendingShouldMeasure = 0;
    triggerAsyncUpdate();
}

//==============================================================================
void PluginProcessor::Impl::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // Changing the channel mapping prepares the processor again; the outer call goes on with the
    // new mapping itself.
    if (preparing)
        return;
    // Restores preparing to false on every return path below, including the early ones.
    const juce::ScopedValueSetter<bool> preparingNow (preparing, true);

    realtimeParameters.isOfflineMode.set (processor.isNonRealtime());

    // The negated comparison also rejects NaN. A refused call leaves the previous configuration
    // and worker untouched.
    if (!(sampleRate > 0.0) || !std::isfinite (sampleRate) || maximumBlockSize <= 0)
    {
        juce::Logger::writeToLog ("prepareToPlay: refused sample rate " + juce::String (sampleRate) +
                                  " with block size " + juce::String (maximumBlockSize));
        return;
    }

    // An empty internal layout is refreshed from the host once; if it is still empty nothing is
    // prepared.
    if (ioManager.getInternalLayout().size() == 0)
        ioManager.updateExternalLayout();
    const auto channels = ioManager.getInternalLayout();
    if (channels.size() == 0)
        return;

    // Clamped so a negative channel count never turns into a huge unsigned value.
    const int hostChannels = std::max (processor.getTotalNumInputChannels(), 0);
    if (!worker.prepare ({sampleRate, static_cast<juce::uint32> (maximumBlockSize),
                          static_cast<juce::uint32> (hostChannels)}))
        return;

    // The whole reconfiguration holds the ring lock, so the worker never meets half-built
    // per-channel state.
    const juce::ScopedLock ringLock (worker.getRingLock());
    // The job is installed on every successful preparation, even when the unchanged-configuration
    // check below returns early.
    worker.setJob ([this] (const Worker::Slot& block) { processQueuedBlock (block); });

    const float rate = static_cast<float> (sampleRate);
    // Compared as float, so 48000.0 and a rate that rounds to the same float count as unchanged
    // and keep the existing meters.
    if (configured && rate == static_cast<float> (currentSampleRate) &&
        maximumBlockSize == currentBlockSize && channels == currentChannelSet)
        return;

    // The rows due for the measurement about to restart reach the log while its meters still exist.
    if (configured)
        flushLog();

    currentSampleRate = static_cast<double> (rate);
    currentBlockSize = maximumBlockSize;
    currentChannelSet = channels;
    const int numChannels = channels.size();
    // Sized to the ring's block length rather than maximumBlockSize; mapChannels clamps each block
    // to this length.
    workBuffer.setSize (numChannels, worker.getRingSize().blockLength);
    workBuffer.clear();
    // Counts as a fresh block, so requestReset judges worker activity from now on.
    lastBlockTimeMs = nowMs();

    auto& rt = realtimeParameters;
    // The after-jump and next-valid times copy host time's default and its value, so all three
    // start as equal zero times at the new rate.
    rt.hostTime.set (Time (sampleRate));
    rt.hostTimeAfterJump.defaultValue = rt.hostTime.defaultValue.get();
    rt.hostTimeAfterJump.set (rt.hostTime.get());
    rt.nextValidResultTime.defaultValue = rt.hostTime.defaultValue.get();
    rt.nextValidResultTime.set (rt.hostTime.get());
    rt.hostTimeRange.set (TimeRange (sampleRate));
    rt.measuredTimeRange.defaultValue = rt.hostTimeRange.defaultValue.get();
    rt.measuredTimeRange.set (rt.hostTimeRange.get());

    // Blocks per second sets the update rate of every peak meter chain below.
    const int blocksPerSecond = EngineRules::blocksPerSecond (sampleRate, maximumBlockSize);
    rt.blocksPerSecond.set (blocksPerSecond);

    namespace Names = RealtimeParameterIdentifiers;
    // For two channels this lists six identifiers: the four summary values plus a
    // channel-decorated maximum true peak for channels 0 and 1.
    std::vector<RealtimeParameterIdentifier> reportExcluded{
        Names::integratedLoudness(), Names::loudnessRange(), Names::dialogRatio(), Names::dialogLoudness()};
    for (int i = 0; i < numChannels; ++i)
        reportExcluded.push_back (Names::maxTruePeak().withDecoration (Names::Decorations::channel (i)));
    reportWriter.setExcludedIdentifiers (std::move (reportExcluded));

    rt.buildChannelLists (numChannels);
    // Fresh chains discard every meter state from the previous channel count.
    channelPeakChains.assign ((std::size_t)numChannels, PeakMeterChain{});
    for (auto& chain : channelPeakChains)
        chain.setup (static_cast<float> (blocksPerSecond));
    units->addChannelLogDataProviders (constantLogger, numChannels);
    momentaryPeakChain.setup (static_cast<float> (blocksPerSecond));
    shortTermPeakChain.setup (static_cast<float> (blocksPerSecond));

    units->configure (currentSampleRate, maximumBlockSize, channels, *getActiveProfileSnapshot());

    // JUCE returns -1 for a channel type the set lacks, so a layout without left or right reaches
    // the correlation state as -1.
    correlationState.prepare (currentSampleRate,
                              channels.getChannelIndexForType (juce::AudioChannelSet::left),
                              channels.getChannelIndexForType (juce::AudioChannelSet::right));

    // New meters measure from the start: what was measured before belongs to another setup, and a
    // time line, ranges or peaks carried over would report time as measured by meters that never
    // saw it. The measurement restarts as a reset restarts it.
    resetAll (true);

    // An empty position info, since no host position belongs to a preparation.
    positionManager.update (sampleRate, {});
    configured = true;
}

void PluginProcessor::Impl::releaseResources()
{
    // Stopping first means no block can run while the pending request is taken below.
    worker.stop();

    // A reset left to the worker would otherwise wait for a block that may never come.
    if (resetRequested.exchange (0) != 0)
    {
        const juce::ScopedLock ringLock (worker.getRingLock());
        resetAll (true);
    }
    flushLog();
}

// Called without the worker; the ring lock keeps a worker block from interleaving with these
// publishes.
void PluginProcessor::Impl::finishMeasuringBlocks()
{
    const juce::ScopedLock ringLock (worker.getRingLock());
    // Every block's values are published once and in order, as the worker would have.
    while (units->finishBlocks())
        publishRealtimeParameters (false);
}

void PluginProcessor::Impl::flushLog()
{
    // A render faster than real time may end between two of the logger's ticks.
    constantLogger.flushDueLines (lastMeasuredEnd.get(), logFlushWaitMs);
}

void PluginProcessor::Impl::onLayoutChanged()
{
    ioManager.updateExternalLayout();
    // A standalone processor keeps its own internal layout. A plugin mirrors whatever layout the
    // host gives it.
    if (!standalone && ioManager.getInternalLayout() != ioManager.getExternalLayout())
        ioManager.setInternalChannelSet (ioManager.getExternalLayout(), juce::sendNotification);
}

// May be called from any thread, which is why it stops through stopMeasuringFromAnyThread.
// Restores bring their own layout and measurement, so they are skipped.
void PluginProcessor::Impl::channelConfigurationChanged()
{
    if (isRestoring())
        return;
    requestReset();
    stopMeasuringFromAnyThread();
}

//==============================================================================
void PluginProcessor::Impl::requestReset()
{
    // Ignored while the constructor wires listeners (constructing == 1).
    if (constructing == 1)
        return;

    // When the worker has run a block recently for this rate and block size, the reset is left to
    // its next block, which sees any nonzero value.
    if (worker.isThreadRunning() &&
        EngineRules::isWorkerActive (nowMs(), lastBlockTimeMs, processor.getSampleRate(),
                                     processor.getBlockSize()))
    {
        resetRequested = 2;
        return;
    }

    // The worker counts as idle; the ring lock still keeps a block that starts now from running
    // alongside the reset.
    const juce::ScopedLock ringLock (worker.getRingLock());
    resetAll (true);
}

void PluginProcessor::Impl::resetAll (bool toggleResetSignal)
{
    juce::Logger::writeToLog ("resetAll");
    // Held false for the length of the reset and set true again at its end.
    configured = false;
    juce::Logger::writeToLog ("/w units");

    // The old measurement's due rows reach the log before its values go; the new one starts
    // under a header block of its own.
    flushLog();
    constantLogger.restart();
    lastMeasuredEnd.set (Time());

    // Uses the atomically published snapshot, so a profile published just before this call already
    // shapes the new measurement.
    units->reset (*getActiveProfileSnapshot());

    positionManager.resetAll();
    timeLine.reset (true);

    for (auto& chain : channelPeakChains)
        chain.reset();
    momentaryPeakChain.reset();
    shortTermPeakChain.reset();

    auto& rt = realtimeParameters;
    rt.measurementState.reset();
    // This is where a time base chosen in the tree takes effect; valueTreePropertyChanged only
    // updates the mirror.
    activateTimeBase();
    correlationState.clear();

    for (auto* value :
         {&rt.integratedLoudness, &rt.momentaryLoudness, &rt.momentaryLoudnessPpm, &rt.maxMomentaryLoudness,
          &rt.shortTermLoudness, &rt.shortTermLoudnessPpm, &rt.maxShortTermLoudness, &rt.loudnessRange,
          &rt.loudnessRangeUpper, &rt.loudnessRangeLower, &rt.dialogLoudness, &rt.dialogLoudnessRange,
          &rt.dialogLoudnessRangeUpper, &rt.dialogLoudnessRangeLower, &rt.dialogRatio, &rt.lrCorrelation,
          &rt.maxTruePeak})
        value->reset();
    rt.lastLoudnessBlockIsGated.reset();
    rt.truePeaks.resetAll();
    rt.truePeaksPpm.resetAll();
    rt.truePeaksHold.resetAll();
    rt.truePeaksHoldPpm.resetAll();
    rt.maxTruePeaks.resetAll();

    // Before the first preparation currentSampleRate is still unset, so the processor's rate seeds
    // the zero times.
    const double rate = currentSampleRate > 0.0 ? currentSampleRate : processor.getSampleRate();
    rt.hostTime.set (Time (rate));
    rt.hostTimeAfterJump.set (Time (rate));
    rt.nextValidResultTime.set (Time (rate));
    rt.hostTimeRange.set (TimeRange (rate));
    rt.measuredTimeRange.set (TimeRange (rate));

    configured = true;
    bypassed = false;
    workBuffer.clear();

    // Makes the next publish treat the time line position as a jump, even when the reset ran
    // outside a worker block.
    resetSincePublish = true;

    // Callers on the worker pass false, because processQueuedBlock flips the signal itself when
    // the block ends.
    if (toggleResetSignal)
        rt.hasBeenResetSignal.set (!rt.hasBeenResetSignal.get());
}

void PluginProcessor::Impl::publishRestoredMeasurement (RealtimeParameters::MeasurementState state)
{
    // Publishing with resetPerformed true recomputes the after-jump and next-valid times for the
    // restored position.
    realtimeParameters.measurementState.set (state);
    publishRealtimeParameters (true);
}

//==============================================================================
void PluginProcessor::Impl::processBlock (const juce::AudioBuffer<float>& buffer)
{
    const bool offline = processor.isNonRealtime();
    realtimeParameters.isOfflineMode.set (offline);

    // Without a play head or a position the block carries default position info, which reads as
    // not playing.
    PositionInfo position;
    if (auto* playHead = processor.getPlayHead())
        if (const auto info = playHead->getPosition())
            position = *info;

    // A processor measuring a file for itself waits for each block anyway: it measures the block
    // on its own thread instead of handing it to the worker and waiting.
    if (offline && processor.isFileMeasurementMode())
    {
        worker.processOnCallingThread (buffer, 0, buffer.getNumSamples(), position);
        return;
    }

    // In real time the callback returns straight after queuing the block, and the worker measures
    // it later.
    worker.push (buffer, 0, buffer.getNumSamples(), position);

    // Rendering faster than real time: return only once the block has been measured.
    if (offline)
        worker.waitUntilDrained();
}

void PluginProcessor::Impl::processQueuedBlock (const Worker::Slot& block)
{
    auto& rt = realtimeParameters;
    // Taking the request with exchange means a reset asked for during this block waits for the
    // next block.
    const int requested = resetRequested.exchange (0);
    // Example: the signal is false and a reset was requested, so true is written when the block
    // ends.
    bool resetSignal = rt.hasBeenResetSignal.get();
    if (requested != 0)
        resetSignal = !resetSignal;

    // However the block ends, pollers see one change of the signal per reset.
    struct SignalOnExit
    {
        RealtimeParameter<bool>& signal;
        bool value;
        ~SignalOnExit() { signal.set (value); }
    } signalOnExit{rt.hasBeenResetSignal, resetSignal};

    // Read by requestReset to decide whether to leave a reset to the worker.
    lastBlockTimeMs = nowMs();
    if (requested != 0)
        resetAll (false);

    // Runs before the state decision, so a transport start measures the same block that reports
    // it.
    followHostTransport (block.metaData);

    using State = RealtimeParameters::MeasurementState;
    // Measuring needs a running host, a wish to measure and no bypass. Otherwise a time line with
    // a non-empty range reads as stopped, and anything else as no measurement.
    State state = State::noMeasurement;
    if (rt.hostIsRunning.get() && measureWanted && !bypassed)
        state = State::measuring;
    else if (const auto range = timeLine.getRange(); range.has_value() && !range->isEmpty())
        state = State::measurementStopped;
    rt.measurementState.set (state);

    if (const auto frameRate = block.metaData.getFrameRate())
        rt.framesPerSecond.set (static_cast<float> (frameRate->getEffectiveRate()));

    // Samples the ring had to drop before this block were not measured: the time positions move on
    // past them, so the units see a jump and the stretch stays a gap in their recorded ranges.
    if (state == State::measuring && block.samplesDroppedBefore > 0)
        positionManager.advanceAll (block.samplesDroppedBefore);

    positionManager.update (currentSampleRate, block.metaData);
    mapChannels (block);

    const int numSamples = block.numSamples;
    if (state == State::measuring)
    {
        timeLine.advance();
        const auto blockTime = timeLine.getPosition();
        units->process (workBuffer, numSamples, blockTime);
        // Example: a block starting at sample 96000 with 512 samples stores 96512 as the measured
        // end for flushLog.
        if (blockTime)
            lastMeasuredEnd.set (Time (blockTime->samples + numSamples, blockTime->sampleRate));
        positionManager.advanceAll (numSamples);
        // At 48000 Hz, a 512-sample block adds about 0.0107 seconds.
        rt.totalAggregatedTimeInSeconds.set (rt.totalAggregatedTimeInSeconds.get() +
                                             numSamples / currentSampleRate);
    }
    else if (state == State::noMeasurement)
    {
        // Without a measurement the units still get the audio for live readings; a stopped
        // measurement feeds them nothing and keeps its values.
        units->processLive (workBuffer, numSamples);
    }

    // Correlation is pushed in every state.
    correlationState.push (workBuffer, numSamples);
    publishRealtimeParameters (requested != 0);
}

void PluginProcessor::Impl::followHostTransport (const PositionInfo& position)
{
    auto& rt = realtimeParameters;
    // A standalone processor always counts as running, so only a plugin follows the host
    // transport.
    const bool running = position.getIsPlaying() || position.getIsRecording() || standalone;
    const bool was = rt.hostIsRunning.get();

    const auto setShouldMeasure = [this] (bool value)
    {
        // Decided here for this block; the tree learns it on the message thread.
        measureWanted = value;
        // The mirror changes at once for the current block; handleAsyncUpdate writes the tree
        // later on the message thread.
        pendingShouldMeasure = value ? 1 : 0;
        triggerAsyncUpdate();
    };

    if (!was && running)
    {
        rt.hostIsRunning.set (true);
        // With the system clock as time base, a stopped measurement is not resumed by a transport
        // start: measuring is switched off instead.
        if (timeBase == TimeBase::systemTime &&
            rt.measurementState.get() == RealtimeParameters::MeasurementState::measurementStopped)
            setShouldMeasure (false);
        else if (followHost)
            setShouldMeasure (true);
    }
    else if (was && !running)
    {
        rt.hostIsRunning.set (false);
        if (followHost)
            setShouldMeasure (false);
    }
    else
    {
        rt.hostIsRunning.set (running);
    }
}

void PluginProcessor::Impl::mapChannels (const Worker::Slot& block)
{
    const auto routing = ioManager.getRoutingSnapshot();
    const float gain = inputGainFactor;
    // Clamped to the work buffer, so a block longer than the ring's block length is measured only
    // up to that length.
    const int numSamples = std::min (block.numSamples, workBuffer.getNumSamples());
    if (numSamples <= 0)
        return;

    for (int i = 0; i < workBuffer.getNumChannels(); ++i)
    {
        // The routing snapshot maps work channel i to a host input channel. A missing entry or an
        // out-of-range input gives silence. Example: routing {1, 0} swaps a stereo pair.
        const int input = routing != nullptr && i < (int)routing->size() ? (*routing)[(std::size_t)i] : -1;
        if (input >= 0 && input < block.numChannels)
        {
            // A buffer flagged as cleared is zeroed rather than copied, which skips reading and
            // scaling silent samples.
            if (block.buffer.hasBeenCleared())
                workBuffer.clear (i, 0, numSamples);
            else
                EngineRules::copySanitisedAndScaled (workBuffer.getWritePointer (i),
                                                     block.buffer.getReadPointer (input, block.startSample),
                                                     numSamples, gain);
        }
        else
        {
            workBuffer.clear (i, 0, numSamples);
        }
    }
}

//==============================================================================
void PluginProcessor::Impl::publishRealtimeParameters (bool resetPerformed)
{
    auto& rt = realtimeParameters;

    const auto im = units->readIntegratedMomentary();
    rt.integratedLoudness.set (im.integrated);
    rt.momentaryLoudness.set (im.latest);
    rt.maxMomentaryLoudness.set (im.maximum);
    rt.lastLoudnessBlockIsGated.set (im.lastBlockGated);

    const auto dialog = units->readDialog();
    rt.dialogLoudness.set (dialog.loudness);
    rt.dialogRatio.set (dialog.ratio);

    const auto recorded = units->getRecordedTimeRange();
    if (recorded.has_value())
        rt.measuredTimeRange.set (*recorded);

    const auto rs = units->readRangeShortTerm();
    rt.shortTermLoudness.set (rs.latest);
    rt.maxShortTermLoudness.set (rs.maximum);
    rt.loudnessRange.set (rs.rangeWidth);
    rt.loudnessRangeUpper.set (EngineRules::rangeUpperEdge (rs.rangeFirst));
    rt.loudnessRangeLower.set (EngineRules::rangeLowerEdge (rs.rangeSecond));

    rt.dialogLoudnessRange.set (dialog.rangeWidth);
    rt.dialogLoudnessRangeUpper.set (EngineRules::rangeUpperEdge (dialog.rangeFirst));
    rt.dialogLoudnessRangeLower.set (EngineRules::rangeLowerEdge (dialog.rangeSecond));

    const auto state = rt.measurementState.get();
    const bool measuring = state == RealtimeParameters::MeasurementState::measuring;
    // Both loudness meters pass through a peak chain. A loudness still at its default, or any
    // value while not measuring, is converted by EngineRules before the chain sees it.
    const auto runPpm =
        [measuring] (PeakMeterChain& chain, RealtimeParameter<float>& loudness, RealtimeParameter<float>& ppm)
    {
        chain.process (EngineRules::loudnessToLevel (loudness.get(), loudness.defaultValue.get(), measuring));
        ppm.set (EngineRules::levelToDecibels (chain.peak.state, ppm.defaultValue.get()));
    };
    runPpm (momentaryPeakChain, rt.momentaryLoudness, rt.momentaryLoudnessPpm);
    runPpm (shortTermPeakChain, rt.shortTermLoudness, rt.shortTermLoudnessPpm);

    rt.lrCorrelation.set (correlationState.getCorrelation());

    publishTruePeaks (state);

    if (const auto position = timeLine.getPosition())
    {
        // exchange clears the reset flag here, so only the first position published after a reset
        // counts as a jump from it.
        const bool afterReset = resetSincePublish.exchange (false) || resetPerformed;
        if (EngineRules::isJump (afterReset, rt.hostTime.get(), *position, currentBlockSize))
        {
            rt.hostTimeAfterJump.set (*position);
            // After a jump, nextValidResultTime becomes the latest time at which any of the three
            // result groups is valid again.
            const auto times = units->getResultTimes (*position);
            rt.nextValidResultTime.set (EngineRules::latestResultTime (times.integratedMomentary,
                                                                       times.rangeShortTerm, times.dialog));
        }
        rt.hostTime.set (*position);
        rt.hostTimeRange.set (timeLine.getRange().value_or (TimeRange()));
    }

    // Going past the limit sets the error id and bypasses measuring; the next block then stops
    // measuring until resetAll clears the bypass.
    if (EngineRules::exceedsMeasurementLimit (recorded))
    {
        rt.errorId.set (1);
        bypassed = true;
    }
}

void PluginProcessor::Impl::publishTruePeaks (RealtimeParameters::MeasurementState state)
{
    using State = RealtimeParameters::MeasurementState;
    auto& rt = realtimeParameters;
    const auto peaks = rt.truePeaks.get();
    const auto ppm = rt.truePeaksPpm.get();
    const auto hold = rt.truePeaksHold.get();
    const auto holdPpm = rt.truePeaksHoldPpm.get();
    const auto maxima = rt.maxTruePeaks.get();

    // Limited to the smallest of the unit's true-peak channels, the meter chains and the published
    // maxima, so no list is indexed past its end.
    const int numChannels =
        std::min ({units->getNumTruePeakChannels(), (int)channelPeakChains.size(), (int)maxima->size()});
    // One read of every channel's peaks per block; a channel the unit has no value for counts 0.
    const bool live = state == State::noMeasurement;
    // The scratch vectors are reused from block to block to avoid allocations on the worker
    // thread.
    units->readTruePeaks (live, latestPeaksScratch, maximumPeaksScratch);
    const auto at = [] (const std::vector<float>& list, std::size_t i)
    { return i < list.size() ? list[i] : 0.0f; };
    const float floor = rt.maxTruePeak.defaultValue.get();
    float overall = floor;
    for (int i = 0; i < numChannels; ++i)
    {
        const auto index = (std::size_t)i;
        // A stopped measurement feeds 0 as the latest peak, so the meters fall while the maxima
        // keep their values.
        const float latest = state == State::measurementStopped ? 0.0f : at (latestPeaksScratch, index);
        auto& chain = channelPeakChains[index];
        chain.process (latest);
        (*peaks)[index].set (EngineRules::levelToDecibels (latest, (*peaks)[index].defaultValue.get()));
        (*ppm)[index].set (EngineRules::levelToDecibels (chain.peak.state, (*ppm)[index].defaultValue.get()));
        (*hold)[index].set (
            EngineRules::levelToDecibels (chain.hold.held, (*hold)[index].defaultValue.get()));
        (*holdPpm)[index].set (
            EngineRules::levelToDecibels (chain.heldPeak.state, (*holdPpm)[index].defaultValue.get()));

        const float maximum = at (maximumPeaksScratch, index);
        const float maximumDb = EngineRules::maximumTruePeakDecibels (maximum);
        (*maxima)[index].set (maximumDb);
        // The overall maximum starts at the parameter's default and takes the loudest channel;
        // maxima of -3 dB and -1 dB give -1 dB.
        overall = std::max (overall, maximumDb);
    }
    rt.maxTruePeak.set (overall);
}

//==============================================================================
void PluginProcessor::Impl::publishActiveProfile()
{
    // A copy of the active profile is swapped in atomically, so the worker can read a snapshot
    // without a lock while the manager keeps changing its own profile.
    std::atomic_store (&activeProfile,
                       std::shared_ptr<const Processing::Profile> (
                           std::make_shared<Processing::Profile> (profileManager.getActiveProfile())));
}

void PluginProcessor::Impl::adoptProfile (const Processing::Profile& profile)
{
    const auto id = profile.getIdentifier();
    // A profile whose identifier already exists is overwritten in place, so adopting it again
    // never creates a duplicate.
    if (auto* existing = profileManager.findProfile (id))
        *existing = profile;
    else
        profileManager.add (profile, false);
    profileManager.setActiveProfile (id);
    // Published now rather than on the manager's next poll, so a preparation right after this
    // already configures the meters from the profile.
    publishActiveProfile();
}

std::shared_ptr<const Processing::Profile> PluginProcessor::Impl::getActiveProfileSnapshot() const
{
    // Holders of an older snapshot keep it alive until they drop it.
    return std::atomic_load (&activeProfile);
}

void PluginProcessor::Impl::onProfileChanged()
{
    // First, so a reset this change asks for configures the units from the new profile.
    publishActiveProfile();
    try
    {
        // Before the first preparation the units hold no settings to compare; preparing configures
        // them from whichever profile is active then.
        if (configured && units->differsFrom (profileManager.getActiveProfile()) &&
            !realtimeParameters.isRestoringState.get())
            requestReset();
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (juce::String ("profile change: ") + e.what());
    }

    const auto note =
        "profile: " + profileManager.getActiveProfile().getIdentifier().toString().toStdString();
    // The note is written only when it changes, so repeated notifications for the same profile add
    // nothing to the log.
    if (note != constantLogger.getProfileNote())
        constantLogger.setProfileNote (note);
}

void PluginProcessor::Impl::onProfileChangedForCompliance()
{
    // A new checker is built for each change of profile and reads the live dialog ratio parameter.
    // The report writer takes ownership of it.
    auto checker = std::make_unique<Compliancy::DialogAwareChecker> (profileManager.getActiveProfile(),
                                                                     realtimeParameters.dialogRatio);
    checker->setLogger (&constantLogger);
    reportWriter.setChecker (std::move (checker));
}

double PluginProcessor::Impl::getCurrentSampleRate() const
{
    // The host's current rate, which can differ from the rate the meters were last prepared with.
    return processor.getSampleRate();
}

juce::AudioChannelSet PluginProcessor::Impl::getMeasuredChannelSet() const
{
    // The internal layout the meters are prepared with, not the host's external layout.
    return ioManager.getInternalLayout();
}

} // namespace Audio
