// Integrated loudness, momentary and short-term loudness and loudness range measured against the
// published EBU test cases and against libebur128 on generated programme material.
#include "metering/TimeAlignedLoudnessMeter.h"

#include "common/EbuFiles.h"
#include "common/TestAudio.h"

#include <gtest/gtest.h>

#ifdef KESTRA_HAVE_EBUR128
#include <ebur128.h>
#endif

#include <cmath>
#include <string>
#include <vector>

using namespace vantor;
using vantor::Metering::TimeAlignedLoudnessMeter;
using Meter = TimeAlignedLoudnessMeter;

namespace
{
// One gating setting for the meter: the number of 100 ms hops in each measuring block, the
// absolute gate in LUFS and the relative gate in LU.
struct Gating
{
    unsigned int numHops;
    float absoluteGate;
    float relativeGate;
};
// The engine's two settings: 400 ms blocks for momentary and integrated loudness, 3 s blocks for
// short-term loudness and loudness range, both on a hop of 100 ms.
const Gating momentaryAndIntegrated{4, -70.0f, -10.0f};
// 30 hops make the 3 s block. Its relative gate sits 20 LU below, where the 400 ms setting uses 10
// LU.
const Gating shortTermAndRange{30, -70.0f, -20.0f};

// Each reading stays NaN when the meter does not supply it. range holds the width end minus start
// in LU, not the two ends.
struct Measurement
{
    float integrated = NAN;
    float latest = NAN;
    float range = NAN;
};

// Runs the whole buffer through a meter, hop by hop; a final partial hop is left out.
Measurement measure (const testaudio::Buffer& audio, const SurroundChannelLayout& layout,
                     const Gating& gating)
{
    // One hop is a tenth of a second, rounded to whole frames: 4800 at 48 kHz, 4410 at 44.1 kHz
    // and 9600 at 96 kHz.
    const auto hopSize = static_cast<unsigned int> (std::lround (audio.sampleRate / 10.0));
    ParameterMap map;
    map.set (Meter::sampleRate(), static_cast<float> (audio.sampleRate));
    map.set (Meter::channelLayout(), cref (layout));
    map.set (Meter::hopSize(), hopSize);
    map.set (Meter::numHopsPerBlock(), gating.numHops);
    map.set (Meter::absoluteGatingThresholdInLUFS(), gating.absoluteGate);
    map.set (Meter::relativeGatingThresholdInLU(), gating.relativeGate);
    Meter meter;
    meter.prepare (map, true);

    // The buffer's channel count has to match the layout, because the copy loop below indexes
    // audio.samples by layout channel.
    EXPECT_EQ (audio.numChannels(), static_cast<size_t> (layout.getNumChannels()));
    // One hop block is filled again on each pass and reused, so its size must stay hopSize.
    Meter::Block hop (layout, NumElementsSpecification (static_cast<int> (hopSize)));
    // Only whole hops are fed. For example, 10000 frames with hops of 4800 give two hops, and the
    // last 400 frames are never measured.
    for (size_t start = 0; start + hopSize <= audio.numFrames(); start += hopSize)
    {
        for (int c = 0; c < layout.getNumChannels(); ++c)
            std::copy_n (audio.samples[size_t (c)].begin() + long (start), hopSize, hop.getChannelData (c));
        // The meter gets no audio output. Its readings are collected afterwards as aux outputs.
        meter.processChecked (hop, NoInputOrOutput);
    }

    Measurement result;
    result.integrated = meter.getAuxOutputOr (Meter::integratedLoudnessInLUFS(), NAN);
    result.latest = meter.getAuxOutputOr (Meter::latestInstantaneousLoudnessInLUFS(), NAN);
    // A default Range stands in when the meter has no range yet, and the test below then leaves
    // result.range at NaN.
    const auto range = meter.getAuxOutputOr (Meter::loudnessRangeInLUFS(), Range<float>());
    // The width is only formed when both ends are present. A one-sided range leaves NaN, which
    // fails every EXPECT_NEAR.
    if (range.hasStart() && range.hasEnd())
        result.range = *range.getEnd() - *range.getStart();
    return result;
}

// Stereo 1000 Hz tone segments of (peak dBFS, seconds), in phase on both channels.
testaudio::Buffer stereoTones (const std::vector<std::pair<double, double>>& segments)
{
    // The rate is fixed at 48 kHz and both channels are set up empty before appending, so each
    // segment extends the buffer in time.
    testaudio::Buffer audio;
    audio.sampleRate = 48000.0;
    audio.samples.assign (2, {});
    for (const auto& [level, seconds] : segments)
        audio.append (testaudio::sine (48000.0, 2, 1000.0, level, seconds));
    return audio;
}
} // namespace

