/*
 * Checks that a value written by one thread is never seen half-written by threads reading it at
 * the same time. Each test passes `hammer` a writer that stores only values keeping some rule, and
 * a check that tests that rule on every read. A reading that breaks the rule can only come from a
 * torn value. The three cases cover multi-word times and ranges in RealtimeParameters, the
 * position and range pair a TimeLine publishes from a SteppingPosition, and per-channel lists
 * rebuilt while readers still hold an earlier list.
 */
#include "engine/RealtimeParameters.h"
#include "engine/TimeLine.h"
#include "engine/TimeLinePosition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Audio;

namespace
{
// Time is marked as not being a single atomic store, so the first test covers the several-word
// path; float is the single-store case for contrast.
static_assert (!PublishedValue<Time>::isSingleAtomic, "a time spans several words");
static_assert (PublishedValue<float>::isSingleAtomic, "a float is one store");

// Runs one writer and three readers over the same value until the writer has written `writes` times.
// Each reader checks every value it sees; a torn value breaks the check.
template <typename Write, typename Check> int hammer (int writes, Write write, Check check)
{
    // Readers spin until this is set, so a reader may run few checks, or none, if the writes
    // finish quickly; a result of 0 means no torn value was seen, not that a given number of reads
    // took place.
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    // The readers start before the first write, so they also check the values present before any
    // write.
    for (int r = 0; r < 3; ++r)
        readers.emplace_back (
            [&]
            {
                while (!done.load())
                    if (!check())
                        failures.fetch_add (1);
            });
    // Writes count from 1, so the values the readers check start at 1.
    for (int i = 1; i <= writes; ++i)
        write (i);
    done.store (true);
    for (auto& t : readers)
        t.join();
    // Sum of failed checks over all three readers.
    return failures.load();
}

// A source whose time moves on in steps of 512 samples and switches rate every 64 steps.
struct SteppingPosition : AbstractTimeLinePosition
{
    // Written directly by the writer lambda, which then calls line.advance() on the same thread;
    // the reader threads only see it through the TimeLine's snapshot.
    Time time{0, 48000.0};
    // Only getTime matters to the test; every other override does nothing.
    int store (juce::ValueTree) override { return 0; }
    int restore (const juce::ValueTree&, juce::NotificationType) override { return 0; }
    std::optional<Time> getTime() const override { return time; }
    void advance (juce::int64) override {}
    void rewind (juce::int64) override {}
    void reset() override {}
    void update (double, juce::Optional<juce::AudioPlayHead::PositionInfo>) override {}
};
} // namespace

TEST (PublishedValue, ReadersNeverSeeAHalfWrittenValue)
{
    RealtimeParameters values (48000.0);
    // Makes the starting value already satisfy rate == samples + 0.5 (0 + 0.5), so reads made
    // before the first write pass.
    values.hostTime.set ({0, 0.5});

    // Every written time has rate == samples + 0.5 and every range runs from -n to n at one rate.
    EXPECT_EQ (hammer (
                   200000,
                   [&] (int i)
                   {
                       values.hostTime.set ({i, i + 0.5});
                       // For i = 5 this stores -5..5, both ends at rate 5.0. The check accepts end
                       // samples 0 so that the default range present before the first write
                       // passes.
                       values.hostTimeRange.set ({{-i, double (i)}, {i, double (i)}});
                       // Multiples of 0.25 are exact in a double, so a whole value always
                       // satisfies floor(seconds * 4) / 4 == seconds. A mix of two writes would
                       // fail only if it produced some other number.
                       values.totalAggregatedTimeInSeconds.set (i * 0.25);
                   },
                   [&]
                   {
                       const Time t = values.hostTime.get();
                       const TimeRange range = values.hostTimeRange.get();
                       const double seconds = values.totalAggregatedTimeInSeconds.get();
                       return t.sampleRate == double (t.samples) + 0.5 &&
                              range.getStart().samples == -range.getEnd().samples &&
                              range.getStart().sampleRate == range.getEnd().sampleRate &&
                              (range.getEnd().samples == 0 ||
                               range.getEnd().sampleRate == double (range.getEnd().samples)) &&
                              seconds == std::floor (seconds * 4.0) / 4.0;
                   }),
               0);
}

TEST (PublishedValue, TimeLinePositionAndRangeAreReadAsOnePair)
{
    SteppingPosition source;
    TimeLine line;
    line.setTimePosition (&source);

    EXPECT_EQ (hammer (
                   100000,
                   [&] (int i)
                   {
                       // i from 1 to 63 gives 48000 Hz, 64 to 127 gives 44100 Hz, and so on. A
                       // rate change inside a pair would show up as a range that doesn't contain
                       // its position.
                       const double rate = (i / 64) % 2 == 0 ? 48000.0 : 44100.0;
                       source.time = Time (juce::int64 (i) * 512, rate);
                       line.advance();
                   },
                   [&]
                   {
                       // Position and range must come from one snapshot. Either both are missing,
                       // or the range ends exactly at a position that is a multiple of 512.
                       const auto s = line.getSnapshot();
                       if (!s.position.has_value())
                           return !s.range.has_value();
                       return s.range.has_value() && s.range->contains (*s.position) &&
                              s.range->getEnd() == *s.position && s.position->samples % 512 == 0;
                   }),
               0);
}

TEST (PublishedValue, ChannelListsCanBeRebuiltWhileReadersHoldThem)
{
    RealtimeParameters values;
    // Builds the lists before the readers start, so the first get() already returns a list.
    values.buildChannelLists (2);
    EXPECT_EQ (hammer (
                   2000,
                   [&] (int i)
                   {
                       // The channel count cycles through 2 to 8 and then 1, so readers see lists
                       // grow and shrink.
                       values.buildChannelLists (1 + i % 8);
                       // Only values of zero or below are written, so a positive reading would be
                       // a value that was never stored.
                       for (auto& p : *values.maxTruePeaks.get())
                           p.set (-float (i % 100));
                   },
                   [&]
                   {
                       // Keeps one snapshot for the whole loop. Entry c must still carry its own
                       // "[c]" name even if a rebuild happened in the meantime.
                       const auto snapshot = values.maxTruePeaks.get();
                       for (std::size_t c = 0; c < snapshot->size(); ++c)
                       {
                           const auto& p = (*snapshot)[c];
                           if (p.get() > 0.0f ||
                               !p.identifier.getLongestName().endsWith ("[" + juce::String (c) + "]"))
                               return false;
                       }
                       return true;
                   }),
               0);
}
