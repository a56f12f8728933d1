#pragma once

#include "views/ColoredScaleDescription.h"

namespace Processing
{
class Profile;
}

// The bar meters' colour zones derived from a profile, green, yellow and red. Both throw the
// profile's lookup error when it lacks the value they need.

// Zones below, inside and above the "Integrated Loudness" tolerance band, on a scale of L - 54 to
// L + 18 with the target L at 80 %.
ColoredScaleDescription createDefaultLoudnessColorDescription (const Processing::Profile& profile);

// Zones up to -6, up to the profile's true-peak limit T and above it, on a scale of -59 to 6 with
// -6 at 70 % and T at 80 %.
ColoredScaleDescription createDefaultTruePeakColorDescription (const Processing::Profile& profile);

struct ColorTheme;

// The description in the theme's zone colours. When its points do not give one zone per colour,
// they are replaced by equal zones between its first and last value; the label stays.
ColoredScaleDescription applyColorThemeToScale (const ColorTheme& theme, const ColoredScaleDescription& description);