TEST (LoudnessConformance, Tech3341FilesReadMinus23AndMinus33)
{
    // The test is skipped when the EBU files are not available, so it depends on files that sit
    // outside the source tree.
    KESTRA_SKIP_WITHOUT_EBU_FILES();
    const struct
    {
        const char* file;
        float expected;
    } cases[] = {{"seq-3341-1-16bit.wav", -23.0f}, {"seq-3341-2-16bit.wav", -33.0f}};
    for (const auto& c : cases)
    {
        const auto audio = testaudio::readWav (testaudio::ebuFile (c.file));
        ASSERT_EQ (audio.sampleRate, 48000.0);
        const auto& stereo = SurroundChannelLayout::getStereoLayout();
        // Each file is measured twice, once per gating setting. The 400 ms run supplies the
        // integrated and momentary values, and the 3 s run supplies the short-term value.
        const auto momentary = measure (audio, stereo, momentaryAndIntegrated);
        const auto shortTerm = measure (audio, stereo, shortTermAndRange);
        EXPECT_NEAR (momentary.integrated, c.expected, 0.1f) << c.file;
        // latest is the reading from the final whole hop, so the tone has to hold its level up to
        // the end of the file.
        EXPECT_NEAR (momentary.latest, c.expected, 0.1f) << c.file;
        EXPECT_NEAR (shortTerm.latest, c.expected, 0.1f) << c.file;
    }
}

TEST (LoudnessConformance, Tech3341GatingCasesReadMinus23)
{
    struct Case
    {
        int number;
        testaudio::Buffer audio;
        const SurroundChannelLayout* layout;
    };
    std::vector<Case> cases;
    // The quieter segments at the edges must be gated away, so the integrated reading follows the
    // -23 dBFS middle segment.
    cases.push_back ({3, stereoTones ({{-36.0, 10.0}, {-23.0, 60.0}, {-36.0, 10.0}}),
                      &SurroundChannelLayout::getStereoLayout()});
    cases.push_back (
        {4, stereoTones ({{-72.0, 10.0}, {-36.0, 10.0}, {-23.0, 60.0}, {-36.0, 10.0}, {-72.0, 10.0}}),
         &SurroundChannelLayout::getStereoLayout()});
    cases.push_back ({5, stereoTones ({{-26.0, 20.0}, {-20.0, 20.1}, {-26.0, 20.0}}),
                      &SurroundChannelLayout::getStereoLayout()});

    // 5.0 in the order L R C Ls Rs.
    testaudio::Buffer surround;
    surround.sampleRate = 48000.0;
    // Each channel is a separate mono sine, and only front() of each is kept. The levels differ
    // per channel, so the channel weights of the 5.0 layout decide the result.
    for (const double level : {-28.0, -28.0, -24.0, -30.0, -30.0})
        surround.samples.push_back (testaudio::sine (48000.0, 1, 1000.0, level, 20.0).samples.front());
    cases.push_back ({6, surround, &SurroundChannelLayout::get50Layout()});

    for (const auto& c : cases)
        EXPECT_NEAR (measure (c.audio, *c.layout, momentaryAndIntegrated).integrated, -23.0f, 0.1f)
            << "case " << c.number;
}

