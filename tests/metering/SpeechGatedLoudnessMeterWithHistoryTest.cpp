#include "SpeechGatedTestSupport.h"

#include "framework/AlgorithmExceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace vantor;
using namespace speechgatedtest;

namespace
{
const auto& stereo = SurroundChannelLayout::getStereoLayout();

std::string messageOf (const CheckResult& result)
{
    return result.getMessage();
}

bool contains (const std::string& text, const std::string& part)
{
    return text.find (part) != std::string::npos;
}

// Blocks of 0.512 s at 48 kHz, each either a loud tone (speech to the stand-in classifier) or a quiet
// one, in the order given.
testaudio::Buffer blocksOf (const std::vector<double>& levels, size_t numChannels = 2)
{
    testaudio::Buffer audio = testaudio::silence (48000.0, numChannels, 0.0);
    for (double level : levels)
    {
        testaudio::Buffer part = testaudio::silence (48000.0, numChannels, 0.0);
        for (auto& channel : part.samples)
            channel.resize (24576);
        for (size_t c = 0; c < numChannels; ++c)
            for (size_t n = 0; n < 24576; ++n)
                part.samples[c][n] = float (testaudio::dbToGain (level) *
                                            std::sin (2.0 * M_PI * 1000.0 * double (n) / 48000.0));
        audio.append (part);
    }
    return audio;
}

std::map<int, bool> historyOf (const Meter& meter)
{
    std::map<int, bool> entries;
    for (const auto& entry : meter.getSpeechHistory())
        entries[entry.timeIndex] = entry.value;
    return entries;
}

float speechShare (Meter& meter)
{
    return meter.getAuxOutput (Meter::speechContentInPercent());
}
} // namespace

TEST (SpeechGatedLoudnessMeterWithHistory, DeclaresItsParametersAndAuxOutputsInOrder)
{
    Meter meter;
    EXPECT_EQ (meter.getTypeName(), "SpeechGatedLoudnessMeterWithHistory");
    std::vector<std::string> runtime, aux;
    for (const auto& p : meter.getRuntimeParameters())
        runtime.push_back (p.getName());
    for (const auto& p : meter.getAuxOutputs())
        aux.push_back (p.getName());
    EXPECT_TRUE (meter.getParameters().empty());
    EXPECT_EQ (runtime, (std::vector<std::string>{
                            "sampleRate", "channelLayout", "speechChannelMask", "classifierFactory",
                            "maxInputBlockSize", "absoluteGatingThresholdInLUFS",
                            "resultResolutionInDecimalPlaces", "disableKFilter", "disableSpeechClassifier",
                            "startTimeOfFirstBlockInSamples", "startTimeOfNextInputInSamples"}));
    EXPECT_EQ (aux, (std::vector<std::string>{"integratedLoudnessInLUFS", "loudnessRangeInLUFS",
                                              "speechContentInPercent"}));
}

TEST (SpeechGatedLoudnessMeterWithHistory, AMaskOfAnotherLengthIsRefusedAtPrepare)
{
    for (const std::vector<bool>& mask :
         {std::vector<bool>{true}, std::vector<bool>{}, std::vector<bool>{true, true, true}})
    {
        Settings s;
        s.mask = mask;
        Meter meter;
        const auto check = meter.canPrepare (parametersFor (s));
        EXPECT_FALSE (check.success()) << mask.size();
        EXPECT_TRUE (contains (messageOf (check),
                               "speechChannelMask must have one entry per channel of channelLayout"))
            << messageOf (check);
        EXPECT_THROW (meter.prepare (parametersFor (s), true), AlgorithmExceptions::CannotPrepare);
        // Nothing stays half prepared.
        EXPECT_NO_THROW (meter.prepare (parametersFor (Settings()), true));
    }
}

