/*
 * Implements the default MeasuringUnits over five engine units. Configuration and reset take each
 * unit's property set from the active profile by key, and the "truepeak" set feeds both the stored
 * and the live true-peak unit. The processing work is split into four parts of one unit each, so
 * the parts can run apart, while the live unit is fed only by processLive. Each read holds that
 * unit's results lock while it copies values into the plain readings structs, so the values from
 * one unit belong together.
 */
#include "processor/EngineMeasuringUnits.h"

#include "engine/StateKeys.h"
#include "profiles/LoudnessLogDataProvider.h"
#include "profiles/Profile.h"
#include "profiles/TruePeakLogDataProvider.h"

namespace Audio
{

namespace
{
namespace UnitKeys = StateKeys::Units;

// Throws Processing::ProfileLookupError when the profile lacks the set.
const juce::NamedValueSet& settingsOf (const Processing::Profile& profile, const juce::Identifier& key)
{
    // Only the values of the algorithm properties are handed to the units and compared; because
    // the lookup can throw, configure and reset can stop with the earlier units already done.
    return profile.getAlgorithmProperties (key).values;
}

float at (const std::vector<float>& list, int i)
{
    // Any index outside the list, negative or past its end, reads 0, the value for a channel
    // without one; e.g. channel 2 of a two-entry list gives 0.0f.
    return juce::isPositiveAndBelow (i, (int)list.size()) ? list[(std::size_t)i] : 0.0f;
}

template <typename T> std::optional<T> toStd (const vantor::optional<T>& v)
{
    // Turns the unit's own optional into std::optional; an empty value becomes std::nullopt rather
    // than the -120 default of the readings.
    return v.has_value() ? std::optional<T> (*v) : std::nullopt;
}
} // namespace

void EngineMeasuringUnits::configure (double sampleRate, int maximumBlockSize,
                                      const juce::AudioChannelSet& channels,
                                      const Processing::Profile& profile)
{
    // One setup shared by all five units, so they agree on rate, block size and channel layout.
    const ProcessingSetup setup (sampleRate, maximumBlockSize, channels);
    integratedMomentary.configure (setup, settingsOf (profile, UnitKeys::intergatedMomentary()));
    rangeShortTerm.configure (setup, settingsOf (profile, UnitKeys::rangeShortterm()));
    dialog.configure (setup, settingsOf (profile, UnitKeys::dialog()));
    truePeak.configure (setup, settingsOf (profile, UnitKeys::truepeak()));
    // The live unit takes the same settings set as the stored true-peak unit, so live and measured
    // peaks follow the same profile settings.
    liveTruePeak.configure (setup, settingsOf (profile, UnitKeys::truepeak()));
}

void EngineMeasuringUnits::reset (const Processing::Profile& profile)
{
    // The dialogue unit is not reset: configuring it again below gives it a fresh meter.
    integratedMomentary.resetSafely();
    rangeShortTerm.resetSafely();
    truePeak.resetSafely();
    liveTruePeak.resetSafely();

    // A unit holding a meter gets a fresh one, with its own setup and the profile's settings.
    const auto reconfigure = [&profile] (auto& unit, const juce::Identifier& key)
    {
        // getSetup gives back the rate, block size and channels of the last configure, so reset
        // needs no sample rate; a unit whose current instance is null is left without one.
        if (unit.getCurrentInstance() != nullptr)
            unit.configure (unit.getSetup(), settingsOf (profile, key));
    };
    reconfigure (integratedMomentary, UnitKeys::intergatedMomentary());
    reconfigure (rangeShortTerm, UnitKeys::rangeShortterm());
    reconfigure (dialog, UnitKeys::dialog());
    reconfigure (truePeak, UnitKeys::truepeak());
    reconfigure (liveTruePeak, UnitKeys::truepeak());
}

std::vector<std::pair<juce::Identifier, Restorable*>> EngineMeasuringUnits::getStoredUnits()
{
    // The live true-peak unit is not among these; each of the four is stored under the same key
    // its settings are looked up by.
    return {{UnitKeys::intergatedMomentary(), &integratedMomentary},
            {UnitKeys::rangeShortterm(), &rangeShortTerm},
            {UnitKeys::dialog(), &dialog},
            {UnitKeys::truepeak(), &truePeak}};
}

bool EngineMeasuringUnits::differsFrom (const Processing::Profile& profile) const
{
    // The dialogue unit's settings are not compared, so a profile that differs only there gives
    // false; the first differing unit ends the check, and a profile lacking any of the three sets
    // throws.
    return integratedMomentary.getProperties() != settingsOf (profile, UnitKeys::intergatedMomentary()) ||
           rangeShortTerm.getProperties() != settingsOf (profile, UnitKeys::rangeShortterm()) ||
           truePeak.getProperties() != settingsOf (profile, UnitKeys::truepeak());
}

void EngineMeasuringUnits::process (juce::AudioBuffer<float>& block, int numSamples,
                                    const std::optional<Time>& time)
{
    // Runs parts 0 to 3 in order on the calling thread; the live true-peak unit is in no part.
    for (int part = 0; part < getNumParts(); ++part)
        processPart (part, block, numSamples, time);
}

void EngineMeasuringUnits::processPart (int part, juce::AudioBuffer<float>& block, int numSamples,
                                        const std::optional<Time>& time)
{
    // Every part reads the same buffer, from sample 0 up to numSamples.
    const ProcessingBlock b{&block, 0, numSamples};
    const auto run = [&b, &time] (auto& unit)
    {
        // The time is set before the unit processes the block; without a time, none is set for
        // this block.
        if (time.has_value())
            unit.setTimeOfNextInput (*time);
        unit.runProcess (b);
    };
    switch (part)
    {
    case 0:
        run (integratedMomentary);
        break;
    case 1:
        run (rangeShortTerm);
        break;
    case 2:
        run (dialog);
        break;
    case 3:
        run (truePeak);
        break;
    // Part indices outside 0 to 3 do nothing.
    default:
        break;
    }
}

void EngineMeasuringUnits::readPart (int part, Readings& into)
{
    switch (part)
    {
    case 0:
        into.integratedMomentary = readIntegratedMomentary();
        // The recorded range is the integrated-momentary unit's, so it is read with part 0.
        into.recorded = getRecordedTimeRange();
        break;
    case 1:
        into.rangeShortTerm = readRangeShortTerm();
        break;
    case 2:
        into.dialog = readDialog();
        break;
    case 3:
        into.truePeakChannels = getNumTruePeakChannels();
        // Reads the stored true-peak unit (live false); the channel count is taken before that
        // read.
        readTruePeaks (false, into.latestTruePeaks, into.maximumTruePeaks);
        break;
    default:
        break;
    }
}

void EngineMeasuringUnits::processLive (juce::AudioBuffer<float>& block, int numSamples)
{
    // The live unit is never told the time of a block.
    liveTruePeak.runProcess ({&block, 0, numSamples});
}

MeasuringUnits::LoudnessReadings EngineMeasuringUnits::readIntegratedMomentary()
{
    const auto& unit = integratedMomentary;
    // The lock keeps the unit's results still while all four are copied, so latest, maximum,
    // integrated and gated come from the same moment.
    const juce::ScopedLock lock (unit.getResultsLock());
    LoudnessReadings r;
    r.latest = unit.getLatestLoudness().get();
    r.maximum = unit.getMaxLoudness().get();
    r.integrated = unit.getIntegratedLoudness().get();
    r.lastBlockGated = unit.getIsBelowGate().get();
    return r;
}

MeasuringUnits::LoudnessReadings EngineMeasuringUnits::readRangeShortTerm()
{
    const auto& unit = rangeShortTerm;
    const juce::ScopedLock lock (unit.getResultsLock());
    LoudnessReadings r;
    r.latest = unit.getLatestLoudness().get();
    r.maximum = unit.getMaxLoudness().get();
    // The range is taken once and both ends are read from that copy.
    const auto range = unit.getLoudnessRange().get();
    r.rangeFirst = toStd (range.getStart());
    r.rangeSecond = toStd (range.getEnd());
    r.rangeWidth = unit.getLoudnessRangeWidth().get();
    return r;
}

MeasuringUnits::DialogReadings EngineMeasuringUnits::readDialog()
{
    const juce::ScopedLock lock (dialog.getResultsLock());
    DialogReadings r;
    r.loudness = dialog.getDialogLoudness().get();
    // The speech share reads the unit's loudness floor while there is none; the published ratio
    // shows -1 then.
    const auto& share = dialog.getSpeechContent();
    const float ratio = share.get();
    // Only a share strictly above the fallback is published; a share equal to the fallback gives
    // -1.
    r.ratio = ratio > share.getFallback() ? ratio : -1.0f;
    const auto range = dialog.getLoudnessRange().get();
    r.rangeFirst = toStd (range.getStart());
    r.rangeSecond = toStd (range.getEnd());
    r.rangeWidth = dialog.getLoudnessRangeWidth().get();
    return r;
}

MeasuringUnits::ResultTimes EngineMeasuringUnits::getResultTimes (const Time& position)
{
    // The loudness units give the end of the block holding position; the dialogue unit gives its
    // latency at position's sample count.
    return {integratedMomentary.getEndOfBlockContaining (position),
            rangeShortTerm.getEndOfBlockContaining (position), dialog.getLatencyAt (position.samples)};
}

float EngineMeasuringUnits::getLatestTruePeak (int channel, bool live)
{
    // With live set, the live unit's latest peaks; otherwise the stored unit's latest; a channel
    // out of range gives 0 through at.
    return live ? at (liveTruePeak.getLatestTruePeaks(), channel)
                : at (truePeak.getLatestTruePeaks().get(), channel);
}

float EngineMeasuringUnits::getMaximumTruePeak (int channel, bool live)
{
    // With live set, the live unit's held peaks stand for the maximum.
    return live ? at (liveTruePeak.getHeldTruePeaks(), channel)
                : at (truePeak.getMaxTruePeaks().get(), channel);
}

void EngineMeasuringUnits::readTruePeaks (bool live, std::vector<float>& latest, std::vector<float>& maxima)
{
    if (live)
    {
        liveTruePeak.copyTruePeaks (latest, maxima);
    }
    else
    {
        const juce::ScopedLock lock (truePeak.getResultsLock());
        // copyTo fills the caller's lists, which the caller keeps between reads.
        truePeak.getLatestTruePeaks().copyTo (latest);
        truePeak.getMaxTruePeaks().copyTo (maxima);
    }
}

void EngineMeasuringUnits::addLogDataProviders (ConstantLogger& logger)
{
    // Log columns go to the three loudness units and the stored true-peak unit; the live unit gets
    // none.
    LoudnessLogDataProvider::addEngineProviders (logger, &integratedMomentary, &rangeShortTerm, &dialog);
    TruePeakLogDataProvider::addEngineProvider (logger, &truePeak);
}

void EngineMeasuringUnits::addChannelLogDataProviders (ConstantLogger& logger, int numChannels)
{
    // One true-peak column per channel of the stored unit, for numChannels channels.
    TruePeakLogDataProvider::addChannelProviders (logger, &truePeak, numChannels);
}

} // namespace Audio
