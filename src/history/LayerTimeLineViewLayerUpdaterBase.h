#pragma once

#include "engine/Time.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <cstdint>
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
