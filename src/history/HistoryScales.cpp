/*
 * Builds the history's 54 LU loudness scale around a reference level.
 */
#include "history/HistoryScales.h"

#include <cmath>

vantor::ScaleDescription createHistoryLoudnessScale (float referenceLevel, float relativePosition)
{
    const float ninth = 11.111112f;
    const float percent = std::round (relativePosition * 100.0f);
    // 0.5 gives floor(4.5)=4, d≈0.444: reference −23 spans about −47 to +7.
    const float d = juce::jlimit (0.0f, 1.0f, std::floor (percent / ninth) * ninth / 100.0f);

    return vantor::ScaleDescription (referenceLevel - 54.0f * d, referenceLevel + 54.0f * (1.0f - d))
        .withLabel ("LUFS");
}
