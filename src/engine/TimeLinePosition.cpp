/*
 * Implements three time counters behind one interface: the host's transport position, the time of
 * day plus counted samples, and a plain count of processed samples. The engine calls update once
 * per block with the rate and the host's report, and then calls advance or rewind with the
 * measured samples. When the rate changes, update converts the counts it keeps to the new rate. If
 * a count is held at a rate that differs and is not valid, that count is dropped and started
 * again. Each class stores its counters as properties of the tree it is given.
 */
#include "engine/TimeLinePosition.h"

#include <cmath>

namespace Audio
{

namespace
{
const juce::Identifier& positionKey()
{
    static const juce::Identifier id ("position");
    return id;
}

const juce::Identifier& startOffsetKey()
{
    static const juce::Identifier id ("startOffset");
    return id;
}

const juce::Identifier& sampleCounterKey()
{
    static const juce::Identifier id ("sampleCounter");
    return id;
}

// A count at one rate expressed at another, rounded to the nearest sample.
juce::int64 convertSamples (juce::int64 samples, double oldRate, double newRate) noexcept
{
    // Example: 44100 samples at 44100 Hz become 48000 samples at 48000 Hz.
    return roundToSamples (static_cast<double> (samples) / oldRate * newRate);
}
} // namespace

//==============================================================================
int HostTimePosition::store (juce::ValueTree tree)
{
    // An unset position writes nothing, so a later restore keeps whatever position is held then.
    if (position.has_value())
        tree.setProperty (positionKey(), juce::VariantConverter<Time>::toVar (*position), nullptr);
    return 0;
}

int HostTimePosition::restore (const juce::ValueTree& tree, juce::NotificationType)
{
    // Unlike SystemTimePosition, a missing property leaves the current position in place.
    if (tree.hasProperty (positionKey()))
        position = juce::VariantConverter<Time>::fromVar (tree[positionKey()]);
    return 0;
}

void HostTimePosition::advance (juce::int64 numSamples)
{
    // Until the host has reported a time, advance and rewind do nothing.
    if (position.has_value())
        position->samples += numSamples;
}

void HostTimePosition::rewind (juce::int64 numSamples)
{
    if (position.has_value())
        position->samples -= numSamples;
}

void HostTimePosition::update (double sampleRate, juce::Optional<juce::AudioPlayHead::PositionInfo> info)
{
    std::optional<juce::int64> reported;
    // Set only when the host gave a report and that report has a time in samples.
    if (info.hasValue())
        if (const auto samples = info->getTimeInSamples())
            reported = static_cast<juce::int64> (*samples);

    // A count kept at an unusable rate cannot be converted; it starts again from the host's report.
    if (position.has_value() && position->sampleRate != sampleRate && !position->isValid())
        position.reset();

    // A missing or dropped position starts from the host's report at the current rate.
    if (!position.has_value() && reported.has_value())
        position = Time (*reported, sampleRate);

    if (position.has_value() && position->sampleRate != sampleRate)
        position = Time (convertSamples (position->samples, position->sampleRate, sampleRate), sampleRate);

    // Example: kept 1000, reported 1001 leaves 1000; reported 1002 sets 1002.
    if (position.has_value() && reported.has_value() &&
        std::abs (static_cast<double> (*reported) - static_cast<double> (position->samples)) > 1.0)
        position->samples = *reported;
}

//==============================================================================
SystemTimePosition::WallClock SystemTimePosition::WallClock::system()
{
    WallClock c;
    c.now = [] { return juce::Time::currentTimeMillis(); };
    c.localMidnight = [] (juce::int64 timeMs)
    {
        const juce::Time t (timeMs);
        // Daylight-saving status is left to the system.
        return juce::Time (t.getYear(), t.getMonth(), t.getDayOfMonth(), 0, 0, 0, 0, true).toMilliseconds();
    };
    return c;
}

SystemTimePosition::SystemTimePosition() : SystemTimePosition (WallClock::system()) {}

SystemTimePosition::SystemTimePosition (WallClock c) : clock (std::move (c))
{
    const auto fallback = WallClock::system();
    // Empty functions fall back to the system clock, so start can call both without checking them.
    if (!clock.now)
        clock.now = fallback.now;
    if (!clock.localMidnight)
        clock.localMidnight = fallback.localMidnight;
}

int SystemTimePosition::store (juce::ValueTree tree)
{
    if (position.has_value())
        tree.setProperty (positionKey(), juce::VariantConverter<Time>::toVar (*position), nullptr);
    if (startOffset.has_value())
        tree.setProperty (startOffsetKey(), juce::VariantConverter<Time>::toVar (*startOffset), nullptr);
    return 0;
}

int SystemTimePosition::restore (const juce::ValueTree& tree, juce::NotificationType)
{
    // Cleared first, so a property missing from the tree leaves that value unset, and the next
    // update restarts it from the clock.
    position.reset();
    startOffset.reset();
    if (tree.hasProperty (positionKey()))
        position = juce::VariantConverter<Time>::fromVar (tree[positionKey()]);
    if (tree.hasProperty (startOffsetKey()))
        startOffset = juce::VariantConverter<Time>::fromVar (tree[startOffsetKey()]);
    return 0;
}

std::optional<Time> SystemTimePosition::getTime() const
{
    // Both values are needed; update keeps them at the same rate, so the sum is taken at the
    // position's rate.
    if (!position.has_value() || !startOffset.has_value())
        return std::nullopt;
    return Time (startOffset->samples + position->samples, position->sampleRate);
}

void SystemTimePosition::advance (juce::int64 numSamples)
{
    if (position.has_value())
        position->samples += numSamples;
}

void SystemTimePosition::rewind (juce::int64 numSamples)
{
    if (position.has_value())
        position->samples -= numSamples;
}

void SystemTimePosition::reset()
{
    position.reset();
    startOffset.reset();
}

void SystemTimePosition::start (double sampleRate)
{
    const auto now = clock.now();
    const auto midnight = clock.localMidnight (now);
    // Example: one hour past midnight, 3,600,000 ms at 48000 Hz, gives 172,800,000 samples.
    startOffset =
        Time (roundToSamples (static_cast<double> (now - midnight) * 0.001 * sampleRate), sampleRate);
}

void SystemTimePosition::update (double sampleRate, juce::Optional<juce::AudioPlayHead::PositionInfo>)
{
    // Samples counted at an unusable rate cannot be converted: the position starts again.
    const auto unusable = [sampleRate] (const std::optional<Time>& t)
    { return t.has_value() && t->sampleRate != sampleRate && !t->isValid(); };
    // Either value counted at an unusable rate drops both, so the offset and the count always
    // start together.
    if (unusable (startOffset) || unusable (position))
        reset();

    // A missing offset reads the clock now, and a missing position starts the count at zero.
    if (!startOffset.has_value())
        start (sampleRate);
    if (!position.has_value())
        position = Time (0, sampleRate);

    // Only the offset's rate is checked; the position is converted along with it, so both move to
    // the new rate together.
    if (startOffset->sampleRate != sampleRate)
    {
        startOffset =
            Time (convertSamples (startOffset->samples, startOffset->sampleRate, sampleRate), sampleRate);
        position = Time (convertSamples (position->samples, position->sampleRate, sampleRate), sampleRate);
    }
}

//==============================================================================
int ProcessedSamplesTimePosition::store (juce::ValueTree tree)
{
    // The rate is not stored; the next update supplies it.
    tree.setProperty (sampleCounterKey(), sampleCounter, nullptr);
    return 0;
}

int ProcessedSamplesTimePosition::restore (const juce::ValueTree& tree, juce::NotificationType)
{
    // A missing property restores the count to zero.
    sampleCounter = static_cast<juce::int64> (tree.getProperty (sampleCounterKey(), juce::int64 (0)));
    return 0;
}

} // namespace Audio
