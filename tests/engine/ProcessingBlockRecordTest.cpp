/*
 * Checks the stereo correlation that the processing block record keeps over the last half second,
 * against two references: a plain sum over a sliding window and a record of per-sample running
 * sums. Four kinds of signal are pushed at several sample rates, in blocks of varied and
 * mismatched sizes, including blocks longer than the window. Further tests cover silent or missing
 * channels and the helper that sums products over a stretch.
 */
#include "engine/ProcessingBlockRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <vector>

namespace
{
using Audio::ProcessingBlockRecord;

// The correlation computed plainly over the last half second of everything pushed so far.
struct Reference
{
    // Window length in samples; the oldest samples are dropped once it is exceeded.
    std::size_t length;
    std::deque<float> left, right;

    void push (const float* l, const float* r, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            left.push_back (l[i]);
            right.push_back (r[i]);
            if (left.size() > length)
            {
                left.pop_front();
                right.pop_front();
            }
        }
    }

    float correlation() const
    {
        // long double keeps the plain sums accurate enough to serve as the reference at a 1e-6
        // tolerance.
        long double lr = 0, ll = 0, rr = 0;
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            lr += (long double)left[i] * right[i];
            ll += (long double)left[i] * left[i];
            rr += (long double)right[i] * right[i];
        }
        // With no energy in either channel, the correlation is taken as 0 instead of dividing by
        // zero.
        if (ll <= 1.0e-20L || rr <= 1.0e-20L)
            return 0.0f;
        return (float)std::clamp (lr / std::sqrt (ll * rr), -1.0L, 1.0L);
    }
};

// The per-sample running sums the record used before it summed stretches; kept to show the two
// stay together.
struct PerSampleRecord
{
    std::vector<float> leftCache, rightCache;
    std::size_t writePosition = 0, filled = 0;
    double sumLR = 0, sumLL = 0, sumRR = 0;

    explicit PerSampleRecord (std::size_t length) : leftCache (length), rightCache (length) {}

    float push (const float* l, const float* r, int n)
    {
        const auto length = leftCache.size();
        for (int i = 0; i < n; ++i)
        {
            // Once the ring is full, the sample about to be overwritten is taken out of the sums
            // before the new one is added.
            if (filled == length)
            {
                const double oldL = leftCache[writePosition], oldR = rightCache[writePosition];
                sumLR -= oldL * oldR;
                sumLL -= oldL * oldL;
                sumRR -= oldR * oldR;
            }
            else
            {
                ++filled;
            }
            const double newL = l[i], newR = r[i];
            leftCache[writePosition] = l[i];
            rightCache[writePosition] = r[i];
            sumLR += newL * newR;
            sumLL += newL * newL;
            sumRR += newR * newR;
            // On every wrap the sums are rebuilt from the whole ring, so rounding error from the
            // subtractions cannot build up past one window.
            if (++writePosition == length)
            {
                writePosition = 0;
                sumLR = sumLL = sumRR = 0.0;
                for (std::size_t k = 0; k < filled; ++k)
                {
                    const double a = leftCache[k], b = rightCache[k];
                    sumLR += a * b;
                    sumLL += a * a;
                    sumRR += b * b;
                }
            }
        }
        if (sumLL <= 1.0e-20 || sumRR <= 1.0e-20)
            return 0.0f;
        return static_cast<float> (std::clamp (sumLR / std::sqrt (sumLL * sumRR), -1.0, 1.0));
    }
};

enum class Signal
{
    noise,
    mixed,
    sines,
    quietOffset
};

// Two channels of a generated signal, continued from sample `start`.
void generate (Signal kind, std::mt19937& rng, juce::int64 start, juce::AudioBuffer<float>& buffer, int n)
{
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    for (int i = 0; i < n; ++i)
    {
        const double t = (double)(start + i) / 48000.0;
        float l = 0.0f, r = 0.0f;
        switch (kind)
        {
        case Signal::noise:
            l = u (rng);
            r = u (rng);
            break;
        case Signal::mixed:
            l = u (rng);
            // Right is partly the negated left, so this signal is negatively correlated.
            r = -0.6f * l + 0.8f * u (rng);
            break;
        case Signal::sines:
            // Two sines at the same frequency, 1 radian apart in phase, plus a 31 Hz component on
            // the right.
            l = (float)(0.5 * std::sin (2.0 * M_PI * 997.0 * t));
            r = (float)(0.25 * std::sin (2.0 * M_PI * 997.0 * t + 1.0) +
                        0.1 * std::sin (2.0 * M_PI * 31.0 * t));
            break;
        case Signal::quietOffset:
            // Values of about 1e-3 on a positive offset test the sums with small samples of mostly
            // one sign.
            l = 1.0e-3f * (0.5f + u (rng));
            r = 1.0e-3f * (0.25f + 0.5f * u (rng));
            break;
        }
        buffer.setSample (0, i, l);
        buffer.setSample (1, i, r);
    }
}
} // namespace

