#pragma once

#include <cstdint>

namespace vantor
{
namespace Metering
{

/** Times in samples to indices of blocks of a fixed (possibly fractional) hop size from a start time,
    and back. A plain value; only setup changes it. */
class BlockIndexConverter
{
public:
    BlockIndexConverter() = default;

    void setup (float sampleRate, double hopSizeInSamples, double startTimeInSamples) noexcept;

    /** The index of the block that contains the time (negative before the start). Throws
        std::invalid_argument when it does not fit a 32-bit signed index (also for a hop size of 0 or a
        time that is not a number). */
    std::int32_t toBlockIndex (double timeInSamples) const;
    /** Also gives the distance in samples from the start of that block to the time. */
    std::int32_t toBlockIndex (double timeInSamples, double& remainderInSamples) const;

    double getHopSize() const noexcept { return hopSizeInSamples; }
    float getSampleRate() const noexcept { return sampleRate; }
    double getStartTimeInSamples() const noexcept { return startTimeInSamples; }

    /** Where the block begins: index × hop + start. */
    double toTimeInSamples (std::int32_t blockIndex) const noexcept;
    double toTimeInSeconds (std::int32_t blockIndex) const noexcept;

private:
    float sampleRate = 0.0f;
    double hopSizeInSamples = 0.0;
    double startTimeInSamples = 0.0;
};

} // namespace Metering
} // namespace vantor
