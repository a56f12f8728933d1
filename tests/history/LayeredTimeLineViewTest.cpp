/*
 * Tests LayeredTimeLineView and its refresher. It covers the static check of whether a new range
 * moves pixels, and the refusal of ranges offered before the view has a width, followed by their
 * later hand-over. It also covers layer visibility and bounds functions, highlighting, and how
 * measuring stops each layer's own repaint timer so that one shared pass gathers their dirty
 * areas.
 */
#include "history/LayeredTimeLineView.h"
#include "history/LayeredTimeLineViewRefresher.h"

#include "HistoryTestLayers.h"
#include "common/MessagePump.h"

#include <gtest/gtest.h>

using Audio::Time;
using Audio::TimeRange;
using RangeId = LayeredTimeLineView::ViewableIDs;
using LayerIds = LayeredTimeLineView::LayerBaseView::ViewableIDs;

namespace
{
// One row: the range shown before, the range offered, the width, and whether the offer counts as a
// change.
struct RangeChangeCase
{
    TimeRange oldRange;
    TimeRange newRange;
    int width;
    bool changes;
};

TimeRange samples (juce::int64 a, juce::int64 b, double rate = 48000.0)
{
    return TimeRange (Time (a, rate), Time (b, rate));
}

std::unique_ptr<LayeredTimeLineView> makeView (int width = 400, int height = 100)
{
    auto view = std::make_unique<LayeredTimeLineView>();
    view->setBounds (0, 0, width, height);
    view->setVisible (true);
    return view;
}
} // namespace

class RangeChangeTest : public ::testing::TestWithParam<RangeChangeCase>
{
};

TEST_P (RangeChangeTest, ARangeIsAChangeOnlyWhenItMovesPixelsAtTheOldScale)
{
    const auto& c = GetParam();
    EXPECT_EQ (LayeredTimeLineView::rangeChangesPixels (c.oldRange, c.newRange, c.width), c.changes);
}

// At 400 pixels, 48000 samples is 120 per pixel, so a shift of 120 samples moves exactly one pixel
// and counts as a change, as does doubling the length. A one-sample shift near 480000000 does not
// count.
INSTANTIATE_TEST_SUITE_P (
    Cases, RangeChangeTest,
    ::testing::Values (
        // The first valid range is taken, even at position 0 and even when empty.
        RangeChangeCase{TimeRange(), samples (0, 48000), 400, true},
        RangeChangeCase{TimeRange(), samples (0, 0), 400, true},
        // Positions that differ by less than a float step at the old scale map to the same pixels.
        RangeChangeCase{samples (480000000, 480048000), samples (480000001, 480048001), 400, false},
        RangeChangeCase{samples (0, 48000), samples (0, 48000), 400, false},
        RangeChangeCase{samples (0, 48000), samples (120, 48120), 400, true},
        RangeChangeCase{samples (0, 48000), samples (0, 96000), 400, true},
        // An empty old range has no scale: any other valid range is a change, never a freeze.
        RangeChangeCase{samples (1000, 1000), samples (1000, 1001), 400, true},
        RangeChangeCase{samples (1000, 1000), samples (1000, 1000), 400, false}));

TEST (LayeredTimeLineView, RangesAreRefusedUntilTheViewHasAWidthThenHandedToEveryLayer)
{
    LayeredTimeLineView view;
    // Before it has any bounds the view reports the default range and refuses the offer.
    EXPECT_EQ (TimeRange::fromVar (view.getValue (&RangeId::timeRange)), TimeRange());
    EXPECT_FALSE (view.setValue (&RangeId::timeRange, rangeVar (0, 48000)));

    view.setBounds (0, 0, 400, 100);
    view.setVisible (true);
    view.addLayer (std::make_unique<PlainLayer> ("a"));
    ASSERT_TRUE (view.setValue (&RangeId::timeRange, rangeVar (0, 0)));
    view.addLayer (std::make_unique<PlainLayer> ("b"));
    // Layer b was added after the first range, yet it still receives this one, and every layer
    // fills the view.
    ASSERT_TRUE (view.setValue (&RangeId::timeRange, rangeVar (0, 48000)));
    for (int i = 0; i < view.getNumLayers(); ++i)
    {
        EXPECT_EQ (view.getLayer (i)->getTimeRange(), samples (0, 48000));
        EXPECT_EQ (view.getLayer (i)->getBounds(), view.getLocalBounds());
    }
    EXPECT_EQ (view.getLayer (2), nullptr);
    EXPECT_EQ (view.getLayer (-1), nullptr);
}

