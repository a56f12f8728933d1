/*
 * Shared helpers for the history view tests. PlainLayer paints a translucent fill and counts
 * highlight notices, and rangeVar turns two sample positions into a TimeRange var.
 * FixedValueProvider serves a fixed list of value items whatever range is asked. The provider
 * records each range and samples-per-pixel it is given under a mutex, so a test can read that
 * record while a fill is under way.
 */
#pragma once

#include "history/LayeredTimeLineView.h"

#include "common/MessagePump.h"

// A plain layer for the view's tests: fills itself and counts highlight changes.
struct PlainLayer : public LayeredTimeLineView::LayerBaseView
{
    explicit PlainLayer (const juce::Identifier& name) : LayerBaseView (name) {}
    void draw (juce::Graphics& g) override { g.fillAll (juce::Colours::red.withAlpha (0.2f)); }
    // Counts each highlight notice so tests can check how often the view sends one.
    void highlightStateChanged() override { ++highlightChanges; }
    int highlightChanges = 0;
};

// a and b are sample counts, not seconds; at the default 48 kHz, rangeVar (0, 48000) is the first
// second.
inline juce::var rangeVar (juce::int64 a, juce::int64 b, double rate = 48000.0)
{
    return Audio::TimeRange::toVar (Audio::TimeRange (Audio::Time (a, rate), Audio::Time (b, rate)));
}

#include "history/TimeBasedValueLayer.h"

#include <mutex>
#include <thread>

// A value provider that serves fixed items (all of them, whatever the range) and records what it
// was asked for. A slow provider works until it is cancelled.
struct FixedValueProvider : public TimeBasedValueLayer::DataProvider
{
    explicit FixedValueProvider (std::vector<TimeBasedValueLayer::ValueItem> itemsToServe = {},
                                 bool slowFill = false)
        : items (std::move (itemsToServe)), slow (slowFill)
    {
    }
    float getUpdateInterval() override { return 0.1f; }
    // Answers with the newData flag whatever the range, so the test decides when the layer sees
    // fresh data.
    bool hasNewData (const Audio::TimeRange&, const std::atomic<bool>&) override { return newData.load(); }
    void fill (const Audio::TimeRange& range, const Audio::Time& samplesPerPixel,
               std::vector<TimeBasedValueLayer::ValueItem>& out, const std::atomic<bool>& cancel) override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            ranges.push_back (range);
            samplesPerPixelAsked.push_back (samplesPerPixel.samples);
        }
        // fills is atomic and counted outside the lock.
        ++fills;
        // A slow fill sleeps in 1 ms steps until the layer raises cancel, which lets a test stop a
        // pass midway; the items are appended even after a cancel.
        while (slow && !cancel.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        out.insert (out.end(), items.begin(), items.end());
    }
    // Returns a copy taken under the lock, so the caller can use it while fills go on.
    std::vector<juce::int64> asked()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return samplesPerPixelAsked;
    }

    std::vector<TimeBasedValueLayer::ValueItem> items;
    bool slow;
    std::atomic<bool> newData{false};
    std::atomic<int> fills{0};
    std::mutex mutex;
    std::vector<Audio::TimeRange> ranges;
    std::vector<juce::int64> samplesPerPixelAsked;
};

inline TimeBasedValueLayer::ValueItem valueAt (double seconds, double value, bool gapAfter = false)
{
    // Built at 48 kHz to match rangeVar's default rate; gapAfter is passed through as the item's
    // third field.
    return {value, Audio::Time::fromSeconds (seconds, 48000.0), gapAfter};
}
