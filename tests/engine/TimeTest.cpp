/*
 * Tests Time, a sample count paired with a sample rate, and TimeRange, a span between two Times
 * with inclusive ends. Conversions and scaling round to the nearest sample, with halves going away
 * from zero. Arithmetic combines raw sample counts and keeps the left rate, and ordering looks at
 * samples only, while equality needs equal rates. The juce::var forms round-trip and give default
 * values for malformed input.
 */
#include "engine/Time.h"

#include <gtest/gtest.h>

using Audio::Time;
using Audio::TimeRange;

namespace
{
constexpr double r = 48000.0;

// Builds a Time at 48 kHz unless a rate is given.
Time t (juce::int64 samples, double rate = r)
{
    return {samples, rate};
}
TimeRange range (juce::int64 a, juce::int64 b, double rate = r)
{
    return {t (a, rate), t (b, rate)};
}

// Wraps items in a var array to build well-formed and malformed stored forms.
juce::var array (std::initializer_list<juce::var> items)
{
    return juce::var (juce::Array<juce::var> (items));
}
} // namespace

TEST (Time, ConversionsRoundToNearestWithHalvesAwayFromZero)
{
    struct Case
    {
        Time in;
        double newRate;
        Time expected;
    };
    // 441 samples at 44.1 kHz are 10 ms, which is 480 at 48 kHz. One sample at 3 Hz gives 0.667 at
    // 2 Hz, which rounds to 1.
    const Case cases[] = {
        {t (441, 44100), 48000, t (480, 48000)},
        {t (1, 3), 2, t (1, 2)},   // 0.666... gives 1
        {t (1, 4), 2, t (1, 2)},   // 0.5 goes away from zero
        {t (-1, 4), 2, t (-1, 2)}, // -0.5 goes away from zero too
        {t (44100, 44100), 48000, t (48000, 48000)},
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.in.toRate (c.newRate), c.expected) << c.in.samples << "@" << c.in.sampleRate;

    // 1.5 × 44100 = 66150.
    EXPECT_EQ (Time::fromSeconds (1.5, 44100), t (66150, 44100));
    EXPECT_EQ (t (0, 1000).atSeconds (0.0025), t (3, 1000)); // 2.5 rounds away from zero
    // 0.0015 s at 1 kHz is 1.5 samples, which rounds to 2, so adding gives 12 and subtracting
    // gives 8.
    EXPECT_EQ (t (10, 1000).plusSeconds (0.0015), t (12, 1000));
    Time added = t (10, 1000);
    added.addSeconds (-0.0015);
    EXPECT_EQ (added, t (8, 1000));
    EXPECT_DOUBLE_EQ (t (24000).inSeconds(), 0.5);
    EXPECT_EQ (t (7).withSamples (9), t (9));
    // A Time built from a rate alone holds 0 samples.
    EXPECT_EQ (Time (44100.0), t (0, 44100));
}

TEST (Time, ArithmeticKeepsTheLeftRate)
{
    // Sample counts combine without conversion: 10 + 5 is 15 at the left's 48 kHz.
    EXPECT_EQ (t (10, 48000) + t (5, 44100), t (15, 48000));
    EXPECT_EQ (t (10, 48000) - t (5, 44100), t (5, 48000));
    Time a = t (10);
    // The rates of 1 and 2 are ignored, so 10 + 3 − 1 = 12.
    a += t (3, 1);
    a -= t (1, 2);
    EXPECT_EQ (a, t (12));
    EXPECT_EQ (-t (10), t (-10));
    // 2.5 rounds to 3 and −2.5 to −3.
    EXPECT_EQ (t (5) * 0.5, t (3));
    EXPECT_EQ (t (-5) * 0.5, t (-3));
    EXPECT_EQ (t (10) / 4.0, t (3)); // 2.5 away from zero
}

TEST (Time, ComparisonsLookAtSamplesAndTiesNeedEqualRates)
{
    // Equal samples at different rates are neither ordered nor equal, so every operator but != is
    // false.
    const Time a = t (10, 48000), b = t (10, 44100);
    EXPECT_FALSE (a < b);
    EXPECT_FALSE (a > b);
    EXPECT_FALSE (a <= b);
    EXPECT_FALSE (a >= b);
    EXPECT_FALSE (a == b);
    EXPECT_TRUE (a != b);

    // With different sample counts the order follows samples whatever the rates.
    EXPECT_TRUE (t (9, 44100) < a);
    EXPECT_TRUE (t (9, 44100) <= a);
    EXPECT_TRUE (a <= t (10));
    EXPECT_TRUE (a >= t (10));
    EXPECT_TRUE (t (11, 1) > a);
}

