/*
 * Holds a section's width and height ranges in three layers: configured pixel bounds set by
 * setLimit, relative bounds as fractions of an area, and effective bounds that the layout reads
 * through getLimit. applyRelativeLimits writes fractions of an area into the effective bounds, and
 * restoreConfiguredLimits puts the configured values back on exactly those sides. accumulate and
 * clipTo combine and cut effective bounds only, while addBorder widens both the effective and
 * configured layers. Every absolute bound stays in 0..maxSize with min at or below max.
 */
#include "toolkit/SectionLimits.h"

#include <cmath>

namespace vantor::Layout
{
namespace
{
int clampSize (int value)
{
    return juce::jlimit (0, SectionLimits::maxSize, value);
}

// Writes one bound and pushes the other along so the range stays ordered.
void setBound (SectionLimits::IntRange& range, bool isMax, int value)
{
    // Example: range {10, 50} with max set to 5 becomes {5, 5}.
    if (isMax)
    {
        range.max = value;
        range.min = std::min (range.min, value);
    }
    else
    {
        range.min = value;
        range.max = std::max (range.max, value);
    }
}

// Widens a range by a border: maxima first, then minima.
void widen (SectionLimits::IntRange& range, int amount)
{
    // The maximum is capped first, so the minimum is capped against it. Then the minimum is
    // floored at 0, which also holds for a negative amount. Example: {0, 999990} widened by 20
    // becomes {20, 999999}.
    range.max = std::min (range.max + amount, SectionLimits::maxSize);
    range.min = std::min (range.min, range.max);
    range.min = std::max (range.min + amount, 0);
    range.max = std::max (range.max, range.min);
}
} // namespace

SectionLimits SectionLimits::zero()
{
    SectionLimits limits;
    // The relative bounds stay unset, so a zero section never scales with an area.
    limits.setToZero();
    return limits;
}

void SectionLimits::setLimit (Axis axis, bool isMax, int value, bool clearRelative)
{
    // The same value goes into both the effective and configured layers, so
    // restoreConfiguredLimits can bring it back after relative limits have overwritten it.
    value = clampSize (value);
    setBound (effective (axis), isMax, value);
    setBound (configured (axis), isMax, value);
    if (clearRelative)
        (isMax ? relative (axis).max : relative (axis).min) = unsetRelative;
}

void SectionLimits::setRelativeLimit (Axis axis, bool isMax, float value)
{
    (isMax ? relative (axis).max : relative (axis).min) = std::min (value, 1.0f);
}

int SectionLimits::getLimit (Axis axis, bool isMax) const
{
    return isMax ? effective (axis).max : effective (axis).min;
}

bool SectionLimits::hasRelativeLimit (Axis axis) const
{
    return relative (axis).min != unsetRelative || relative (axis).max != unsetRelative;
}

void SectionLimits::restoreConfiguredLimits()
{
    for (auto axis : {Axis::horizontal, Axis::vertical})
    {
        auto& eff = effective (axis);
        const auto& conf = configured (axis);
        // Only the sides that carry a relative bound (>= 0) are reset. These are exactly the sides
        // applyRelativeLimits overwrites.
        if (relative (axis).max >= 0.0f)
            setBound (eff, true, conf.max);
        if (relative (axis).min >= 0.0f)
            setBound (eff, false, conf.min);
    }
}

void SectionLimits::applyRelativeLimits (juce::Rectangle<int> area)
{
    // An empty area would turn every relative bound into 0, so the effective bounds are left as
    // they are.
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    for (auto axis : {Axis::horizontal, Axis::vertical})
    {
        const auto extent = (float)(axis == Axis::horizontal ? area.getWidth() : area.getHeight());
        auto& eff = effective (axis);
        const auto& rel = relative (axis);
        // Nearest integer with ties to even: the default rounding mode.
        if (rel.min >= 0.0f)
            eff.min = std::min ((int)std::lrint (extent * rel.min), eff.max);
        if (rel.max >= 0.0f)
            eff.max = std::max ((int)std::lrint (extent * rel.max), eff.min);
    }
}

void SectionLimits::accumulate (bool vertical, const SectionLimits& other)
{
    const auto along = vertical ? Axis::vertical : Axis::horizontal;
    const auto across = vertical ? Axis::horizontal : Axis::vertical;

    auto& a = effective (along);
    // Along the stacking axis the sizes add up. Example: heights {10, 100} and {20, 50} give {30,
    // 150}.
    a.min = std::min (a.min + other.effective (along).min, maxSize);
    a.max = std::min (a.max + other.effective (along).max, maxSize);
    a.max = std::max (a.max, a.min);

    auto& c = effective (across);
    // Across the stacking axis the larger bound wins. Example: widths {0, 200} and {50, 80} give
    // {50, 200}.
    c.min = std::max (c.min, other.effective (across).min);
    c.max = std::max (c.max, other.effective (across).max);
    c.max = std::max (c.max, c.min);
}

void SectionLimits::clipTo (Axis axis, IntRange range)
{
    auto& r = effective (axis);
    // Bounds already inside the range are kept. Otherwise {0, 999999} cut to {100, 200} gives
    // {100, 200}, and {50, 60} cut to {30, 40} gives {40, 40}.
    if (r.min >= range.min && r.max <= range.max)
        return;
    const auto smallerMax = std::min (r.max, range.max);
    r.min = std::min (std::max (r.min, range.min), smallerMax);
    r.max = std::max (r.min, smallerMax);
}

void SectionLimits::addBorder (const juce::BorderSize<int>& border)
{
    const auto horizontal = border.getLeftAndRight();
    const auto vertical = border.getTopAndBottom();
    // Relative bounds are left alone: a border changes only pixel sizes.
    widen (effectiveWidth, horizontal);
    widen (configuredWidth, horizontal);
    widen (effectiveHeight, vertical);
    widen (configuredHeight, vertical);
}

void SectionLimits::setToZero()
{
    effectiveWidth = effectiveHeight = configuredWidth = configuredHeight = {0, 0};
    relativeWidth = relativeHeight = {unsetRelative, unsetRelative};
}

void SectionLimits::setToDefault()
{
    *this = SectionLimits();
}
} // namespace vantor::Layout
