/*
 * Checks the peak meter's ballistics: the attack and release coefficients derived from the update
 * rate, the instant rise and timed fall of the peak, the hold that freezes a peak for a number of
 * updates, and the chain that combines both. The expected coefficients follow a fall to 5% of a
 * value within the given time.
 */
#include "engine/PeakBallistics.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (PeakBallistics, CoefficientsFollowTheRiseAndFallTimes)
{
    struct Case
    {
        float updatesPerSecond;
        double attackCoefficient;
        double releaseKeep;
        double tolerance;
    };
    // Each keep factor is exp(-ln 20 / (updates per second × time in seconds)). At 94 updates a 1
    // s release gives exp(-ln 20 / 94) ≈ 0.968633, and a 1 ms attack gives a keep of exp(-ln 20 ×
    // 1000 / 94) ≈ 1.44e-14. At 10 updates the attack coefficient rounds to 1.
    const Case cases[] = {
        {94.0f, 1.0 - 1.44e-14, 0.968633, 1e-6},
        {10.0f, 1.0, 0.741134, 1e-6},
        {690.0f, 0.986985, 0.995668, 1e-6},
    };
    for (const auto& c : cases)
    {
        PeakBallistics b;
        b.setup (c.updatesPerSecond, 1.0f, 1000.0f, 0.0f, 95.0f);
        EXPECT_NEAR (b.attackCoefficient, c.attackCoefficient, c.tolerance) << c.updatesPerSecond;
        EXPECT_NEAR (b.attackKeep, 1.0 - b.attackCoefficient, 1e-15);
        EXPECT_NEAR (b.releaseKeep, c.releaseKeep, c.tolerance) << c.updatesPerSecond;
        EXPECT_EQ (b.state, peakBallisticsFloor);
    }

    PeakBallistics at94;
    at94.setup (94.0f, 1.0f, 1000.0f, 0.0f, 95.0f);
    // The tiny attack keep at 94 updates is checked on its own, since the tolerance above cannot
    // resolve it.
    EXPECT_NEAR (1.0 - at94.attackCoefficient, 1.44e-14, 0.01e-14);
}

TEST (PeakBallistics, RisesAtOnceAndFallsToFivePercentInTheReleaseTime)
{
    PeakBallistics b;
    b.setup (94.0f, 1.0f, 1000.0f, 0.0f, 95.0f);
    EXPECT_FLOAT_EQ (b.process (-0.5f), 0.5f); // the magnitude, practically at once
    for (int i = 0; i < 93; ++i)
        b.process (0.0f);
    // 94 updates of zero at 94 per second span the 1 s release, so 0.5 falls to 5% of itself,
    // 0.025.
    EXPECT_NEAR (b.process (0.0f), 0.5f * 0.05f, 1e-4f);
    EXPECT_FLOAT_EQ (b.process (0.3f), 0.3f); // a lower input is taken when the state falls below it

    b.reset();
    // Reset puts the state at 1e-6, which is -120 dB.
    EXPECT_EQ (b.state, 1.0e-6f);
    EXPECT_FLOAT_EQ (20.0f * std::log10 (b.state), -120.0f);

    b.setReleaseTime (100.0f);
    EXPECT_NEAR (b.releaseKeep, std::exp (-std::log (20.0) / 94.0 / 0.1), 1e-12);
    EXPECT_EQ (b.releaseTimeMs, 100.0f);
}

TEST (PeakHold, HoldsForTheHoldLengthThenTakesAnyInput)
{
    PeakHold hold;
    hold.setup (94.0f, 2.0f, -120.0f);
    // 2 s at 94 updates per second gives 94 × 2 = 188 updates of hold.
    EXPECT_EQ (hold.holdLength, 188);
    hold.reset();
    EXPECT_EQ (hold.held, -120.0f);

    EXPECT_EQ (hold.process (0.5f), 0.5f);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (hold.process (0.1f), 0.5f);
    EXPECT_EQ (hold.process (0.7f), 0.7f); // higher: taken at once, the count restarts
    for (int i = 0; i < 188; ++i)
        ASSERT_EQ (hold.process (0.1f), 0.7f) << i;
    EXPECT_EQ (hold.process (0.1f), 0.1f);
    EXPECT_EQ (hold.process (-1.0f), 0.1f); // signed: below the held value
}

TEST (PeakMeterChain, HeldPeakFallsOnlyAfterTheHold)
{
    PeakMeterChain chain;
    chain.setup (94.0f);
    chain.reset();
    chain.process (1.0f);
    for (int i = 0; i < 188; ++i)
        chain.process (0.0f);
    // 188 updates are two seconds of release, so the plain peak is near 0.05 squared, while the
    // held peak is still frozen at 1.
    EXPECT_LT (chain.peak.state, 0.01f);
    EXPECT_FLOAT_EQ (chain.heldPeak.state, 1.0f);
    for (int i = 0; i < 94; ++i) // the hold has ended: the held peak falls like the peak
        chain.process (0.0f);
    EXPECT_NEAR (chain.heldPeak.state, 0.05f, 1e-4f);
}