// A view in a collapsed panel keeps the last range it was offered and takes it with its width:
// once the time stands still, no one would offer it again.
TEST (LayeredTimeLineView, TheLastRangeOfferedWithoutWidthIsTakenWithTheWidth)
{
    // Covers a view that was never laid out, and one whose width was taken away after it had
    // accepted a range.
    for (const bool laidOutBefore : {false, true})
    {
        LayeredTimeLineView view;
        view.setVisible (true);
        view.addLayer (std::make_unique<PlainLayer> ("a"));
        if (laidOutBefore)
        {
            view.setBounds (0, 0, 400, 100);
            ASSERT_TRUE (view.setValue (&RangeId::timeRange, rangeVar (0, 48000)));
            view.setBounds (0, 0, 0, 0);
        }
        // Both offers are refused; only the later one is kept for when a width arrives.
        EXPECT_FALSE (view.setValue (&RangeId::timeRange, rangeVar (48000, 96000)));
        EXPECT_FALSE (view.setValue (&RangeId::timeRange, rangeVar (96000, 144000)));
        // Refused offers leave the layer with whatever range it already had: the one accepted
        // earlier, or the default.
        EXPECT_EQ (view.getLayer (0)->getTimeRange(), laidOutBefore ? samples (0, 48000) : TimeRange());

        // Regaining a width makes the view take the kept range and pass it on to its layer.
        view.setBounds (0, 0, 400, 100);
        EXPECT_EQ (TimeRange::fromVar (view.getValue (&RangeId::timeRange)), samples (96000, 144000));
        EXPECT_EQ (view.getLayer (0)->getTimeRange(), samples (96000, 144000));
        // Taken once: a later resize hands nothing again.
        ASSERT_TRUE (view.setValue (&RangeId::timeRange, rangeVar (0, 48000)));
        view.setBounds (0, 0, 300, 100);
        EXPECT_EQ (view.getLayer (0)->getTimeRange(), samples (0, 48000));
    }
}

TEST (LayeredTimeLineView, LayersAreShownWhenAddedAndFoundByName)
{
    auto view = makeView();
    // Settings made for a name before such a layer exists do not carry over. The layer added below
    // is visible and fills the view despite the 10 by 10 function.
    view->setLayerVisible ("late", false);
    view->setLayerBoundsFunction ("late", [] (const auto&) { return juce::Rectangle<int> (0, 0, 10, 10); });
    view->addLayer (std::make_unique<PlainLayer> ("late"));
    EXPECT_TRUE (view->isLayerVisible ("late"));
    EXPECT_EQ (view->getLayer (0)->getBounds(), view->getLocalBounds());
    EXPECT_FALSE (view->isLayerVisible ("missing"));
    // Looking up an inspection source for the plain layer yields nullptr.
    EXPECT_EQ (view->findInspectionDataSource ("late"), nullptr);

    // Set after the layer exists, the function applies at once, here using the parent's width of
    // 400 pixels.
    view->setLayerBoundsFunction ("late", [] (const auto& layer)
                                  { return juce::Rectangle<int> (0, 1, layer.getParentWidth(), 16); });
    EXPECT_EQ (view->getLayer (0)->getBounds(), juce::Rectangle<int> (0, 1, 400, 16));

    view->setLayerVisible ("late", false);
    EXPECT_FALSE (view->isLayerVisible ("late"));
    // Hiding keeps the layer's bounds but stops its repaint timer.
    EXPECT_EQ (view->getLayer (0)->getBounds(), juce::Rectangle<int> (0, 1, 400, 16));
    EXPECT_FALSE (view->getLayer (0)->getRepaintOptimizer().isTimerRunning());
}

