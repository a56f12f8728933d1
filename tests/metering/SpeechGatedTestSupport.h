#pragma once

// Driving the dialogue-gated meter in tests: parameters as the engine's dialogue unit gives them, a
// stand-in classifier whose answers follow the level of each block, and feeding audio from sample 0
// with the silent lead-in the unit runs first.
#include "common/TestAudio.h"
#include "metering/DialogueDetector.h"
#include "metering/SpeechGatedLoudnessMeterWithHistory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace speechgatedtest
{
using vantor::Metering::SpeechClassifierBase;
using vantor::Metering::SpeechGatedLoudnessMeterWithHistory;
using Meter = SpeechGatedLoudnessMeterWithHistory;

// Calls a block of 8192 samples at 16 kHz speech when its RMS lies above −40 dBFS, and reports the
// dialogue detector's latency of three blocks, so the meter pairs each block with its own answer.
class LevelClassifier : public SpeechClassifierBase
{
public:
    bool prepare (float rate) override { return rate == 16000.0f; }
    Class process (const float* samples, int32_t numSamples) override
    {
        double sum = 0.0;
        for (int32_t i = 0; i < numSamples; ++i)
            sum += double (samples[i]) * samples[i];
        const double rms = numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
        return rms > 0.01 ? Class::speech : Class::noSpeech;
    }
    void reset() override {}
    float getBlockSize() const override { return 8192.0f; }
    uint32_t getLatency() const override { return 3 * 8192; }
};

inline SpeechClassifierBase* makeLevelClassifier()
{
    return new LevelClassifier();
}

// A classifier that cannot run at the meter's classification rate.
class UnpreparableClassifier : public LevelClassifier
{
public:
    bool prepare (float) override { return false; }
};

inline SpeechClassifierBase* makeUnpreparableClassifier()
{
    return new UnpreparableClassifier();
}

struct Settings
{
    float sampleRate = 48000.0f;
    const vantor::SurroundChannelLayout* layout = &vantor::SurroundChannelLayout::getStereoLayout();
    std::vector<bool> mask{true, true};
    vantor::Metering::SpeechClassifierFactory factory = &makeLevelClassifier;
    unsigned int maxInputBlockSize = 512;
    float absoluteGate = -70.0f;
    bool disableClassifier = false;
};

inline vantor::ParameterMap parametersFor (const Settings& s)
{
    vantor::ParameterMap map;
    map.set (Meter::sampleRate(), s.sampleRate);
    map.set (Meter::maxInputBlockSize(), s.maxInputBlockSize);
    map.set (Meter::absoluteGatingThresholdInLUFS(), s.absoluteGate);
    map.set (Meter::resultResolutionInDecimalPlaces(), 1u);
    map.set (Meter::channelLayout(), vantor::cref (*s.layout));
    map.set (Meter::speechChannelMask(), s.mask);
    map.set (Meter::classifierFactory(), s.factory);
    if (s.disableClassifier)
        map.set (Meter::disableSpeechClassifier(), true);
    return map;
}

inline bool setStart (Meter& meter, std::int64_t time)
{
    return meter.setParameter (Meter::startTimeOfNextInputInSamples().getName(), vantor::any (time))
        .success();
}

// Feeds frames [from, to) of the buffer, telling the meter each block's start time as the unit does.
inline void feed (Meter& meter, const testaudio::Buffer& audio, std::int64_t startTime, size_t from,
                  size_t to, int blockSize)
{
    const auto& layout = meter.getMaximumInputSpecification().getChannelLayout();
    vantor::MultiChannel<Vector<float>> block (layout, vantor::NumElementsSpecification (blockSize));
    for (size_t start = from; start < to; start += size_t (blockSize))
    {
        const int n = int (std::min (size_t (blockSize), to - start));
        auto section = block.getSection (0, n);
        for (int c = 0; c < layout.getNumChannels(); ++c)
            std::copy_n (audio.samples[size_t (c)].data() + start, n, section.getChannelData (c));
        setStart (meter, startTime + std::int64_t (start - from));
        meter.processChecked (section, vantor::NoInputOrOutput);
    }
}

// The engine's way in: the silent lead-in up to sample 0, then the programme from sample 0.
inline void measureFromZero (Meter& meter, const testaudio::Buffer& audio, int blockSize = 512)
{
    const std::int64_t leadIn = meter.compensateLatency (0);
    const testaudio::Buffer silence =
        testaudio::silence (audio.sampleRate, audio.numChannels(), double (-leadIn) / audio.sampleRate + 1.0);
    feed (meter, silence, leadIn, 0, size_t (-leadIn), blockSize);
    feed (meter, audio, 0, 0, audio.numFrames(), blockSize);
}

inline float integratedOf (Meter& meter)
{
    return meter.getAuxOutputOr (Meter::integratedLoudnessInLUFS(), -120.0f);
}

inline float rangeOf (Meter& meter)
{
    const auto range = meter.getAuxOutput (Meter::loudnessRangeInLUFS());
    return *range.getEnd() - *range.getStart();
}
} // namespace speechgatedtest
