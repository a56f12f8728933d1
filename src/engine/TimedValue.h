#pragma once

#include "engine/Time.h"

namespace Audio
{

// One entry of a loudness unit's history: the loudness of a block and the time its block ends.
struct TimedValue
{
    float value = 0.0f;
    Time time;
};

// One entry of the true-peak unit's overs: the end of an internal block and its highest true peak
// over all channels.
struct TimedTruePeak
{
    Time time;
    double peak = 0.0;
};

} // namespace Audio
