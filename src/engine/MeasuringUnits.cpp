/*
 * Supplies the default MeasuringUnits, a set with no meters: configuring records only the channel
 * count, processing does nothing, and each reading returns an empty or zero result, so callers can
 * run the full per-block path before any real meter exists.
 */
#include "engine/MeasuringUnits.h"

namespace Audio
{

namespace
{
// Units without meters: every block is taken and every result reads its fallback.
class UnitsWithoutMeters : public MeasuringUnits
{
public:
    void configure (double, int, const juce::AudioChannelSet& channels, const Processing::Profile&) override
    {
        // The only state kept, reported by getNumTruePeakChannels, so the true-peak channel count
        // still matches the configured layout although both peak values read 0.
        numChannels = channels.size();
    }
    void reset (const Processing::Profile&) override {}
    bool differsFrom (const Processing::Profile&) const override { return false; }
    void process (juce::AudioBuffer<float>&, int, const std::optional<Time>&) override {}
    void processLive (juce::AudioBuffer<float>&, int) override {}
    LoudnessReadings readIntegratedMomentary() override { return {}; }
    LoudnessReadings readRangeShortTerm() override { return {}; }
    DialogReadings readDialog() override { return {}; }
    std::optional<TimeRange> getRecordedTimeRange() override { return std::nullopt; }
    // With no history, all three result times are the asked position itself.
    ResultTimes getResultTimes (const Time& position) override { return {position, position, position}; }
    int getNumTruePeakChannels() override { return numChannels; }
    float getLatestTruePeak (int, bool) override { return 0.0f; }
    float getMaximumTruePeak (int, bool) override { return 0.0f; }

private:
    int numChannels = 0;
};
} // namespace

std::unique_ptr<MeasuringUnits> MeasuringUnits::createDefault()
{
    return std::make_unique<UnitsWithoutMeters>();
}

} // namespace Audio