TEST (LayeredTimeLineView, HighlightDimsTheOthersAndTheEndRestoresTheOrder)
{
    auto view = makeView();
    for (auto name : {"a", "b", "c"})
        view->addLayer (std::make_unique<PlainLayer> (name));
    std::vector<juce::Component*> before (view->getChildren().begin(), view->getChildren().end());

    // Highlighting brings the layer to the front of the children and gives it state 1; the other
    // layers get state 2.
    view->highlightLayer ("a", true);
    EXPECT_EQ (view->getChildren().getLast(), view->getLayer (0));
    const std::vector<int> states{view->getLayer (0)->getHighlightState(),
                                  view->getLayer (1)->getHighlightState(),
                                  view->getLayer (2)->getHighlightState()};
    EXPECT_EQ (states, (std::vector<int>{1, 2, 2}));

    // Ending the highlight restores the original child order and state 0. Each layer saw two
    // highlight changes, one per call.
    view->highlightLayer ("a", false);
    std::vector<juce::Component*> after (view->getChildren().begin(), view->getChildren().end());
    EXPECT_EQ (after, before);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (view->getLayer (i)->getHighlightState(), 0);
        EXPECT_EQ (static_cast<PlainLayer*> (view->getLayer (i))->highlightChanges, 2);
    }

    // A name that matches no layer still dims every layer.
    view->highlightLayer ("none", true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (view->getLayer (i)->getHighlightState(), 2);
}

TEST (LayeredTimeLineView, MeasuringStopsTheLayerTicksAndTheUpdateGathersTheirAreasWhereTheySit)
{
    auto view = makeView();
    view->addLayer (std::make_unique<PlainLayer> ("strip"));
    view->setLayerBoundsFunction ("strip", [] (const auto&) { return juce::Rectangle<int> (0, 1, 400, 98); });
    auto* layer = view->getLayer (0);
    // Each layer starts with its own 33 ms repaint timer. Measuring stops it, and stopping
    // measuring restarts it at the same interval.
    EXPECT_EQ (layer->getRepaintOptimizer().getTimerInterval(), 33);

    view->setMeasuring (true);
    EXPECT_FALSE (layer->getRepaintOptimizer().isTimerRunning());
    view->setMeasuring (false);
    EXPECT_EQ (layer->getRepaintOptimizer().getTimerInterval(), 33);

    // Pending on the layer's tick: the view's pass repaints it moved by the layer's position.
    EXPECT_TRUE (layer->repaintArea ({10, 0, 20, 5}));
    // Clearing the view's own pending area first leaves only what update() gathers from the layer:
    // its area at y 0, moved down by the layer's y of 1.
    view->getRepaintOptimizer().clear();
    view->update();
    EXPECT_EQ (view->getRepaintOptimizer().getCombinedArea(), juce::Rectangle<int> (10, 1, 20, 5));

    view->setLayerVisible ("strip", false);
    EXPECT_FALSE (layer->repaintArea ({10, 0, 20, 5}));
}

TEST (LayeredTimeLineViewRefresher, MeasuringSwitchesTheViewsAndRunsOneSharedPass)
{
    // The refresher follows this measurement state, which starts at noMeasurement.
    RealtimeParameter<Audio::RealtimeParameters::MeasurementState> state (
        RealtimeParameterIdentifier ("state"), Audio::RealtimeParameters::noMeasurement);
    auto view = makeView();
    view->addLayer (std::make_unique<PlainLayer> ("a"));
    LayeredTimeLineViewRefresher refresher (state);
    auto reference = std::make_shared<juce::WeakReference<juce::Component>> (view.get());
    EXPECT_TRUE (refresher.addView (reference));
    // A second weak reference to the same view is refused.
    EXPECT_FALSE (refresher.addView (std::make_shared<juce::WeakReference<juce::Component>> (view.get())));

    state.set (Audio::RealtimeParameters::measuring);
    // The measuring state reaches the view only after the message loop runs, so the loop is pumped
    // until it does.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return view->isMeasuring(); }));
    EXPECT_TRUE (refresher.isRefreshing());
    EXPECT_FALSE (view->getLayer (0)->getRepaintOptimizer().isTimerRunning());

    // A deleted view is skipped.
    view.reset();
    testgui::pumpFor (60);

    state.set (Audio::RealtimeParameters::measurementStopped);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return !refresher.isRefreshing(); }));
}