TEST (SpeechGatedLoudnessMeterWithHistory, MissingParametersAndAClassifierThatCannotRunAreRefused)
{
    auto withoutFactory = parametersFor (Settings());
    withoutFactory.erase ("classifierFactory");
    EXPECT_FALSE (Meter().canPrepare (withoutFactory).success());

    Settings s;
    s.factory = &makeUnpreparableClassifier;
    const auto message = messageOf (Meter().canPrepare (parametersFor (s)));
    EXPECT_TRUE (contains (message, "Resampler cannot be prepared when SpeechClassifier cannot be prepared."))
        << message;
    const auto first = message.find (
        "TimeAlignedLoudnessMeter cannot be prepared when SpeechClassifier cannot be prepared.");
    ASSERT_NE (first, std::string::npos) << message;
    EXPECT_NE (message.find ("TimeAlignedLoudnessMeter cannot be prepared", first + 1), std::string::npos)
        << message;
}

TEST (SpeechGatedLoudnessMeterWithHistory, TheGateCheckOfATemporaryMeterAcceptsMinusInfinity)
{
    // The integrated meter is checked with both gates at minus infinity; that must not refuse a meter
    // whose own gate is ordinary, at any valid absolute gate.
    for (float gate : {-70.0f, -10.0f, -0.5f})
    {
        Settings s;
        s.absoluteGate = gate;
        Meter meter;
        const auto check = meter.canPrepare (parametersFor (s));
        EXPECT_TRUE (check.success()) << gate << ": " << messageOf (check);
        EXPECT_NO_THROW (meter.prepare (parametersFor (s), true));
    }
    Settings s;
    s.absoluteGate = -std::numeric_limits<float>::infinity();
    EXPECT_FALSE (Meter().canPrepare (parametersFor (s)).success());
}

TEST (SpeechGatedLoudnessMeterWithHistory, BlockGridAndLatencyAtTheRatesOfTheEngine)
{
    struct Case
    {
        float rate;
        double hop;
        std::int64_t leadIn;
    };
    // At 48 kHz: a prefill of 13 samples and three blocks of classifier latency.
    for (const Case c : {Case{48000.0f, 24576.0, -73741}, Case{44100.0f, 22579.2, -67750}})
    {
        Settings s;
        s.sampleRate = c.rate;
        Meter meter;
        meter.prepare (parametersFor (s), true);
        EXPECT_DOUBLE_EQ (meter.getClassifierBlockDuration(), 0.512);
        EXPECT_NEAR (meter.getConverter().getHopSize(), c.hop, 1e-6);
        EXPECT_EQ (meter.compensateLatency (0), c.leadIn) << c.rate;
        EXPECT_EQ (meter.getLatencyInSamples (0), -c.leadIn);
    }
    Meter meter;
    meter.prepare (parametersFor (Settings()), true);
    // Block 4 = [98304, 122880) is the first whole block after the delay of sample 0.
    EXPECT_EQ (meter.getDelayedBlockEndTime (0), 122880);
}

TEST (SpeechGatedLoudnessMeterWithHistory, TheLeadInMakesBlockZeroTheFirstMeasuredBlock)
{
    for (float rate : {48000.0f, 44100.0f})
    {
        Settings s;
        s.sampleRate = rate;
        Meter meter;
        meter.prepare (parametersFor (s), true);
        EXPECT_FLOAT_EQ (meter.getAuxOutput (Meter::speechContentInPercent()), 0.0f);
        // Five loud blocks, then five quiet ones. The loud level keeps the K-filter's ringing into the
        // first silenced block below the gate.
        testaudio::Buffer audio = testaudio::sine (rate, 2, 1000.0, -30.0, 5 * 0.512);
        audio.append (testaudio::sine (rate, 2, 1000.0, -60.0, 5 * 0.512 + 0.1));
        measureFromZero (meter, audio, 480);
        const auto history = historyOf (meter);
        ASSERT_EQ (history.size(), 10u) << rate;
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ (history.at (k), k < 5) << rate << " block " << k;
        EXPECT_FLOAT_EQ (speechShare (meter), 50.0f);
        // Only the speech blocks count: a tone at −30 dBFS peak on both channels.
        EXPECT_NEAR (integratedOf (meter), -30.0f, 0.1f) << rate;
    }
}

