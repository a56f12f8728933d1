#pragma once

#include "engine/Restorable.h"
#include "engine/Time.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Processing
{
class Profile;
}

namespace Audio
{

class ConstantLogger;
class LoudnessMeasuringWithHistoryUnit;
class TruePeakMeasuringWithHistoryUnit;

// The engine's measuring units as the engine drives them: configured from the active profile,
// reset, fed every block on the worker thread, and read by the publishing step. The engine sees
// only this face of them, so the publishing and the block road can be checked with units whose
// results are known.
class MeasuringUnits
{
public:
    // The results of a loudness unit ("intergatedMomentary" or "rangeShortterm"), each at its
    // fallback while the unit has nothing measured.
    struct LoudnessReadings
    {
        float latest = -120.0f;
        float maximum = -120.0f;
        float integrated = -120.0f;
        bool lastBlockGated = false;
        std::optional<float> rangeFirst = -120.0f;
        std::optional<float> rangeSecond = -120.0f;
        float rangeWidth = -1.0f;
    };

    // The results of the dialogue unit.
    struct DialogReadings
    {
        float loudness = -120.0f;
        float ratio = -1.0f;
        std::optional<float> rangeFirst = -120.0f;
        std::optional<float> rangeSecond = -120.0f;
        float rangeWidth = -1.0f;
    };

    // Where each unit's first valid result lies for a position: the end of the loudness block that
    // holds it, and the dialogue unit's latency.
    struct ResultTimes
    {
        Time integratedMomentary;
        Time rangeShortTerm;
        Time dialog;
    };

    // Everything the publishing reads, at one moment.
    struct Readings
    {
        LoudnessReadings integratedMomentary, rangeShortTerm;
        DialogReadings dialog;
        std::optional<TimeRange> recorded;
        int truePeakChannels = 0;
        std::vector<float> latestTruePeaks, maximumTruePeaks;
    };

    virtual ~MeasuringUnits() = default;

    // The set-up thread, with the worker kept away. Configures the five units from the profile's
    // property sets ("intergatedMomentary", "rangeShortterm", "dialog", "truepeak" twice); a
    // missing set throws Processing::ProfileLookupError.
    virtual void configure (double sampleRate, int maximumBlockSize, const juce::AudioChannelSet& channels,
                            const Processing::Profile& profile) = 0;
    // Returns the measurement to empty: resets the units and configures those holding a meter again
    // from the profile.
    virtual void reset (const Processing::Profile& profile) = 0;
    // Whether the profile's settings for the integrated-momentary, the range-short-term or the
    // true-peak unit differ from those the units were configured with.
    virtual bool differsFrom (const Processing::Profile& profile) const = 0;

    // The worker thread. While measuring: every unit but the live true-peak unit, each told the
    // time of the block first when there is one.
    virtual void process (juce::AudioBuffer<float>& block, int numSamples,
                          const std::optional<Time>& time) = 0;
    // While no measurement exists: the live true-peak unit alone.
    virtual void processLive (juce::AudioBuffer<float>& block, int numSamples) = 0;

    // The work of process as parts that share nothing but the block, each of them one or more
    // units: what process does is every part in turn. The parts of one block may also run on
    // threads of their own at once, as long as each part sees the blocks in order; a caller that
    // lets them go on measuring after process returns ends them in finishBlocks.
    virtual int getNumParts() { return 1; }
    // What the reads of a part's units give, into that part's fields of the readings (the others
    // are left as they are); by default the one part reads everything. Only while nothing else
    // measures or changes that part.
    virtual void readPart (int part, Readings& into)
    {
        if (part == 0)
            readAll (into);
    }
    void readAll (Readings& into)
    {
        into.integratedMomentary = readIntegratedMomentary();
        into.rangeShortTerm = readRangeShortTerm();
        into.dialog = readDialog();
        into.recorded = getRecordedTimeRange();
        into.truePeakChannels = getNumTruePeakChannels();
        readTruePeaks (false, into.latestTruePeaks, into.maximumTruePeaks);
    }

    // Units that may still measure blocks after process has returned answer the reads a few
    // blocks behind, with the values each block left in turn. This waits until every block
    // handed over has been measured and moves the reads on by one block; true when they moved, so
    // a caller that publishes after every block calls it, and publishes, until it gives false
    // (the reads are current then). The processing thread, or a thread that keeps it away.
    virtual bool finishBlocks() { return false; }
    virtual void processPart (int part, juce::AudioBuffer<float>& block, int numSamples,
                              const std::optional<Time>& time)
    {
        if (part == 0)
            process (block, numSamples, time);
    }

    // Only the results the publishing takes from each unit are read (the others stay at their
    // defaults here), so the unit computes no result nobody asked for: latest, maximum, integrated
    // and gated from the integrated-momentary unit; latest, maximum and the range with its width
    // from the range-short-term unit.
    virtual LoudnessReadings readIntegratedMomentary() = 0;
    virtual LoudnessReadings readRangeShortTerm() = 0;
    virtual DialogReadings readDialog() = 0;
    // The integrated-momentary unit's recorded range: from the start of its first measured stretch
    // to the end of its last.
    virtual std::optional<TimeRange> getRecordedTimeRange() = 0;
    virtual ResultTimes getResultTimes (const Time& position) = 0;

    // Channels of the true-peak unit's configuration.
    virtual int getNumTruePeakChannels() = 0;
    // Linear levels; 0 for a channel without a value. live: the live true-peak unit (its latest
    // peaks and its held maxima), else the true-peak unit with history (its latest and maximum).
    virtual float getLatestTruePeak (int channel, bool live) = 0;
    virtual float getMaximumTruePeak (int channel, bool live) = 0;
    // Every channel of getNumTruePeakChannels at once, as the two above give them one by one, into
    // lists the caller keeps (so nothing is allocated once they have grown).
    virtual void readTruePeaks (bool live, std::vector<float>& latest, std::vector<float>& maxima)
    {
        const int n = getNumTruePeakChannels();
        latest.resize ((std::size_t)std::max (0, n));
        maxima.resize (latest.size());
        for (int i = 0; i < n; ++i)
        {
            latest[(std::size_t)i] = getLatestTruePeak (i, live);
            maxima[(std::size_t)i] = getMaximumTruePeak (i, live);
        }
    }

    // The message thread. Registers the units' log columns: the overall ones once, at construction,
    // and one true-peak column per internal channel at every preparation.
    virtual void addLogDataProviders (ConstantLogger&) {}
    virtual void addChannelLogDataProviders (ConstantLogger&, int /*numChannels*/) {}

    // The units the window, the logger and the report read; none for units without meters.
    virtual LoudnessMeasuringWithHistoryUnit* getIntegratedMomentaryUnit() { return nullptr; }
    virtual LoudnessMeasuringWithHistoryUnit* getRangeShortTermUnit() { return nullptr; }
    virtual TruePeakMeasuringWithHistoryUnit* getTruePeakUnit() { return nullptr; }

    // The units that keep a measurement, each with the key it is stored under; none for units
    // without meters. Stored and restored with the worker kept away.
    virtual std::vector<std::pair<juce::Identifier, Restorable*>> getStoredUnits() { return {}; }

    // The units the engine builds by default.
    static std::unique_ptr<MeasuringUnits> createDefault();
};

} // namespace Audio
