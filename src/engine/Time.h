/*
 * Keeps audio positions and durations as whole sample counts tagged with their rate, and converts
 * between seconds and samples through one rounding helper that turns NaN and out-of-range results
 * into defined counts. Time does the arithmetic; TimeRange holds two Times whose counts it keeps
 * in order, and derives lengths, proportions and moved or resized ranges from them. Rates are
 * compared but never reconciled: most operations take the counts as they stand and keep one
 * operand's rate. The var converters at the end give both types a nested-array stored form, and
 * reading a range back refuses any end whose rate is below 1.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace Audio
{

// Nearest integer, halves away from zero. NaN gives 0 and values beyond the 64-bit range saturate,
// so a division by a zero rate yields a defined (if meaningless) sample count instead of an
// implementation-defined one.
inline juce::int64 roundToSamples (double x) noexcept
{
    // NaN must be tested first: every comparison with NaN is false, so it would pass both range
    // tests below and reach llround.
    if (std::isnan (x))
        return 0;
    // This literal is not exactly representable and becomes 2^63 as a double, so the test catches
    // every value that llround could not fit into 64 bits.
    if (x >= 9223372036854775807.0)
        return std::numeric_limits<juce::int64>::max();
    if (x <= -9223372036854775808.0)
        return std::numeric_limits<juce::int64>::min();
    return static_cast<juce::int64> (std::llround (x));
}

// A sample position (or duration) together with the rate at which it counts.
struct Time
{
    juce::int64 samples = 0;
    // The default rate of 0 makes the time invalid, and any conversion through seconds then
    // divides by zero.
    double sampleRate = 0.0;

    constexpr Time() noexcept = default;
    constexpr Time (juce::int64 numSamples, double rate) noexcept : samples (numSamples), sampleRate (rate) {}
    explicit constexpr Time (double rate) noexcept : samples (0), sampleRate (rate) {}

    static Time fromSeconds (double seconds, double rate) noexcept
    {
        return {roundToSamples (rate * seconds), rate};
    }

    // 48000 samples at 48000 give 1.0; with a zero rate the result is infinity, or NaN for zero
    // samples.
    double inSeconds() const noexcept { return static_cast<double> (samples) / sampleRate; }

    Time toRate (double newRate) const noexcept
    {
        // Goes through seconds: 44100 samples at 44100 become 48000 samples at 48000.
        return {roundToSamples (newRate * (static_cast<double> (samples) / sampleRate)), newRate};
    }

    Time atSeconds (double seconds) const noexcept
    {
        // The new count comes from the seconds alone; only the rate of this time is kept.
        return {roundToSamples (seconds * sampleRate), sampleRate};
    }
    Time withSamples (juce::int64 n) const noexcept { return {n, sampleRate}; }

    Time plusSeconds (double seconds) const noexcept
    {
        return {samples + roundToSamples (seconds * sampleRate), sampleRate};
    }

    // Each offset is rounded on its own, so small steps are lost: adding 0.00001 s at 48000 (0.48
    // samples) ten times leaves the count unchanged.
    void addSeconds (double seconds) noexcept { samples += roundToSamples (seconds * sampleRate); }

    // Any rate below one sample per second, including the default 0, is invalid.
    bool isValid() const noexcept { return sampleRate >= 1.0; }
    bool hasSameRate (const Time& other) const noexcept { return sampleRate == other.sampleRate; }

    // Arithmetic never converts rates: the result keeps the left operand's rate.
    Time operator+ (const Time& other) const noexcept { return {samples + other.samples, sampleRate}; }
    // The other operand's rate is ignored, so times at different rates combine as raw counts.
    Time operator- (const Time& other) const noexcept { return {samples - other.samples, sampleRate}; }
    Time& operator+= (const Time& other) noexcept
    {
        samples += other.samples;
        return *this;
    }
    Time& operator-= (const Time& other) noexcept
    {
        samples -= other.samples;
        return *this;
    }
    Time operator-() const noexcept { return {-samples, sampleRate}; }

    Time operator* (double x) const noexcept
    {
        return {roundToSamples (static_cast<double> (samples) * x), sampleRate};
    }

    Time operator/ (double x) const noexcept
    {
        // Dividing by 0 gives an infinite reciprocal: a positive count saturates to the 64-bit
        // maximum, and a zero count gives NaN and so 0.
        const double reciprocal = 1.0 / x;
        return {roundToSamples (static_cast<double> (samples) * reciprocal), sampleRate};
    }

    // < and > look at the sample counts alone; <= and >= also need equal rates when the counts tie.
    bool operator<(const Time& other) const noexcept { return samples < other.samples; }
    bool operator> (const Time& other) const noexcept { return samples > other.samples; }
    bool operator<= (const Time& other) const noexcept
    {
        // Equal counts at different rates satisfy none of <, <= and ==: 100 at 48000 is neither
        // less than nor at most 100 at 44100.
        return samples < other.samples || (samples == other.samples && sampleRate == other.sampleRate);
    }
    bool operator>= (const Time& other) const noexcept
    {
        return samples > other.samples || (samples == other.samples && sampleRate == other.sampleRate);
    }
    bool operator== (const Time& other) const noexcept
    {
        return samples == other.samples && sampleRate == other.sampleRate;
    }
    bool operator!= (const Time& other) const noexcept { return !operator== (other); }
};

// A closed range of two times, kept in order of their sample counts (each end keeps its own rate).
class TimeRange
{
public:
    constexpr TimeRange() noexcept = default;
    // Swaps the ends when b has the smaller count, so the start never exceeds the end.
    TimeRange (const Time& a, const Time& b) noexcept : start (a), end (b) { normalise(); }
    explicit constexpr TimeRange (double rate) noexcept : start (rate), end (rate) {}

    // The range starts at sample 0 in the length's rate.
    static TimeRange fromLength (const Time& length) noexcept { return {Time (length.sampleRate), length}; }

    static TimeRange fromSeconds (double startSeconds, double endSeconds, double rate) noexcept
    {
        return {{roundToSamples (startSeconds * rate), rate}, {roundToSamples (endSeconds * rate), rate}};
    }

    // Only this range's start rate is used; its positions are ignored, and the end is rounded from
    // the summed seconds.
    TimeRange fromSecondsAndLength (double startSeconds, double lengthSeconds) const noexcept
    {
        const double r = start.sampleRate;
        return {{roundToSamples (r * startSeconds), r},
                {roundToSamples ((startSeconds + lengthSeconds) * r), r}};
    }

    const Time& getStart() const noexcept { return start; }
    const Time& getEnd() const noexcept { return end; }
    // The length takes the end's rate.
    Time getLength() const noexcept { return {lengthInSamples(), end.sampleRate}; }

    bool isEmpty() const noexcept { return start.samples == end.samples; }
    bool isValid() const noexcept { return start.isValid() && end.isValid(); }

    bool isCompatibleWith (const Time& t) const noexcept
    {
        return isValid() && t.sampleRate >= 1.0 && t.sampleRate == start.sampleRate;
    }

    bool isCompatibleWith (const TimeRange& other) const noexcept
    {
        return isValid() && other.isValid() && start.sampleRate == other.start.sampleRate;
    }

    // Through Time's <=, an end point at a different rate is not contained: t = 100 at 44100
    // against the end 100 at 48000 fails.
    bool contains (const Time& t) const noexcept { return start <= t && t <= end; }

    bool intersects (const TimeRange& other) const noexcept
    {
        // The third case catches another range that covers this one on both sides.
        return contains (other.start) || contains (other.end) ||
               (other.start.samples < start.samples && end.samples < other.end.samples);
    }

    // Callers guard against empty ranges: the length is the divisor.
    double getProportionOf (const Time& t) const noexcept
    {
        return static_cast<double> (t.samples - start.samples) / static_cast<double> (lengthInSamples());
    }

    std::pair<double, double> getProportionsOf (const TimeRange& r) const noexcept
    {
        return {getProportionOf (r.start), getProportionOf (r.end)};
    }

    Time getTimeAtProportion (double p) const noexcept
    {
        // For the range 100..300, p = 0.25 gives 100 + round(200 * 0.25) = 150.
        return {start.samples + roundToSamples (static_cast<double> (lengthInSamples()) * p),
                start.sampleRate};
    }

    TimeRange getSubRange (double p0, double p1) const noexcept
    {
        const double length = static_cast<double> (lengthInSamples());
        const juce::int64 s = start.samples + roundToSamples (length * p0);
        // The end is measured from the rounded start: a range of length 200 with p0 = 0.25 and p1
        // = 0.75 gives start + 50 and start + 150.
        const juce::int64 e = s + roundToSamples ((p1 - p0) * length);
        return {{s, start.sampleRate}, {e, start.sampleRate}};
    }

    TimeRange withCentre (const Time& c) const noexcept
    {
        // With c's rate in both factors the start works out to c - h, so the new length is 2h: a
        // length of 5 gives h = round(2.5) = 3 and a new length of 6.
        const juce::int64 h = roundToSamples (static_cast<double> (lengthInSamples()) * 0.5);
        const Time newEnd{c.samples + h, c.sampleRate};
        const Time newStart{
            c.samples + roundToSamples (-(static_cast<double> (h) / newEnd.sampleRate) * c.sampleRate),
            c.sampleRate};
        return {newStart, newEnd};
    }

    TimeRange operator* (double x) const noexcept
    {
        // A negative factor reverses the ends, which the constructor swaps back into order.
        return {{roundToSamples (static_cast<double> (start.samples) * x), start.sampleRate},
                {roundToSamples (static_cast<double> (end.samples) * x), end.sampleRate}};
    }

    TimeRange operator+ (const Time& t) const noexcept
    {
        TimeRange r (*this);
        r += t;
        return r;
    }

    TimeRange operator- (const Time& t) const noexcept
    {
        TimeRange r (*this);
        r -= t;
        return r;
    }

    // Only t's count is added; both ends keep their rates.
    TimeRange& operator+= (const Time& t) noexcept
    {
        start.samples += t.samples;
        end.samples += t.samples;
        return *this;
    }

    TimeRange& operator-= (const Time& t) noexcept
    {
        start.samples -= t.samples;
        end.samples -= t.samples;
        return *this;
    }

    TimeRange expanded (const Time& before, const Time& after) const noexcept
    {
        // Both new ends take the start's rate, whatever the end's rate was.
        return {{start.samples - before.samples, start.sampleRate},
                {end.samples + after.samples, start.sampleRate}};
    }

    TimeRange expanded (const Time& amount) const noexcept { return expanded (amount, amount); }

    TimeRange toRate (double newRate) const noexcept
    {
        // Each end is converted through its own rate's seconds and rounded at the new rate.
        return fromSeconds (start.inSeconds(), end.inSeconds(), newRate);
    }

    TimeRange withStart (const Time& t) const noexcept
    {
        // Keeps the length: start 100, end 300 and t = 500 give the end 700.
        return {t, {end.samples + t.samples - start.samples, end.sampleRate}};
    }

    void moveStartTo (const Time& t) noexcept { *this = withStart (t); }

    TimeRange withEnd (const Time& t) const noexcept
    {
        return {{start.samples + t.samples - end.samples, start.sampleRate}, t};
    }

    void moveEndTo (const Time& t) noexcept { *this = withEnd (t); }

    void extendEndTo (const Time& t) noexcept
    {
        // A t before the start collapses the range to the single point t.
        if (t.samples < start.samples)
            start = t;
        end = t;
    }

    void setStartKeepingEnd (const Time& t) noexcept
    {
        // A start beyond the end pulls the end with it, leaving a single point.
        start = t;
        if (end.samples < t.samples)
            end = t;
    }

    bool isShorterThan (const TimeRange& other) const noexcept
    {
        // Lengths are compared as counts, whatever the rates.
        return lengthInSamples() < other.lengthInSamples();
    }

    bool operator== (const TimeRange& other) const noexcept
    {
        // Unlike ordering, equality needs both rates to match too.
        return start == other.start && end == other.end;
    }
    bool operator!= (const TimeRange& other) const noexcept { return !operator== (other); }

    // The stored form: [[startSamples, startRate], [endSamples, endRate]].
    static juce::var toVar (const TimeRange& range);
    // Anything but two readable times with rates of at least 1 gives the all-zero range.
    static TimeRange fromVar (const juce::var& v);

private:
    juce::int64 lengthInSamples() const noexcept { return end.samples - start.samples; }

    void normalise() noexcept
    {
        // The whole Time moves, rate included, so each end keeps its own rate after a swap.
        if (end.samples < start.samples)
            std::swap (start, end);
    }

    Time start;
    Time end;
};

} // namespace Audio

namespace juce
{

template <> struct VariantConverter<Audio::Time>
{
    // [samples as a 64-bit integer, rate as a double]
    static var toVar (const Audio::Time& t)
    {
        Array<var> a;
        // Stored as a 64-bit integer var, so long positions keep every sample.
        a.add (var (t.samples));
        a.add (var (t.sampleRate));
        return var (a);
    }

    // Anything but an array of exactly two elements gives the zero time; the rate is not checked.
    static Audio::Time fromVar (const var& v)
    {
        if (!v.isArray() || v.size() != 2)
            return {};
        return {static_cast<int64> (v[0]), static_cast<double> (v[1])};
    }
};

template <> struct VariantConverter<Audio::TimeRange>
{
    static var toVar (const Audio::TimeRange& r) { return Audio::TimeRange::toVar (r); }
    static Audio::TimeRange fromVar (const var& v) { return Audio::TimeRange::fromVar (v); }
};

} // namespace juce

namespace Audio
{

inline juce::var TimeRange::toVar (const TimeRange& range)
{
    juce::Array<juce::var> a;
    // Each end is written by the Time converter, giving two nested two-element arrays.
    a.add (juce::VariantConverter<Time>::toVar (range.start));
    a.add (juce::VariantConverter<Time>::toVar (range.end));
    return juce::var (a);
}

inline TimeRange TimeRange::fromVar (const juce::var& v)
{
    if (!v.isArray() || v.size() != 2)
        return {};
    const auto a = juce::VariantConverter<Time>::fromVar (v[0]);
    const auto b = juce::VariantConverter<Time>::fromVar (v[1]);
    // Time's converter accepts any rate, so the rate check for stored ranges happens here;
    // reversed ends are reordered by the constructor.
    if (!a.isValid() || !b.isValid())
        return {};
    return {a, b};
}

} // namespace Audio
