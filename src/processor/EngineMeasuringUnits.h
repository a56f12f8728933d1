/*
 * Declares the default MeasuringUnits. It owns its five units by value and hands out pointers to
 * them, so those pointers live as long as this object. The inline members forward to a single
 * unit, and processing, configuration and the reads are defined in EngineMeasuringUnits.cpp.
 */
#pragma once

#include "engine/DialogLoudnessMeasuringUnit.h"
#include "engine/LoudnessMeasuringWithHistoryUnit.h"
#include "processor/MeasuringUnits.h"
#include "engine/TruePeakMeasuringUnit.h"
#include "engine/TruePeakMeasuringWithHistoryUnit.h"

namespace Audio
{

// The engine's own measuring units: two loudness units with history ("intergatedMomentary" and
// "rangeShortterm"), the dialogue unit ("dialog"), the true-peak unit with history and the live
// true-peak unit that runs while no measurement exists ("truepeak" both), each configured from
// the active profile.
class EngineMeasuringUnits : public MeasuringUnits
{
public:
    void configure (double sampleRate, int maximumBlockSize, const juce::AudioChannelSet& channels,
                    const Processing::Profile& profile) override;
    void reset (const Processing::Profile& profile) override;
    bool differsFrom (const Processing::Profile& profile) const override;

    void process (juce::AudioBuffer<float>& block, int numSamples, const std::optional<Time>& time) override;
    // One part per measuring unit: "intergatedMomentary", "rangeShortterm", "dialog", "truepeak".
    int getNumParts() override { return 4; }
    void processPart (int part, juce::AudioBuffer<float>& block, int numSamples,
                      const std::optional<Time>& time) override;
    void processLive (juce::AudioBuffer<float>& block, int numSamples) override;
    void readPart (int part, Readings& into) override;

    LoudnessReadings readIntegratedMomentary() override;
    LoudnessReadings readRangeShortTerm() override;
    DialogReadings readDialog() override;
    std::optional<TimeRange> getRecordedTimeRange() override
    {
        // The recorded range is taken from the integrated-momentary unit alone.
        return integratedMomentary.getRecordedTimeRange();
    }
    ResultTimes getResultTimes (const Time& position) override;

    // The stored true-peak unit's channel count, which readPart publishes as truePeakChannels.
    int getNumTruePeakChannels() override { return truePeak.getNumSetupChannels(); }
    float getLatestTruePeak (int channel, bool live) override;
    float getMaximumTruePeak (int channel, bool live) override;
    void readTruePeaks (bool live, std::vector<float>& latest, std::vector<float>& maxima) override;

    void addLogDataProviders (ConstantLogger& logger) override;
    void addChannelLogDataProviders (ConstantLogger& logger, int numChannels) override;

    LoudnessMeasuringWithHistoryUnit* getIntegratedMomentaryUnit() override { return &integratedMomentary; }
    LoudnessMeasuringWithHistoryUnit* getRangeShortTermUnit() override { return &rangeShortTerm; }
    TruePeakMeasuringWithHistoryUnit* getTruePeakUnit() override { return &truePeak; }
    // Not part of the MeasuringUnits interface, so only code holding an EngineMeasuringUnits
    // reaches the live unit.
    TruePeakMeasuringUnit& getLiveTruePeakUnit() noexcept { return liveTruePeak; }
    std::vector<std::pair<juce::Identifier, Restorable*>> getStoredUnits() override;

private:
    LoudnessMeasuringWithHistoryUnit integratedMomentary;
    LoudnessMeasuringWithHistoryUnit rangeShortTerm;
    DialogLoudnessMeasuringUnit dialog;
    TruePeakMeasuringWithHistoryUnit truePeak;
    // Fed only by processLive, never by process or processPart, and left out of getStoredUnits.
    TruePeakMeasuringUnit liveTruePeak;
};

} // namespace Audio