TEST (SpeechGatedLoudnessMeterWithHistory, StereoIsClassifiedAsTheMeanAndGatedAsAWhole)
{
    Settings s;
    s.mask = {true, false}; // in stereo both channels are measured all the same
    Meter meter;
    meter.prepare (parametersFor (s), true);
    // The left channel alone is loud enough for the stand-in classifier once mixed with the right.
    testaudio::Buffer audio = testaudio::sine (48000.0, 2, 1000.0, -20.0, 6 * 0.512);
    for (auto& sample : audio.samples[1])
        sample = 0.0f;
    measureFromZero (meter, audio);
    EXPECT_FLOAT_EQ (speechShare (meter), 100.0f);
    // Both channels enter the loudness, so the silent right one changes nothing.
    EXPECT_NEAR (integratedOf (meter), -23.0f, 0.1f);

    // Opposite channels cancel in the mean: nothing is speech although each channel alone would be,
    // and the one answer silences both channels.
    Meter cancelled;
    cancelled.prepare (parametersFor (s), true);
    testaudio::Buffer opposite = testaudio::sine (48000.0, 2, 1000.0, -20.0, 6 * 0.512);
    for (size_t n = 0; n < opposite.numFrames(); ++n)
        opposite.samples[1][n] = -opposite.samples[0][n];
    measureFromZero (cancelled, opposite);
    EXPECT_FLOAT_EQ (speechShare (cancelled), 0.0f);
    EXPECT_FALSE (cancelled.canComputeAuxOutput ("integratedLoudnessInLUFS", nullptr).success());
}

TEST (SpeechGatedLoudnessMeterWithHistory, OnlyTheSpeechChannelsOfASurroundLayoutAreClassifiedAndGated)
{
    Settings s;
    s.layout = &SurroundChannelLayout::get51Layout();
    s.mask = {true, true, true, false, false, false};
    Meter meter;
    meter.prepare (parametersFor (s), true);
    // C carries a loud tone; L and R a quiet one; the rest is loud but not dialogue.
    testaudio::Buffer audio = testaudio::silence (48000.0, 6, 6 * 0.512);
    const std::vector<double> levels{-60.0, -60.0, -20.0, -10.0, -10.0, -10.0};
    for (size_t c = 0; c < 6; ++c)
        for (size_t n = 0; n < audio.numFrames(); ++n)
            audio.samples[c][n] = float (testaudio::dbToGain (levels[c]) *
                                         std::sin (2.0 * M_PI * 1000.0 * double (n) / 48000.0));
    measureFromZero (meter, audio);
    EXPECT_FLOAT_EQ (speechShare (meter), 100.0f);
    // Only C is left: a single front channel at −20 dBFS peak reads −23 LUFS.
    EXPECT_NEAR (integratedOf (meter), -23.0f, 0.1f);
}

TEST (SpeechGatedLoudnessMeterWithHistory, WithoutClassifierEveryBlockIsSpeech)
{
    Settings s;
    s.disableClassifier = true;
    Meter meter;
    meter.prepare (parametersFor (s), true);
    testaudio::Buffer audio = testaudio::sine (48000.0, 2, 1000.0, -20.0, 4 * 0.512);
    audio.append (testaudio::sine (48000.0, 2, 1000.0, -30.0, 4 * 0.512 + 0.1));
    measureFromZero (meter, audio);
    const auto share = meter.canComputeAuxOutput ("speechContentInPercent", nullptr);
    EXPECT_FALSE (share.success());
    EXPECT_TRUE (contains (share.getMessage(), "Speech classifier is disabled"));
    const auto history = historyOf (meter);
    ASSERT_EQ (history.size(), 8u);
    for (const auto& entry : history)
        EXPECT_TRUE (entry.second);
    // The absolute gate only: the energy mean of four blocks at −20 and four at −30 LUFS.
    const double expected = -20.0 + 10.0 * std::log10 ((1.0 + 0.1) / 2.0);
    EXPECT_NEAR (integratedOf (meter), float (expected), 0.1f);
}

