/*
 * Tests channel layouts: generic MultiChannelLayout objects built from a channel count, the
 * predefined SurroundChannelLayout table with names, short names and positions, and the default
 * layout. Misuse is checked through the text of the InvalidArgument message, captured by a helper
 * that turns the thrown exception into its what() string. The generic layout cache is checked to
 * hand out one object per count, also when many threads ask for new counts at once.
 */
#include "framework/AlgorithmExceptions.h"
#include "framework/SurroundChannelLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace vantor;

namespace
{
// Returns the message of an InvalidArgument thrown by f, or "no exception" if f returns normally;
// any other exception type passes through to the test.
std::string invalidArgumentText (const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const AlgorithmExceptions::InvalidArgument& e)
    {
        return e.what();
    }
    return "no exception";
}
} // namespace

TEST (MultiChannelLayout, Generic)
{
    MultiChannelLayout two (2);
    EXPECT_EQ (two.getName(), "2-channel");
    EXPECT_TRUE (two.isGeneric());
    ASSERT_EQ (two.getNumChannels(), 2);
    // Generic channel names count from 1 while indices count from 0.
    EXPECT_EQ (two.getChannelName (0), "Channel 1");
    EXPECT_EQ (two.getChannelShortName (0), "1");
    EXPECT_EQ (two.getChannelName (1), "Channel 2");
    EXPECT_EQ (two.getChannelShortName (1), "2");

    // Zero and negative counts are both refused, by the constructor and by the cached lookup
    // alike.
    for (int n : {0, -1})
    {
        EXPECT_EQ (invalidArgumentText ([n] { MultiChannelLayout layout (n); }),
                   "Invalid argument(s) given: numChannels must be greater than 0");
        EXPECT_EQ (invalidArgumentText ([n] { MultiChannelLayout::getGenericLayout (n); }),
                   "Invalid argument(s) given: numChannels must be greater than 0");
    }
    // Repeated lookups of one count return the same object, compared by address.
    EXPECT_EQ (&MultiChannelLayout::getGenericLayout (3), &MultiChannelLayout::getGenericLayout (3));
    EXPECT_EQ (MultiChannelLayout::getGenericLayout (3).getName(), "3-channel");
}

