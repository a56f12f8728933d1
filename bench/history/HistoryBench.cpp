// History view costs over three hours of measured history: re-thinning the whole range in every
// data layer while the worker measures on (and how long a pass holds a history's read lock at
// most), painting a 1000x300 view of the data layers, and closing a view of six data layers in the
// middle of a pass.
#include "engine/LoudnessMeasuringWithHistoryUnit.h"
#include "engine/ProcessingSetup.h"
#include "engine/TruePeakMeasuringWithHistoryUnit.h"
#include "engine/RealtimeParameters.h"
#include "engine/StateKeys.h"
#include "history/GridLayer.h"
#include "history/HistoryFollowController.h"
#include "history/HistoryViewController.h"
#include "history/HistoryViewLayerVisibilityController.h"
#include "history/TimeLineGeneratorController.h"
#include "history/ViewPortController.h"
#include "history/LoudnessInstantaneousValueProvider.h"
#include "history/LoudnessInstantaneousValueVarianceProvider.h"
#include "history/NotMeasuredTimeRegionsProvider.h"
#include "history/TimeBasedRangeLayer.h"
#include "history/TimeInvariantValueLayer.h"
#include "history/TimePositionLayer.h"
#include "history/TimeBasedValueLayer.h"
#include "history/TimeRegionsLayer.h"
#include "history/TruePeakLayer.h"
#include "history/TruePeakOverValueProvider.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <time.h>
#include <vector>

using Audio::Time;
using Audio::TimeRange;

namespace
{
// The units run at a low rate: every entry, over and gap is real measured history, only the audio
// behind it is thinner, so three hours build in seconds.
constexpr double rate = 8000.0;
// 800 samples at 8000 Hz are 0.1 s per block.
constexpr int blockSize = 800;
// Three hours at this rate are 3 × 3600 × 8000 = 86,400,000 samples.
constexpr double hours = 3.0;
// The one threshold shared by every overs provider in this file.
constexpr float overThreshold = -30.0f;

// Three units are fed the same block at the same time. position is atomic because the Worker
// advances it while the LockProbe reads it.
struct History
{
    History()
    {
        // Momentary uses 0.4 s blocks at a 0.1 s hop. Short term copies these and then changes the
        // block to 3 s and the relative threshold to −20.
        juce::NamedValueSet momentary;
        momentary.set ("hopSizeInSec", 0.1);
        momentary.set ("blockSizeInSec", 0.4);
        momentary.set ("absoluteGatingThresholdInLUFS", -70.0);
        momentary.set ("relativeGatingThresholdInLU", -10.0);
        auto shortTermProperties = momentary;
        shortTermProperties.set ("blockSizeInSec", 3.0);
        shortTermProperties.set ("relativeGatingThresholdInLU", -20.0);
        const Audio::ProcessingSetup setup ((float)rate, blockSize, {0});
        momentaryUnit.configure (setup, momentary);
        shortTermUnit.configure (setup, shortTermProperties);
        truePeakUnit.configure (setup, {});

        // Programme: level steps every 1.5 s over 30 dB with loud bursts, so overs are dense.
        block.setSize (1, blockSize);
        const auto total = (juce::int64) (hours * 3600.0 * rate);
        // Gaps lie inside total, so the end stays near 86,400,000 samples.
        while (position < total)
        {
            // A few gaps: a minute left unmeasured every 40 minutes.
            if (position > 0 && position % (juce::int64) (2400.0 * rate) == 0)
                position += (juce::int64) (60.0 * rate);
            // A gap falls where position is a multiple of 2400 × 8000 = 19,200,000 and adds
            // 480,000 samples. Both are multiples of 800, so the block steps hit the mark exactly
            // and position stays on block boundaries.
            feedBlock();
        }
    }

