#pragma once

#include "toolkit/ScaleDescription.h"

#include <array>

namespace UI
{
// The history's time-window choices in seconds.
inline constexpr std::array<int, 8> historyTimeScales{1, 5, 10, 20, 30, 60, 300, 3600};
} // namespace UI

// A 54 LU span labelled "LUFS" with the reference at a position snapped down to a ninth of the
// height. Single precision on purpose: it puts the reference at the top for a position of 1.
vantor::ScaleDescription createHistoryLoudnessScale (float referenceLevel, float relativePosition);