TEST (SpeechGatedLoudnessMeterWithHistory, MeasuringAStretchAgainReplacesItsBlocks)
{
    Meter meter;
    meter.prepare (parametersFor (Settings()), true);
    // A block is measured a few samples after its end (the resampler looks ahead): one more block of
    // audio completes the twelfth.
    const auto loud = blocksOf (std::vector<double> (13, -20.0));
    measureFromZero (meter, loud);
    ASSERT_EQ (meter.getNumClassifiedBlocks(), 12);
    ASSERT_EQ (meter.getNumSpeechBlocks(), 12);
    const float loudRange = rangeOf (meter);

    // The host jumps back to block 4 and the same stretch now holds quiet material.
    const auto quiet = blocksOf (std::vector<double> (9, -60.0));
    const std::int64_t restart = meter.compensateLatency (4 * 24576);
    testaudio::Buffer replay = testaudio::silence (48000.0, 2, 0.0);
    for (auto& channel : replay.samples)
        channel.assign (size_t (4 * 24576 - restart), 0.0f);
    replay.append (quiet);
    feed (meter, replay, restart, 0, replay.numFrames(), 512);

    const auto history = historyOf (meter);
    ASSERT_EQ (history.size(), 12u);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ (history.at (k), k < 4) << k;
    EXPECT_EQ (meter.getNumClassifiedBlocks(), 12);
    EXPECT_EQ (meter.getNumSpeechBlocks(), 4);
    EXPECT_NEAR (speechShare (meter), 100.0f / 3.0f, 1e-4f);
    EXPECT_NEAR (loudRange, 0.0f, 0.2f);
}

TEST (SpeechGatedLoudnessMeterWithHistory, AudioMeasuredAgainIsNotCountedTwiceInTheRange)
{
    Settings s;
    s.disableClassifier = true;
    Meter meter;
    meter.prepare (parametersFor (s), true);
    // Twelve seconds of a quiet tone; then the host goes back to 0 and the same time holds a loud one.
    measureFromZero (meter, testaudio::sine (48000.0, 2, 1000.0, -40.0, 12.5));
    EXPECT_NEAR (rangeOf (meter), 0.0f, 0.3f);
    measureFromZero (meter, testaudio::sine (48000.0, 2, 1000.0, -20.0, 12.5));
    // Had the quiet blocks stayed beside the loud ones, the range would be about 20 LU.
    EXPECT_LT (rangeOf (meter), 1.0f);
    EXPECT_NEAR (integratedOf (meter), -20.0f, 0.1f);
}

TEST (SpeechGatedLoudnessMeterWithHistory, TheFirstBlockTimeCanOnlyBeSetBeforeTheFirstInput)
{
    Meter meter;
    meter.prepare (parametersFor (Settings()), true);
    const auto name = Meter::startTimeOfFirstBlockInSamples().getName();
    EXPECT_TRUE (meter.setParameter (name, any (std::int64_t (100))).success());
    EXPECT_DOUBLE_EQ (meter.getConverter().getStartTimeInSamples(), 100.0);
    EXPECT_FALSE (meter.setParameter (name, any (std::int64_t (1) << 60)).success());
    EXPECT_DOUBLE_EQ (meter.getConverter().getStartTimeInSamples(), 100.0);
    Meter::Block block (stereo, NumElementsSpecification (16));
    meter.processChecked (block, NoInputOrOutput);
    const auto refused = meter.setParameter (name, any (std::int64_t (200)));
    EXPECT_FALSE (refused.success());
    EXPECT_EQ (refused.getMessage(), "");
    EXPECT_DOUBLE_EQ (meter.getConverter().getStartTimeInSamples(), 100.0);
}

TEST (SpeechGatedLoudnessMeterWithHistory, AStartTimeWithoutBlockIndexChangesNothing)
{
    Meter meter;
    meter.prepare (parametersFor (Settings()), true);
    measureFromZero (meter, blocksOf ({-20.0, -20.0, -20.0}));
    const auto before = historyOf (meter);
    EXPECT_FALSE (setStart (meter, std::int64_t (1) << 62));
    // The stream goes on where it was.
    const auto more = blocksOf ({-60.0, -60.0});
    feed (meter, more, 3 * 24576, 0, more.numFrames(), 512);
    const auto after = historyOf (meter);
    ASSERT_EQ (after.size(), 4u);
    EXPECT_TRUE (after.at (2));
    EXPECT_FALSE (after.at (3));
}