    void feedBlock()
    {
        // The section is (position / 12000) mod 31, from 0 to 30, giving gains from −40 to −10 dB.
        // Position 120,000 is section 10, at −30 dB.
        const int section = (int)((position / (juce::int64) (1.5 * rate)) % 31);
        const float gain = std::pow (10.0f, (-40.0f + (float)section) / 20.0f);
        // Every seventh block is a burst at amplitude 0.5, whatever its section.
        const bool burst = (position / blockSize) % 7 == 0;
        auto* d = block.getWritePointer (0);
        for (int i = 0; i < blockSize; ++i)
        {
            const double t = (double)(position + i) / rate;
            // The sine is taken from absolute time, so it runs on without a break across blocks.
            d[i] = (burst ? 0.5f : gain) * (float)std::sin (6.283185307179586 * 440.0 * t);
        }
        // Each unit gets the block's time before processing it, so the jump over a gap arrives as
        // time that was never measured.
        momentaryUnit.setTimeOfNextInput (Time (position, rate));
        shortTermUnit.setTimeOfNextInput (Time (position, rate));
        truePeakUnit.setTimeOfNextInput (Time (position, rate));
        momentaryUnit.runProcess ({&block, 0, blockSize});
        shortTermUnit.runProcess ({&block, 0, blockSize});
        truePeakUnit.runProcess ({&block, 0, blockSize});
        // Advanced only after all three units have processed the block, so a reader never sees an
        // end beyond what they were given.
        position += blockSize;
    }

    // From 0 to the current position, a range that grows while the Worker runs.
    TimeRange whole() const { return TimeRange (Time (0, rate), Time (position, rate)); }

