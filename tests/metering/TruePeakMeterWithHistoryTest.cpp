/*
 * Tests of a stereo true-peak meter that keeps a history of per-block overs, using a fixed grid of
 * 4800-sample internal blocks at 48 kHz. Each test prepares a meter, sets the start time of the
 * next input through a parameter, then feeds generated buffers in chunks through the support
 * helpers. It then checks the over entries in the history, the auxiliary outputs and the internal
 * counters exposed by Meter::StateSnapshot. The auxiliary outputs are the latest block's peaks and
 * overs, the per-channel maxima, and the modified and continuous time-stamp ranges. Preparation
 * happens in the fixture constructor, and startAt must come before a feed for the time grid to
 * apply.
 */
#include "metering/TruePeakMeterWithHistory.h"

#include "TruePeakTestSupport.h"
#include "framework/AlgorithmExceptions.h"
#include "framework/SurroundChannelLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace vantor;
using namespace truepeaktest;
using TruePeak = Meter::TruePeak;
using TruePeaks = Meter::TruePeaks;
using Snapshot = Meter::StateSnapshot;

namespace
{
constexpr int rate = 48000;
// 4800 samples is 100 ms at 48 kHz, so block k starts at k * 0.1 s; an expected range of 0.9 s
// means block 9.
constexpr int blockSize = 4800;
// The meter reports this latency, so input is usually fed from time -latency on. Buffers get 2 *
// latency extra frames to cover the 24-sample warm-up before the blocks they must complete.
constexpr int latency = 12;
// A channel that stays silent for a whole block reports this value as its true peak.
const float minusInfinity = -std::numeric_limits<float>::infinity();

const MultiChannelLayout& stereo()
{
    return MultiChannelLayout::getGenericLayout (2);
}

/** A prepared and reset stereo meter at 48 kHz with internal blocks of 100 ms. */
struct Fixture
{
    // The threshold defaults to -10 dBTP. Chunks fed by the tests stay below the 8192-frame
    // maximum input block.
    explicit Fixture (float threshold = -10.0f, unsigned int internalBlock = blockSize)
    {
        meter.prepare (meterParameters (stereo(), float (rate), 8192, internalBlock, threshold), true);
    }

    /** Tells the meter that the next input starts at the time. */
    void startAt (std::int64_t time)
    {
        // A failing ASSERT here leaves only this helper, not the calling test; the failure is
        // still recorded.
        ASSERT_TRUE (
            meter.setParameter (Meter::startTimeOfNextInputInSamples().getName(), any (time)).success());
    }

    // Without explicit sizes the buffer goes in as chunks of 1024 frames, with a shorter last
    // chunk.
    void feed (testaudio::Buffer& buffer, const std::vector<int>& sizes = {1024})
    {
        truepeaktest::feed (meter, stereo(), buffer, sizes);
    }

    // The tests compare this against ascending block indices, so the history is expected to
    // iterate in block order.
    std::vector<int> overIndices() const
    {
        std::vector<int> indices;
        for (const auto& entry : meter.getTruePeakHistory().overs)
            indices.push_back (entry.timeIndex);
        return indices;
    }

    // Captures the meter's internal counters, such as pending skip, warm-up counts and next block
    // index, so tests can compare them across calls.
    Snapshot snapshot() const { return Snapshot (meter); }

