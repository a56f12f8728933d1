/*
 * Tests BusLayoutSupport with tables: the largest channel count allowed for a host and plugin
 * wrapper, whether a layout of one input and one output bus is supported under such a maximum, and
 * which channel sets are listed as supported. Each table row prints its host and wrapper, or its
 * description, when it fails.
 */
#include "engine/BusLayoutSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Audio;
using C = juce::AudioChannelSet;
using H = juce::PluginHostType;
using W = juce::AudioProcessor::WrapperType;

namespace
{
// One input and one output bus, the shape every row of the layout table uses.
juce::AudioProcessor::BusesLayout layout (const C& in, const C& out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}

const C sevenOneTwo = C::create7point1point2();
} // namespace

TEST (BusLayoutSupport, LargestChannelCountPerHostAndWrapper)
{
    struct Case
    {
        H::HostType host;
        W wrapper;
        int expected;
    };
    // Premiere Pro in either wrapper and every Ableton Live entry as VST get 2; Live as VST3 or
    // AAX, Reaper and a standalone unknown host get 10.
    const Case cases[] = {
        {H::AdobePremierePro, W::wrapperType_VST3, 2}, {H::AdobePremierePro, W::wrapperType_VST, 2},
        {H::AbletonLive6, W::wrapperType_VST, 2},      {H::AbletonLive9, W::wrapperType_VST, 2},
        {H::AbletonLive11, W::wrapperType_VST, 2},     {H::AbletonLiveGeneric, W::wrapperType_VST, 2},
        {H::AbletonLive11, W::wrapperType_VST3, 10},   {H::AbletonLiveGeneric, W::wrapperType_AAX, 10},
        {H::Reaper, W::wrapperType_VST, 10},           {H::UnknownHost, W::wrapperType_Standalone, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ (BusLayoutSupport::maximumChannelsFor (c.host, c.wrapper), c.expected)
            << c.host << "/" << c.wrapper;
}

TEST (BusLayoutSupport, SupportedLayoutsByTable)
{
    struct Case
    {
        const char* what;
        C in, out;
        int maximumChannels;
        bool supported;
    };
    // From the rows: input and output must match; 7.1.2 and 7.0.2 pass even with a maximum of 2
    // while 5.1 and quadraphonic do not; 7.1.4 exceeds 10; and LCR against LRS fails though both
    // have three channels.
    const Case cases[] = {
        {"stereo in, mono out", C::stereo(), C::mono(), 10, false},
        {"stereo", C::stereo(), C::stereo(), 10, true},
        {"mono", C::mono(), C::mono(), 10, true},
        {"5.1 with two channels at most", C::create5point1(), C::create5point1(), 2, false},
        {"7.1.2 with two channels at most", sevenOneTwo, sevenOneTwo, 2, true},
        {"7.0.2 with two channels at most", C::create7point0point2(), C::create7point0point2(), 2, true},
        {"5.1 with ten channels", C::create5point1(), C::create5point1(), 10, true},
        {"7.1 with ten channels", C::create7point1(), C::create7point1(), 10, true},
        {"7.1.2 with ten channels", sevenOneTwo, sevenOneTwo, 10, true},
        {"mono with two channels at most", C::mono(), C::mono(), 2, true},
        {"stereo with two channels at most", C::stereo(), C::stereo(), 2, true},
        {"quadraphonic with two channels at most", C::quadraphonic(), C::quadraphonic(), 2, false},
        {"7.1.4 is wider than ten", C::create7point1point4(), C::create7point1point4(), 10, false},
        {"disabled buses", C::disabled(), C::disabled(), 10, false},
        {"different layouts of one size", C::createLCR(), C::createLRS(), 10, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (BusLayoutSupport::isSupported (layout (c.in, c.out), c.maximumChannels), c.supported)
            << c.what;

    // A layout without buses counts as disabled.
    EXPECT_FALSE (BusLayoutSupport::isSupported ({}, 10));
}

TEST (BusLayoutSupport, TheTwoSevenPointTwoLayoutsComeLastWhenMissingAndNeverTwice)
{
    // With a maximum of 2 the list still holds mono and ends with 7.0.2 then 7.1.2.
    const auto narrow = BusLayoutSupport::supportedChannelSets (2);
    ASSERT_GE (narrow.size(), 3u);
    EXPECT_EQ (narrow[narrow.size() - 2], C::create7point0point2());
    EXPECT_EQ (narrow.back(), sevenOneTwo);
    EXPECT_NE (std::find (narrow.begin(), narrow.end(), C::mono()), narrow.end());

    // With a maximum of 10 both layouts appear exactly once and no set has more than ten channels.
    const auto wide = BusLayoutSupport::supportedChannelSets (10);
    EXPECT_EQ (std::count (wide.begin(), wide.end(), sevenOneTwo), 1);
    EXPECT_EQ (std::count (wide.begin(), wide.end(), C::create7point0point2()), 1);
    for (const auto& set : wide)
        EXPECT_LE (set.size(), 10);
}
