/*
 * Tests a 16 kHz speech/non-speech engine at three levels: the transform, the feature trackers and
 * the score-and-vote classifier on their own, then the whole engine, then speech shares on
 * recorded-style material. Every engine lives in one malloc'ed block that
 * speechEngineQueryMemorySize sizes and speechEngineInit fills; the Engine helper does both before
 * any process call. The engine tests check refused arguments, how the block size grows, the
 * initial state, when decisions appear, and that split or oversized calls match one whole call.
 * decisions() feeds 8192-sample blocks, and speechShare and percent reduce the results to the
 * share that is reported and checked.
 */
#include "metering/SpeechEngine.h"

#include "common/SpeechTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

using namespace vantor::Metering;

namespace
{
// Lets unique_ptr release the engine block with free, matching the malloc that allocates it.
struct FreeDeleter
{
    void operator() (void* p) const { std::free (p); }
};

// An engine in its own memory block, as the classifier holds it.
struct Engine
{
    std::unique_ptr<void, FreeDeleter> memory;

    // Throws on any result but speechEngineOk, so no test processes an uninitialised block; a
    // failed malloc also throws, since init refuses a null block.
    explicit Engine (uint32_t maximumBlockSize = 8192)
    {
        const std::size_t size = speechEngineQueryMemorySize (16000, maximumBlockSize);
        memory.reset (std::malloc (size));
        if (speechEngineInit (memory.get(), size, 16000, maximumBlockSize) != speechEngineOk)
            throw std::runtime_error ("engine did not initialise");
    }
    int32_t process (const float* samples, uint32_t count)
    {
        return speechEngineProcess (memory.get(), samples, count);
    }
    // Reads the state from the start of the block; the tests depend on init placing
    // SpeechEngineState there.
    const SpeechEngineState& state() const { return *static_cast<const SpeechEngineState*> (memory.get()); }
};

// Decisions for consecutive 8192-sample blocks, the first three (no decision yet) left out.
std::vector<int32_t> decisions (const std::vector<float>& signal)
{
    Engine engine;
    std::vector<int32_t> out;
    // Only whole 8192-sample blocks are fed; for 20000 samples that is two calls, and the last
    // 3616 samples are dropped.
    for (std::size_t at = 0; at + 8192 <= signal.size(); at += 8192)
    {
        const int32_t d = engine.process (signal.data() + at, 8192);
        // No-decision results are dropped, so the share counts real decisions only.
        if (d != speechEngineNoDecision)
            out.push_back (d);
    }
    return out;
}

double speechShare (const std::vector<int32_t>& d)
{
    std::size_t speech = 0;
    for (int32_t v : d)
        speech += v == speechEngineSpeech ? 1 : 0;
    // An empty list gives 0.0 rather than dividing by zero; 3 speech decisions out of 4 give 0.75.
    return d.empty() ? 0.0 : (double)speech / (double)d.size();
}

// A property key for the signal: XML attribute names take no blanks.
std::string propertyName (std::string signalName)
{
    // "a b" becomes "speechShareOn_a_b".
    for (char& c : signalName)
        c = c == ' ' ? '_' : c;
    return "speechShareOn_" + signalName;
}

std::string percent (double share)
{
    // Rounds to a whole percent: 0.666 gives 66.6, then 67, then "67%".
    return std::to_string ((int)std::lround (share * 100.0)) + "%";
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Transform

TEST (SpeechEngineFft, UnitImpulseGivesFlatSpectrumForEverySize)
{
    // Ten sizes, 2 through 1024; an impulse at index 0 has every DFT bin equal to 1, and the bins
    // are compared exactly, not within a tolerance.
    for (int n = 2; n <= 1024; n *= 2)
    {
        std::vector<float> re (n, 0.0f), im (n, 0.0f);
        re[0] = 1.0f;
        ASSERT_EQ (speechFft (re.data(), im.data(), n), 0);
        for (int k = 0; k < n; ++k)
        {
            ASSERT_EQ (re[k], 1.0f) << "n " << n << " bin " << k;
            ASSERT_EQ (im[k], 0.0f) << "n " << n << " bin " << k;
        }
    }
}

TEST (SpeechEngineFft, RefusesSizesThatAreNotPowersOfTwoUpTo1024)
{
    // 0, 1, 3, 6 and 1000 are not accepted powers of two, so 1 shows the smallest size is 2, and
    // 2048 is above the limit; the 2048-long buffers keep even a wrongly accepted size in bounds.
    for (int n : {0, 1, 3, 6, 1000, 2048})
    {
        std::vector<float> re (2048, 0.5f), im (2048, 0.25f);
        EXPECT_EQ (speechFft (re.data(), im.data(), n), -1) << n;
        // Unchanged values show that a refused call writes nothing.
        EXPECT_EQ (re[0], 0.5f);
        EXPECT_EQ (im[1], 0.25f);
    }
}

TEST (SpeechEngineFft, MatchesDirectTransform)
{
    for (int n : {8, 256, 1024})
    {
        std::vector<float> re (n), im (n);
        std::vector<std::complex<double>> x (n);
        // A fixed seed with a linear congruential step gives the same inputs on every run: real
        // parts in [-1, 1] and imaginary parts in [-0.5, 0.5], in steps of 0.001.
        unsigned s = 99;
        for (int i = 0; i < n; ++i)
        {
            s = s * 1664525u + 1013904223u;
            re[i] = (float)((s >> 8) % 2001) / 1000.0f - 1.0f;
            im[i] = (float)((s >> 4) % 1001) / 1000.0f - 0.5f;
            x[i] = {re[i], im[i]};
        }
        ASSERT_EQ (speechFft (re.data(), im.data(), n), 0);
        for (int k = 0; k < n; ++k)
        {
            std::complex<double> sum = 0;
            // Direct O(n²) DFT with the negative exponent, the reference that speechFft must
            // match.
            for (int i = 0; i < n; ++i)
                sum += x[i] * std::polar (1.0, -2.0 * M_PI * (double)k * i / n);
            // The tolerance grows with √n: about 0.0028 at n = 8 and 0.032 at n = 1024.
            ASSERT_NEAR (re[k], sum.real(), 1e-3 * std::sqrt ((double)n)) << "n " << n << " bin " << k;
            ASSERT_NEAR (im[k], sum.imag(), 1e-3 * std::sqrt ((double)n)) << "n " << n << " bin " << k;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Trackers and decision

TEST (SpeechEngineDecision, AllFeaturesZeroScoresNoSpeech)
{
    const float zeros[speechNumFeatures] = {};
    // The fixed score of an all-zero feature vector; it is negative, and decide turns it into 0.
    EXPECT_FLOAT_EQ (stumpClassifier::score (zeros), -0.87853f);
    stumpClassifier c;
    c.init();
    EXPECT_EQ (c.decide (zeros), 0);
}

TEST (SpeechEngineDecision, FeatureOnThresholdCountsAsAbove)
{
    // Flux exactly on the first stump's threshold flips that stump (and only it) to +1.
    float below[speechNumFeatures] = {5.694554f - 0.001f};
    float onIt[speechNumFeatures] = {5.694554f};
    // Aggregate initialisation sets only feature 0 and zeroes the rest, so only the flux stump can
    // differ between the two inputs.
    EXPECT_NEAR (stumpClassifier::score (onIt) - stumpClassifier::score (below), 2.0f * 1.123807f, 1e-5f);
}

TEST (SpeechEngineDecision, VoteUsesTheLastFourScores)
{
    stumpClassifier c;
    c.init();
    // Features 0, 2 and 3 are set high and the rest are zero, which gives a score above 0.9.
    float speechy[speechNumFeatures] = {10.0f, 0.0f, 10.0f, 10.0f, 0.0f, 0.0f, 0.0f};
    const float zeros[speechNumFeatures] = {};
    ASSERT_GT (stumpClassifier::score (speechy), 0.9f);
    EXPECT_EQ (c.decide (speechy), 1);
    // One speech score followed by three zero scores still fills a four-score window that includes
    // it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (c.decide (zeros), 1) << "the speech score is still in the vote";
    // On the fifth call, the window holds four zero scores.
    EXPECT_EQ (c.decide (zeros), 0) << "the speech score has left the vote";
}

TEST (SpeechEngineTrackers, QuietHalfFrameGivesZeroSlopeAndKeepsPeaks)
{
    spectralSlopeTracker t;
    t.init();
    std::vector<float> x (512);
    for (int n = 0; n < 512; ++n)
        x[n] = (n % 2 ? 1.0f : -1.0f) * (5119.0f / 512.0f); // magnitudes sum just below 5120
    // Seeded with a non-zero value, so the test shows that a quiet frame writes 0 rather than
    // leaving the slot alone.
    t.slopes[0] = 123.0f;
    t.update (x.data());
    EXPECT_EQ (t.slopes[0], 0.0f);
    // The quiet frame advances position but not peakPosition, and every peak keeps its initial
    // 32768.
    EXPECT_EQ (t.position, 1);
    EXPECT_EQ (t.peakPosition, 0);
    for (float p : t.peaks)
        EXPECT_EQ (p, 32768.0f);

    // Doubling the samples lifts the magnitude sum to 10238, above 5120, so this frame updates the
    // peaks and gives a non-zero slope.
    for (float& v : x)
        v *= 2.0f;
    t.update (x.data());
    EXPECT_EQ (t.peakPosition, 1);
    EXPECT_NE (t.slopes[1], 0.0f);
}

TEST (SpeechEngineTrackers, FluxIgnoresLowestAndHighestBins)
{
    spectralFluxTracker t;
    t.init();
    // Frames that differ only in bins 2 and 505: windowed leakage reaches a few bins, so the
    // test tones sit well inside the ignored edges.
    std::vector<float> silent (1024, 0.0f), tones (1024);
    // The cosines complete 2 and 505 cycles per 1024 samples, putting them in bins 2 and 505.
    for (int n = 0; n < 1024; ++n)
        tones[n] = (float)(1000.0 * std::cos (2.0 * M_PI * 2.0 * n / 1024.0) +
                           1000.0 * std::cos (2.0 * M_PI * 505.0 * n / 1024.0));
    // The frames go silent, tones, silent: the first flux is exactly 0, and the two changes stay
    // near 0 because both tones fall in ignored bins.
    t.update (silent.data());
    t.update (tones.data());
    t.update (silent.data());
    EXPECT_EQ (t.flux[0], 0.0f);
    EXPECT_LT (t.flux[1], 1e-6f);
    EXPECT_LT (t.flux[2], 1e-6f);
    EXPECT_GT (t.previousMagnitude[2], -1.0f);

    // A tone in the middle of the band does count.
    for (int n = 0; n < 1024; ++n)
        tones[n] = (float)(1000.0 * std::cos (2.0 * M_PI * 100.0 * n / 1024.0));
    t.update (tones.data());
    EXPECT_GT (t.flux[3], 1.0f);
}

TEST (SpeechEngineTrackers, ZeroCrossingStateCarriesAcrossSubBlocks)
{
    zeroCrossingSkewTracker t;
    t.init();
    std::vector<float> negative (256, -1.0f), zeros (256, 0.0f), positive (256, 1.0f);
    // Starting from init, an all-negative block counts one crossing and leaves the negative state
    // set.
    t.update (negative.data());
    EXPECT_EQ (t.counts[0], 1.0f);
    EXPECT_EQ (t.negativeState, 1);
    // Zeros count nothing and keep the negative state carried from the previous block.
    t.update (zeros.data());
    EXPECT_EQ (t.counts[1], 0.0f);
    EXPECT_EQ (t.negativeState, 1);
    // The sign change between blocks is counted in the block where it appears, which shows the
    // state carries across calls.
    t.update (positive.data());
    EXPECT_EQ (t.counts[2], 1.0f);
    EXPECT_EQ (t.negativeState, 0);
}

// ---------------------------------------------------------------------------------------------
// Engine

TEST (SpeechEngine, RefusesEveryRateButSixteenKilohertz)
{
    // Includes 0 and a negative rate; each one gets a zero size and a refused init.
    for (int32_t rate : {32000, 44100, 48000, 8000, 22050, 0, -16000})
    {
        EXPECT_EQ (speechEngineQueryMemorySize (rate, 8192), 0u) << rate;
        // 64 spare bytes filled with 'x', so any write by a refused init would show.
        std::vector<char> block (speechEngineQueryMemorySize (16000, 8192) + 64, 'x');
        // Rounds the pointer up to a multiple of 8; an address ending in 5 moves by 3, at most 7
        // bytes are lost, and size - 8 still fits.
        void* aligned = block.data() + (8 - reinterpret_cast<std::uintptr_t> (block.data()) % 8) % 8;
        EXPECT_EQ (speechEngineInit (aligned, block.size() - 8, rate, 8192), speechEngineInvalidArgument)
            << rate;
        EXPECT_EQ (static_cast<char*> (aligned)[0], 'x') << "a refused initialisation leaves the block alone";
    }
}

TEST (SpeechEngine, RefusesTooSmallBlockAndZeroBlockSize)
{
    const std::size_t size = speechEngineQueryMemorySize (16000, 8192);
    std::unique_ptr<void, FreeDeleter> memory (std::malloc (size));
    // Four bytes short is refused, as is a null block; the exact size is accepted, and process on
    // a null block returns no decision.
    EXPECT_EQ (speechEngineInit (memory.get(), size - 4, 16000, 8192), speechEngineInvalidArgument);
    EXPECT_EQ (speechEngineInit (nullptr, size, 16000, 8192), speechEngineInvalidArgument);
    EXPECT_EQ (speechEngineQueryMemorySize (16000, 0), 0u);
    EXPECT_EQ (speechEngineInit (memory.get(), size, 16000, 8192), speechEngineOk);
    EXPECT_EQ (speechEngineProcess (nullptr, nullptr, 10), speechEngineNoDecision);
}

TEST (SpeechEngine, SizeGrowsByInputBufferThenAlsoByQueue)
{
    // Below one frame only the scaled-input buffer grows; beyond it the queue grows too.
    for (uint32_t m : {1u, 512u, 1023u})
        EXPECT_EQ (speechEngineQueryMemorySize (16000, m + 1) - speechEngineQueryMemorySize (16000, m), 4u)
            << m;
    // Above one 1024-sample frame, each sample adds 12 bytes: 4 for the input buffer and 8 for the
    // queue, whose capacity is twice the block size.
    for (uint32_t m : {1024u, 4096u, 8192u})
        EXPECT_EQ (speechEngineQueryMemorySize (16000, m + 1) - speechEngineQueryMemorySize (16000, m), 12u)
            << m;
}

TEST (SpeechEngine, InitialisedState)
{
    Engine e;
    EXPECT_EQ (e.state().sampleRate, 16000);
    // Starts at -24 and rises by one per 1024-sample frame.
    EXPECT_EQ (e.state().frameCounter, -24);
    EXPECT_EQ (e.state().latestDecision, -1);
    EXPECT_EQ (e.state().fifo->capacity, 2 * 8192);
    EXPECT_EQ (e.state().resampler->inputsPerFrame, 1024);
    // At 16 kHz one frame takes 1024 inputs, and the ring holds a single entry.
    EXPECT_EQ (e.state().resampler->ringSize, 1);
    EXPECT_EQ (e.state().spectralSlope->peaks[15], 32768.0f);
}

TEST (SpeechEngine, FirstDecisionAfterFourBlocksThenOneAtEveryBlockEnd)
{
    const std::vector<float> signal = speechsignals::pinkNoise (16000, 12.0);
    // Reference: the same audio one frame per call; the decision after frame f is at index f.
    Engine perFrame;
    std::vector<int32_t> afterFrame;
    for (std::size_t at = 0; at + 1024 <= signal.size(); at += 1024)
        afterFrame.push_back (perFrame.process (signal.data() + at, 1024));
    // Index 30 is the 31st frame and has no decision yet; index 31 is the 32nd frame, and 32 ×
    // 1024 / 16000 = 2.048 s.
    ASSERT_EQ (afterFrame[30], -1);
    EXPECT_NE (afterFrame[31], -1) << "first decision after 32 frames (2.048 s)";

    Engine blocks;
    for (std::size_t call = 1; call * 8192 <= signal.size(); ++call)
    {
        const int32_t d = blocks.process (signal.data() + (call - 1) * 8192, 8192);
        // Each 8192-sample call adds 8 frames: -16 after call 1, -8 after call 2, and 0 from call
        // 3 on, where the counter stays.
        EXPECT_EQ (blocks.state().frameCounter, call < 4 ? -24 + 8 * (int)call : 0) << call;
        if (call < 4)
            EXPECT_EQ (d, -1) << call;
        else
            EXPECT_EQ (d, afterFrame[call * 8 - 1])
                << "call " << call << " carries its last frame's decision";
    }
}

TEST (SpeechEngine, ShortCallsWaitForAFullFrame)
{
    const std::vector<float> signal = speechsignals::whiteNoise (16000, 3.0);
    Engine whole, pieces;
    std::size_t at = 0;
    // The running totals are 1000, 1024, 2047, 2048 and 2748, so the counter moves only at 1024
    // and 2048, and 700 samples stay queued.
    for (uint32_t piece : {1000u, 24u, 1023u, 1u, 700u})
    {
        const int32_t before = pieces.state().frameCounter;
        pieces.process (signal.data() + at, piece);
        at += piece;
        EXPECT_EQ (pieces.state().frameCounter, before + (at / 1024 - (at - piece) / 1024)) << at;
    }
    whole.process (signal.data(), (uint32_t)at);
    EXPECT_EQ (pieces.state().frameCounter, whole.state().frameCounter);
    EXPECT_EQ (pieces.state().fifo->filled(), (int32_t)(at % 1024));
    EXPECT_EQ (pieces.state().spectralFlux->flux[2], whole.state().spectralFlux->flux[2]);
}

TEST (SpeechEngine, CallLongerThanMaximumBlockIsTakenInPieces)
{
    const std::vector<float> signal = speechsignals::chordSequence (16000, 6.0);
    // The 2048-block engine must split each 8192-sample call, yet its decisions, first feature and
    // frame count must match the 8192-block engine.
    Engine small (2048), large (8192);
    for (std::size_t at = 0; at + 8192 <= signal.size(); at += 8192)
        EXPECT_EQ (small.process (signal.data() + at, 8192), large.process (signal.data() + at, 8192)) << at;
    EXPECT_EQ (small.state().features[0], large.state().features[0]);
    EXPECT_EQ (small.state().frameCounter, large.state().frameCounter);
}

TEST (SpeechEngine, SilenceGivesZeroFeaturesAndNoSpeech)
{
    // Below 1/32768 is gated to digital silence: a whisper of noise there behaves like zeros.
    const std::vector<float> zeros (16000 * 4, 0.0f);
    std::vector<float> whisper = speechsignals::whiteNoise (16000, 4.0);
    for (float& v : whisper)
        v *= 0.99f / 32768.0f / 0.2f;
    // The cast gives both pointers the same const type, so the initializer list can deduce one
    // element type.
    for (const std::vector<float>* signal : {&zeros, static_cast<const std::vector<float>*> (&whisper)})
    {
        Engine e;
        int32_t d = -1;
        // 4 s is 64000 samples, so 7 calls are made, and the decision from the last one is kept.
        for (std::size_t at = 0; at + 8192 <= signal->size(); at += 8192)
            d = e.process (signal->data() + at, 8192);
        EXPECT_EQ (d, speechEngineNoSpeech);
        for (int slot = 0; slot < speechNumFeatures; ++slot)
            EXPECT_EQ (e.state().features[slot], 0.0f) << "slot " << slot;
        // The same value as the all-zero score checked in the decision tests.
        EXPECT_FLOAT_EQ (e.state().classifier->scores[0], -0.87853f);
    }
}

// ---------------------------------------------------------------------------------------------
// Real programme material

TEST (SpeechEngineMaterial, SpokenSentencesAreMostlySpeech)
{
    const std::vector<float> speech = speechsignals::spokenSentences (16000);
    // More than 20 s gives at least 39 blocks, and so at least 36 decisions.
    ASSERT_GT (speech.size(), 16000u * 20u);
    const std::vector<int32_t> d = decisions (speech);
    const double share = speechShare (d);
    std::cout << "[ rate     ] speech decisions on spoken sentences: " << percent (share) << " of "
              << d.size() << std::endl;
    // Recorded in the test report as well as printed, so the share can be tracked without failing
    // the test.
    RecordProperty ("speechShareOnSpeech", percent (share));
    EXPECT_GT (share, 0.5) << "speech decisions on spoken sentences: " << percent (share);
}

TEST (SpeechEngineMaterial, TonesNoiseAndMusicAreMostlyNotSpeech)
{
    // At 30 s each, a signal gives 58 blocks and 55 decisions.
    for (const auto& signal : speechsignals::nonSpeechSignals (16000, 30.0))
    {
        const std::vector<int32_t> d = decisions (signal.samples);
        const double share = speechShare (d);
        std::cout << "[ rate     ] speech decisions on " << signal.name << ": " << percent (share) << " of "
                  << d.size() << std::endl;
        RecordProperty (propertyName (signal.name), percent (share));
        EXPECT_LT (share, 0.5) << "speech decisions on " << signal.name << ": " << percent (share);
    }
}
