/*
 * Tests the timeline, which follows one position source and records the span of times it has
 * reached, along with three position sources and the manager that registers them. A fake source
 * lets the test set the time directly, and each advance call pulls that time into the line. The
 * manager passes update, advance and reset calls to the registered positions and hands the active
 * one to the line as its source. The store and restore tests round-trip state through
 * juce::ValueTree and check the return codes, where 0 marks success and 1 marks nothing usable.
 */
#include "engine/TimeLine.h"
#include "engine/StateKeys.h"
#include "engine/TimeLinePosition.h"
#include "engine/TimeLinePositionManager.h"

#include <gtest/gtest.h>

using namespace Audio;

namespace
{
// Sample rate for most times in this file, so range (a, b) means samples a to b at 48 kHz.
constexpr double r = 48000.0;

// A source whose time the test sets directly.
struct FakePosition : AbstractTimeLinePosition
{
    // The value getTime reports, where nullopt stands for a source that currently has no time.
    std::optional<Time> time;
    // Counts reset calls so the test can check that the line passes its reset on to the source.
    int resets = 0;

    // Persistence is not tested through the fake, so both calls return 0 and leave the tree alone.
    int store (juce::ValueTree) override { return 0; }
    int restore (const juce::ValueTree&, juce::NotificationType) override { return 0; }
    std::optional<Time> getTime() const override { return time; }
    // These do nothing, so only the test's assignments to time change what the line reads.
    void advance (juce::int64) override {}
    void rewind (juce::int64) override {}
    void reset() override { ++resets; }
    void update (double, juce::Optional<juce::AudioPlayHead::PositionInfo>) override {}
};

TimeRange range (juce::int64 a, juce::int64 b, double rate = r)
{
    return {{a, rate}, {b, rate}};
}

// With nullopt the info carries no time in samples, which a host position treats as not started.
juce::Optional<juce::AudioPlayHead::PositionInfo> hostAt (std::optional<juce::int64> samples)
{
    juce::AudioPlayHead::PositionInfo info;
    if (samples)
        info.setTimeInSamples (*samples);
    return info;
}

// Stands for a call with no play head information at all.
const juce::Optional<juce::AudioPlayHead::PositionInfo> noHost{};
} // namespace

TEST (TimeLine, RangeGrowsWithThePositionAndRestartsOnRateChange)
{
    FakePosition source;
    TimeLine line;
    line.setTimePosition (&source);

    // Each step sets the source time, advances once, then checks the position and the range.
    struct Step
    {
        std::optional<Time> sourceTime;
        std::optional<Time> position;
        std::optional<TimeRange> range;
    };
    // Trace: 100 opens 100..100, 200 extends the end, 150 lies inside and changes nothing, and 50
    // extends the start. The rate change to 44100 opens a new range at 60. The lost time hides
    // both values, yet 90 then gives 60..90, so the range from before the gap is kept.
    const Step steps[] = {
        {Time (100, r), Time (100, r), range (100, 100)},
        {Time (200, r), Time (200, r), range (100, 200)},
        {Time (150, r), Time (150, r), range (100, 200)},
        {Time (50, r), Time (50, r), range (50, 200)},
        {Time (60, 44100), Time (60, 44100), range (60, 60, 44100)}, // another rate restarts
        {std::nullopt, std::nullopt, std::nullopt},                  // a lost source time unsets both
        {Time (90, 44100), Time (90, 44100), range (60, 90, 44100)}, // and the range continues
    };
    for (const auto& s : steps)
    {
        // The time is assigned before advance because the line reads its source only in advance.
        source.time = s.sourceTime;
        line.advance();
        EXPECT_EQ (line.getPosition(), s.position);
        EXPECT_EQ (line.getRange(), s.range);
    }

    // The same source again changes nothing; another one unsets both until the next advance.
    line.setTimePosition (&source);
    // Setting the pointer it already holds keeps the range.
    EXPECT_EQ (line.getRange(), range (60, 90, 44100));
    FakePosition other;
    other.time = Time (1000, r);
    // A different source clears position and range at once, and its time appears only after the
    // next advance.
    line.setTimePosition (&other);
    EXPECT_FALSE (line.getPosition().has_value());
    EXPECT_FALSE (line.getRange().has_value());
    line.advance();
    EXPECT_EQ (line.getRange(), range (1000, 1000));

    // reset (true) calls the source's reset once and clears the snapshot position. The next
    // advance then opens a fresh range at 5000 instead of extending 1000..1000.
    line.reset (true);
    EXPECT_EQ (other.resets, 1);
    EXPECT_FALSE (line.getSnapshot().position.has_value());
    other.time = Time (5000, r);
    line.advance();
    EXPECT_EQ (line.getRange(), range (5000, 5000));

    // With no source, advance leaves the position unset.
    line.setTimePosition (nullptr);
    line.advance();
    EXPECT_FALSE (line.getPosition().has_value());
}

