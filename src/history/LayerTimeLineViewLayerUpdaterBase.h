#pragma once

#include "engine/Time.h"
#include "history/LayerImageCache.h"

#include <juce_events/juce_events.h>

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The background thread of one data layer: it looks at the layer's provider every update interval
// (and at once when the layer asks), computes the layer's draw data into a back buffer and hands it
// over by a swap under the layer's lock, then asks the message thread for one repaint.
//
// The layer gives the thread: getTimeRange(), getLayerWidth() and isLayerShown() (atomics the
// message thread sets), getProvider() (a shared pointer, so a replaced provider lives until the
// cycle using it ends), getLayerBounds() and repaintArea() for the repaint on the message thread.
template <typename Layer>
class LayerTimeLineViewLayerUpdaterBase : public juce::Thread, public juce::AsyncUpdater
{
public:
    static constexpr int stopTimeoutMs = 1000;
    static constexpr int intervalWithoutProviderMs = 100;

    explicit LayerTimeLineViewLayerUpdaterBase (Layer& layerToUpdate)
        : juce::Thread ("LayerTimeLineViewLayerUpdaterBase"), layer (layerToUpdate)
    {
    }

    // Derived updaters call stop() first in their own destructors; this one only makes sure.
    ~LayerTimeLineViewLayerUpdaterBase() override { stop(); }

    // Message thread: the inputs changed. Cancels a computation in progress; the next cycle
    // computes without asking the provider.
    void requestUpdate()
    {
        cancelRequested = true;
        updateForced = true;
        notify();
    }

    // Asks the thread to end without waiting for it.
    void signalStop()
    {
        cancelRequested = true;
        updateForced = false;
        signalThreadShouldExit();
        notify();
    }

    // Asks, then joins; no repaint reaches the layer afterwards.
    void stop()
    {
        signalStop();
        stopThread (stopTimeoutMs);
        cancelPendingUpdate();
    }

    int getNumComputations() const noexcept { return computations.load(); }

    void run() override
    {
        while (!threadShouldExit())
        {
            cancelRequested = false;
            // A forced request is taken by the cycle that honours it; one arriving meanwhile forces
            // the next cycle.
            const bool forced = updateForced.exchange (false);
            const auto provider = layer.getProvider();
            bool compute = forced;
            if (!compute && provider != nullptr && layer.isLayerShown())
            {
                const auto range = layer.getTimeRange();
                compute = range.isValid() && provider->hasNewData (range, cancelRequested);
            }

            if (compute && !threadShouldExit())
            {
                ++computations;
                if (updateDrawData (provider.get()) && !threadShouldExit())
                    triggerAsyncUpdate();
            }

            if (threadShouldExit())
                break;
            const int interval = provider != nullptr ? (int)(provider->getUpdateInterval() * 1000.0f)
                                                     : intervalWithoutProviderMs;
            wait (interval);
        }
    }

    void handleAsyncUpdate() override { layer.repaintArea (layer.getLayerBounds()); }

    // Samples per pixel, a power of two: the value layer's rule (floored ratio) and the range
    // layer's (rounded ratio). A range shorter than the width gives 0 for the value layer.
    static std::uint32_t valueSamplesPerPixel (juce::int64 lengthInSamples, unsigned width)
    {
        const double ratio = std::floor ((double)lengthInSamples / (double)width);
        const auto whole = (std::uint32_t)juce::jlimit (0.0, 4294967295.0, ratio);
        return (std::uint32_t)std::ceil (std::exp2 (std::round (std::log2 ((double)whole))));
    }

    static juce::int64 rangeSamplesPerPixel (juce::int64 lengthInSamples, unsigned width)
    {
        const auto whole = Audio::roundToSamples ((double)lengthInSamples / (double)width);
        return (juce::int64)std::exp2 (std::round (std::log2 ((double)whole)));
    }

protected:
    virtual bool updateDrawData (typename Layer::DataProvider* provider) = 0;

    Layer& layer;
    std::atomic<bool> cancelRequested{false};
    std::atomic<bool> updateForced{false};

private:
    std::atomic<int> computations{0};
};

