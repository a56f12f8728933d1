/*
 * Tests the mapping between sample times and block indices for a given rate, hop size and start
 * time. The index is the floor of (time − start) / hop, and the remainder is the time past that
 * block's start. The reverse conversions give block start times in samples and in seconds.
 * Quotients that fall outside the 32-bit range or are undefined throw std::invalid_argument.
 */
#include "framework/BlockIndexConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

using vantor::Metering::BlockIndexConverter;

namespace
{
BlockIndexConverter makeConverter (float rate, double hop, double start)
{
    BlockIndexConverter converter;
    converter.setup (rate, hop, start);
    return converter;
}

struct IndexCase
{
    float rate;
    double hop;
    double start;
    double time;
    std::int32_t index;
    double remainder;
};

TEST (BlockIndexConverter, timesToIndices)
{
    // With hop 10 and start 100, time 99 gives (99 − 100) / 10 = −0.1, floored to −1, with 99 −
    // (100 − 10) = 9 left over. The last two cases reach the two ends of int32.
    const IndexCase cases[] = {
        {48000.0f, 4800.0, 0.0, 0.0, 0, 0.0},
        {48000.0f, 4800.0, 0.0, 4799.0, 0, 4799.0},
        {48000.0f, 4800.0, 0.0, 4800.0, 1, 0.0},
        {48000.0f, 4800.0, 0.0, -1.0, -1, 4799.0},
        {48000.0f, 4800.0, 0.0, 4810.0, 1, 10.0},
        {48000.0f, 10.0, 100.0, 99.0, -1, 9.0},
        {48000.0f, 10.0, 100.0, 100.0, 0, 0.0},
        {48000.0f, 1.0, 0.0, 2147483647.0, 2147483647, 0.0},
        {48000.0f, 1.0, 0.0, -2147483648.0, -2147483647 - 1, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.time));
        const BlockIndexConverter converter = makeConverter (c.rate, c.hop, c.start);
        double remainder = -1.0;
        EXPECT_EQ (converter.toBlockIndex (c.time), c.index);
        EXPECT_EQ (converter.toBlockIndex (c.time, remainder), c.index);
        EXPECT_DOUBLE_EQ (remainder, c.remainder);
    }
}

TEST (BlockIndexConverter, indicesToTimes)
{
    const BlockIndexConverter converter = makeConverter (48000.0f, 4800.0, 0.0);
    EXPECT_EQ (converter.getHopSize(), 4800.0);
    EXPECT_EQ (converter.toTimeInSamples (3), 14400.0);
    EXPECT_DOUBLE_EQ (converter.toTimeInSeconds (3), 0.3);
    EXPECT_EQ (makeConverter (48000.0f, 10.0, 100.0).toTimeInSamples (-1), 90.0);
    // The reverse conversions test no range.
    EXPECT_EQ (makeConverter (1.0f, 1.0, 0.0).toTimeInSamples (-2147483647 - 1), -2147483648.0);
}

TEST (BlockIndexConverter, fractionalHopIsNotAnExactInverse)
{
    // 7 · 1411.2 = 9878.4 samples, but the quotient computed back from it falls below 7, so the
    // floor gives block 6.
    const BlockIndexConverter converter = makeConverter (44100.0f, 1411.2, 0.0);
    const double time = converter.toTimeInSamples (7);
    EXPECT_DOUBLE_EQ (time, 9878.4);
    EXPECT_EQ (converter.toBlockIndex (time), 6);
}

TEST (BlockIndexConverter, overflowAndUndefinedQuotientsThrow)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A default-constructed converter refuses every time, including 0. It uses the same overflow
    // message as NaN, infinity and times one past the int32 range.
    const struct
    {
        BlockIndexConverter converter;
        double time;
    } cases[] = {
        {makeConverter (48000.0f, 1.0, 0.0), 2147483648.0},
        {makeConverter (48000.0f, 1.0, 0.0), -2147483649.0},
        {makeConverter (48000.0f, 1.0, 0.0), nan},
        {makeConverter (48000.0f, 1.0, 0.0), inf},
        {BlockIndexConverter(), 0.0},
        {BlockIndexConverter(), 1.0},
        {BlockIndexConverter(), -5.0},
    };
    for (const auto& c : cases)
    {
        try
        {
            c.converter.toBlockIndex (c.time);
            ADD_FAILURE() << "no exception for " << c.time;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ (e.what(), "timeInSamples causes block index overflow");
        }
    }
}

TEST (BlockIndexConverter, zeroRateGivesNonFiniteSeconds)
{
    // setup accepts a rate of zero, and the conversion to seconds then gives a non-finite value.
    EXPECT_FALSE (std::isfinite (makeConverter (0.0f, 4800.0, 0.0).toTimeInSeconds (3)));
}
} // namespace