TEST (MultiChannelLayout, GenericCacheIsSafeUnderConcurrentFirstUse)
{
    constexpr int numThreads = 8;
    std::vector<std::vector<const MultiChannelLayout*>> seen (numThreads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back (
            [&, t]
            {
                // Every thread spins until go is set, so all of them ask for counts 100 to 163 for
                // the first time together.
                while (!go)
                    std::this_thread::yield();
                for (int n = 100; n < 164; ++n)
                    seen[static_cast<size_t> (t)].push_back (&MultiChannelLayout::getGenericLayout (n));
            });
    go = true;
    for (auto& thread : threads)
        thread.join();
    // Each thread must have received the very same object for each count, which holds only if each
    // count's layout is created once.
    for (int t = 1; t < numThreads; ++t)
        EXPECT_EQ (seen[static_cast<size_t> (t)], seen[0]);
    // Index 5 is the lookup for n = 105.
    EXPECT_EQ (seen[0][5]->getNumChannels(), 105);
}

TEST (SurroundChannelLayout, PredefinedTable)
{
    using P = SurroundChannelLayout::Position;
    struct Channel
    {
        const char* name;
        const char* shortName;
        // An empty optional marks a channel with no position, as for LFE in 5.1.
        optional<P> position;
    };
    struct Case
    {
        const SurroundChannelLayout& layout;
        const char* name;
        std::vector<Channel> channels;
    };
    const optional<P> none;
    const Case cases[] = {
        {SurroundChannelLayout::getEmptyLayout(), "Empty", {}},
        {SurroundChannelLayout::getMonoLayout(), "Mono", {{"Center", "C", P{0, 0}}}},
        {SurroundChannelLayout::getStereoLayout(),
         "Stereo",
         {{"Left", "L", P{-30, 0}}, {"Right", "R", P{30, 0}}}},
        {SurroundChannelLayout::getLcrLayout(),
         "LCR",
         {{"Left", "L", P{-30, 0}}, {"Center", "C", P{0, 0}}, {"Right", "R", P{30, 0}}}},
        {SurroundChannelLayout::get50Layout(),
         "5.0",
         {{"Left", "L", P{-30, 0}},
          {"Right", "R", P{30, 0}},
          {"Center", "C", P{0, 0}},
          {"Left surround", "Ls", P{-110, 0}},
          {"Right surround", "Rs", P{110, 0}}}},
        {SurroundChannelLayout::get51Layout(),
         "5.1",
         {{"Left", "L", P{-30, 0}},
          {"Right", "R", P{30, 0}},
          {"Center", "C", P{0, 0}},
          {"Low frequency effects", "LFE", none},
          {"Left surround", "Ls", P{-110, 0}},
          {"Right surround", "Rs", P{110, 0}}}},
    };
    // Each predefined layout must be neither generic nor custom, match the table channel by
    // channel, and throw for the index one past its end.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.layout.getName(), c.name);
        EXPECT_FALSE (c.layout.isGeneric());
        EXPECT_FALSE (c.layout.isCustom());
        ASSERT_EQ (c.layout.getNumChannels(), static_cast<int> (c.channels.size()));
        for (int i = 0; i < c.layout.getNumChannels(); ++i)
        {
            const auto& expected = c.channels[static_cast<size_t> (i)];
            EXPECT_EQ (c.layout.getChannelName (i), expected.name);
            EXPECT_EQ (c.layout.getChannelShortName (i), expected.shortName);
            EXPECT_EQ (c.layout.getChannelPosition (i), expected.position);
        }
        EXPECT_EQ (invalidArgumentText ([&] { c.layout.getChannelPosition (c.layout.getNumChannels()); }),
                   "Invalid argument(s) given: invalid channelIndex");
    }
    // The default layout is named "empty" in lower case, apart from the predefined "Empty"
    // surround layout, and is not generic despite having zero channels.
    EXPECT_EQ (MultiChannelLayout::getDefaultLayout().getName(), "empty");
    EXPECT_EQ (MultiChannelLayout::getDefaultLayout().getNumChannels(), 0);
    EXPECT_FALSE (MultiChannelLayout::getDefaultLayout().isGeneric());
}

TEST (SurroundChannelLayout, IndexChecksAndIdentity)
{
    const auto& stereo = SurroundChannelLayout::getStereoLayout();
    EXPECT_EQ (invalidArgumentText ([&] { stereo.getChannelName (2); }),
               "Invalid argument(s) given: invalid channelIndex");
    EXPECT_EQ (invalidArgumentText ([&] { stereo.getChannelShortName (-1); }),
               "Invalid argument(s) given: invalid channelIndex");
    EXPECT_EQ (stereo.getChannelShortName (1), "R");
    EXPECT_FALSE (SurroundChannelLayout::get51Layout().getChannelPosition (3).has_value());
    // Index 4 of 5.1 is Ls, because LFE at index 3 shifts the surround pair.
    EXPECT_EQ (SurroundChannelLayout::get51Layout().getChannelPosition (4).value().azimuth, -110.0f);

    // A copy is a separate object with the same content and stays non-custom, unlike a layout
    // built from explicit names and positions.
    const SurroundChannelLayout copy (stereo);
    EXPECT_NE (&copy, &stereo);
    EXPECT_EQ (copy.getName(), "Stereo");
    EXPECT_EQ (copy.getChannelPosition (0), stereo.getChannelPosition (0));
    EXPECT_FALSE (copy.isCustom());

    // Built from a name, name and short-name pairs, and one position per channel; assigning a copy
    // of stereo over it takes stereo's two channels.
    SurroundChannelLayout custom ("Host", {{"A", "a"}}, {optional<SurroundChannelLayout::Position>()});
    EXPECT_TRUE (custom.isCustom());
    custom = SurroundChannelLayout (copy);
    EXPECT_EQ (custom.getNumChannels(), 2);

    EXPECT_EQ (invalidArgumentText (
                   [] {
                       // One channel with zero positions is refused.
                       SurroundChannelLayout bad ("Bad", {{"A", "a"}}, {});
                   }),
               "Invalid argument(s) given: the number of positions must match the number of channels");
}