    Audio::LoudnessMeasuringWithHistoryUnit momentaryUnit;
    Audio::LoudnessMeasuringWithHistoryUnit shortTermUnit;
    Audio::TruePeakMeasuringWithHistoryUnit truePeakUnit;
    juce::AudioBuffer<float> block;
    std::atomic<juce::int64> position{0};
};

// Points at main's History from before the benchmarks until just before main returns.
History* history = nullptr;

// The worker measuring on while the benchmark runs, at its own pace (faster than real time).
struct Worker
{
    // One block of 0.1 s and then a 1 ms sleep, so at most about 100 times real time.
    Worker()
        : thread (
              [this]
              {
                  while (!stop.load())
                  {
                      history->feedBlock();
                      std::this_thread::sleep_for (std::chrono::milliseconds (1));
                  }
              })
    {
    }
    // Stops and joins, so no feeding continues once the Worker's scope ends.
    ~Worker()
    {
        stop = true;
        thread.join();
    }
    std::atomic<bool> stop{false};
    std::thread thread;
};

// How long a history stays read-locked: a probe keeps asking for the newest entries, which takes
// the write lock and so waits for every reader to let go.
struct LockProbe
{
    LockProbe()
        : thread (
              [this]
              {
                  while (!stop.load())
                  {
                      // The newest block: the last 800 samples before the current end.
                      const auto end = history->position.load();
                      const TimeRange newest (Time (end - blockSize, rate), Time (end, rate));
                      const auto started = juce::Time::getMillisecondCounterHiRes();
                      {
                          // The items are dropped inside the timed stretch.
                          auto items = history->momentaryUnit.getHistoryItemsInRange (newest);
                      }
                      // Load, max and store are not atomic together; only the probe thread writes
                      // longest.
                      longest = std::max (longest.load(), juce::Time::getMillisecondCounterHiRes() - started);
                      std::this_thread::sleep_for (std::chrono::microseconds (200));
                  }
              })
    {
    }
    ~LockProbe()
    {
        stop = true;
        thread.join();
    }
    std::atomic<bool> stop{false};
    std::atomic<double> longest{0.0};
    std::thread thread;
};

// A pass's longest hold of a history's read lock: the updater thread's own processor time from
// having a chunk's entries to letting them go (waiting for a core does not count), and the
// wall-clock time of the same stretch, which a loaded machine stretches by its time slices.
double longestLockHoldMs = 0.0;
// Wall-clock counterpart of longestLockHoldMs; both keep the largest value over all runs.
double longestLockHoldWallMs = 0.0;
// Longest time any single probe query took, over all runs.
double probeWaitMs = 0.0;
// Filled only by BM_PaintDataLayers; main prints their 95th percentiles.
std::vector<double> frameMs;
std::vector<double> frameCpuMs;

// The painting thread's own time: on a shared, loaded machine the wall clock also counts the
// time the thread waited for a core.
double threadCpuMs()
{
    // CLOCK_THREAD_CPUTIME_ID counts this thread's processor time only; it is converted to
    // milliseconds.
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1.0e6;
}
// Largest single close seen over the iterations.
double closeMs = 0.0;

void BM_RethinWholeRangeInEveryDataLayer (benchmark::State& state)
{
    // The engine builds a unit's history for queries lazily, once, at the first query after
    // measuring: that one-off build is the engine's, not a pass's, and is done before timing.
    {
        auto warm = history->momentaryUnit.getHistoryItemsInRange (history->whole());
        auto warmShort = history->shortTermUnit.getHistoryItemsInRange (history->whole());
        auto warmOvers = history->truePeakUnit.getTruePeakOversInRange (history->whole(), overThreshold);
    }
    // The providers are made once, outside the loop; forgetThinning in each iteration makes every
    // pass thin again from scratch.
    LoudnessInstantaneousValueProvider momentary (history->momentaryUnit);
    LoudnessInstantaneousValueProvider shortTerm (history->shortTermUnit);
    LoudnessInstantaneousValueVarianceProvider variance (
        std::make_unique<LoudnessInstantaneousValueProvider> (history->momentaryUnit));
    TruePeakOverValueProvider overs (history->truePeakUnit);
    overs.setThreshold (overThreshold);
    NotMeasuredTimeRegionsProvider regions (history->momentaryUnit);

    std::vector<TimeBasedValueLayer::ValueItem> values;
    std::vector<TimeBasedRangeLayer::RangeItem> band;
    std::vector<TimeRange> gaps;
    // Never set, so every fill runs to completion.
    const std::atomic<bool> cancel{false};
    {
        // The Worker and the probe run only over the timed loop and the readouts after it.
        Worker worker;
        LockProbe probe;
        for (auto _ : state)
        {
            const auto range = history->whole();
            // Samples per pixel for 1000 pixels, rounded to a power of two. About 86,400,000 /
            // 1000 = 86,400; log2 ≈ 16.4 rounds to 16, giving 65,536 samples (8.2 s) per pixel.
            const Time perPixel ((juce::int64)std::exp2 (std::round (std::log2 (
                                     (double)(range.getEnd().samples - range.getStart().samples) / 1000.0))),
                                 rate);
            momentary.forgetThinning();
            shortTerm.forgetThinning();
            values.clear();
            // Momentary and short term append into the same vector; it is cleared before the overs
            // fill it.
            momentary.fill (range, perPixel, values, cancel);
            shortTerm.fill (range, perPixel, values, cancel);
            band.clear();
            variance.fill (range, perPixel, band, cancel);
            values.clear();
            overs.fill (range, perPixel, values, cancel);
            gaps.clear();
            regions.fill (range, gaps, cancel);
            benchmark::DoNotOptimize (band.data());
        }
        probeWaitMs = std::max (probeWaitMs, probe.longest.load());
        // Only these three providers' lock holds are read; variance and regions are not included.
        for (const auto* holds : {&momentary.getLockHolds(), &shortTerm.getLockHolds(), &overs.getLockHolds()})
        {
            longestLockHoldMs = std::max (longestLockHoldMs, holds->getLongestMs());
            longestLockHoldWallMs = std::max (longestLockHoldWallMs, holds->getLongestWallMs());
        }
    }
}
BENCHMARK (BM_RethinWholeRangeInEveryDataLayer)->Unit (benchmark::kMillisecond)->Iterations (10);

// Pumps messages in 5 ms steps until the condition holds or limitMs has passed; a timeout returns
// without notice.
void pumpUntil (const std::function<bool()>& condition, int limitMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)limitMs;
    while (!condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

struct DataView
{
    // Each layer gets its own provider over the shared history.
    explicit DataView (bool sixLayers)
    {
        view.setBounds (0, 0, 1000, 300);
        view.setVisible (true);
        const vantor::ScaleDescription scale (-60.0f, 0.0f);
        auto add = [&] (std::unique_ptr<LayeredTimeLineView::LayerBaseView> layer)
        {
            layer->setScaleDescription (scale);
            view.addLayer (std::move (layer));
        };
        // Layer order: 0 regions, 1 variance, 2 momentary, 3 short term, 4 true peak, and 5 the
        // optional extra. hasData indexes rely on this order.
        add (std::make_unique<TimeRegionsLayer> (
            "notMeasuredRegions", std::make_unique<NotMeasuredTimeRegionsProvider> (history->momentaryUnit)));
        add (std::make_unique<TimeBasedRangeLayer> (
            "variance", std::make_unique<LoudnessInstantaneousValueVarianceProvider> (
                            std::make_unique<LoudnessInstantaneousValueProvider> (history->momentaryUnit))));
        add (std::make_unique<TimeBasedValueLayer> (
            "momentary", std::make_unique<LoudnessInstantaneousValueProvider> (history->momentaryUnit)));
        add (std::make_unique<TimeBasedValueLayer> (
            "shorterm", std::make_unique<LoudnessInstantaneousValueProvider> (history->shortTermUnit)));
        auto overs = std::make_unique<TruePeakOverValueProvider> (history->truePeakUnit);
        overs->setThreshold (overThreshold);
        add (std::make_unique<TruePeakLayer> ("truePeak", std::move (overs)));
        if (sixLayers)
            add (std::make_unique<TimeBasedValueLayer> (
                "momentaryAgain",
                std::make_unique<LoudnessInstantaneousValueProvider> (history->momentaryUnit)));
        // The true-peak layer is a strip 16 pixels high across the full width at the top.
        view.setLayerBoundsFunction ("truePeak", [] (const auto& layer)
                                     { return juce::Rectangle<int> (0, 0, layer.getParentWidth(), 16); });
        // The time range is set after every layer is in place.
        view.setValue (&LayeredTimeLineView::ViewableIDs::timeRange, TimeRange::toVar (history->whole()));
    }

    // False when the layer at index is not a Layer or has no draw data.
    template <typename Layer> bool hasData (int index)
    {
        auto* layer = dynamic_cast<Layer*> (view.getLayer (index));
        return layer != nullptr && !layer->getDrawData().empty();
    }

    LayeredTimeLineView view;
};

void BM_PaintDataLayers (benchmark::State& state)
{
    DataView data (false);
    // Painting starts only once the five layers hold data, so frames draw data rather than empty
    // layers.
    pumpUntil (
        [&]
        {
            return data.hasData<TimeRegionsLayer> (0) && data.hasData<TimeBasedRangeLayer> (1) &&
                   data.hasData<TimeBasedValueLayer> (2) && data.hasData<TimeBasedValueLayer> (3) &&
                   data.hasData<TimeBasedValueLayer> (4);
        });
    juce::Image image (juce::Image::ARGB, 1000, 300, true);
    for (auto _ : state)
    {
        // Each frame records both wall time and the thread's processor time; building the Graphics
        // is included in both.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto startedCpu = threadCpuMs();
        juce::Graphics g (image);
        data.view.paintEntireComponent (g, true);
        frameCpuMs.push_back (threadCpuMs() - startedCpu);
        frameMs.push_back (juce::Time::getMillisecondCounterHiRes() - started);
    }
}
BENCHMARK (BM_PaintDataLayers)->Unit (benchmark::kMillisecond)->Iterations (200);

void BM_CloseSixDataLayersInMidPass (benchmark::State& state)
{
    for (auto _ : state)
    {
        // Six layers start their passes over the three hours.
        auto data = std::make_unique<DataView> (true);
        // The first passes over three hours are under way.
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        // Only the destruction is timed.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        data.reset();
        closeMs = std::max (closeMs, juce::Time::getMillisecondCounterHiRes() - started);
    }
}
BENCHMARK (BM_CloseSixDataLayersInMidPass)->Unit (benchmark::kMillisecond)->Iterations (5);

double panelCloseMs = 0.0;

// The editor's history panel: the large view with six data layers, the overview with four, and
// every controller, closed while the first passes over three hours run. Every updater is asked to
// stop before any is joined.
void BM_CloseHistoryPanel (benchmark::State& state)
{
    for (auto _ : state)
    {
        juce::ValueTree ui (StateKeys::Trees::ui());
        juce::ValueTree engine (StateKeys::Trees::engine());
        // Each iteration starts from fresh trees and parameters; the ranges cover the whole
        // history.
        Audio::RealtimeParameters values (rate);
        values.hostTimeRange.set (history->whole());
        values.measuredTimeRange.set (history->whole());
        values.hostTime.set (history->whole().getEnd());

        auto large = std::make_unique<DataView> (true);
        auto overview = std::make_unique<LayeredTimeLineView>();
        overview->setBounds (0, 0, 1000, 40);
        overview->setVisible (true);
        const vantor::ScaleDescription scale (-59.0f, -5.0f);
        auto addToOverview = [&] (std::unique_ptr<LayeredTimeLineView::LayerBaseView> layer)
        {
            layer->setScaleDescription (scale);
            overview->addLayer (std::move (layer));
        };
        addToOverview (std::make_unique<TimeRegionsLayer> (
            "notMeasuredRegions", std::make_unique<NotMeasuredTimeRegionsProvider> (history->momentaryUnit)));
        addToOverview (std::make_unique<TimeBasedValueLayer> (
            "momentary", std::make_unique<LoudnessInstantaneousValueProvider> (history->momentaryUnit)));
        addToOverview (std::make_unique<TimeBasedValueLayer> (
            "shorterm", std::make_unique<LoudnessInstantaneousValueProvider> (history->shortTermUnit)));
        auto overs = std::make_unique<TruePeakOverValueProvider> (history->truePeakUnit);
        overs->setThreshold (overThreshold);
        addToOverview (std::make_unique<TruePeakLayer> ("truePeak", std::move (overs)));
        overview->setValue (&LayeredTimeLineView::ViewableIDs::timeRange, TimeRange::toVar (history->whole()));

        auto viewController = std::make_unique<HistoryViewController> (large->view, ui, engine, values);
        auto viewPort = std::make_unique<ViewPortController> (*overview, ui, values);
        auto follow = std::make_unique<HistoryFollowController> (ui, values);
        auto visibility = std::make_unique<HistoryViewLayerVisibilityController>();
        visibility->setView (&large->view);
        auto timeBase = std::make_unique<TimeLineGeneratorController> (engine, true, values.measurementState);
        // 20 ms of messages, so the controllers and layers get going before the close.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        const auto started = juce::Time::getMillisecondCounterHiRes();
        // Controllers go first, newest first. Then both views are signalled to stop before either
        // is destroyed, so every updater is asked to stop before any is joined.
        timeBase.reset();
        visibility.reset();
        follow.reset();
        viewPort.reset();
        viewController.reset();
        large->view.signalStopAllLayers();
        overview->signalStopAllLayers();
        large.reset();
        overview.reset();
        // Largest close over the iterations.
        panelCloseMs = std::max (panelCloseMs, juce::Time::getMillisecondCounterHiRes() - started);
        // Nothing may call back into what is gone.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
}
BENCHMARK (BM_CloseHistoryPanel)->Unit (benchmark::kMillisecond)->Iterations (5);

std::vector<double> fullStackFrameMs;
std::size_t gridLabelCacheMaxEntries = 0;

// The large history with both grids, the integrated line and the play head, following a 60 s
// window at 30 Hz: the range moves every frame, so the time grid is rebuilt every frame.
void BM_FollowWithFullStack (benchmark::State& state)
{
    // Five data layers, then grid lines, the integrated line and the play head, with the time
    // labels added last so they are drawn on top.
    DataView data (false);
    auto& view = data.view;
    const vantor::ScaleDescription scale (-60.0f, 0.0f);
    auto lines = std::make_unique<GridLayer> ("gridHidingTimeLabels");
    lines->setValue (&GridLayer::ViewableIDs::hideTimeLabels, true);
    lines->setValue (&GridLayer::ViewableIDs::hideScaleLabels, true);
    auto labels = std::make_unique<GridLayer> ("gridTimeLabelsOnly");
    labels->setValue (&GridLayer::ViewableIDs::hideGrid, true);
    // Raw pointers are kept before the layers are moved into the view, which owns them from then
    // on.
    auto* labelGrid = labels.get();
    auto integrated = std::make_unique<TimeInvariantValueLayer> ("integrated");
    integrated->setValue (&TimeInvariantValueLayer::ViewableIDs::horizontalLine, -23.0);
    auto playHead = std::make_unique<TimePositionLayer> ("playHeadPosition");
    auto* head = playHead.get();
    for (auto* layer : std::initializer_list<LayeredTimeLineView::LayerBaseView*>{lines.get(), labels.get(),
                                                                                   integrated.get(), head})
        layer->setScaleDescription (scale);
    view.addLayer (std::move (lines));
    view.addLayer (std::move (integrated));
    view.addLayer (std::move (playHead));
    view.addLayer (std::move (labels));
    juce::Image image (juce::Image::ARGB, 1000, 300, true);
    // Shadows the file's rate with the sample rate of the history's end.
    const double rate = history->whole().getEnd().sampleRate;
    const auto end = history->whole().getEnd().samples;
    juce::int64 frame = 0;
    for (auto _ : state)
    {
        // The right edge starts 10 s before the end and moves rate / 30 = 266 samples a frame; it
        // never falls below 60 s, so the window never starts before 0. Over 300 frames it moves
        // 79,800 samples, ending about at the end.
        const auto right = juce::jmax ((juce::int64)(60.0 * rate),
                                       end - (juce::int64)(rate * 10.0) + frame * (juce::int64)(rate / 30.0));
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const TimeRange window (Time (right - (juce::int64)(60.0 * rate), rate), Time (right, rate));
        view.setValue (&LayeredTimeLineView::ViewableIDs::timeRange, TimeRange::toVar (window));
        // The play head sits 1 s before the right edge.
        head->setValue (&TimePositionLayer::ViewableIDs::verticalTimePosition,
                        juce::VariantConverter<Time>::toVar (Time (right - (juce::int64)rate, rate)));
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
        fullStackFrameMs.push_back (juce::Time::getMillisecondCounterHiRes() - started);
        ++frame;
    }
    // Three simulated hours of following, a second a step: the label caches keep their bound.
    for (juce::int64 second = 0; second < 3 * 3600; ++second)
    {
        // 10,800 one-second steps of a 60 s window, set on the label grid alone.
        const auto start = (juce::int64)(rate * (double)second);
        const TimeRange window (Time (start, rate), Time (start + (juce::int64)(60.0 * rate), rate));
        labelGrid->setValue (&LayeredTimeLineView::LayerBaseView::ViewableIDs::timeRange, TimeRange::toVar (window));
        // The largest cache size seen over all the steps.
        gridLabelCacheMaxEntries = std::max (gridLabelCacheMaxEntries, labelGrid->getTimeLabelImages().size());
    }
}
BENCHMARK (BM_FollowWithFullStack)->Unit (benchmark::kMillisecond)->Iterations (300);

// Returns 0 for an empty vector, which happens when a filter skipped the benchmark that fills it.
double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[(std::size_t)std::min<double> ((double)values.size() - 1.0,
                                                 p * (double)(values.size() - 1))];
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // Built before Initialize, on main's stack, so the history pointer is cleared before it is
    // destroyed.
    History built;
    history = &built;
    std::printf ("history built in s: %.1f (%zu loudness entries per unit)\n",
                 (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0,
                 built.momentaryUnit.getHistoryItemsInRange (built.whole()).size());

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The one-minute load average taken after the runs; it stays 0 if getloadavg fails.
    double load[1]{};
    getloadavg (load, 1);
    std::printf ("history layers frame wall p95 ms: %.3f (load average %.1f)\n", percentile (frameMs, 0.95),
                 load[0]);
    std::printf ("history longest wait of a query for the newest entries ms: %.3f\n", probeWaitMs);
    std::printf ("history max read lock hold wall ms: %.3f (load average %.1f)\n", longestLockHoldWallMs,
                 load[0]);
    std::printf ("history full stack frame p95 ms: %.3f\n", percentile (fullStackFrameMs, 0.95));
    std::printf ("grid label cache max entries: %zu\n", gridLabelCacheMaxEntries);
    std::printf ("history panel close ms: %.3f\n", panelCloseMs);
    std::printf ("history max read lock hold ms: %.3f\n", longestLockHoldMs);
    std::printf ("history layers frame p95 ms: %.3f\n", percentile (frameCpuMs, 0.95));
    std::printf ("history close ms: %.3f\n", closeMs);
    // Cleared before the History built in main is destroyed.
    history = nullptr;
    return 0;
}
