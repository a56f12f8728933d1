/*
 * Maps sample times to block indices as floor((time - start) / hop) and back as index × hop +
 * start, with the leftover distance into the block as an optional second result. setup stores the
 * three values that every conversion reads.
 */
#include "framework/BlockIndexConverter.h"

#include <cmath>
#include <stdexcept>

namespace vantor
{
namespace Metering
{

void BlockIndexConverter::setup (float rate, double hopSize, double startTime) noexcept
{
    sampleRate = rate;
    hopSizeInSamples = hopSize;
    startTimeInSamples = startTime;
}

std::int32_t BlockIndexConverter::toBlockIndex (double timeInSamples) const
{
    double remainder = 0.0;
    return toBlockIndex (timeInSamples, remainder);
}

std::int32_t BlockIndexConverter::toBlockIndex (double timeInSamples, double& remainderInSamples) const
{
    // For example, start 100, hop 512.5 and time 1200 give floor(1100 / 512.5) = 2 and a remainder
    // of 1100 - 1025 = 75.
    const double index = std::floor ((timeInSamples - startTimeInSamples) / hopSizeInSamples);
    // Written so that infinities and NaN fail the test too.
    if (!(index >= -2147483648.0 && index <= 2147483647.0))
        throw std::invalid_argument ("timeInSamples causes block index overflow");
    remainderInSamples = (timeInSamples - startTimeInSamples) - index * hopSizeInSamples;
    return static_cast<std::int32_t> (index);
}

double BlockIndexConverter::toTimeInSamples (std::int32_t blockIndex) const noexcept
{
    return static_cast<double> (blockIndex) * hopSizeInSamples + startTimeInSamples;
}

double BlockIndexConverter::toTimeInSeconds (std::int32_t blockIndex) const noexcept
{
    // The start of the block in samples is divided by the rate widened to double.
    return (static_cast<double> (blockIndex) * hopSizeInSamples + startTimeInSamples) /
           static_cast<double> (sampleRate);
}

} // namespace Metering
} // namespace vantor
