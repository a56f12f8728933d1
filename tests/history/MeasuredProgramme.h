#pragma once

#include "engine/LoudnessMeasuringWithHistoryUnit.h"
#include "engine/ProcessingSetup.h"
#include "engine/ProgrammeSignal.h"
#include "engine/TruePeakMeasuringWithHistoryUnit.h"
#include "engine/UnitFeeder.h"

// A momentary loudness unit and a true-peak unit measuring generated programme material, fed the
// way the worker feeds them.
struct MeasuredProgramme
{
    static constexpr double rate = 48000.0;

    MeasuredProgramme()
    {
        juce::NamedValueSet momentary;
        momentary.set ("hopSizeInSec", 0.1);
        momentary.set ("blockSizeInSec", 0.4);
        momentary.set ("absoluteGatingThresholdInLUFS", -70.0);
        momentary.set ("relativeGatingThresholdInLU", -10.0);
        const Audio::ProcessingSetup setup ((float)rate, 480, {0, 0});
        loudness.configure (setup, momentary);
        truePeak.configure (setup, {});
    }

    void feed (double seconds)
    {
        loudnessFeeder.feed (loudness, seconds);
        truePeakFeeder.feed (truePeak, seconds);
    }

    // Skips time without measuring: a gap in the recorded ranges.
    void skip (double seconds)
    {
        loudnessFeeder.position += (juce::int64) (seconds * rate);
        truePeakFeeder.position = loudnessFeeder.position;
    }

    Audio::LoudnessMeasuringWithHistoryUnit loudness;
    Audio::TruePeakMeasuringWithHistoryUnit truePeak;
    Audio::UnitFeeder loudnessFeeder{makeProgramme (rate, 2, 20.0)};
    Audio::UnitFeeder truePeakFeeder{makeProgramme (rate, 2, 20.0)};
};
