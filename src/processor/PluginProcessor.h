#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

namespace Processing
{
class Profile;
class ProfileManager;
}

namespace Audio
{

class ConstantLogger;
class IOManager;
class LoudnessMeasuringWithHistoryUnit;
class MeasuringUnits;
class RealtimeParameters;
class ReportWriter;
class TimeLine;
class TruePeakMeasuringWithHistoryUnit;

// The object the host's plug-in wrapper creates per instance. It declares the two "Main" buses,
// answers the host's questions about layouts, programs, state and MIDI, passes the audio through
// untouched and forwards the audio callbacks to its engine. It stores nothing in the host's project.
class PluginProcessor : public juce::AudioProcessor
{
public:
    class Impl;

    // isStandalone: the transport counts as running on every block (the file meter's own processor).
    explicit PluginProcessor (bool isStandalone = false);
    // The same with the measuring units to run instead of the default ones.
    PluginProcessor (bool isStandalone, std::unique_ptr<MeasuringUnits> units);
    ~PluginProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    // The window sits above the processor, so whoever creates the processor for a host hands in
    // the factory that makes it; without one the processor offers no window.
    using EditorFactory = std::function<juce::AudioProcessorEditor* (PluginProcessor&)>;
    void setEditorFactory (EditorFactory factory) { editorFactory = std::move (factory); }
    juce::AudioProcessorEditor* createEditor() override { return editorFactory ? editorFactory (*this) : nullptr; }
    bool hasEditor() const override { return editorFactory != nullptr; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    // Empty, unless the processor measures files for itself: then the block holds its
    // measurement, and a block read back restores it (a refused block changes nothing).
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Switches the processor to measuring files for itself: its state calls carry the measurement
    // and it writes no constant log (the log file is the editor's). Processors that the plug-in
    // wrappers make never switch. Message thread.
    void setFileMeasurementMode (bool measuresFiles);
    bool isFileMeasurementMode() const noexcept { return fileMeasurement.load(); }

    // Makes a copy of the profile the active one at once (replacing a profile of that identifier),
    // so that a preparation that follows configures the meters from it. Message thread.
    void adoptProfile (const Processing::Profile& profile);

    void numChannelsChanged() override;
    void numBusesChanged() override;
    void processorLayoutsChanged() override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    bool isStandalone() const noexcept;
    RealtimeParameters& getRealtimeParameters() noexcept;
    juce::ValueTree getEngineState() const;
    Processing::ProfileManager& getProfileManager() noexcept;
    IOManager& getIOManager() noexcept;
    TimeLine& getTimeLine() noexcept;
    ConstantLogger& getConstantLogger() noexcept;
    // The units the window reads; null only for a processor built with units of its own.
    LoudnessMeasuringWithHistoryUnit* getIntegratedMomentaryUnit() noexcept;
    LoudnessMeasuringWithHistoryUnit* getRangeShortTermUnit() noexcept;
    TruePeakMeasuringWithHistoryUnit* getTruePeakUnit() noexcept;
    ReportWriter& getReportWriter() noexcept;
    bool isConfigured() const noexcept;
    bool isResetPending() const noexcept;
    // File measurement, on the thread that processes: the units may still measure the latest
    // blocks when processBlock returns, and the published values lag some blocks behind. Ends them
    // and publishes what every block handed over left.
    void finishMeasuringBlocks();

    Impl& getImpl() noexcept { return *impl; }

private:
    std::unique_ptr<Impl> impl;
    EditorFactory editorFactory;
    std::atomic<bool> fileMeasurement{false};
    bool logWasOn = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};

} // namespace Audio
