#include "LoggerTestSupport.h"

#include "engine/TruePeakMeasuringWithHistoryUnit.h"
#include "profiles/TruePeakLogDataProvider.h"

#include <cmath>

using namespace loggertest;
using Audio::Time;
using Audio::TimeRange;
namespace Ids = RealtimeParameterIdentifiers;

namespace
{
constexpr double r = 48000.0;

TimeRange seconds (double a, double b)
{
    return TimeRange::fromSeconds (a, b, r);
}

// A 997 Hz sine whose true peak lies near the given level, in 480-sample blocks told their time.
template <typename Unit> void feedSine (Unit& unit, double fromSeconds, double toSeconds, double peakInDb, int channels = 1)
{
    const auto gain = static_cast<float> (std::pow (10.0, peakInDb / 20.0));
    juce::AudioBuffer<float> block (channels, 480);
    for (auto position = static_cast<juce::int64> (fromSeconds * r); position < static_cast<juce::int64> (toSeconds * r);
         position += 480)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 480; ++i)
                block.setSample (c, i,
                                 gain * static_cast<float> (std::sin (static_cast<double> (position + i) *
                                                                      6.283185307179586 * 997.0 / r)));
        unit.setTimeOfNextInput (Time (position, r));
        unit.runProcess ({&block, 0, 480});
    }
}

struct TruePeakFixture : ::testing::Test
{
    TruePeakFixture() { EXPECT_TRUE (unit.configure (Audio::ProcessingSetup (48000.0f, 480, {0, 0}), {})); }

    Audio::TruePeakMeasuringWithHistoryUnit unit;
    Audio::TruePeakLogDataProvider provider{"max. TP", &unit, -120.0, -1};
};
} // namespace

TEST_F (TruePeakFixture, NothingBeforeTheFirstBlock)
{
    EXPECT_FALSE (provider.hasValue (seconds (0.0, 1.0)));
    EXPECT_EQ (provider.value (seconds (0.0, 1.0)), -120.0);
    feedSine (unit, 2.0, 4.0, -6.0, 2);
    EXPECT_FALSE (provider.hasValue (seconds (0.0, 1.0)));
    EXPECT_TRUE (provider.hasValue (seconds (2.0, 3.0)));
}

TEST_F (TruePeakFixture, TheHighestBlockOfTheStretchNeverBelowTheFloor)
{
    feedSine (unit, 0.0, 1.0, -130.0, 2);
    feedSine (unit, 1.0, 2.0, -6.0, 2);
    feedSine (unit, 2.0, 3.0, -20.0, 2);
    struct Case
    {
        TimeRange range;
        bool hasValue;
        double value;
    };
    // The meter files no block whose peak stays at or below -120 dBTP, so the quiet second has
    // none to show; asked anyway, the column reports its floor.
    const Case cases[] = {
        {seconds (0.0, 0.9), false, -120.0},
        {seconds (1.2, 1.8), true, -6.0},
        {seconds (2.2, 2.9), true, -20.0},
        {seconds (0.0, 3.0), true, -6.0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (provider.hasValue (c.range), c.hasValue) << c.range.getStart().inSeconds();
        EXPECT_NEAR (provider.value (c.range), c.value, 0.01) << c.range.getStart().inSeconds();
    }
}

TEST (TruePeakLogDataProvider, EngineColumnsAreNamedAndReplacedPerChannel)
{
    ScratchFolder scratch;
    ManualTimeLine time;
    Audio::ConstantLogger logger (time.line, scratch.folder);
    Audio::TruePeakMeasuringWithHistoryUnit unit;

    Audio::TruePeakLogDataProvider::addEngineProvider (logger, &unit);
    for (int preparation = 0; preparation < 3; ++preparation)
    {
        const auto ids = Audio::TruePeakLogDataProvider::addChannelProviders (logger, &unit, 2);
        ASSERT_EQ (ids.size(), 2u);
        EXPECT_EQ (ids[1], Ids::maxTruePeak().withDecoration (Ids::Decorations::channel (1)));
    }
    std::vector<juce::String> names;
    for (const auto& id : logger.getProviderIdentifiers())
        names.push_back (logger.getProvider (id)->getColumnName());
    EXPECT_EQ (names, (std::vector<juce::String>{"max. TP [0]", "max. TP [1]", "max. TP"}));
    const auto* channelOne = dynamic_cast<Audio::TruePeakLogDataProvider*> (
        logger.getProvider (Ids::maxTruePeak().withDecoration (Ids::Decorations::channel (1))));
    ASSERT_NE (channelOne, nullptr);
    EXPECT_EQ (channelOne->getChannel(), 1);
    EXPECT_EQ (channelOne->getFloor(), -120.0);
}
