#include "engine/ProcessingBlockRecord.h"

#include <algorithm>
#include <cmath>

namespace Audio
{

void ProcessingBlockRecord::prepare (double rate, int leftChannelIndex, int rightChannelIndex)
{
    left = leftChannelIndex;
    right = rightChannelIndex;
    const auto length =
        rate > 0.0 && std::isfinite (rate) ? static_cast<std::size_t> (std::lround (rate * 0.5)) : 0;
    leftCache.assign (left >= 0 && right >= 0 ? length : 0, 0.0f);
    rightCache.assign (leftCache.size(), 0.0f);
    clear();
}

void ProcessingBlockRecord::clear() noexcept
{
    std::fill (leftCache.begin(), leftCache.end(), 0.0f);
    std::fill (rightCache.begin(), rightCache.end(), 0.0f);
    writePosition = 0;
    filled = 0;
    sumLR = sumLL = sumRR = 0.0;
    correlation = 0.0f;
}

void ProcessingBlockRecord::push (const juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    const auto length = leftCache.size();
    if (length == 0 || numSamples <= 0 || std::max (left, right) >= block.getNumChannels())
        return;

    const float* l = block.getReadPointer (left);
    const float* r = block.getReadPointer (right);
    for (int i = 0; i < numSamples; ++i)
    {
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

        if (++writePosition == length)
        {
            writePosition = 0;
            recompute();
        }
    }
    updateCorrelation();
}

void ProcessingBlockRecord::recompute() noexcept
{
    sumLR = sumLL = sumRR = 0.0;
    for (std::size_t i = 0; i < filled; ++i)
    {
        const double l = leftCache[i], r = rightCache[i];
        sumLR += l * r;
        sumLL += l * l;
        sumRR += r * r;
    }
}

void ProcessingBlockRecord::updateCorrelation() noexcept
{
    // Below this energy the window counts as silent: what is left there is rounding.
    constexpr double silence = 1.0e-20;
    if (sumLL <= silence || sumRR <= silence)
    {
        correlation = 0.0f;
        return;
    }
    correlation = static_cast<float> (std::clamp (sumLR / std::sqrt (sumLL * sumRR), -1.0, 1.0));
}

} // namespace Audio
