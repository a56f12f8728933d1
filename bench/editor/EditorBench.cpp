// The whole window painted into an image at its default size, every history layer on, after one
// hour of measured programme-like material (48 kHz stereo, measured as an offline host runs it).
// The table shows one frame's cost; the lines after it give the frame's median and 99th percentile.
#include "editor/Peer.h"
#include "engine/StateKeys.h"
#include "history/LayeredTimeLineView.h"
#include "history/TimeBasedValueLayer.h"
#include "metering/BenchSignals.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
// Rate and block size go both to setRateAndBufferSizeDetails and to prepareToPlay, so the
// processor sees one configuration. One hour is 3600 × 48000 = 172,800,000 samples, which is
// exactly 337,500 blocks of 512.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double hours = 1.0;
// One minute of material is 2,880,000 samples per channel; measureOneHour loops it for the whole
// hour.
constexpr double materialSeconds = 60.0;
// Frames timed in main after the framework's table, for the median and 99th percentile lines.
constexpr int measuredFrames = 200;

using Clock = std::chrono::steady_clock;

// A play head that always reports playing; measureOneHour moves its time in samples before each
// block.
struct PlayingHead : juce::AudioPlayHead
{
    PositionInfo info;
    PlayingHead() { info.setIsPlaying (true); }
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

// One minute of programme, looped for an hour.
void measureOneHour (Audio::PluginProcessor& processor)
{
    // The buffer length comes from channel 0, so the copy below reads that many samples from
    // channel 1 as well.
    const auto channels = benchsignals::programme (sampleRate, 2, materialSeconds);
    juce::AudioBuffer<float> material (2, (int)channels[0].size());
    for (int ch = 0; ch < 2; ++ch)
        material.copyFrom (ch, 0, channels[(size_t)ch].data(), material.getNumSamples());

    // The play head lives on this stack frame, which is why setPlayHead (nullptr) runs before the
    // function returns and the processor keeps no pointer to it.
    PlayingHead playHead;
    processor.setPlayHead (&playHead);
    // Offline mode, rate and block size are all set before prepareToPlay, so the processor is
    // prepared with every one of them.
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    const auto total = (juce::int64) (hours * 3600.0 * sampleRate);
    // Only whole blocks are fed. A trailing partial block would be dropped, but the hour divides
    // exactly into blocks of 512.
    for (juce::int64 position = 0; position + blockSize <= total; position += blockSize)
    {
        // The start wraps within the material less one block, so start + 512 never runs past the
        // end. The modulus is 2,880,000 − 512 = 2,879,488, so position 2,879,488 restarts at
        // sample 0.
        const int start = (int)(position % (material.getNumSamples() - blockSize));
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, material, ch, start, blockSize);
        // The play head carries the running position, not the looped start, so the processor sees
        // continuous time over the hour.
        playHead.info.setTimeInSamples (position);
        processor.processBlock (block, midi);
    }
    processor.setPlayHead (nullptr);
}

// Walks the tree depth first and appends every LayeredTimeLineView, including views nested inside
// one. It does not clear views first.
void collectViews (juce::Component& parent, std::vector<LayeredTimeLineView*>& views)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* view = dynamic_cast<LayeredTimeLineView*> (child))
            views.push_back (view);
        collectViews (*child, views);
    }
}

// False when the layer is missing, is not a TimeBasedValueLayer, or has no draw data yet.
bool hasDrawData (LayeredTimeLineView& view, const char* name)
{
    auto* layer = dynamic_cast<TimeBasedValueLayer*> (view.findLayer (name));
    return layer != nullptr && !layer->getDrawData().empty();
}

