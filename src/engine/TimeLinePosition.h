#pragma once

#include "engine/Restorable.h"
#include "engine/Time.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <optional>

namespace Audio
{

// One way of counting the measurement's time. The engine updates every position once per block
// with its rate and the host's position report, and advances them by the samples it measured.
class AbstractTimeLinePosition : public Restorable
{
public:
    ~AbstractTimeLinePosition() override = default;

    virtual std::optional<Time> getTime() const = 0;
    virtual void advance (juce::int64 numSamples) = 0;
    virtual void rewind (juce::int64 numSamples) = 0;
    virtual void reset() = 0;
    virtual void update (double sampleRate, juce::Optional<juce::AudioPlayHead::PositionInfo> info) = 0;
};

// The host's transport position: started from the host's report, then moved by the engine and
// corrected whenever the host's report differs by more than one sample (a seek, a loop, a
// transport that moves while the engine does not).
class HostTimePosition : public AbstractTimeLinePosition
{
public:
    int store (juce::ValueTree tree) override;
    int restore (const juce::ValueTree& tree, juce::NotificationType notification) override;

    std::optional<Time> getTime() const override { return position; }
    void advance (juce::int64 numSamples) override;
    void rewind (juce::int64 numSamples) override;
    void reset() override { position.reset(); }
    void update (double sampleRate, juce::Optional<juce::AudioPlayHead::PositionInfo> info) override;

private:
    std::optional<Time> position;
};

// The time of day, read once when the position starts and from then on moved by the samples the
// engine advances.
class SystemTimePosition : public AbstractTimeLinePosition
{
public:
    // Where the time of day comes from; replaceable so the position can be checked at a known time.
    struct WallClock
    {
        // Milliseconds since 1970.
        std::function<juce::int64()> now;
        // The local midnight (in milliseconds since 1970) of the calendar day that holds the given time.
        std::function<juce::int64 (juce::int64 timeMs)> localMidnight;

        static WallClock system();
    };

    SystemTimePosition();
    explicit SystemTimePosition (WallClock clock);

    int store (juce::ValueTree tree) override;
    int restore (const juce::ValueTree& tree, juce::NotificationType notification) override;

    std::optional<Time> getTime() const override;
    void advance (juce::int64 numSamples) override;
    void rewind (juce::int64 numSamples) override;
    void reset() override;
    void update (double sampleRate, juce::Optional<juce::AudioPlayHead::PositionInfo> info) override;

private:
    void start (double sampleRate);

    WallClock clock;
    std::optional<Time> position;    // samples advanced since the start
    std::optional<Time> startOffset; // time of day at the start, in samples since local midnight
};

// The samples processed since the last reset.
class ProcessedSamplesTimePosition : public AbstractTimeLinePosition
{
public:
    int store (juce::ValueTree tree) override;
    int restore (const juce::ValueTree& tree, juce::NotificationType notification) override;

    std::optional<Time> getTime() const override { return Time (sampleCounter, sampleRate); }
    void advance (juce::int64 numSamples) override { sampleCounter += numSamples; }
    void rewind (juce::int64 numSamples) override { sampleCounter -= numSamples; }
    void reset() override { sampleCounter = 0; }
    // Takes the rate; the count is not converted.
    void update (double newSampleRate, juce::Optional<juce::AudioPlayHead::PositionInfo>) override
    {
        sampleRate = newSampleRate;
    }

private:
    juce::int64 sampleCounter = 0;
    double sampleRate = 0.0;
};

} // namespace Audio