    Meter meter;
};

testaudio::Buffer silence (std::size_t frames)
{
    // The length is given in seconds, frames / rate; for example 4800 frames is 0.1 s.
    return testaudio::silence (rate, 2, double (frames) / rate);
}

/** Frames [from, to) of both channels become a 1 kHz sine of the amplitude. */
void addSine (testaudio::Buffer& buffer, std::size_t from, std::size_t to, double amplitude)
{
    // Frames past the channel's end are ignored. The 0.3 rad phase keeps frame `from` from
    // starting at a zero crossing, and a 1 kHz period is 48 samples at 48 kHz.
    for (auto& channel : buffer.samples)
        for (std::size_t n = from; n < to && n < channel.size(); ++n)
            channel[n] = float (amplitude * std::sin (2.0 * M_PI * 1000.0 * double (n) / rate + 0.3));
}

/** Where the input time lies in a signal fed from the time -latency on. */
std::size_t frameOf (std::size_t time)
{
    // With input starting at time -12, input time t sits at frame t + 12; for example, time 4800
    // is frame 4812.
    return time + latency;
}

optional<Range<double>> modifiedRange (Meter& meter)
{
    // Has no value when there is no range to report, such as before any input or after the range
    // is acknowledged.
    return meter.getAuxOutput (Meter::timeStampRangeOfModifiedTruePeakOversInS());
}

optional<Range<double>> continuousRange (Meter& meter)
{
    return meter.getAuxOutput (Meter::timeStampRangeOfContinuousModifiedTruePeakOversInS());
}

optional<Range<double>> seconds (double start, double end)
{
    // Builds an expected range in seconds; block k corresponds to k * 0.1.
    return optional<Range<double>> (Range<double> (start, end));
}
} // namespace

TEST (TruePeakMeterWithHistory, BlocksHoldThePeaksOfTheInputTimesTheySpan)
{
    // The grid is anchored at the first start time + latency; input from -12 on warms the filter up
    // for 24 samples, then block k holds the input times k * 4800 to k * 4800 + 4799.
    const std::pair<int, std::vector<int>> cases[] = {{0, {0}},    {2400, {0}}, {4799, {0}},
                                                      {4801, {1}}, {9599, {1}}, {9601, {2}}};
    for (const auto& [time, expected] : cases)
    {
        // Each case gets a fresh meter so that earlier impulses leave no entries.
        Fixture f (-10.0f);
        f.startAt (-latency);
        auto signal = silence (4 * blockSize);
        // Puts a full-scale single-sample impulse at input time `time` on channel 0. The expected
        // reading of about -0.226 dBTP is well above the -10 threshold.
        signal.samples[0][std::size_t (time + latency)] = 1.0f;
        f.feed (signal);
        EXPECT_EQ (f.overIndices(), expected) << "impulse at " << time;
        // Safe to dereference because the expected list above holds exactly one entry.
        const auto& entry = *f.meter.getTruePeakHistory().overs.begin();
        ASSERT_EQ (entry.value.size(), 1u);
        EXPECT_EQ (entry.value[0].channelIndex, 0);
        EXPECT_NEAR (entry.value[0].truePeak, -0.226f, 0.001f);
    }

    Fixture f (-10.0f);
    f.startAt (-latency);
    // One block plus both warm-ups is just enough input to finish block 0.
    auto signal = silence (blockSize + 2 * latency);
    // Channel 1 gets the impulse at frame 100, which is input time 88, inside block 0.
    signal.samples[1][100] = -1.0f;
    f.feed (signal);
    // Only block 0 changed, so both ranges start and end at 0 s.
    EXPECT_EQ (modifiedRange (f.meter), seconds (0.0, 0.0));
    EXPECT_EQ (continuousRange (f.meter), seconds (0.0, 0.0));
    const auto peaks = f.meter.getAuxOutput (Meter::truePeaksOfLatestBlockInDBTP());
    ASSERT_EQ (peaks.size(), 2u);
    // Every channel appears in the latest block's peaks; silent channel 0 reads minus infinity.
    EXPECT_EQ (peaks[0], TruePeak (0, minusInfinity));
    EXPECT_EQ (peaks[1].channelIndex, 1);
    EXPECT_NEAR (peaks[1].truePeak, -0.226f, 0.001f);
    // Only channels above the threshold are listed as overs, here channel 1 alone.
    EXPECT_EQ (f.meter.getAuxOutput (Meter::truePeakOversOfLatestBlockInDBTP()), TruePeaks{peaks[1]});
}

