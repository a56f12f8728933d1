// The loudness meter with history as the engine sets it up, measured against the published EBU cases
// for loudness range and for the maxima of short-term and momentary loudness, and against libebur128
// for loudness range on generated programme material.
#include "LoudnessMeterTestSupport.h"
#include "common/EbuFiles.h"

#include <gtest/gtest.h>

#ifdef KESTRA_HAVE_EBUR128
#include <ebur128.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace vantor;
using namespace loudnesstest;
using Meter = LoudnessMeterWithHistory;

namespace
{
const auto& stereo = SurroundChannelLayout::getStereoLayout();

// A stereo 1 kHz tone in phase on both channels, as the EBU cases define it.
testaudio::Buffer tone (double levelDbfs, double seconds)
{
    return testaudio::sine (48000.0, 2, 1000.0, levelDbfs, seconds);
}

testaudio::Buffer silence (double seconds)
{
    return testaudio::silence (48000.0, 2, seconds);
}

// Runs a fresh meter over the whole buffer; blocks of 512 samples, as a host might deliver them.
void measure (Meter& meter, const MeterSettings& settings, const testaudio::Buffer& audio)
{
    meter.prepare (parametersFor (settings), true);
    feed (meter, audio, *settings.layout, 512);
}

float loudnessRange (Meter& meter)
{
    const auto range = meter.getAuxOutput (Meter::loudnessRangeInLUFS());
    return *range.getEnd() - *range.getStart();
}
} // namespace

TEST (LoudnessMeterWithHistoryConformance, Tech3342LoudnessRange)
{
    struct Case
    {
        std::vector<double> levels;
        float expected;
    };
    const std::vector<Case> cases{{{-20.0, -30.0}, 10.0f},
                                  {{-20.0, -15.0}, 5.0f},
                                  {{-40.0, -20.0}, 20.0f},
                                  {{-50.0, -35.0, -20.0, -35.0, -50.0}, 15.0f}};
    for (size_t i = 0; i < cases.size(); ++i)
    {
        testaudio::Buffer audio = silence (0.0);
        for (double level : cases[i].levels)
            audio.append (tone (level, 20.0));
        Meter meter;
        measure (meter, shortTermSettings(), audio);
        EXPECT_NEAR (loudnessRange (meter), cases[i].expected, 1.0f) << "case " << i + 1;

        // Repeating the signal does not change the range.
        feed (meter, audio, stereo, 512);
        EXPECT_NEAR (loudnessRange (meter), cases[i].expected, 1.0f) << "case " << i + 1 << " repeated";
    }
}

TEST (LoudnessMeterWithHistoryConformance, Tech3341Case9ShortTermIsConstantAfterThreeSeconds)
{
    testaudio::Buffer audio = silence (0.0);
    for (int i = 0; i < 5; ++i)
    {
        audio.append (tone (-20.0, 1.34));
        audio.append (tone (-30.0, 1.66));
    }
    Meter meter;
    measure (meter, shortTermSettings(), audio);
    int checked = 0;
    const auto& history = meter.getLoudnessHistory();
    for (const auto& entry : history.loudness)
    {
        // A block starting at t ends at t + 3 s: all blocks are whole periods of the pattern.
        if (history.converter.toTimeInSeconds (entry.timeIndex) + 3.0 > audio.numFrames() / 48000.0 + 1e-9)
            continue;
        EXPECT_NEAR (entry.value, -23.0f, 0.1f) << "block " << entry.timeIndex;
        ++checked;
    }
    EXPECT_GT (checked, 100);
}

namespace
{
void expectMomentaryConstantAfterOneSecond (const testaudio::Buffer& audio)
{
    ASSERT_EQ (audio.numChannels(), 2u);
    Meter meter;
    measure (meter, momentarySettings(), audio);
    int checked = 0;
    const auto& history = meter.getLoudnessHistory();
    for (const auto& entry : history.loudness)
    {
        const double start = history.converter.toTimeInSeconds (entry.timeIndex);
        if (start + 0.4 > audio.numFrames() / 48000.0 + 1e-9 || start + 0.4 < 1.0)
            continue;
        EXPECT_NEAR (entry.value, -23.0f, 0.1f) << "block " << entry.timeIndex;
        ++checked;
    }
    EXPECT_GT (checked, 60);
}
} // namespace

