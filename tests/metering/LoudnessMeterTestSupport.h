#pragma once

// Driving a loudness meter with history from test signals, and the settings the engine gives its two
// loudness meters.
#include "common/TestAudio.h"
#include "metering/LoudnessMeterWithHistory.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace loudnesstest
{
using vantor::Metering::LoudnessMeterWithHistory;

struct MeterSettings
{
    float sampleRate = 48000.0f;
    const vantor::SurroundChannelLayout* layout = &vantor::SurroundChannelLayout::getStereoLayout();
    unsigned int hopSize = 4800;
    unsigned int numHopsPerBlock = 4;
    unsigned int maxInputBlockSize = 512;
    float absoluteGate = -70.0f;
    float relativeGate = -10.0f;
    bool disableKFilter = false;
};

// Momentary and integrated loudness: 0.1 s hops, 0.4 s blocks, −70/−10.
inline MeterSettings momentarySettings (float sampleRate = 48000.0f)
{
    MeterSettings s;
    s.sampleRate = sampleRate;
    s.hopSize = static_cast<unsigned int> (sampleRate / 10.0f);
    return s;
}

// Short-term loudness and loudness range: 0.1 s hops, 3 s blocks, −70/−20.
inline MeterSettings shortTermSettings (float sampleRate = 48000.0f)
{
    MeterSettings s = momentarySettings (sampleRate);
    s.numHopsPerBlock = 30;
    s.relativeGate = -20.0f;
    return s;
}

inline vantor::ParameterMap parametersFor (const MeterSettings& s)
{
    vantor::ParameterMap map;
    map.set (LoudnessMeterWithHistory::sampleRate(), s.sampleRate);
    map.set (LoudnessMeterWithHistory::channelLayout(), vantor::cref (*s.layout));
    map.set (LoudnessMeterWithHistory::hopSize(), s.hopSize);
    map.set (LoudnessMeterWithHistory::numHopsPerBlock(), s.numHopsPerBlock);
    map.set (LoudnessMeterWithHistory::maxInputBlockSize(), s.maxInputBlockSize);
    map.set (LoudnessMeterWithHistory::absoluteGatingThresholdInLUFS(), s.absoluteGate);
    map.set (LoudnessMeterWithHistory::relativeGatingThresholdInLU(), s.relativeGate);
    map.set (LoudnessMeterWithHistory::resultResolutionInDecimalPlaces(), 1u);
    map.set (LoudnessMeterWithHistory::disableKFilter(), s.disableKFilter);
    return map;
}

// Feeds the buffer in blocks of at most blockSize samples; the buffer's channels must match the layout.
inline void feed (LoudnessMeterWithHistory& meter, const testaudio::Buffer& audio,
                  const vantor::MultiChannelLayout& layout, int blockSize)
{
    vantor::MultiChannel<Vector<float>> block (layout, vantor::NumElementsSpecification (blockSize));
    const int total = static_cast<int> (audio.numFrames());
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        auto section = block.getSection (0, n);
        for (int c = 0; c < layout.getNumChannels(); ++c)
            std::copy_n (audio.samples[size_t (c)].data() + start, n, section.getChannelData (c));
        meter.processChecked (section, vantor::NoInputOrOutput);
    }
}

// The largest block loudness whose block starts within [fromSeconds, toSeconds).
inline float maxLoudnessBetween (const LoudnessMeterWithHistory& meter, double fromSeconds, double toSeconds)
{
    const auto& history = meter.getLoudnessHistory();
    float largest = -std::numeric_limits<float>::infinity();
    for (const auto& entry : history.loudness)
    {
        const double t = history.converter.toTimeInSeconds (entry.timeIndex);
        if (t >= fromSeconds && t < toSeconds)
            largest = std::max (largest, entry.value);
    }
    return largest;
}
} // namespace loudnesstest
