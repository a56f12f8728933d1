#pragma once

#include <juce_core/juce_core.h>

// The history's own colours and strip height, shared by the window's history panel and the file
// meter's overlay so both draw one history.
namespace HistoryLookColours
{
constexpr int truePeakStripHeight = 16;
constexpr juce::uint32 background = 0xff171b21;
constexpr juce::uint32 labelBackground = 0xbf171b21;
constexpr juce::uint32 gridLine = 0xff3c3d43;
constexpr juce::uint32 gridText = 0xff6c717e;
constexpr juce::uint32 inspectionCursor = 0xff1550a9;
} // namespace HistoryLookColours