TEST (TruePeakMeterWithHistory, SamplesBeforeTheNextBlockBoundaryAreDropped)
{
    Fixture f;
    f.startAt (-latency);
    auto start = silence (10);
    f.feed (start);

    // 9598 + 12 lies 10 samples into block 2: skip to block 3, then warm the filter up again.
    f.startAt (9598);
    auto s = f.snapshot();
    // Worked example: 9598 + 12 = 9610, and block 3 begins at 14400, so 14400 - 9610 = 4790
    // samples are skipped before the two 12-sample warm-ups.
    EXPECT_EQ (s.pendingSkip, 4790);
    EXPECT_EQ (s.nextBlockIndex, 3);
    EXPECT_EQ (s.firstWarmUpCount, 12);
    EXPECT_EQ (s.secondWarmUpCount, 12);

    auto hundred = silence (100);
    f.feed (hundred);
    s = f.snapshot();
    // 100 fed samples reduce the skip to 4690 and move the expected start to 9598 + 100 = 9698.
    EXPECT_EQ (s.pendingSkip, 4690);
    EXPECT_EQ (s.firstWarmUpCount, 12);
    EXPECT_EQ (s.expectedStart, 9698);
    // No block has finished since the jump, so the empty fallback is returned.
    EXPECT_FALSE (f.meter.getAuxOutputOr (Meter::truePeaksOfLatestBlockInDBTP(), {}).size() > 0);

    // The remaining skip, both warm-ups and one full block; the impulse lies 10 samples into block
    // 3.
    auto rest = silence (4690 + 2 * latency + blockSize);
    rest.samples[0][4690 + 2 * latency + 10] = 0.5f;
    f.feed (rest);
    s = f.snapshot();
    EXPECT_EQ (s.nextBlockIndex, 4);
    EXPECT_EQ (s.pendingSkip, 0);
    EXPECT_EQ (s.firstWarmUpCount + s.secondWarmUpCount, 0);
    EXPECT_EQ (f.overIndices(), std::vector<int>{3});
    // The same start time again is the contiguous continuation and changes nothing.
    f.startAt (9698 + std::int64_t (rest.numFrames()));
    EXPECT_EQ (f.snapshot().nextBlockIndex, 4);
}

TEST (TruePeakMeterWithHistory, OversLieStrictlyAboveTheThreshold)
{
    // Blocks 0 .. 5: silence, -6 dB, +1.6 dB, silence, -60 dB, -6 dB; short gaps keep the filter's
    // spread within each block.
    auto signal = silence (6 * blockSize + 2 * latency);
    const double amplitudes[] = {0.0, 0.5, 1.2, 0.0, 0.001, 0.5};
    for (std::size_t k = 0; k < 6; ++k)
        addSine (signal, frameOf (k * blockSize + 50), frameOf ((k + 1) * blockSize - 50), amplitudes[k]);

    auto run = [&signal] (float threshold, std::vector<TruePeaks>* blockPeaks)
    {
        Fixture f (threshold);
        f.startAt (-latency);
        // The first chunk ends exactly at the end of block 0 and every later chunk is one block,
        // so the latest-block peaks are read once per finished block, six times in all.
        forEachBlock (signal.numFrames(), {blockSize + 2 * latency, blockSize},
                      [&] (std::size_t start, std::size_t length)
                      {
                          auto block = viewOf (stereo(), signal, start, length);
                          f.meter.processChecked (block, NoInputOrOutput);
                          if (blockPeaks != nullptr)
                              blockPeaks->push_back (
                                  f.meter.getAuxOutput (Meter::truePeaksOfLatestBlockInDBTP()));
                      });
        return f.overIndices();
    };

    std::vector<TruePeaks> peaks;
    // At -120 dB even the -60 dB block 4 counts as an over; only silent blocks 0 and 3 do not.
    const auto all = run (-120.0f, &peaks);
    ASSERT_EQ (peaks.size(), 6u);
    std::vector<int> withSignal;
    for (int k = 0; k < 6; ++k)
        if (peaks[std::size_t (k)][0].truePeak > -120.0f)
            withSignal.push_back (k);
    EXPECT_EQ (all, withSignal);
    EXPECT_EQ (peaks[0][0].truePeak, minusInfinity);
    // At 0 dBTP only block 2, a 1.2 amplitude sine at about +1.6 dB, exceeds the threshold.
    EXPECT_EQ (run (0.0f, nullptr), std::vector<int>{2});

    // A block exactly at the threshold is no over; just below it, it is one.
    const float exact = peaks[5][1].truePeak;
    EXPECT_EQ (run (exact, nullptr), std::vector<int>{2});
    // nextafter gives the largest float below `exact`, so both -6 dB blocks, 1 and 5, now lie
    // strictly above it.
    EXPECT_EQ (run (std::nextafter (exact, -INFINITY), nullptr), (std::vector<int>{1, 2, 5}));
}

