/*
 * Tests the engine's stateless rules: gain from decibels, blocks per second, worker activity, jump
 * detection, choosing the latest result time, the 24-hour limit, level and decibel conversions
 * with their floors, and a sanitising copy. Each rule is checked at its edges, such as zero rates,
 * NaN, exact limits and a missing value. The copy is checked bit for bit against a plain reference
 * loop over random data mixed with special values.
 */
#include "engine/EngineRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace Audio;

TEST (EngineRules, InputGainFactor)
{
    // The factor is 10^(dB/20), so 0 dB gives exactly 1, -6 dB gives 10^-0.3, about 0.501, and 12
    // dB gives about 3.981.
    EXPECT_FLOAT_EQ (EngineRules::inputGainFactor (0.0f), 1.0f);
    EXPECT_NEAR (EngineRules::inputGainFactor (-6.0f), std::pow (10.0f, -0.3f), 1e-6);
    EXPECT_NEAR (EngineRules::inputGainFactor (-6.0f), 0.501f, 1e-3);
    EXPECT_NEAR (EngineRules::inputGainFactor (12.0f), 3.98107f, 1e-4);
    // -99.9 dB still gives a positive factor, while -100 dB and below, and NaN, give exactly 0.
    EXPECT_GT (EngineRules::inputGainFactor (-99.9f), 0.0f);
    EXPECT_EQ (EngineRules::inputGainFactor (-100.0f), 0.0f);
    EXPECT_EQ (EngineRules::inputGainFactor (-300.0f), 0.0f);
    EXPECT_EQ (EngineRules::inputGainFactor (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST (EngineRules, BlocksPerSecondRoundUp)
{
    // Rounds up: 48000 / 512 = 93.75 becomes 94, and 44100 / 4096 = 10.77 becomes 11.
    EXPECT_EQ (EngineRules::blocksPerSecond (48000.0, 512), 94);
    EXPECT_EQ (EngineRules::blocksPerSecond (44100.0, 4096), 11);
    // An exact quotient stays as it is, and a block longer than a second still counts as one per
    // second.
    EXPECT_EQ (EngineRules::blocksPerSecond (48000.0, 480), 100);
    EXPECT_EQ (EngineRules::blocksPerSecond (48000.0, 96000), 1);
    // A zero rate or zero block size gives 0 instead of dividing by zero.
    EXPECT_EQ (EngineRules::blocksPerSecond (0.0, 512), 0);
    EXPECT_EQ (EngineRules::blocksPerSecond (48000.0, 0), 0);
}

TEST (EngineRules, WorkerCountsAsActiveWithinTwoBlockPeriods)
{
    // 48000 Hz, 512 samples: a period of 10 ms, so 20 ms.
    EXPECT_TRUE (EngineRules::isWorkerActive (1019, 1000, 48000.0, 512));
    // The limit is exclusive: a gap of 19 from the last time counts as active, and a gap of 20
    // does not.
    EXPECT_FALSE (EngineRules::isWorkerActive (1020, 1000, 48000.0, 512));
    // Without a rate or block size, a worker is never active, even at a zero gap.
    EXPECT_FALSE (EngineRules::isWorkerActive (1000, 1000, 0.0, 512));
    EXPECT_FALSE (EngineRules::isWorkerActive (1000, 1000, 48000.0, 0));
}

TEST (EngineRules, JumpDetection)
{
    // Arguments: whether a reset came before, the last time, the new time and the block size.
    const Time last (48000, 48000.0);
    EXPECT_FALSE (EngineRules::isJump (false, last, Time (48512, 48000.0), 512)) << "one block ahead";
    // Exactly one block back is not a jump, but a seek back to 0 is.
    EXPECT_FALSE (EngineRules::isJump (false, last, Time (48000 - 512, 48000.0), 512));
    EXPECT_TRUE (EngineRules::isJump (false, last, Time (48513, 48000.0), 512)) << "more than a block";
    EXPECT_TRUE (EngineRules::isJump (false, last, Time (0, 48000.0), 512)) << "a seek back";
    // After a reset any step counts as a jump, even 100 samples forward.
    EXPECT_TRUE (EngineRules::isJump (true, last, Time (48100, 48000.0), 512)) << "after a reset";
    // Times at different rates, or a last time without a rate, are never compared, so they never
    // count as a jump.
    EXPECT_FALSE (EngineRules::isJump (false, last, Time (96000, 44100.0), 512)) << "another rate";
    EXPECT_FALSE (EngineRules::isJump (false, Time (0, 0.0), Time (96000, 48000.0), 512)) << "no rate yet";
}

TEST (EngineRules, LatestResultTimeAndItsTies)
{
    const Time a (100, 48000.0), b (200, 48000.0), c (300, 48000.0);
    // The largest sample count wins whatever its position among the three arguments.
    EXPECT_EQ (EngineRules::latestResultTime (a, b, c), c);
    EXPECT_EQ (EngineRules::latestResultTime (c, a, b), c);
    EXPECT_EQ (EngineRules::latestResultTime (a, c, b), c);

    // Equal counts: the range-short-term unit, then the integrated-momentary unit, then the dialogue unit.
    const Time im (500, 48000.0), rs (500, 44100.0), dia (500, 96000.0);
    // Counts are compared without their rates, so 500 samples at 44.1 kHz ties with 500 at 48 kHz,
    // and the tie picks the second argument.
    EXPECT_EQ (EngineRules::latestResultTime (im, rs, dia).sampleRate, 44100.0);
    // One sample less in the second argument lets the first win.
    EXPECT_EQ (EngineRules::latestResultTime (im, Time (499, 44100.0), dia).sampleRate, 48000.0);
}

TEST (EngineRules, TwentyFourHourLimitIsStrict)
{
    const double rate = 48000.0;
    // A recorded range that starts at sample 1000 and lasts the given number of seconds, rounded
    // to whole samples.
    const auto recorded = [rate] (double seconds)
    {
        return std::optional<TimeRange> (
            TimeRange (Time (1000, rate), Time (1000 + std::llround (seconds * rate), rate)));
    };
    // Exactly 86400 s is allowed; half a second more exceeds the limit.
    EXPECT_FALSE (EngineRules::exceedsMeasurementLimit (recorded (86400.0)));
    EXPECT_TRUE (EngineRules::exceedsMeasurementLimit (recorded (86400.5)));
    EXPECT_FALSE (EngineRules::exceedsMeasurementLimit (recorded (3600.0)));
    EXPECT_FALSE (EngineRules::exceedsMeasurementLimit (std::nullopt));
    EXPECT_FALSE (EngineRules::exceedsMeasurementLimit (TimeRange (Time (0, 0.0), Time (1LL << 40, 0.0))))
        << "a range without a rate has no length";
}

TEST (EngineRules, LevelsAndEdges)
{
    // Without the flag the level is 0; with it, the floor maps to 0 and -20 maps to 10^(-20/20) =
    // 0.1.
    EXPECT_EQ (EngineRules::loudnessToLevel (-23.0f, -120.0f, false), 0.0f);
    EXPECT_EQ (EngineRules::loudnessToLevel (-120.0f, -120.0f, true), 0.0f);
    EXPECT_NEAR (EngineRules::loudnessToLevel (-20.0f, -120.0f, true), 0.1f, 1e-7);

    // Levels at or below 1e-6 (-120 dB), including zero and negative values, give the floor; 0.5
    // gives 20·log10(0.5), about -6.02.
    EXPECT_EQ (EngineRules::levelToDecibels (0.0f, -120.0f), -120.0f);
    EXPECT_EQ (EngineRules::levelToDecibels (1.0e-6f, -120.0f), -120.0f);
    EXPECT_NEAR (EngineRules::levelToDecibels (0.5f, -120.0f), -6.0206f, 1e-4);
    EXPECT_EQ (EngineRules::levelToDecibels (-120.0f, -120.0f), -120.0f) << "a hold's reset value";

    // True peak has a floor of -100 dB, so 1e-7 (-140 dB) is clamped to it.
    EXPECT_EQ (EngineRules::maximumTruePeakDecibels (0.0f), -100.0f);
    EXPECT_EQ (EngineRules::maximumTruePeakDecibels (1.0e-7f), -100.0f);
    EXPECT_NEAR (EngineRules::maximumTruePeakDecibels (1.0f), 0.0f, 1e-6);

    // Without a value, the upper edge is the smallest normal float and the lower edge is the
    // largest float.
    EXPECT_EQ (EngineRules::rangeUpperEdge (std::nullopt), 1.17549435e-38f);
    EXPECT_EQ (EngineRules::rangeLowerEdge (std::nullopt), 3.40282347e38f);
    EXPECT_EQ (EngineRules::rangeUpperEdge (-30.0f), -30.0f);
    EXPECT_EQ (EngineRules::rangeLowerEdge (-20.0f), -20.0f);
}

TEST (EngineRules, SanitisedCopyHasTheBitsOfThePlainLoop)
{
    // The plain loop the copy replaces: not a number, infinite or wild gives silence.
    const auto plain = [] (float* samples, int n, float gain)
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = samples[i] * gain;
            samples[i] = std::isfinite (x) && std::abs (x) <= EngineRules::wildSampleLimit ? x : 0.0f;
        }
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    // NaNs of both signs and kinds, infinities, signed zeros, denormals, extreme finite values,
    // the wild limit itself and the next float above it.
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::signaling_NaN(),
                              inf,
                              -inf,
                              -0.0f,
                              0.0f,
                              std::numeric_limits<float>::denorm_min(),
                              -std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::min(),
                              1.0e38f,
                              -1.5e38f,
                              EngineRules::wildSampleLimit,
                              -EngineRules::wildSampleLimit,
                              std::nextafter (EngineRules::wildSampleLimit, inf),
                              32768.0f};

    // A fixed seed makes every run test the same data.
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> u (-2.0f, 2.0f);
    // A draw of 0 picks a special value, so about one sample in ten is special.
    std::uniform_int_distribution<int> pick (0, 9);
    // A gain of 0 turns NaN and infinity into NaN before the check, 1e30 pushes ordinary samples
    // past the limit, and -1 flips signs, including zeros.
    for (const float gain : {1.0f, 0.501187f, 0.0f, 3.98107f, 1.0e30f, -1.0f})
    {
        // Lengths from 0 to 41 and source offsets from 0 to 2 give both short and long copies and
        // unaligned sources.
        for (int n = 0; n <= 41; ++n)
        {
            for (int offset = 0; offset < 3; ++offset)
            {
                std::vector<float> source ((std::size_t) (n + offset));
                for (std::size_t i = 0; i < source.size(); ++i)
                    source[i] = pick (rng) == 0 ? specials[i % std::size (specials)] : u (rng);
                // The expectation comes from the same offset source, so both paths see the same
                // samples.
                std::vector<float> expected (source.begin() + offset, source.end());
                plain (expected.data(), n, gain);
                // One extra slot holds a sentinel of 42 to catch a write past n.
                std::vector<float> copied ((std::size_t)n + 1, 42.0f);
                // memcmp compares bits, so -0.0 and 0.0, or two different NaNs, would count as
                // different.
                EngineRules::copySanitisedAndScaled (copied.data(), source.data() + offset, n, gain);
                // An empty expectation has no data pointer to compare against.
                if (n > 0)
                    ASSERT_EQ (std::memcmp (copied.data(), expected.data(), sizeof (float) * (std::size_t)n),
                               0)
                        << "gain " << gain << ", length " << n << ", offset " << offset;
                EXPECT_EQ (copied[(std::size_t)n], 42.0f) << "nothing written beyond the length";
            }
        }
    }
}
