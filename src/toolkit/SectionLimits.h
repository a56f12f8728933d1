#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor::Layout
{
// Which extent of a section a limit speaks about.
enum class Axis
{
    horizontal = 0,
    vertical = 1
};

// How a section takes part in the layout of its parent.
enum Visibility : int
{
    visible = 0,   // follows its nearest ancestor that is not visible
    hidden = 1,    // keeps its room, its component is not shown
    collapsed = 2, // takes no room, its children are not laid out
};

// The width and height ranges of a section, absolute in pixels and relative to the area that the
// parent's arranger shares out. Absolute values lie in 0..maxSize; a relative bound of -1 is unset.
struct SectionLimits
{
    static constexpr int maxSize = 999999;
    static constexpr float unsetRelative = -1.0f;

    template <typename T> struct Bounds
    {
        T min;
        T max;
        bool operator== (const Bounds& other) const { return min == other.min && max == other.max; }
        bool operator!= (const Bounds& other) const { return !operator== (other); }
    };
    using IntRange = Bounds<int>;
    using FloatRange = Bounds<float>;

    IntRange effectiveWidth{0, maxSize};
    IntRange effectiveHeight{0, maxSize};
    IntRange configuredWidth{0, maxSize};
    IntRange configuredHeight{0, maxSize};
    FloatRange relativeWidth{unsetRelative, unsetRelative};
    FloatRange relativeHeight{unsetRelative, unsetRelative};

    static SectionLimits zero();

    void setLimit (Axis axis, bool isMax, int value, bool clearRelative);
    void setRelativeLimit (Axis axis, bool isMax, float value);
    int getLimit (Axis axis, bool isMax) const;
    bool hasRelativeLimit (Axis axis) const;

    void restoreConfiguredLimits();
    void applyRelativeLimits (juce::Rectangle<int> area);
    void accumulate (bool vertical, const SectionLimits& other);
    void clipTo (Axis axis, IntRange range);
    void addBorder (const juce::BorderSize<int>& border);

    void setToZero();
    void setToDefault();

    IntRange& effective (Axis axis) { return axis == Axis::horizontal ? effectiveWidth : effectiveHeight; }
    const IntRange& effective (Axis axis) const
    {
        return axis == Axis::horizontal ? effectiveWidth : effectiveHeight;
    }
    IntRange& configured (Axis axis) { return axis == Axis::horizontal ? configuredWidth : configuredHeight; }
    FloatRange& relative (Axis axis) { return axis == Axis::horizontal ? relativeWidth : relativeHeight; }
    const FloatRange& relative (Axis axis) const
    {
        return axis == Axis::horizontal ? relativeWidth : relativeHeight;
    }
};
} // namespace vantor::Layout
