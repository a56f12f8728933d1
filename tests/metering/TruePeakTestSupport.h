#pragma once

// Helpers of the true-peak tests: views of generated signals as blocks, and running a meter over
// a whole signal in blocks of chosen sizes. Header-only, so the area's other tests are not touched.
#include "common/TestAudio.h"
#include "framework/MultiChannel.h"
#include "framework/MultiChannelLayout.h"
#include "framework/NoInputOrOutput.h"
#include "metering/TruePeakMeterWithHistory.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace truepeaktest
{
using Block = vantor::MultiChannel<Vector<float>>;
using Meter = vantor::Metering::TruePeakMeterWithHistory;

/** A block that views frames [start, start + length) of the buffer. */
inline Block viewOf (const vantor::MultiChannelLayout& layout, testaudio::Buffer& buffer, std::size_t start,
                     std::size_t length)
{
    std::vector<float*> channels;
    for (auto& channel : buffer.samples)
        channels.push_back (channel.data() + start);
    Block block;
    block.setDataToReferTo (layout, static_cast<std::int32_t> (length), channels.data(), false);
    return block;
}

/** Calls fn (start, length) for consecutive blocks covering numFrames, with the sizes cycled. */
template <class Function>
void forEachBlock (std::size_t numFrames, const std::vector<int>& blockSizes, Function&& fn)
{
    std::size_t start = 0, next = 0;
    while (start < numFrames)
    {
        const auto length =
            std::min<std::size_t> (std::size_t (blockSizes[next++ % blockSizes.size()]), numFrames - start);
        fn (start, length);
        start += length;
    }
}

inline vantor::ParameterMap meterParameters (const vantor::MultiChannelLayout& layout, float sampleRate,
                                             unsigned int maxBlock, unsigned int internalBlock,
                                             float threshold)
{
    vantor::ParameterMap map;
    map.set (Meter::sampleRate(), sampleRate);
    map.set (Meter::maxInputBlockSize(), maxBlock);
    map.set (Meter::channelLayout(), vantor::cref (layout));
    map.set (Meter::internalBlockSize(), internalBlock);
    map.set (Meter::truePeakThresholdInDb(), threshold);
    return map;
}

/** The whole buffer through a prepared meter, in checked blocks. */
inline void feed (Meter& meter, const vantor::MultiChannelLayout& layout, testaudio::Buffer& buffer,
                  const std::vector<int>& blockSizes)
{
    forEachBlock (buffer.numFrames(), blockSizes,
                  [&] (std::size_t start, std::size_t length)
                  {
                      auto block = viewOf (layout, buffer, start, length);
                      meter.processChecked (block, vantor::NoInputOrOutput);
                  });
}

/** The largest of the per-channel maxima, in dBTP. */
inline float overallMaximum (Meter& meter)
{
    float largest = -INFINITY;
    for (const auto& record : meter.getAuxOutput (Meter::maxTruePeakInDBTP()))
        largest = std::max (largest, record.truePeak);
    return largest;
}

inline float toDb (double linear)
{
    return static_cast<float> (20.0 * std::log10 (linear));
}
} // namespace truepeaktest