TEST (TimeLine, StoreAndRestore)
{
    FakePosition source;
    TimeLine line;
    line.setTimePosition (&source);
    juce::ValueTree tree ("TimeLine");
    // With no position yet, store returns 1 and writes no properties.
    EXPECT_EQ (line.store (tree), 1);
    EXPECT_EQ (tree.getNumProperties(), 0);

    source.time = Time (100, r);
    line.advance();
    source.time = Time (300, r);
    line.advance();
    // After positions 100 and 300 there is a range of 100..300 to store, so store succeeds with 0.
    EXPECT_EQ (line.store (tree), 0);

    TimeLine restored;
    juce::ValueTree onlyPosition ("TimeLine");
    // A tree holding only the position is rejected with 1 and sets nothing, so the position alone
    // is not enough to restore.
    onlyPosition.setProperty ("position", tree["position"], nullptr);
    EXPECT_EQ (restored.restore (onlyPosition, juce::dontSendNotification), 1);
    EXPECT_FALSE (restored.getPosition().has_value());

    EXPECT_EQ (restored.restore (tree, juce::dontSendNotification), 0);
    EXPECT_EQ (restored.getPosition(), Time (300, r));
    EXPECT_EQ (restored.getRange(), range (100, 300));

    // A restored range continues rather than restarting.
    restored.setTimePosition (nullptr);
    // Restoring without a source still brings back the range, and advance with no source leaves it
    // alone.
    EXPECT_EQ (restored.restore (tree, juce::dontSendNotification), 0);
    restored.advance(); // no source: nothing changes
    EXPECT_EQ (restored.getRange(), range (100, 300));
}

TEST (HostTimePosition, FollowsTheHostBeyondOneSample)
{
    HostTimePosition host;
    EXPECT_FALSE (host.getTime().has_value());
    // Neither an info without time in samples nor missing info starts the position.
    host.update (r, hostAt (std::nullopt)); // no time in samples: not started
    host.update (r, noHost);
    EXPECT_FALSE (host.getTime().has_value());

    // The first usable report starts the position at the host's time.
    host.update (r, hostAt (1000));
    EXPECT_EQ (host.getTime(), Time (1000, r));
    // Advance adds the processed samples locally without waiting for the host.
    host.advance (512);
    EXPECT_EQ (host.getTime(), Time (1512, r));

    struct Case
    {
        juce::int64 report;
        juce::int64 expected;
    };
    // A report within one sample of the local time, such as 1511 or 1513 against 1512, is ignored.
    // At 1514 the report is two away and the position jumps to it, after which 1515 is within one
    // and kept. Reports of 0 and 5000 also jump.
    const Case cases[] = {{1513, 1512}, {1511, 1512}, {1514, 1514}, {1515, 1514}, {0, 0}, {5000, 5000}};
    for (const auto& c : cases)
    {
        host.update (r, hostAt (c.report));
        EXPECT_EQ (host.getTime(), Time (c.expected, r)) << c.report;
    }

    host.update (r, hostAt (std::nullopt)); // a host without a time neither starts nor corrects
    EXPECT_EQ (host.getTime(), Time (5000, r));
    // Rewind subtracts the samples from the local time.
    host.rewind (1000);
    EXPECT_EQ (host.getTime(), Time (4000, r));
    // Reset returns to not started, so the next report starts the position again.
    host.reset();
    EXPECT_FALSE (host.getTime().has_value());
}

TEST (HostTimePosition, ConvertsToANewRateAndRestartsFromAnUnusableOne)
{
    HostTimePosition host;
    // One second at 44.1 kHz; the later 48 kHz update with no host converts it to 48000 samples.
    host.update (44100, hostAt (44100));
    host.update (r, noHost);
    EXPECT_EQ (host.getTime(), Time (48000, r));
    host.update (r, hostAt (48001)); // within one sample of the converted position
    EXPECT_EQ (host.getTime(), Time (48000, r));

    // Started before the rate was known, it restarts from the host's report instead of dividing by 0.
    HostTimePosition early;
    early.update (0.0, hostAt (700));
    early.update (r, hostAt (900));
    // The time is the host's 900, not 700 carried over from the rate-0 start.
    EXPECT_EQ (early.getTime(), Time (900, r));
}