TEST (LoudnessConformance, Tech3342LoudnessRange)
{
    const struct
    {
        std::vector<std::pair<double, double>> segments;
        float expected;
    } cases[] = {
        {{{-20.0, 20.0}, {-30.0, 20.0}}, 10.0f},
        {{{-20.0, 20.0}, {-15.0, 20.0}}, 5.0f},
        {{{-40.0, 20.0}, {-20.0, 20.0}}, 20.0f},
        {{{-50.0, 20.0}, {-35.0, 20.0}, {-20.0, 20.0}, {-35.0, 20.0}, {-50.0, 20.0}}, 15.0f},
    };
    // Each range is allowed 1 LU of deviation from the expected spread.
    for (const auto& c : cases)
    {
        auto audio = stereoTones (c.segments);
        EXPECT_NEAR (measure (audio, SurroundChannelLayout::getStereoLayout(), shortTermAndRange).range,
                     c.expected, 1.0f);
        // Repeating the signal does not change the range.
        audio.append (stereoTones (c.segments));
        EXPECT_NEAR (measure (audio, SurroundChannelLayout::getStereoLayout(), shortTermAndRange).range,
                     c.expected, 1.0f);
    }
}

#ifdef KESTRA_HAVE_EBUR128

namespace
{
// The three kinds of generated material. nameOf relies on this order when it turns a value into
// its name.
enum class Material
{
    noiseBursts,
    levelSteps,
    sweeps
};

// About 25 s of programme-like material; every channel gets its own level offset so the channel
// weighting matters, and the low-frequency effects channel (if any) gets a loud signal of its own.
testaudio::Buffer programme (Material material, double rate, size_t channels)
{
    testaudio::Buffer audio;
    audio.sampleRate = rate;
    audio.samples.assign (channels, {});
    auto addSegment = [&] (const testaudio::Buffer& segment) { audio.append (segment); };

    switch (material)
    {
    case Material::noiseBursts:
        for (int i = 0; i < 12; ++i)
        {
            // Burst levels cycle through -18, -21, -24 and -27 dBFS, lengths run from 0.3 s to 1.3
            // s in quarter-second steps, and each burst gets its own seed 7 + i so the noise is
            // repeatable.
            addSegment (testaudio::noise (rate, channels, -18.0 - 3.0 * (i % 4), 0.3 + 0.25 * (i % 5),
                                          7u + uint32_t (i)));
            // Every third gap is digital silence, and the other gaps are low noise at -55 dBFS, so
            // both the absolute and the relative gate take part.
            addSegment (i % 3 == 0 ? testaudio::silence (rate, channels, 0.8)
                                   : testaudio::noise (rate, channels, -55.0, 0.6, 100u + uint32_t (i)));
        }
        break;
    case Material::levelSteps:
        for (int i = 0; i < 10; ++i)
        {
            // (i·7) % 10 runs through 0, 7, 4, 1, 8, 5, 2, 9, 6, 3, so each level from -40 to
            // -17.5 dBFS in 2.5 dB steps occurs once, in a jumbled order.
            const double level = -40.0 + 2.5 * ((i * 7) % 10);
            // Even steps are sines at 220, 440, 660 or 880 Hz, and odd steps are noise with seed
            // 31 + i.
            addSegment (i % 2 == 0 ? testaudio::sine (rate, channels, 220.0 * (1 + i % 4), level, 2.0)
                                   : testaudio::noise (rate, channels, level, 2.0, 31u + uint32_t (i)));
        }
        break;
    case Material::sweeps:
        for (int i = 0; i < 4; ++i)
        {
            // Logarithmic sweep from 20 Hz to 20 kHz, then a short pause.
            const double seconds = 5.0;
            const double f0 = 20.0, f1 = 20000.0;
            // k = ln(1000). The phase f0·T/k·(e^(t·k/T) − 1) has an instantaneous frequency of
            // f0·e^(t·k/T), which rises from 20 Hz at t = 0 to 20 kHz at t = 5 s.
            const double k = std::log (f1 / f0);
            const size_t n = size_t (seconds * rate);
            testaudio::Buffer sweep;
            sweep.sampleRate = rate;
            std::vector<float> one (n);
            // Each sweep is 6 dB quieter than the one before: -12, -18, -24 and -30 dB.
            const double amplitude = testaudio::dbToGain (-12.0 - 6.0 * i);
            for (size_t j = 0; j < n; ++j)
            {
                const double t = double (j) / rate;
                one[j] = float (amplitude * std::sin (2.0 * M_PI * f0 * seconds / k *
                                                      (std::exp (t / seconds * k) - 1.0)));
            }
            // Every channel gets the same sweep. The channel gains applied below are what set the
            // channels apart.
            sweep.samples.assign (channels, one);
            addSegment (sweep);
            addSegment (testaudio::silence (rate, channels, 1.0));
        }
        break;
    }

    for (size_t c = 0; c < channels; ++c)
    {
        // Only a six-channel buffer has a channel at index 3 treated as LFE. That channel is
        // scaled by 4, and every other channel c by -2·c dB, so in 5.1 the right surround sits at
        // -10 dB.
        const bool lfe = channels == 6 && c == 3;
        const float gain = lfe ? 4.0f : float (testaudio::dbToGain (-2.0 * double (c)));
        for (auto& v : audio.samples[c])
            v *= gain;
    }
    return audio;
}

double referenceIntegrated (const testaudio::Buffer& audio)
{
    const auto channels = static_cast<unsigned int> (audio.numChannels());
    ebur128_state* state =
        ebur128_init (channels, static_cast<unsigned long> (audio.sampleRate), EBUR128_MODE_I);
    if (channels == 6)
    {
        // Index 3 is marked unused, so the reference leaves the LFE channel out of the sum. With
        // two channels nothing is set, and the library's default mapping applies.
        const int map[] = {EBUR128_LEFT,   EBUR128_RIGHT,         EBUR128_CENTER,
                           EBUR128_UNUSED, EBUR128_LEFT_SURROUND, EBUR128_RIGHT_SURROUND};
        for (unsigned int c = 0; c < 6; ++c)
            ebur128_set_channel (state, c, map[c]);
    }
    else if (channels == 1)
        ebur128_set_channel (state, 0, EBUR128_CENTER);

    const size_t frames = audio.numFrames();
    // The library takes frame-major interleaved samples, so sample c of frame i goes to i·channels
    // + c.
    std::vector<float> interleaved (frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels; ++c)
            interleaved[i * channels + c] = audio.samples[c][i];
    ebur128_add_frames_float (state, interleaved.data(), frames);
    double loudness = NAN;
    ebur128_loudness_global (state, &loudness);
    ebur128_destroy (&state);
    return loudness;
}

struct OracleCase
{
    Material material;
    const SurroundChannelLayout* layout;
    double rate;
};

// Any layout that is neither one nor two channels is named Surround51, and the rate is truncated
// to an integer, giving names such as Sweeps_Stereo_44100.
std::string nameOf (const testing::TestParamInfo<OracleCase>& info)
{
    const char* materials[] = {"NoiseBursts", "LevelSteps", "Sweeps"};
    const int channels = info.param.layout->getNumChannels();
    const char* layout = channels == 1 ? "Mono" : channels == 2 ? "Stereo" : "Surround51";
    return std::string (materials[int (info.param.material)]) + "_" + layout + "_" +
           std::to_string (int (info.param.rate));
}

// Three materials by three layouts by three rates give 27 cases.
std::vector<OracleCase> oracleCases()
{
    std::vector<OracleCase> cases;
    for (const auto material : {Material::noiseBursts, Material::levelSteps, Material::sweeps})
        for (const auto* layout :
             {&SurroundChannelLayout::getMonoLayout(), &SurroundChannelLayout::getStereoLayout(),
              &SurroundChannelLayout::get51Layout()})
            for (const double rate : {44100.0, 48000.0, 96000.0})
                cases.push_back ({material, layout, rate});
    return cases;
}
} // namespace

class LoudnessOracle : public testing::TestWithParam<OracleCase>
{
};

TEST_P (LoudnessOracle, IntegratedLoudnessAgreesWithLibebur128)
{
    const auto& c = GetParam();
    const auto audio = programme (c.material, c.rate, size_t (c.layout->getNumChannels()));
    const double expected = referenceIntegrated (audio);
    // A non-finite reference would make the comparison meaningless, so the test stops here
    // instead.
    ASSERT_TRUE (std::isfinite (expected));
    // The meter runs the 400 ms setting with gates at -70 LUFS and -10 LU and must agree with the
    // library to within 0.1 LU.
    EXPECT_NEAR (measure (audio, *c.layout, momentaryAndIntegrated).integrated, expected, 0.1);
}

INSTANTIATE_TEST_SUITE_P (Programme, LoudnessOracle, testing::ValuesIn (oracleCases()), nameOf);

#endif
