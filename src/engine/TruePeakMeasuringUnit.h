#pragma once

#include "engine/AbstractThreadSafeProcessingUnit.h"
#include "framework/MultiChannel.h"
#include "metering/TruePeakMeter.h"

#include <vector>

namespace Audio
{

// Keeps the true-peak display alive while no measurement exists: per channel the latest block's
// true peak and the highest since the last configuration or reset, as linear amplitudes.
class TruePeakMeasuringUnit : public vantor::AbstractThreadSafeProcessingUnit<vantor::Metering::TruePeakMeter>
{
public:
    using Meter = vantor::Metering::TruePeakMeter;

    TruePeakMeasuringUnit();
    ~TruePeakMeasuringUnit() override;

    juce::int64 getLatency() override { return 0; }

    // 20 log10 of the held amplitude, at least -100; -100 for no peak or a channel past the end.
    float getHeldTruePeakInDBTP (int channel) const;
    // The latest amplitude; 0 for a channel past the end.
    float getLatestTruePeak (int channel) const;

    // Copies taken whole while the worker writes the peaks.
    std::vector<float> getLatestTruePeaks() const;
    std::vector<float> getHeldTruePeaks() const;
    // Both at once, into lists the caller keeps.
    void copyTruePeaks (std::vector<float>& latest, std::vector<float>& held) const;

    // 10^(dBTP / 20) above -100 dBTP, else 0.
    static float toAmplitude (float truePeakInDBTP) noexcept;

protected:
    bool onConfigured (const ProcessingSetup& setup, const juce::NamedValueSet& properties) override;
    int process (const ProcessingBlock& block) override;
    void reset (ResetScope& scope) override;
    void onConfigureFailed() override {}
    std::unique_ptr<InstanceDisposal> createInstanceDisposal() override;

private:
    std::vector<float*> channelPointers;
    std::vector<float> latestTruePeaks;
    std::vector<float> heldTruePeaks;
    vantor::MultiChannel<Vector<float>> input;
    vantor::MultiChannel<float> output;
    const vantor::MultiChannelLayout* layout = nullptr;

    // Guards the peaks and the meter's state against readers on other threads.
    juce::CriticalSection stateLock;
};

} // namespace Audio