TEST (LoudnessMeterWithHistoryConformance, Tech3341Case12MomentaryIsConstantAfterOneSecond)
{
    testaudio::Buffer audio = silence (0.0);
    for (int i = 0; i < 25; ++i)
    {
        audio.append (tone (-20.0, 0.18));
        audio.append (tone (-30.0, 0.22));
    }
    expectMomentaryConstantAfterOneSecond (audio);
}

TEST (LoudnessMeterWithHistoryConformance, Tech3341Case12FileMomentaryIsConstantAfterOneSecond)
{
    KESTRA_SKIP_WITHOUT_EBU_FILES();
    expectMomentaryConstantAfterOneSecond (testaudio::readWav (testaudio::ebuFile ("seq-3341-12-24bit.wav")));
}

namespace
{
struct MaximumCase
{
    const char* name;
    MeterSettings settings;
    double toneSeconds;
    double offsetStepSeconds;
    // Whether the reading is expected where the hop grid lets a block cover the whole tone only.
    bool gridLimited;
};

// A block can only start on the hop grid: the best one misses the part of the tone between the
// tone's start and the nearest grid point.
float expectedMaximum (const MaximumCase& c, double level, double toneStartSeconds)
{
    if (!c.gridLimited)
        return float (level);
    const double hopSeconds = c.settings.hopSize / double (c.settings.sampleRate);
    const double offset = std::fmod (toneStartSeconds, hopSeconds);
    const double missed = std::min (offset, hopSeconds - offset);
    return float (level + 10.0 * std::log10 ((c.toneSeconds - missed) / c.toneSeconds));
}

// For i = 0 … 19: i steps of silence, the tone at −23 dBFS, 1 s of silence; each measured alone.
void expectMaximaOfSeparateSignals (const MaximumCase& c)
{
    for (int i = 0; i < 20; ++i)
    {
        testaudio::Buffer audio = silence (i * c.offsetStepSeconds);
        audio.append (tone (-23.0, c.toneSeconds));
        audio.append (silence (1.0));
        Meter meter;
        measure (meter, c.settings, audio);
        EXPECT_NEAR (meter.getAuxOutput (Meter::maxInstantaneousLoudnessInLUFS()),
                     expectedMaximum (c, -23.0, i * c.offsetStepSeconds), 0.1f)
            << c.name << " signal " << i;
    }
}

// For i = 0 … 19 in one signal: i steps of silence, the tone at (−38 + i) dBFS, then silence up to
// twice the tone's length; the largest block loudness near each tone.
void expectMaximaWithinOneSignal (const MaximumCase& c)
{
    testaudio::Buffer audio = silence (0.0);
    std::vector<double> toneStarts;
    for (int i = 0; i < 20; ++i)
    {
        audio.append (silence (i * c.offsetStepSeconds));
        toneStarts.push_back (audio.numFrames() / 48000.0);
        audio.append (tone (-38.0 + i, c.toneSeconds));
        audio.append (silence (c.toneSeconds - i * c.offsetStepSeconds));
    }
    Meter meter;
    measure (meter, c.settings, audio);
    const double blockSeconds =
        c.settings.numHopsPerBlock * c.settings.hopSize / double (c.settings.sampleRate);
    for (int i = 0; i < 20; ++i)
    {
        const double start = toneStarts[size_t (i)];
        const float largest = maxLoudnessBetween (meter, start - blockSeconds, start + c.toneSeconds);
        EXPECT_NEAR (largest, expectedMaximum (c, -38.0 + i, start), 0.1f) << c.name << " tone " << i;
    }
}

// Momentary loudness on a grid of 10 ms: blocks of 400 ms can start where every tone starts.
MeterSettings fineMomentarySettings()
{
    MeterSettings s = momentarySettings();
    s.hopSize = 480;
    s.numHopsPerBlock = 40;
    return s;
}
} // namespace