TEST (SystemTimePosition, StartsAtTheLocalTimeOfDay)
{
    // A local noon in milliseconds; the final true asks juce::Time for local time.
    const auto noon = juce::Time (2024, 2, 15, 12, 0, 0, 0, true).toMilliseconds();
    juce::int64 now = noon;
    // Only now is replaced, reading the test's variable, so the test steers the clock.
    SystemTimePosition::WallClock clock;
    clock.now = [&now] { return now; };
    SystemTimePosition position (clock); // the system's own local midnight

    EXPECT_FALSE (position.getTime().has_value());
    // Advance before the first update has no time to move, so it is dropped.
    position.advance (100); // nothing to advance yet
    position.update (r, noHost);
    // Twelve hours after midnight in samples: 12 × 3600 × 48000.
    const juce::int64 twelveHours = 12LL * 3600 * 48000;
    EXPECT_EQ (position.getTime(), Time (twelveHours, r));

    now += 5000; // read once only: the time runs with the advanced samples
    position.advance (480);
    position.update (r, noHost);
    EXPECT_EQ (position.getTime(), Time (twelveHours + 480, r));

    // Moving to 96 kHz converts the count, doubling twelveHours + 480.
    position.update (96000, noHost);
    EXPECT_EQ (position.getTime(), Time (2 * (twelveHours + 480), 96000));
    // 960 samples at 96 kHz undo the 480 added at 48 kHz.
    position.rewind (960);
    EXPECT_EQ (position.getTime(), Time (2 * twelveHours, 96000));

    // After reset the next update reads the clock again, now 5000 ms later: 5 × 48000 = 240000
    // samples past noon.
    position.reset();
    EXPECT_FALSE (position.getTime().has_value());
    position.update (r, noHost);
    EXPECT_EQ (position.getTime(), Time (twelveHours + 240000, r)); // 12:00:05.000

    // Rounded to the nearest sample: 0.5 ms at 1 kHz is half a sample and goes away from zero.
    SystemTimePosition::WallClock fixed;
    fixed.now = [] { return juce::int64 (1); };
    fixed.localMidnight = [] (juce::int64) { return juce::int64 (0); };
    SystemTimePosition halfway (fixed);
    // At 500 Hz one millisecond is half a sample, which rounds away from zero to 1.
    halfway.update (500.0, noHost);
    EXPECT_EQ (halfway.getTime(), Time (1, 500.0));
}

TEST (SystemTimePosition, StoreAndRestore)
{
    SystemTimePosition::WallClock fixed;
    fixed.now = [] { return juce::int64 (2000); };
    fixed.localMidnight = [] (juce::int64) { return juce::int64 (0); };
    SystemTimePosition a (fixed);
    juce::ValueTree tree ("systemTime");
    // Before the first update there is no time to write, yet store still returns 0.
    EXPECT_EQ (a.store (tree), 0);
    EXPECT_EQ (tree.getNumProperties(), 0);
    // 2000 ms at 48 kHz is 96000 samples, plus the 10 advanced, gives the 96010 restored below.
    a.update (r, noHost);
    a.advance (10);
    EXPECT_EQ (a.store (tree), 0);

    SystemTimePosition b (fixed);
    EXPECT_EQ (b.restore (tree, juce::dontSendNotification), 0);
    EXPECT_EQ (b.getTime(), Time (96010, r));
    // A tree without the stored value returns 0 and clears the time.
    EXPECT_EQ (b.restore (juce::ValueTree ("empty"), juce::dontSendNotification), 0);
    EXPECT_FALSE (b.getTime().has_value());
}

TEST (ProcessedSamplesTimePosition, CountsWithoutConverting)
{
    ProcessedSamplesTimePosition p;
    // The counter starts at zero samples with rate 0.
    EXPECT_EQ (p.getTime(), Time (0, 0.0));
    p.update (44100, noHost);
    p.advance (44100);
    // The rate change does not convert, so 44100 samples stay 44100 at 48 kHz.
    p.update (r, noHost);
    EXPECT_EQ (p.getTime(), Time (44100, r));
    p.rewind (100);
    EXPECT_EQ (p.getTime(), Time (44000, r));

    juce::ValueTree tree ("processedSampleCounter");
    EXPECT_EQ (p.store (tree), 0);
    // Reset zeroes the count but keeps the current rate.
    p.reset();
    EXPECT_EQ (p.getTime(), Time (0, r));
    EXPECT_EQ (p.restore (tree, juce::dontSendNotification), 0);
    EXPECT_EQ (p.getTime(), Time (44000, r));
    // An invalid tree also returns 0 and zeroes the count.
    EXPECT_EQ (p.restore (juce::ValueTree(), juce::dontSendNotification), 0);
    EXPECT_EQ (p.getTime(), Time (0, r));
}