TEST (TruePeakMeterWithHistory, MeasuringAgainReplacesTheOvers)
{
    Fixture f (-1.0f);
    f.startAt (-latency);
    auto loud = silence (10 * blockSize + 2 * latency);
    // A full-scale sine reads near 0 dBTP, above the -1 threshold, so every block is an over.
    addSine (loud, 0, loud.numFrames(), 1.0);
    f.feed (loud);
    EXPECT_EQ (f.overIndices(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ (modifiedRange (f.meter), seconds (0.0, 0.9));
    EXPECT_EQ (continuousRange (f.meter), seconds (0.0, 0.9));

    // Back to the start of block 2: three quiet blocks erase their entries, the rest stays.
    f.startAt (2 * blockSize - latency);
    auto quiet = silence (3 * blockSize + 2 * latency);
    // Quiet input in 700-frame chunks rewrites blocks 2, 3 and 4.
    f.feed (quiet, {700});
    EXPECT_EQ (f.overIndices(), (std::vector<int>{0, 1, 5, 6, 7, 8, 9}));
    EXPECT_EQ (modifiedRange (f.meter), seconds (0.0, 0.9));
    // The modified range keeps 0.0 to 0.9 because it was never acknowledged. The continuous range
    // covers only the rewritten blocks 2 to 4, from 0.2 to 0.4 s.
    EXPECT_EQ (continuousRange (f.meter), seconds (0.2, 0.4));

    // Acknowledging the modified range empties it until the next change; false changes nothing.
    ASSERT_TRUE (
        f.meter.setParameter (Meter::resetTimeStampRangeOfModifiedTruePeakOvers().getName(), any (false))
            .success());
    EXPECT_EQ (modifiedRange (f.meter), seconds (0.0, 0.9));
    ASSERT_TRUE (
        f.meter.setParameter (Meter::resetTimeStampRangeOfModifiedTruePeakOvers().getName(), any (true))
            .success());
    EXPECT_FALSE (modifiedRange (f.meter).has_value());
    EXPECT_EQ (continuousRange (f.meter), seconds (0.2, 0.4));

    // Block 5 measured again with overs: replaced in place.
    auto loudAgain = silence (blockSize);
    addSine (loudAgain, 0, blockSize, 1.0);
    f.feed (loudAgain);
    EXPECT_EQ (f.overIndices(), (std::vector<int>{0, 1, 5, 6, 7, 8, 9}));
    // After the acknowledgment, the modified range restarts with block 5 alone.
    EXPECT_EQ (modifiedRange (f.meter), seconds (0.5, 0.5));
    // Block 5 directly follows block 4, so the continuous run grows to 0.5 s.
    EXPECT_EQ (continuousRange (f.meter), seconds (0.2, 0.5));
    // The maxima cover everything measured since the reset.
    EXPECT_NEAR (f.meter.getAuxOutput (Meter::maxTruePeakInDBTP())[0].truePeak, 0.0f, 0.05f);
}

TEST (TruePeakMeterWithHistory, ModifiedRangeRunsFromFirstToLastBlockWithOvers)
{
    Fixture f (-1.0f);
    f.startAt (-latency);
    auto signal = silence (10 * blockSize + 2 * latency);
    addSine (signal, frameOf (0), frameOf (blockSize), 1.0);
    addSine (signal, frameOf (9 * blockSize), frameOf (10 * blockSize), 1.0);
    // 333-frame chunks never line up with block boundaries.
    f.feed (signal, {333});
    EXPECT_EQ (f.overIndices(), (std::vector<int>{0, 9}));
    // The modified range spans from block 0 to block 9 even though blocks 1 to 8 hold no overs.
    EXPECT_EQ (modifiedRange (f.meter), seconds (0.0, 0.9));
    // The test expects the continuous range to cover only block 9, not the span back to block 0.
    EXPECT_EQ (continuousRange (f.meter), seconds (0.9, 0.9));
}

TEST (TruePeakMeterWithHistory, ResultsBeforeTheFirstBlockAndAfterReset)
{
    Fixture f (0.0f);
    // Before any input the maxima are unavailable, so this arbitrary fallback comes back
    // unchanged.
    const TruePeaks fallback{TruePeak (7, 1.0f)};
    EXPECT_EQ (f.meter.getAuxOutputOr (Meter::maxTruePeakInDBTP(), fallback), fallback);
    EXPECT_THROW (f.meter.getAuxOutput (Meter::truePeaksOfLatestBlockInDBTP()),
                  AlgorithmExceptions::CannotComputeAuxOutput);
    EXPECT_EQ (f.meter.canComputeAuxOutput (Meter::truePeakOversOfLatestBlockInDBTP().getName(), nullptr)
                   .getMessage(),
               "Not enough input data");
    EXPECT_FALSE (modifiedRange (f.meter).has_value());
    EXPECT_FALSE (continuousRange (f.meter).has_value());

    f.startAt (-latency);
    auto signal = silence (2 * blockSize + 2 * latency);
    // Channel 0 gets amplitude 0.25 in block 0 and 0.5 in block 1; channel 1 is then halved.
    addSine (signal, 0, frameOf (blockSize), 0.25);
    addSine (signal, frameOf (blockSize), signal.numFrames(), 0.5);
    for (auto& x : signal.samples[1])
        x *= 0.5f;
    f.feed (signal);
    const auto maxima = f.meter.getAuxOutput (Meter::maxTruePeakInDBTP());
    ASSERT_EQ (maxima.size(), 2u);
    EXPECT_EQ (maxima[0].channelIndex, 0);
    EXPECT_EQ (maxima[1].channelIndex, 1);
    // The step in amplitude overshoots a little.
    EXPECT_NEAR (maxima[0].truePeak, -6.02f, 0.1f);
    // 0.5 is -6.02 dB and 0.25 is -12.04 dB; both stay below the 0 dBTP threshold, so there are no
    // overs.
    EXPECT_NEAR (maxima[1].truePeak, -12.04f, 0.1f);
    EXPECT_EQ (f.meter.getAuxOutput (Meter::truePeakOversOfLatestBlockInDBTP()), TruePeaks{});
    EXPECT_EQ (f.overIndices(), std::vector<int>{});

    // Reset clears the maxima and returns the meter to waiting for its first input at time 0.
    f.meter.reset();
    EXPECT_FALSE (f.meter.getAuxOutputOr (Meter::maxTruePeakInDBTP(), {}).size() > 0);
    EXPECT_EQ (f.snapshot().expectedStart, 0);
    EXPECT_TRUE (f.snapshot().awaitingFirstInput);
}

TEST (TruePeakMeterWithHistory, LatencyAndBlockIndexOfATime)
{
    Meter unprepared;
    std::int32_t index = 42;
    // An unprepared meter cannot map a time and leaves the output untouched.
    EXPECT_FALSE (unprepared.getTruePeakHistory().tryToBlockIndex (9600, index));
    EXPECT_EQ (index, 42);

    Fixture f;
    EXPECT_EQ (f.meter.getLatencyInSamples (4900), latency);
    const auto& history = f.meter.getTruePeakHistory();
    EXPECT_TRUE (history.tryToBlockIndex (9600, index));
    // Without startAt the grid is anchored at 0, so 9600 / 4800 gives 2.
    EXPECT_EQ (index, 2);
    EXPECT_TRUE (history.tryToBlockIndex (-1, index));
    // Negative times round down: -1 lies in block -1, not block 0.
    EXPECT_EQ (index, -1);
    // The largest int64 cannot be mapped to a block index; index keeps its previous value.
    EXPECT_FALSE (history.tryToBlockIndex (std::numeric_limits<std::int64_t>::max(), index));
    EXPECT_EQ (index, -1);

    // A block of no samples only ends the wait for the first input.
    auto nothing = silence (0);
    auto empty = viewOf (stereo(), nothing, 0, 0);
    f.meter.process (empty, NoInputOrOutput);
    // With 4900-sample chunks the reported latency grows by the 100 samples beyond the internal
    // block size; 4800-sample chunks keep it at 12.
    EXPECT_EQ (f.meter.getLatencyInSamples (4900), latency + 100);
    EXPECT_EQ (f.meter.getLatencyInSamples (4800), latency);
    EXPECT_EQ (f.snapshot().expectedStart, 0);
}

TEST (TruePeakMeterWithHistory, InternalBlocksShorterThanTheWarmUpAreRefused)
{
    struct Case
    {
        float sampleRate;
        unsigned int internalBlock;
        bool accepted;
    };
    // The shortest accepted block equals both warm-ups together, 24 samples at 48 kHz and 16 at 32
    // kHz.
    const Case cases[] = {{48000.0f, 23, false},
                          {48000.0f, 24, true},
                          {44100.0f, 23, false},
                          {32000.0f, 15, false},
                          {32000.0f, 16, true}};
    for (const auto& c : cases)
    {
        Meter meter;
        const auto result =
            meter.canPrepare (meterParameters (stereo(), c.sampleRate, 64, c.internalBlock, 0.0f));
        EXPECT_EQ (result.success(), c.accepted) << c.sampleRate << " " << c.internalBlock;
        if (!c.accepted)
        {
            // A rejection message names the offending parameter.
            EXPECT_NE (result.getMessage().find ("internalBlockSize"), std::string::npos);
        }
    }

    // The shortest accepted block survives time jumps.
    Fixture f (-10.0f, 24);
    auto signal = silence (500);
    addSine (signal, 0, 500, 0.5);
    // Start times jump forward, backward and into the middle of blocks, fed with odd chunk sizes.
    for (std::int64_t start : {0, 1000, 37, 5000})
    {
        f.startAt (start);
        EXPECT_NO_THROW (f.feed (signal, {7, 64, 30}));
    }
    // Channel 1 carries the 0.5 sine, which reads about -6.02 dBTP.
    EXPECT_NEAR (f.meter.getAuxOutput (Meter::maxTruePeakInDBTP())[1].truePeak, -6.02f, 0.05f);

    Meter tooBig;
    // Block sizes of two billion samples are refused.
    EXPECT_FALSE (
        tooBig.canPrepare (meterParameters (stereo(), 48000.0f, 2000000000u, 2000000000u, 0.0f)).success());
    EXPECT_FALSE (
        Meter()
            .canPrepare (meterParameters (SurroundChannelLayout::getEmptyLayout(), 48000.0f, 64, 4800, 0.0f))
            .success());
}

TEST (TruePeakMeterWithHistory, AStartTimeOffTheGridChangesNothing)
{
    Fixture f;
    Fixture reference;
    auto signal = silence (3 * blockSize);
    addSine (signal, 0, signal.numFrames(), 0.5);
    for (auto* x : {&f, &reference})
    {
        // Both meters get the same start and input, so the reference shows what unchanged state
        // produces.
        x->startAt (1000);
        x->feed (signal);
    }

    const auto before = f.snapshot();
    const auto overflow = f.meter.setParameter (Meter::startTimeOfNextInputInSamples().getName(),
                                                any (std::numeric_limits<std::int64_t>::max()));
    // A start time whose block index would overflow is refused with this message.
    EXPECT_FALSE (overflow.success());
    EXPECT_EQ (overflow.getMessage(), "timeInSamples causes block index overflow");
    EXPECT_FALSE (f.meter.setParameter (Meter::startTimeOfNextInputInSamples().getName(), any (5)).success());
    // A refused start time leaves every counter in the snapshot as it was.
    const auto after = f.snapshot();
    EXPECT_EQ (after.expectedStart, before.expectedStart);
    EXPECT_EQ (after.firstWarmUpCount, before.firstWarmUpCount);
    EXPECT_EQ (after.secondWarmUpCount, before.secondWarmUpCount);
    EXPECT_EQ (after.nextBlockIndex, before.nextBlockIndex);
    EXPECT_EQ (after.pendingSkip, before.pendingSkip);
    EXPECT_EQ (after.converterStartTimeInSamples, before.converterStartTimeInSamples);

    // Both go on as if nothing had been asked.
    f.feed (signal);
    reference.feed (signal);
    EXPECT_EQ (f.meter.getAuxOutput (Meter::truePeaksOfLatestBlockInDBTP()),
               reference.meter.getAuxOutput (Meter::truePeaksOfLatestBlockInDBTP()));
    EXPECT_EQ (f.snapshot().nextBlockIndex, reference.snapshot().nextBlockIndex);
}

TEST (TruePeakMeterWithHistory, BlockSizesDoNotChangeTheResults)
{
    auto signal = testaudio::noise (rate, 2, -12.0, 2.0, 3);
    // A 1.1 amplitude sine over frames 30000 to 40000 gives overs above -6 dBTP in the blocks it
    // spans.
    addSine (signal, 30000, 40000, 1.1);
    auto measure = [&signal] (const std::vector<int>& sizes)
    {
        Fixture f (-6.0f);
        f.startAt (-300);
        f.feed (signal, sizes);
        // A second pass after a time jump exercises the skip and warm-up paths as well.
        f.startAt (12345);
        f.feed (signal, sizes);
        return std::make_pair (f.snapshot(), f.meter.getAuxOutput (Meter::truePeaksOfLatestBlockInDBTP()));
    };
    const auto [reference, latest] = measure ({1024});
    ASSERT_GT (reference.overs.size(), 3u);
    // Single frames, unaligned cycles and a divisor of the block size must all give the same
    // overs, maxima and latest peaks as 1024-frame chunks.
    for (const auto& sizes : std::vector<std::vector<int>>{{1}, {17, 1000, 256}, {480}})
    {
        const auto [other, otherLatest] = measure (sizes);
        EXPECT_EQ (otherLatest, latest);
        EXPECT_EQ (other.maxima, reference.maxima);
        EXPECT_EQ (other.nextBlockIndex, reference.nextBlockIndex);
        ASSERT_EQ (other.overs.size(), reference.overs.size());
        auto a = other.overs.begin();
        // a walks in step with b; the sizes were already asserted equal.
        for (auto b = reference.overs.begin(); b != reference.overs.end(); ++a, ++b)
        {
            EXPECT_EQ (a->timeIndex, b->timeIndex);
            EXPECT_EQ (a->value, b->value);
        }
    }
}