TEST (Time, ValidityAndDefinedResultsForZeroRates)
{
    EXPECT_FALSE (Time().isValid());
    // A rate of 0.5 counts as invalid, while 1 is valid.
    EXPECT_FALSE (t (5, 0.5).isValid());
    EXPECT_TRUE (t (5, 1).isValid());
    EXPECT_TRUE (t (1, 48000).hasSameRate (t (2, 48000)));

    // Division by a zero rate is the caller's mistake, but gives a defined count, never garbage.
    EXPECT_EQ (t (0, 0).toRate (48000).samples, 0);
    // Nonzero samples over a zero rate saturate to the int64 limit of their sign, and zero gives
    // 0.
    EXPECT_EQ (t (10, 0).toRate (48000).samples, std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (t (-10, 0).toRate (48000).samples, std::numeric_limits<juce::int64>::min());
}

TEST (TimeRange, ConstructionNormalisesBySampleCount)
{
    // The ends are swapped so the start holds the lower sample count, and each end keeps its own
    // rate.
    EXPECT_EQ (range (100, 50), range (50, 100));
    const TimeRange mixed (t (100, 48000), t (50, 44100));
    EXPECT_EQ (mixed.getStart(), t (50, 44100));
    EXPECT_EQ (mixed.getEnd(), t (100, 48000));

    // A range from a rate alone is empty at 0.
    EXPECT_EQ (TimeRange (r), range (0, 0));
    EXPECT_EQ (TimeRange::fromLength (t (100)), range (0, 100));
    // A negative length puts the start below zero.
    EXPECT_EQ (TimeRange::fromLength (t (-100)), range (-100, 0));
    // The seconds given in either order become 1000..2000 at 1 kHz.
    EXPECT_EQ (TimeRange::fromSeconds (2.0, 1.0, 1000), range (1000, 2000, 1000));
    // Starts at 1.0 s with the given length, and −2.0 s gives 1000..−1000, normalised.
    EXPECT_EQ (range (0, 0, 1000).fromSecondsAndLength (1.0, 0.5), range (1000, 1500, 1000));
    EXPECT_EQ (range (0, 0, 1000).fromSecondsAndLength (1.0, -2.0), range (-1000, 1000, 1000));
}

TEST (TimeRange, QueriesAndInclusiveEnds)
{
    const auto a = range (100, 200);
    EXPECT_EQ (a.getLength(), t (100));
    EXPECT_FALSE (a.isEmpty());
    EXPECT_TRUE (range (5, 5).isEmpty());
    EXPECT_TRUE (a.isValid());
    EXPECT_FALSE (TimeRange().isValid());

    // Both ends are included, but the time must share the range's rate.
    EXPECT_TRUE (a.contains (t (100)));
    EXPECT_TRUE (a.contains (t (200)));
    EXPECT_FALSE (a.contains (t (201)));
    EXPECT_FALSE (a.contains (t (200, 44100))); // equal samples but another rate

    EXPECT_TRUE (a.intersects (range (200, 300))); // touching
    EXPECT_TRUE (a.intersects (range (0, 100)));
    EXPECT_TRUE (a.intersects (range (0, 300))); // encloses
    EXPECT_TRUE (a.intersects (range (120, 130)));
    EXPECT_FALSE (a.intersects (range (201, 300)));

    // Compatibility needs a valid time or range at the same rate.
    EXPECT_TRUE (a.isCompatibleWith (t (0)));
    EXPECT_FALSE (a.isCompatibleWith (t (0, 44100)));
    EXPECT_FALSE (a.isCompatibleWith (t (0, 0.5)));
    EXPECT_FALSE (TimeRange().isCompatibleWith (t (0, 0)));
    EXPECT_TRUE (a.isCompatibleWith (range (0, 1)));
    EXPECT_FALSE (a.isCompatibleWith (range (0, 1, 44100)));

    // (150 − 100) / 100 = 0.5; for the range, (125 − 100) / 100 = 0.25 and (300 − 100) / 100 =
    // 2.0.
    EXPECT_DOUBLE_EQ (a.getProportionOf (t (150)), 0.5);
    EXPECT_EQ (a.getProportionsOf (range (125, 300)), std::make_pair (0.25, 2.0));
    // 100 + 0.125 × 100 = 112.5, which rounds to 113.
    EXPECT_EQ (a.getTimeAtProportion (0.125), t (113)); // 12.5 away from zero
    // The comparison is strict on length, so 100 is not shorter than 100.
    EXPECT_TRUE (a.isShorterThan (range (0, 101)));
    EXPECT_FALSE (a.isShorterThan (range (0, 100)));
}

TEST (TimeRange, DerivedRanges)
{
    EXPECT_EQ (range (0, 1000).getSubRange (0.25, 0.75), range (250, 750));
    // Keeps the length of 100 around the new centre.
    EXPECT_EQ (range (0, 100).withCentre (t (500)), range (450, 550));
    EXPECT_EQ (range (10, 20) * 2.0, range (20, 40));
    // A negative factor flips the ends, which normalisation then swaps.
    EXPECT_EQ (range (10, 20) * -1.0, range (-20, -10));
    EXPECT_EQ (range (10, 20) + t (5), range (15, 25));
    EXPECT_EQ (range (10, 20) - t (5), range (5, 15));
    EXPECT_EQ (range (10, 20).expanded (t (5), t (1)), range (5, 21));
    EXPECT_EQ (range (10, 20).expanded (t (3)), range (7, 23));
    // 10 + 7 = 17 and 20 − 7 = 13, so the range becomes 13..17.
    EXPECT_EQ (range (10, 20).expanded (t (-7)).getStart(), t (13)); // shrinking past itself swaps the ends
    EXPECT_EQ (range (441, 882, 44100).toRate (48000), range (480, 960, 48000));
    // withStart and withEnd keep the length of 10.
    EXPECT_EQ (range (10, 20).withStart (t (100)), range (100, 110));
    EXPECT_EQ (range (10, 20).withEnd (t (100)), range (90, 100));

    auto moved = range (10, 20);
    moved.moveStartTo (t (0));
    EXPECT_EQ (moved, range (0, 10));
    moved.moveEndTo (t (50));
    EXPECT_EQ (moved, range (40, 50));

    struct InPlace
    {
        TimeRange before;
        void (TimeRange::*op) (const Time&);
        Time argument;
        TimeRange after;
    };
    // Extending the end below the start, or moving the start past the end, collapses the range
    // onto the argument.
    const InPlace cases[] = {
        {range (10, 20), &TimeRange::extendEndTo, t (30), range (10, 30)},
        {range (10, 20), &TimeRange::extendEndTo, t (15), range (10, 15)},
        {range (10, 20), &TimeRange::extendEndTo, t (5), range (5, 5)},
        {range (10, 20), &TimeRange::setStartKeepingEnd, t (15), range (15, 20)},
        {range (10, 20), &TimeRange::setStartKeepingEnd, t (25), range (25, 25)},
        {range (10, 20), &TimeRange::setStartKeepingEnd, t (0), range (0, 20)},
    };
    for (const auto& c : cases)
    {
        auto x = c.before;
        (x.*c.op) (c.argument);
        EXPECT_EQ (x, c.after) << c.argument.samples;
    }
}

TEST (TimeValueForms, RoundTripAndMalformedInput)
{
    using TimeForm = juce::VariantConverter<Time>;
    // Stored as an array of an int64 sample count and a double rate; the large count checks that
    // int64 survives.
    const auto stored = TimeForm::toVar (t (123456789012LL, 44100));
    ASSERT_TRUE (stored.isArray());
    EXPECT_TRUE (stored[0].isInt64());
    EXPECT_TRUE (stored[1].isDouble());
    EXPECT_EQ (TimeForm::fromVar (stored), t (123456789012LL, 44100));

    struct Case
    {
        juce::var in;
        Time expected;
    };
    // A wrong item count, a string or a void var give the default Time.
    const Case times[] = {
        {array ({1, 2, 3}), Time()}, {juce::var ("12"), Time()},     {juce::var(), Time()},
        {array ({5}), Time()},       {array ({5, 0.5}), t (5, 0.5)}, // not checked: an invalid time
    };
    for (const auto& c : times)
        EXPECT_EQ (TimeForm::fromVar (c.in), c.expected) << c.in.toString();

    const auto a = range (50, 100, 44100);
    // The static forms and the VariantConverter agree.
    EXPECT_EQ (TimeRange::fromVar (TimeRange::toVar (a)), a);
    EXPECT_EQ (juce::VariantConverter<TimeRange>::fromVar (juce::VariantConverter<TimeRange>::toVar (a)), a);

    struct RangeCase
    {
        juce::var in;
        TimeRange expected;
    };
    // Reversed ends are normalised, while an end with rate 0, a wrong number of ends or a
    // non-array give the default range.
    const RangeCase ranges[] = {
        {array ({array ({100, 48000}), array ({50, 48000})}), range (50, 100)},
        {array ({array ({5, 48000}), array ({1, 0})}), TimeRange()},
        {array ({array ({5, 48000})}), TimeRange()},
        {array ({array ({5, 48000}), array ({1, 48000}), array ({1, 48000})}), TimeRange()},
        {juce::var ("range"), TimeRange()},
    };
    for (const auto& c : ranges)
        EXPECT_EQ (TimeRange::fromVar (c.in), c.expected) << juce::JSON::toString (c.in);
}