TEST (LoudnessMeterWithHistoryConformance, Tech3341Cases10And11ShortTermMaxima)
{
    // Tones start up to 50 ms off the 100 ms grid, which costs a 3 s block less than 0.08 LU.
    const MaximumCase shortTerm{"short-term", shortTermSettings(), 3.0, 0.15, false};
    expectMaximaOfSeparateSignals (shortTerm);
    expectMaximaWithinOneSignal (shortTerm);
}

TEST (LoudnessMeterWithHistoryConformance, Tech3341Cases13And14MomentaryMaxima)
{
    // On the engine's 100 ms grid a 400 ms tone that starts 40 ms off it reads up to 0.46 LU low;
    // the published reading needs blocks that can start where the tone does.
    const MaximumCase engineGrid{"momentary, 100 ms hop", momentarySettings(), 0.4, 0.02, true};
    expectMaximaOfSeparateSignals (engineGrid);
    expectMaximaWithinOneSignal (engineGrid);

    const MaximumCase fineGrid{"momentary, 10 ms hop", fineMomentarySettings(), 0.4, 0.02, false};
    expectMaximaOfSeparateSignals (fineGrid);
    expectMaximaWithinOneSignal (fineGrid);
}

#ifdef KESTRA_HAVE_EBUR128
namespace
{
// Programme-like stereo material: noise and tones whose levels move in steps and slow swells, with
// a quiet passage and short pauses, from a seed.
testaudio::Buffer programme (double seconds, std::uint32_t seed)
{
    testaudio::Buffer audio = silence (0.0);
    std::uint32_t state = seed;
    auto next = [&state]
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double (state) / 4294967296.0;
    };
    while (audio.numFrames() < size_t (seconds * 48000.0))
    {
        const double length = 0.5 + 4.0 * next();
        const double level = -30.0 + 14.0 * next();
        testaudio::Buffer part = next() < 0.5
                                     ? testaudio::noise (48000.0, 2, level, length, state)
                                     : testaudio::sine (48000.0, 2, 100.0 + 2000.0 * next(), level, length);
        const double swell = 12.0 * (next() - 0.5);
        for (auto& channel : part.samples)
            for (size_t n = 0; n < channel.size(); ++n)
                channel[n] *= float (testaudio::dbToGain (swell * double (n) / double (channel.size())));
        audio.append (part);
        if (next() < 0.15)
            audio.append (silence (0.3 + next()));
    }
    return audio;
}

float libebur128Range (const testaudio::Buffer& audio)
{
    ebur128_state* state = ebur128_init (2, 48000, EBUR128_MODE_LRA);
    std::vector<float> interleaved (audio.numFrames() * 2);
    for (size_t n = 0; n < audio.numFrames(); ++n)
        for (size_t c = 0; c < 2; ++c)
            interleaved[n * 2 + c] = audio.samples[c][n];
    ebur128_add_frames_float (state, interleaved.data(), audio.numFrames());
    double range = 0.0;
    ebur128_loudness_range (state, &range);
    ebur128_destroy (&state);
    return float (range);
}
} // namespace

TEST (LoudnessMeterWithHistoryConformance, LoudnessRangeAgreesWithLibebur128)
{
    for (std::uint32_t seed : {3u, 17u})
    {
        const auto audio = programme (240.0, seed);
        Meter meter;
        measure (meter, shortTermSettings(), audio);
        const float expected = libebur128Range (audio);
        EXPECT_GT (expected, 3.0f) << "seed " << seed;
        // libebur128 takes a short-term block every second, we every 0.1 s: the percentiles differ a little.
        EXPECT_NEAR (loudnessRange (meter), expected, 0.5f) << "seed " << seed;
    }
}
#endif
