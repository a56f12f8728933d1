/*
 * Checks createHistoryLoudnessScale, a two-point scale labelled LUFS whose ends lie 54 apart in
 * every case below, and the fixed list of history time scales.
 */
#include "history/HistoryScales.h"

#include <gtest/gtest.h>

TEST (HistoryLoudnessScale, ReferenceSnapsDownToANinth)
{
    struct Case
    {
        float reference, position, bottom, top;
    };
    // The reference sits at the position snapped down to a ninth of the span. 0.7 snaps to 6/9, so
    // the bottom is -23 - 36 = -59; 0.05 snaps to 0.
    const Case cases[] = {
        {-23.0f, 0.0f, -23.0f, 31.0f},  {-23.0f, 0.05f, -23.0f, 31.0f}, {-23.0f, 0.7f, -59.0f, -5.0f},
        {-23.0f, 1.0f, -77.0f, -23.0f}, {-16.0f, 0.5f, -40.0f, 14.0f},
    };
    for (const auto& c : cases)
    {
        const auto scale = createHistoryLoudnessScale (c.reference, c.position);
        ASSERT_EQ (scale.getNumPoints(), 2);
        EXPECT_NEAR (scale.getPoint (0).value, c.bottom, 1.0e-4f) << c.position;
        EXPECT_EQ (scale.getPoint (0).relativePosition, 0.0f);
        EXPECT_NEAR (scale.getPoint (1).value, c.top, 1.0e-4f) << c.position;
        EXPECT_EQ (scale.getPoint (1).relativePosition, 1.0f);
        EXPECT_EQ (scale.getLabel(), "LUFS");
    }
}

TEST (HistoryLoudnessScale, TimeScalesInSeconds)
{
    // Lengths in seconds, shortest first.
    const std::array<int, 8> expected{1, 5, 10, 20, 30, 60, 300, 3600};
    EXPECT_EQ (UI::historyTimeScales, expected);
}