TEST (TimeLinePositionManager, RegistersUpdatesAndDrivesTheTimeLine)
{
    using namespace StateKeys::TimeBases;
    TimeLine line;
    // The manager holds the line by reference and sets its source.
    TimeLinePositionManager manager (line);
    manager.addPosition (hostTime(), std::make_unique<HostTimePosition>());
    manager.addPosition (processedSampleCounter(), std::make_unique<ProcessedSamplesTimePosition>());
    manager.addPosition (systemTime(), std::make_unique<SystemTimePosition>());

    // The first position becomes active without becoming the source.
    EXPECT_EQ (manager.getActivePositionIdentifier(), hostTime());
    EXPECT_EQ (line.getTimePosition(), nullptr);

    // Only setActivePosition points the line at a registered position.
    manager.setActivePosition (processedSampleCounter());
    EXPECT_EQ (line.getTimePosition(), manager.getPosition (processedSampleCounter()));

    manager.update (r, hostAt (1000));
    // The counter has processed nothing yet, while the host position takes 1000.
    EXPECT_EQ (line.getPosition(), Time (0, r));
    manager.advanceAll (512);
    // The report 1512 matches the host's 1000 + 512, so no jump. The line shows 512 and range
    // 0..512, so manager.update also advances the line.
    manager.update (r, hostAt (1512));
    EXPECT_EQ (line.getPosition(), Time (512, r));
    EXPECT_EQ (line.getRange(), range (0, 512));
    EXPECT_EQ (manager.getPosition (hostTime())->getTime(), Time (1512, r));

    // Host time becomes unset while the counter drops to 0 and keeps 48 kHz.
    manager.resetAll();
    EXPECT_FALSE (manager.getPosition (hostTime())->getTime().has_value());
    EXPECT_EQ (manager.getPosition (processedSampleCounter())->getTime(), Time (0, r));

    // An unregistered identifier is still recorded, but the line gets no source and keeps no
    // position.
    manager.setActivePosition (juce::Identifier ("unknown"));
    EXPECT_EQ (line.getTimePosition(), nullptr);
    manager.update (r, hostAt (0));
    EXPECT_FALSE (line.getPosition().has_value());
    EXPECT_EQ (manager.getActivePositionIdentifier(), juce::Identifier ("unknown"));
}

TEST (TimeLinePositionManager, StoreAndRestore)
{
    using namespace StateKeys::TimeBases;
    TimeLine line;
    TimeLinePositionManager manager (line);
    manager.addPosition (hostTime(), std::make_unique<HostTimePosition>());
    manager.addPosition (processedSampleCounter(), std::make_unique<ProcessedSamplesTimePosition>());
    manager.setActivePosition (processedSampleCounter());
    manager.update (r, hostAt (777));
    // The host position reaches 777 + 23 = 800 and the counter 23.
    manager.advanceAll (23);

    juce::ValueTree tree ("Positions");
    // The tree gets the active identifier as a property and one child per registered position.
    EXPECT_EQ (manager.store (tree), 0);
    EXPECT_EQ (tree["activePositionIdentifier"].toString(), "processedSampleCounter");
    EXPECT_EQ (tree.getNumChildren(), 2);

    TimeLine otherLine;
    TimeLinePositionManager other (otherLine);
    other.addPosition (hostTime(), std::make_unique<HostTimePosition>());
    other.addPosition (processedSampleCounter(), std::make_unique<ProcessedSamplesTimePosition>());
    // Restore sets the identifier, while the host time comes back at 48 kHz and the counter at
    // rate 0.
    EXPECT_EQ (other.restore (tree, juce::dontSendNotification), 0);
    EXPECT_EQ (other.getActivePositionIdentifier(), processedSampleCounter());
    EXPECT_EQ (otherLine.getTimePosition(), nullptr); // the source is switched by setActivePosition only
    EXPECT_EQ (other.getPosition (hostTime())->getTime(), Time (800, r));
    EXPECT_EQ (other.getPosition (processedSampleCounter())->getTime(), Time (23, 0.0));

    // An empty identifier text is ignored rather than becoming an identifier.
    juce::ValueTree broken ("Positions");
    broken.setProperty ("activePositionIdentifier", "", nullptr);
    // Still returns 0 and keeps the previous identifier.
    EXPECT_EQ (other.restore (broken, juce::dontSendNotification), 0);
    EXPECT_EQ (other.getActivePositionIdentifier(), processedSampleCounter());
}
