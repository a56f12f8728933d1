// The dialogue gate's classification path on 48 kHz stereo: both channels resampled to 16 kHz
// (interpolator length 3, fixed input blocks) and classified in 8192-sample blocks, one classifier
// per channel. The counter "xRealtime" is how many seconds of audio pass per second.

#include "framework/MultiChannelResampler.h"
#include "framework/MultiMonoAlgorithmWrapper.h"
#include "metering/DialogueDetector.h"
#include "metering/SpeechClassifier.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace vantor;
using Class = Metering::SpeechClassifierBase::Class;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Chords with noise bursts: loud enough that no frame is gated to silence, so every frame costs.
MultiChannel<Vector<float>> programme (int numFrames)
{
    // The noise seed is fixed, so every run and both benchmarks see the same samples.
    MultiChannel<Vector<float>> audio (MultiChannelLayout::getGenericLayout (2),
                                       NumElementsSpecification (numFrames));
    std::uint32_t noise = 12345;
    for (int i = 0; i < numFrames; ++i)
    {
        const double t = i / 48000.0;
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32.
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^23, minus 1, give a value in [-1, 1). The envelope restarts
        // every half second. At t = 0.25 s it is exp(-2), about 0.135.
        const double burst = std::exp (-8.0 * std::fmod (t, 0.5)) * ((double)(noise >> 8) / 8388608.0 - 1.0);
        const double chord =
            std::sin (2 * pi * 220 * t) + std::sin (2 * pi * 277.2 * t) + std::sin (2 * pi * 329.6 * t);
        audio.getChannelData (0)[i] = (float)(0.1 * chord + 0.2 * burst);
        // The chord is the same on both channels while the burst has opposite sign. Each sample
        // stays within 0.1*3 + 0.2 = 0.5.
        audio.getChannelData (1)[i] = (float)(0.1 * chord - 0.2 * burst);
    }
    return audio;
}

void classifierPath (benchmark::State& state)
{
    // The host block in 48 kHz frames: 480 or 4800, as registered below.
    const int blockSize = static_cast<int> (state.range (0));
    const int classifierBlock = 8192;
    const MultiChannelLayout& stereo = MultiChannelLayout::getGenericLayout (2);

    using Resampler = Resample::Resampler;
    Resample::MultiChannelResampler resampler;
    ParameterMap resampling;
    resampling.set (Resampler::Parameters::inputSampleRate(), 48000.0f);
    resampling.set (Resampler::Parameters::outputSampleRate(), 16000.0f);
    // With fixed input blocks the output count per call is read back from the resampler at each
    // step rather than assumed.
    resampling.set (Resampler::Parameters::useFixedInputBlockSize(), true);
    resampling.set (Resampler::Parameters::maxFixedBlockSize(), blockSize);
    resampling.set (Resampler::Parameters::interpolatorLength(), 3);
    resampling.set (Resample::MultiChannelResampler::Parameters::numChannels(), 2);
    resampler.prepare (resampling, true);

    MultiMonoAlgorithmWrapper<Vector<float>, Class> classifiers;
    classifiers.setAlgorithms ({new Metering::SpeechClassifier (""), new Metering::SpeechClassifier ("")},
                               true);
    ParameterMap classifying;
    classifying.set (Metering::SpeechClassifier::classifierFactory(), &Metering::createDialogueDetector);
    classifying.set (Metering::SpeechClassifier::sampleRate(), 16000.0f);
    classifying.setValue ("channelLayout", any (ReferenceWrapper<const MultiChannelLayout> (stereo)));
    classifiers.prepare (classifying, true);

    // Ten seconds, 480,000 frames, generated once outside the timed loop.
    const int programmeFrames = 48000 * 10;
    const MultiChannel<Vector<float>> audio = programme (programmeFrames);
    const int maxOutput =
        resampler.getMaximumOutputSpecification().getSamplesPerChannel().getFixedNumElements();
    // Sized for the largest output, so each getSection (0, n) below fits.
    MultiChannel<Vector<float>> resampled (stereo, NumElementsSpecification (maxOutput));
    // Collects resampled samples until a full 8192-sample classifier block is ready. filled counts
    // the samples already in it.
    MultiChannel<Vector<float>> pending (stereo, NumElementsSpecification (classifierBlock));
    MultiChannel<Class> classes (stereo);
    int filled = 0, position = 0;
    std::int64_t framesDone = 0, speechBlocks = 0, classifiedBlocks = 0;

    for (auto _ : state)
    {
        // 480,000 is a multiple of both 480 and 4800, so the wrap happens exactly at the end and
        // no tail is skipped.
        if (position + blockSize > programmeFrames)
            position = 0;
        const int n = resampler.getOutputSpecification().getSamplesPerChannel().getFixedNumElements();
        MultiChannel<Vector<float>> output = resampled.getSection (0, n);
        resampler.processChecked (audio.getSection (position, blockSize), output);
        position += blockSize;
        framesDone += blockSize;

        // Output is split across classifier block boundaries. With filled = 8100 and n = 160, 92
        // samples complete a block and the other 68 start the next one.
        for (int taken = 0; taken < n;)
        {
            const int count = std::min (n - taken, classifierBlock - filled);
            for (int c = 0; c < 2; ++c)
                std::copy (output.getChannelData (c) + taken, output.getChannelData (c) + taken + count,
                           pending.getChannelData (c) + filled);
            taken += count;
            filled += count;
            if (filled == classifierBlock)
            {
                classifiers.processChecked (pending, classes);
                // Only the left channel's class is counted.
                speechBlocks += classes[0] == Class::speech ? 1 : 0;
                ++classifiedBlocks;
                filled = 0;
            }
        }
    }
    benchmark::DoNotOptimize (speechBlocks);
    state.SetItemsProcessed (framesDone * 2);
    // kIsRate divides by elapsed time, turning seconds of audio into seconds of audio per second.
    state.counters["xRealtime"] =
        benchmark::Counter ((double)framesDone / 48000.0, benchmark::Counter::kIsRate);
    // A plain total, not a rate. Each block covers 8192 / 16000 = 0.512 s of 16 kHz audio.
    state.counters["classifiedBlocks"] = (double)classifiedBlocks;
}
BENCHMARK (classifierPath)->Arg (480)->Arg (4800)->MinTime (2.0);

// The classifier alone on one 16 kHz channel, for comparison with the whole path.
void classifierOnly (benchmark::State& state)
{
    Metering::SpeechClassifier classifier ("");
    ParameterMap classifying;
    classifying.set (Metering::SpeechClassifier::classifierFactory(), &Metering::createDialogueDetector);
    classifying.set (Metering::SpeechClassifier::sampleRate(), 16000.0f);
    classifier.prepare (classifying, true);
    // Eight classifier blocks, 65,536 samples; the loop cycles through their offsets 0 to 7 times
    // 8192.
    const MultiChannel<Vector<float>> audio = programme (8192 * 8);
    Class result = Class::undetermined;
    int block = 0;
    for (auto _ : state)
    {
        const Vector<float> samples (audio.getChannelData (0) + (block++ % 8) * 8192, 8192, false);
        classifier.processChecked (samples, result);
        benchmark::DoNotOptimize (result);
    }
    // Each iteration is one 8192-sample block, 0.512 s at 16 kHz.
    state.counters["xRealtime"] =
        benchmark::Counter ((double)state.iterations() * 8192 / 16000.0, benchmark::Counter::kIsRate);
}
BENCHMARK (classifierOnly)->MinTime (1.0);
} // namespace

BENCHMARK_MAIN();
