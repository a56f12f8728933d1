/*
 * Stress test for the history layers under concurrency. A worker thread keeps feeding a measured
 * programme and moving a position parameter. Meanwhile the message thread scrolls, resizes,
 * repaints and toggles measuring on a view holding five layers whose providers read the same
 * programme. It passes if the value layer has built draw data, the layers can be removed while the
 * worker is still feeding, and the worker joins.
 */
#include "history/LayeredTimeLineView.h"
#include "history/LoudnessInstantaneousValueProvider.h"
#include "history/LoudnessInstantaneousValueVarianceProvider.h"
#include "history/NotMeasuredTimeRegionsProvider.h"
#include "history/PrerollTimeRegionProvider.h"
#include "history/TimeBasedRangeLayer.h"
#include "history/TimeRegionsLayer.h"
#include "history/TruePeakLayer.h"
#include "history/TruePeakOverValueProvider.h"

#include "MeasuredProgramme.h"
#include "common/ComponentRender.h"
#include "common/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

using Audio::Time;
using Audio::TimeRange;

// The updaters read the units while the worker measures on and the message thread scrolls the
// range, paints, switches regimes and finally removes the layers in the middle of their passes.
TEST (HistoryThreading, UpdatersWhileTheWorkerMeasuresAndTheRangeScrolls)
{
    MeasuredProgramme programme;
    // Two seconds are fed before the worker starts, so the first ranges already have data.
    programme.feed (2.0);
    RealtimeParameter<Time> position (RealtimeParameterIdentifier ("position"), Time (48000.0));
    RealtimeParameter<Time> preFillEnd (RealtimeParameterIdentifier ("preFillEnd"),
                                        Time::fromSeconds (3.0, 48000.0));

    std::atomic<bool> stop{false};
    // fedUpTo hands the worker's progress to the message thread as a sample count.
    std::atomic<juce::int64> fedUpTo{programme.loudnessFeeder.position};
    std::thread worker (
        [&]
        {
            while (!stop.load())
            {
                // Each round feeds 50 ms, then publishes the new end both to fedUpTo and to the
                // position parameter read by the preroll provider.
                programme.feed (0.05);
                fedUpTo = programme.loudnessFeeder.position;
                position.set (Time (fedUpTo.load(), 48000.0));
            }
        });

    LayeredTimeLineView view;
    view.setBounds (0, 0, 600, 200);
    view.setVisible (true);
    view.addLayer (std::make_unique<TimeRegionsLayer> (
        "notMeasuredRegions", std::make_unique<NotMeasuredTimeRegionsProvider> (programme.loudness)));
    view.addLayer (std::make_unique<TimeRegionsLayer> (
        "preFillTimePosition", std::make_unique<PrerollTimeRegionProvider> (position, preFillEnd)));
    view.addLayer (std::make_unique<TimeBasedRangeLayer> (
        "variance", std::make_unique<LoudnessInstantaneousValueVarianceProvider> (
                        std::make_unique<LoudnessInstantaneousValueProvider> (programme.loudness))));
    view.addLayer (std::make_unique<TimeBasedValueLayer> (
        "momentary", std::make_unique<LoudnessInstantaneousValueProvider> (programme.loudness)));
    view.addLayer (std::make_unique<TruePeakLayer> (
        "truePeak", std::make_unique<TruePeakOverValueProvider> (programme.truePeak)));

    const auto started = juce::Time::getMillisecondCounter();
    // Runs for 1.5 s of wall time; step only drives the variations below.
    for (int step = 0; juce::Time::getMillisecondCounter() - started < 1500; ++step)
    {
        const double end = (double)fedUpTo.load() / 48000.0;
        // The shown length cycles from 2 to 8 s, ends at the newest fed sample and never starts
        // before 0.
        const double length = 2.0 + (step % 7);
        view.setValue (
            &LayeredTimeLineView::ViewableIDs::timeRange,
            TimeRange::toVar (TimeRange::fromSeconds (std::max (0.0, end - length), end, 48000.0)));
        // Measuring flips every ten steps. Every fifth step sets the width to 600, 700 or 800
        // pixels, and every fourth step paints.
        view.setMeasuring (step % 20 < 10);
        if (step % 5 == 0)
            view.setBounds (0, 0, 600 + (step % 3) * 100, 200);
        if (step % 4 == 0)
            testgui::paintComponent (view);
        testgui::pumpFor (10);
    }

    // Index 3 is the fourth layer added, the momentary TimeBasedValueLayer, which the cast relies
    // on.
    EXPECT_FALSE (static_cast<TimeBasedValueLayer*> (view.getLayer (3))->getDrawData().empty());
    // The layers are removed while the worker still feeds, and 50 ms of pumping lets any messages
    // already queued for them run before the worker stops.
    view.removeAllLayers();
    testgui::pumpFor (50);
    stop = true;
    worker.join();
    EXPECT_EQ (view.getNumLayers(), 0);
}
