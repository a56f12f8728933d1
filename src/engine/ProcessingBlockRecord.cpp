#include "engine/ProcessingBlockRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

ProcessingBlockRecord::Sums ProcessingBlockRecord::sumsOf (const float* l, const float* r,
                                                           std::size_t n) noexcept
{
    // Four interleaved partial sums per product; the products of two floats are exact in double.
    double lr[4] = {}, ll[4] = {}, rr[4] = {};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        for (std::size_t k = 0; k < 4; ++k)
        {
            const double a = l[i + k], b = r[i + k];
            lr[k] += a * b;
            ll[k] += a * a;
            rr[k] += b * b;
        }
    }
    for (std::size_t k = 0; i < n; ++i, ++k)
    {
        const double a = l[i], b = r[i];
        lr[k] += a * b;
        ll[k] += a * a;
        rr[k] += b * b;
    }
    return {(lr[0] + lr[1]) + (lr[2] + lr[3]), (ll[0] + ll[1]) + (ll[2] + ll[3]),
            (rr[0] + rr[1]) + (rr[2] + rr[3])};
}

void ProcessingBlockRecord::push (const juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    const auto length = leftCache.size();
    if (length == 0 || numSamples <= 0 || std::max (left, right) >= block.getNumChannels())
        return;

    const float* l = block.getReadPointer (left);
    const float* r = block.getReadPointer (right);
    auto remaining = static_cast<std::size_t> (numSamples);
    // Only the newest window's worth of a long block can stay; the rest would leave at once.
    if (remaining > length)
    {
        const auto skipped = remaining - length;
        l += skipped;
        r += skipped;
        remaining = length;
        // The window is rebuilt wholly from this block; its start moves on as the samples would have.
        writePosition = (writePosition + skipped) % length;
        filled = length;
    }

    while (remaining > 0)
    {
        // Up to the end of the cache, so a stretch never wraps.
        const auto n = std::min (remaining, length - writePosition);
        float* oldL = leftCache.data() + writePosition;
        float* oldR = rightCache.data() + writePosition;

        if (filled == length)
        {
            const auto leaving = sumsOf (oldL, oldR, n);
            sumLR -= leaving.lr;
            sumLL -= leaving.ll;
            sumRR -= leaving.rr;
        }
        else
        {
            // Not yet full: the cache fills from the start, so the write position is the fill.
            filled += n;
        }

        const auto entering = sumsOf (l, r, n);
        std::memcpy (oldL, l, n * sizeof (float));
        std::memcpy (oldR, r, n * sizeof (float));
        sumLR += entering.lr;
        sumLL += entering.ll;
        sumRR += entering.rr;

        l += n;
        r += n;
        remaining -= n;
        writePosition += n;
        if (writePosition == length)
        {
            writePosition = 0;
            recompute();
        }
    }
    updateCorrelation();
}

void ProcessingBlockRecord::recompute() noexcept
{
    const auto sums = sumsOf (leftCache.data(), rightCache.data(), filled);
    sumLR = sums.lr;
    sumLL = sums.ll;
    sumRR = sums.rr;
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