// The provider, the front buffer and its lock that every data layer keeps.
template <typename Provider, typename Record> class LayerDrawData
{
public:
    std::shared_ptr<Provider> getProvider() const { return std::atomic_load (&provider); }

    void setProvider (std::unique_ptr<Provider> newProvider)
    {
        std::atomic_store (&provider, std::shared_ptr<Provider> (std::move (newProvider)));
    }

    // Swaps the back buffer in unless both are empty; whileLocked runs under the lock with the swap.
    template <typename Function> bool swapIn (std::vector<Record>& back, Function&& whileLocked)
    {
        if (back.empty() && front.empty())
            return false;
        const juce::ScopedLock sl (lock);
        std::swap (front, back);
        whileLocked();
        return true;
    }

    bool swapIn (std::vector<Record>& back)
    {
        return swapIn (back, [] {});
    }

    juce::CriticalSection lock;
    // Read under the lock; written only by the swap.
    std::vector<Record> front;

private:
    std::shared_ptr<Provider> provider;
};

// The updater every data layer runs: it computes the draw data into its own back buffer through
// the layer's fillDrawData (called only for a valid range and width) and swaps the buffer in,
// running the layer's drawDataSwapped under the layer's lock with the swap.
template <typename Layer, typename Record>
class BufferedLayerUpdater : public LayerTimeLineViewLayerUpdaterBase<Layer>
{
public:
    explicit BufferedLayerUpdater (Layer& owner) : LayerTimeLineViewLayerUpdaterBase<Layer> (owner) {}
    ~BufferedLayerUpdater() override { this->stop(); }

protected:
    bool updateDrawData (typename Layer::DataProvider* provider) override
    {
        auto& layer = this->layer;
        const auto width = (unsigned)juce::jmax (0, layer.getLayerWidth());
        const auto range = layer.getTimeRange();
        back.clear();
        back.reserve (width);
        if (provider == nullptr || !range.isValid() || width == 0)
            return layer.parts.swapIn (back, [&layer] { layer.parts.drawing.invalidate(); });
        layer.fillDrawData (*provider, range, width, back, this->cancelRequested);
        return layer.parts.swapIn (back,
                                   [&layer]
                                   {
                                       layer.drawDataSwapped();
                                       layer.parts.drawing.invalidate();
                                   });
    }

private:
    std::vector<Record> back;
};

// What a data layer keeps for its drawing besides the front buffer: the updater thread and two
// fills by highlight state (for example a line and its dots, or a band and its outline).
template <typename Layer, typename Provider, typename Record>
class DataLayerParts : public LayerDrawData<Provider, Record>
{
public:
    using Updater = BufferedLayerUpdater<Layer, Record>;
    using Fills = std::map<int, juce::FillType>;

    // Opaque white, and grey for the dimmed state.
    static void setDefaultFills (Fills& fills)
    {
        fills[0] = juce::FillType (juce::Colour (0xffffffff));
        fills[1] = juce::FillType (juce::Colour (0xffffffff));
        fills[2] = juce::FillType (juce::Colour (0xff808080));
    }

    // The last step of the layer's construction.
    void start (Layer& layer, std::unique_ptr<Provider> provider)
    {
        updater = std::make_unique<Updater> (layer);
        this->setProvider (std::move (provider));
        updater->startThread();
    }

    // The first step of the layer's destruction: asks, joins, and no repaint follows.
    void stop()
    {
        if (updater != nullptr)
            updater->stop();
        updater.reset();
    }

    void signalStop()
    {
        if (updater != nullptr)
            updater->signalStop();
    }

    void replaceProvider (std::unique_ptr<Provider> provider)
    {
        this->setProvider (std::move (provider));
        if (updater != nullptr && !updater->isThreadRunning())
            updater->startThread();
    }

    std::vector<Record> copyFront() const
    {
        const juce::ScopedLock sl (this->lock);
        return this->front;
    }

    // Wakes the updater when there is something to compute for.
    void requestUpdate (const Layer& layer)
    {
        if (updater != nullptr && layer.getLayerWidth() != 0 && layer.getTimeRange().isValid())
            updater->requestUpdate();
    }

    // Both fills of the states 0 to 2 from the layer's look when it implements Methods.
    template <typename Methods>
    bool refreshFills (Layer& layer, juce::FillType (Methods::*first) (const Layer&, int),
                       juce::FillType (Methods::*second) (const Layer&, int))
    {
        auto* methods = dynamic_cast<Methods*> (&layer.getLookAndFeel());
        if (methods == nullptr)
            return false;
        for (int state : {0, 1, 2})
        {
            fills[0][state] = (methods->*first) (layer, state);
            fills[1][state] = (methods->*second) (layer, state);
        }
        drawing.invalidate();
        return true;
    }

    Fills fills[2];
    std::unique_ptr<Updater> updater;
    // The drawing while its inputs stay the same; the swap invalidates it.
    LayerImageCache drawing;
};
