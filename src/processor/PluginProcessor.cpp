/*
 * Implements the plug-in processor as a thin shell over its Impl: most calls forward directly, and
 * the host callbacks that can fail run inside guarded, which logs any exception instead of passing
 * it on. Impl is built and taken apart while the message manager lock is held. The processor keeps
 * only the file-measurement flag itself: the flag decides whether the state calls carry a
 * measurement, and while it is set the constant log is off, with its earlier setting remembered
 * for when the mode ends.
 */
#include "processor/PluginProcessor.h"

#include "engine/BusLayoutSupport.h"
#include "processor/PluginProcessorImpl.h"
#include "processor/ProcessorState.h"

namespace Audio
{

namespace
{
// Nothing thrown by the engine reaches the host: the host's call ends and the failure is logged.
template <typename Call> void guarded (const char* what, Call&& call)
{
    try
    {
        // A std::exception logs its message, anything else only the call's name; either way the
        // call returns normally to the host.
        call();
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (juce::String (what) + ": " + e.what());
    }
    catch (...)
    {
        juce::Logger::writeToLog (juce::String (what) + " failed");
    }
}
} // namespace

// Delegates to the two-argument constructor with no units of its own.
PluginProcessor::PluginProcessor (bool isStandalone) : PluginProcessor (isStandalone, nullptr) {}

PluginProcessor::PluginProcessor (bool isStandalone, std::unique_ptr<MeasuringUnits> units)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Main", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Main", juce::AudioChannelSet::stereo(), true))
{
    // Inside a plug-in module the framework may run its own message thread, whose timers (the
    // profile listener, the logger) would otherwise read the engine while it is being built here.
    const juce::MessageManagerLock messageThreadStopped;
    impl = std::make_unique<Impl> (*this, isStandalone, std::move (units));
}

PluginProcessor::~PluginProcessor()
{
    // The same holds while the engine is taken apart: no timer of it may run meanwhile.
    const juce::MessageManagerLock messageThreadStopped;
    // Reset here, inside the lock; left to the member destructor, it would run only after the lock
    // is released.
    impl.reset();
}

const juce::String PluginProcessor::getName() const
{
    return "KESTRA";
}

void PluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    guarded ("prepareToPlay", [&] { impl->prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock); });
}

void PluginProcessor::releaseResources()
{
    guarded ("releaseResources", [&] { impl->releaseResources(); });
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The buffer is only read: what the host sent is what it gets back.
    impl->processBlock (buffer);
}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Outside file measurement nothing is written, and destData stays as the host passed it.
    if (!fileMeasurement)
        return;
    guarded ("getStateInformation", [&] { destData = ProcessorState::write (*this); });
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A zero or negative size is ignored before any parsing.
    if (!fileMeasurement || sizeInBytes <= 0)
        return;
    guarded ("setStateInformation",
             [&]
             {
                 juce::String error;
                 const auto contents =
                     ProcessorState::read (data, static_cast<std::size_t> (sizeInBytes), error);
                 // A block that fails to read or to restore only logs the error text; nothing is
                 // thrown to the host.
                 if (!contents.has_value() || !ProcessorState::restore (*this, *contents, error))
                     juce::Logger::writeToLog ("setStateInformation: refused (" + error + ")");
             });
}

void PluginProcessor::setFileMeasurementMode (bool measuresFiles)
{
    // A repeated call with the same mode returns here, so logWasOn is never overwritten by the
    // log's already switched-off state.
    if (fileMeasurement == measuresFiles)
        return;
    fileMeasurement = measuresFiles;
    auto& logger = impl->getConstantLogger();
    if (measuresFiles)
    {
        // Remembers the log setting before turning it off, and leaving file measurement puts it
        // back; e.g. a log that was off stays off afterwards.
        logWasOn = logger.getShouldLog();
        logger.setShouldLog (false);
    }
    else
    {
        logger.setShouldLog (logWasOn);
    }
}

void PluginProcessor::adoptProfile (const Processing::Profile& profile)
{
    impl->adoptProfile (profile);
}

void PluginProcessor::numChannelsChanged()
{
    // impl is null until the constructor body builds it and after the destructor resets it, so
    // layout callbacks in those spans are skipped.
    if (impl != nullptr)
        guarded ("layout change", [&] { impl->onLayoutChanged(); });
}

void PluginProcessor::numBusesChanged()
{
    if (impl != nullptr)
        guarded ("layout change", [&] { impl->onLayoutChanged(); });
}

void PluginProcessor::processorLayoutsChanged()
{
    if (impl != nullptr)
        guarded ("layout change", [&] { impl->onLayoutChanged(); });
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // The channel limit depends on the host and on the wrapper type; BusLayoutSupport checks the
    // layout against it.
    return BusLayoutSupport::isSupported (
        layout, BusLayoutSupport::maximumChannelsFor (juce::PluginHostType().type, wrapperType));
}

bool PluginProcessor::isStandalone() const noexcept
{
    return impl->isStandalone();
}

RealtimeParameters& PluginProcessor::getRealtimeParameters() noexcept
{
    return impl->getRealtimeParameters();
}

juce::ValueTree PluginProcessor::getEngineState() const
{
    return impl->getEngineState();
}

Processing::ProfileManager& PluginProcessor::getProfileManager() noexcept
{
    return impl->getProfileManager();
}

IOManager& PluginProcessor::getIOManager() noexcept
{
    return impl->getIOManager();
}

TimeLine& PluginProcessor::getTimeLine() noexcept
{
    return impl->getTimeLine();
}

ConstantLogger& PluginProcessor::getConstantLogger() noexcept
{
    return impl->getConstantLogger();
}

LoudnessMeasuringWithHistoryUnit* PluginProcessor::getIntegratedMomentaryUnit() noexcept
{
    // The units decide these pointers, and they may be null for units without meters.
    return impl->getMeasuringUnits().getIntegratedMomentaryUnit();
}

LoudnessMeasuringWithHistoryUnit* PluginProcessor::getRangeShortTermUnit() noexcept
{
    return impl->getMeasuringUnits().getRangeShortTermUnit();
}

TruePeakMeasuringWithHistoryUnit* PluginProcessor::getTruePeakUnit() noexcept
{
    return impl->getMeasuringUnits().getTruePeakUnit();
}

ReportWriter& PluginProcessor::getReportWriter() noexcept
{
    return impl->getReportWriter();
}

bool PluginProcessor::isConfigured() const noexcept
{
    return impl->isConfigured();
}

bool PluginProcessor::isResetPending() const noexcept
{
    return impl->isResetPending();
}

void PluginProcessor::finishMeasuringBlocks()
{
    impl->finishMeasuringBlocks();
}

} // namespace Audio