// The window over the measured hour, all layers on, the history showing the whole hour.
struct Window
{
    // The hour is measured and the visibility keys are set before the Peer is made, so the editor
    // opens on a finished history with every layer on.
    Window()
    {
        measureOneHour (processor);
        auto ui = processor.getEngineState().getOrCreateChildWithName (StateKeys::Trees::ui(), nullptr);
        namespace W = StateKeys::Window;
        for (auto* key : {&W::showHistoryLayerIntegratedLoudness(), &W::showHistoryLayerShortTermLoudness(),
                          &W::showHistoryLayerMomentaryLoudness(), &W::showHistoryLayerLoudnessVariance(),
                          &W::showHistoryLayerTruePeak(), &W::showOverviewLayerMomentaryLoudness(),
                          &W::showOverviewLayerShortTermLoudness(), &W::showHistoryView()})
            ui.setProperty (*key, true, nullptr);
        // The history shows the whole hour and stays there.
        ui.setProperty (W::historyAutoScroll(), false, nullptr);
        peer = std::make_unique<Peer> (processor);
        peer->setVisible (true);
        collectViews (*peer, views);
        for (auto* view : views)
            view->setVisible (true);
        // Runs the messages queued by creating and showing the peer before the fit signal is
        // flipped.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        // Writes the negation of the current value, so the property always changes and its
        // listeners fire. An absent value reads as false, so the first write is true.
        ui.setProperty (W::fitViewportSignal(), !(bool)ui[W::fitViewportSignal()], nullptr);
        // Pumps messages for at most 60 s, in 20 ms slices, until every collected view has
        // short-term draw data. With no views collected, all_of is true at once; on timeout the
        // constructor goes on regardless.
        const auto until = juce::Time::getMillisecondCounter() + 60000;
        while (juce::Time::getMillisecondCounter() < until &&
               !std::all_of (views.begin(), views.end(),
                             [] (LayeredTimeLineView* v) { return hasDrawData (*v, "shorterm"); }))
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
        // The image is sized to the peer after layout and starts cleared.
        image = juce::Image (juce::Image::ARGB, peer->getWidth(), peer->getHeight(), true);
        // Each view other than the zoom bar overwrites shownSeconds, so the last such view decides
        // it. It stays 0 if none qualifies.
        for (auto* view : views)
            if (view->getTooltip() != "Zoombar/scrollbar")
                shownSeconds = Audio::TimeRange::fromVar (
                                   view->getValueOr (&LayeredTimeLineView::ViewableIDs::timeRange, {}))
                                   .getLength()
                                   .inSeconds();
    }

    // The peer goes before releaseResources, so no editor part is left alive over a released
    // processor.
    ~Window()
    {
        peer.reset();
        processor.releaseResources();
    }

    // One frame: the whole window painted as the screen would show it.
    double paintFrameMs()
    {
        // The inner scope ends the Graphics before the clock is read, so finishing the drawing
        // counts toward the frame.
        const auto start = Clock::now();
        {
            juce::Graphics g (image);
            peer->paintEntireComponent (g, true);
        }
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    // Declared before peer, so on destruction the peer, which is built on this processor, goes
    // first.
    Audio::PluginProcessor processor;
    std::unique_ptr<Peer> peer;
    std::vector<LayeredTimeLineView*> views;
    juce::Image image;
    double shownSeconds = 0.0;
};

// Made at first use and closed before the framework shuts down.
std::unique_ptr<Window> theWindow;

// Built on first call, after the GUI initialiser in main exists, and reused afterwards, so the
// hour is measured only once.
Window& window()
{
    if (theWindow == nullptr)
        theWindow = std::make_unique<Window>();
    return *theWindow;
}

// Takes values by copy, so sorting does not reorder the caller's vector. The index is floor(p × (n
// − 1)): with n = 200, p = 0.99 gives 197 and p = 0.5 gives 99.
double percentile (std::vector<double> values, double p)
{
    std::sort (values.begin(), values.end());
    const auto index =
        (size_t)std::min<double> ((double)values.size() - 1.0, p * (double)(values.size() - 1));
    return values[index];
}

void BM_PaintEditor (benchmark::State& state)
{
    // The window is built before the timed loop, so the hour of measuring falls in no iteration.
    auto& w = window();
    for (auto _ : state)
        state.SetIterationTime (w.paintFrameMs() / 1000.0);
    state.counters["width"] = w.peer->getWidth();
    state.counters["height"] = w.peer->getHeight();
    state.counters["shown_s"] = w.shownSeconds;
}
// A fixed 100 frames, using manual time, reported in milliseconds.
BENCHMARK (BM_PaintEditor)->UseManualTime()->Iterations (100)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    // Must outlive theWindow, which is why theWindow is reset before main returns.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::vector<double> frames;
    // Reuses the benchmark's window, or builds it here if a filter left BM_PaintEditor out.
    for (int i = 0; i < measuredFrames; ++i)
        frames.push_back (window().paintFrameMs());
    std::printf ("editor frame median ms: %.3f\n", percentile (frames, 0.5));
    std::printf ("editor frame p99 ms: %.3f\n", percentile (frames, 0.99));
    theWindow.reset();
    benchmark::Shutdown();
    return 0;
}