TEST (ProcessingBlockRecord, FollowsThePlainCorrelationOverTheLastHalfSecond)
{
    struct Case
    {
        double rate;
        std::vector<int> blockSizes; // repeated in turn
    };
    // Block sizes include single samples, sizes that do not divide the window, and blocks longer
    // than the window: 30001 against 24000 at 48 kHz, and 4001 against 4000 at 8 kHz.
    const Case cases[] = {
        {48000.0, {512}},          {48000.0, {1, 7, 333}}, {44100.0, {4097}},
        {48000.0, {30001, 5, 64}}, {96000.0, {128, 1000}}, {8000.0, {4000, 4001}},
    };
    for (const auto signal : {Signal::noise, Signal::mixed, Signal::sines, Signal::quietOffset})
    {
        for (const auto& c : cases)
        {
            // The generator is reseeded per case, so every case sees a reproducible signal.
            std::mt19937 rng (7);
            ProcessingBlockRecord record;
            // Channels 0 and 1 of each pushed block are used as left and right.
            record.prepare (c.rate, 0, 1);
            // Half a second in samples: 24000 at 48 kHz, 22050 at 44.1 kHz, 48000 at 96 kHz and
            // 4000 at 8 kHz.
            const auto length = (std::size_t)std::lround (c.rate * 0.5);
            Reference reference{length, {}, {}};
            PerSampleRecord perSample (length);

            juce::int64 position = 0, checked = -1;
            // Pushing for 1.7 s fills the window and replaces its contents more than three times.
            for (int k = 0; position < (juce::int64) (c.rate * 1.7); ++k)
            {
                const int n = c.blockSizes[(std::size_t)k % c.blockSizes.size()];
                juce::AudioBuffer<float> block (2, n);
                generate (signal, rng, position, block, n);
                position += n;
                record.push (block, n);
                reference.push (block.getReadPointer (0), block.getReadPointer (1), n);
                const float old = perSample.push (block.getReadPointer (0), block.getReadPointer (1), n);
                // The plain sums are long; tiny blocks are compared about every thousand samples.
                if (position / 997 == checked)
                    continue;
                checked = position / 997;
                const auto what = ::testing::Message()
                                  << "signal " << (int)signal << ", rate " << c.rate << ", block " << k;
                ASSERT_NEAR (record.getCorrelation(), reference.correlation(), 1.0e-6) << what;
                // The record must also agree with the per-sample running sums within the same
                // 1e-6.
                ASSERT_NEAR (record.getCorrelation(), old, 1.0e-6) << what;
            }
        }
    }
}

TEST (ProcessingBlockRecord, SilenceAndMissingChannelsGiveZero)
{
    juce::AudioBuffer<float> block (2, 512);
    block.clear();

    ProcessingBlockRecord silent;
    silent.prepare (48000.0, 0, 1);
    silent.push (block, 512);
    EXPECT_EQ (silent.getCorrelation(), 0.0f);

    for (int i = 0; i < 512; ++i)
        block.setSample (0, i, std::sin ((float)i * 0.1f));
    ProcessingBlockRecord rightSilent;
    rightSilent.prepare (48000.0, 0, 1);
    rightSilent.push (block, 512);
    // A silent right channel has no energy, so the result is 0 even though the left carries a
    // sine.
    EXPECT_EQ (rightSilent.getCorrelation(), 0.0f);

    block.copyFrom (1, 0, block, 0, 0, 512);
    ProcessingBlockRecord withoutRight;
    // A right index of -1, or 2 in a two-channel block, gives 0.
    withoutRight.prepare (48000.0, 0, -1);
    withoutRight.push (block, 512);
    EXPECT_EQ (withoutRight.getCorrelation(), 0.0f);

    ProcessingBlockRecord rightBeyondBlock;
    rightBeyondBlock.prepare (48000.0, 0, 2);
    rightBeyondBlock.push (block, 512);
    EXPECT_EQ (rightBeyondBlock.getCorrelation(), 0.0f);

    ProcessingBlockRecord equal;
    equal.prepare (48000.0, 0, 1);
    equal.push (block, 512);
    // Identical channels correlate at 1, and clear takes the record back to 0.
    EXPECT_NEAR (equal.getCorrelation(), 1.0f, 1.0e-6);
    equal.clear();
    EXPECT_EQ (equal.getCorrelation(), 0.0f);
}

TEST (ProcessingBlockRecord, PartialSumsMatchAPlainSumForEveryLength)
{
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    std::vector<float> l (67), r (67);
    for (std::size_t i = 0; i < l.size(); ++i)
    {
        l[i] = u (rng);
        r[i] = u (rng);
    }
    // Every length from 0 to 67 is checked against long double sums, including the empty stretch.
    for (std::size_t n = 0; n <= l.size(); ++n)
    {
        long double lr = 0, ll = 0, rr = 0;
        for (std::size_t i = 0; i < n; ++i)
        {
            lr += (long double)l[i] * r[i];
            ll += (long double)l[i] * l[i];
            rr += (long double)r[i] * r[i];
        }
        const auto sums = ProcessingBlockRecord::sumsOf (l.data(), r.data(), n);
        EXPECT_NEAR (sums.lr, (double)lr, 1.0e-13) << n;
        EXPECT_NEAR (sums.ll, (double)ll, 1.0e-13) << n;
        EXPECT_NEAR (sums.rr, (double)rr, 1.0e-13) << n;
    }
}
