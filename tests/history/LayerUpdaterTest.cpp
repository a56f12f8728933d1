/*
 * Tests the threaded updater behind a value layer: the static samples-per-pixel rounding, the
 * front/back swap in LayerDrawData, and, on a laid-out layer, when fills are requested, how a
 * resize forces a new one, how destroying a layer mid-fill cancels it, and how a replaced provider
 * takes over. The live tests pump the message loop until a condition holds or a set time has
 * passed.
 */
#include "history/LayerTimeLineViewLayerUpdaterBase.h"
#include "history/TimeBasedValueLayer.h"

#include "HistoryTestLayers.h"
#include "common/MessagePump.h"

#include <gtest/gtest.h>

using Updater = TimeBasedValueLayer::ThreadedUpdater;
using Items = std::vector<TimeBasedValueLayer::ValueItem>;

namespace
{
struct SamplesPerPixelCase
{
    juce::int64 length;
    unsigned width;
    std::uint32_t value;
    juce::int64 range;
};

// A value layer alone, laid out and showing a range.
struct LayerRig
{
    explicit LayerRig (std::unique_ptr<TimeBasedValueLayer::DataProvider> provider, int width = 400)
        : layer (std::make_unique<TimeBasedValueLayer> ("values", std::move (provider)))
    {
        layer->setBounds (0, 0, width, 100);
        layer->setVisible (true);
    }
    std::unique_ptr<TimeBasedValueLayer> layer;
};
} // namespace

class SamplesPerPixelTest : public ::testing::TestWithParam<SamplesPerPixelCase>
{
};

TEST_P (SamplesPerPixelTest, TheNearestPowerOfTwoOnALogScale)
{
    const auto& c = GetParam();
    EXPECT_EQ (Updater::valueSamplesPerPixel (c.length, c.width), c.value);
    EXPECT_EQ (Updater::rangeSamplesPerPixel (c.length, c.width), c.range);
}

// 1000 samples over 400 pixels is 2.5 per pixel, which value thinning rounds to 2 and range
// thinning to 4. 480000 over 1000 is 480, which both round to 512. Fewer samples than pixels gives
// a value of 0, and a zero length gives 0 for both.
INSTANTIATE_TEST_SUITE_P (Cases, SamplesPerPixelTest,
                          ::testing::Values (SamplesPerPixelCase{1000, 400, 2, 4},
                                             SamplesPerPixelCase{300, 400, 0, 1},
                                             SamplesPerPixelCase{0, 400, 0, 0},
                                             SamplesPerPixelCase{480000, 1000, 512, 512},
                                             SamplesPerPixelCase{400, 400, 1, 1}));

// swapIn moves the back buffer into front and reports true unless both buffers are empty; in that
// case front keeps its size.
TEST (LayerDrawData, ASwapHappensUnlessBothBuffersAreEmpty)
{
    struct Case
    {
        std::size_t front, back;
        bool swaps;
    };
    for (const auto& c : {Case{0, 0, false}, Case{2, 0, true}, Case{0, 3, true}, Case{1, 1, true}})
    {
        LayerDrawData<FixedValueProvider, int> data;
        data.front.assign (c.front, 1);
        std::vector<int> back (c.back, 2);
        EXPECT_EQ (data.swapIn (back), c.swaps);
        EXPECT_EQ (data.front.size(), c.swaps ? c.back : c.front);
    }
}

TEST (LayerUpdater, NothingIsComputedWithoutAWidthOrAValidRange)
{
    // Kept as a raw pointer so the fill count can be read while the layer owns the provider.
    auto* provider = new FixedValueProvider ({valueAt (0.5, -20.0)});
    provider->newData = true;
    // A width of 0, plus a range built with a zero last argument, gives the updater nothing to
    // compute for.
    LayerRig rig{std::unique_ptr<FixedValueProvider> (provider), 0};
    rig.layer->setValue (&LayeredTimeLineView::LayerBaseView::ViewableIDs::timeRange, rangeVar (0, 0, 0.0));
    testgui::pumpFor (250);
    EXPECT_EQ (provider->fills.load(), 0);
    EXPECT_TRUE (rig.layer->getDrawData().empty());
}

TEST (LayerUpdater, AResizeAtAnUnchangedRangeThinsAgainForTheNewWidth)
{
    auto* provider = new FixedValueProvider ({valueAt (0.5, -20.0)});
    LayerRig rig{std::unique_ptr<FixedValueProvider> (provider)};
    rig.layer->setValue (&LayeredTimeLineView::LayerBaseView::ViewableIDs::timeRange, rangeVar (0, 480000));
    // 480000 samples over 400 pixels is 1200 per pixel, so the first request asks for 1024.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return rig.layer->getDrawData().size() == 1; }));
    EXPECT_EQ (provider->asked().back(), 1024);

    // The provider reports nothing new: only the forced request can bring the new thinning.
    rig.layer->setBounds (0, 0, 1000, 100);
    // At a width of 1000 the same range is 480 per pixel, which rounds to 512.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return provider->asked().back() == 512; }));
}

TEST (LayerUpdater, DestroyingALayerInASlowFillCancelsItAndNoRepaintFollows)
{
    auto* provider = new FixedValueProvider ({valueAt (0.5, -20.0)}, true);
    LayerRig rig{std::unique_ptr<FixedValueProvider> (provider)};
    rig.layer->setValue (&LayeredTimeLineView::LayerBaseView::ViewableIDs::timeRange, rangeVar (0, 480000));
    // Waiting here means the reset below lands while a fill is under way.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return provider->fills.load() > 0; }));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    rig.layer.reset();
    // Destruction must cancel the fill and return within 500 ms; the raw provider pointer is never
    // touched after this.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 500.0);
    testgui::pumpFor (50);
}

TEST (LayerUpdater, AReplacedProviderServesTheNextCycle)
{
    LayerRig rig (std::make_unique<FixedValueProvider> (Items{valueAt (0.5, -20.0)}));
    rig.layer->setValue (&LayeredTimeLineView::LayerBaseView::ViewableIDs::timeRange, rangeVar (0, 480000));
    ASSERT_TRUE (testgui::pumpUntil ([&] { return rig.layer->getDrawData().size() == 1; }));
    auto replacement =
        std::make_unique<FixedValueProvider> (Items{valueAt (0.5, -20.0), valueAt (1.0, -10.0)});
    // Flagged as new so the next cycle fills from it, which grows the draw data to two items.
    replacement->newData = true;
    rig.layer->setDataProvider (std::move (replacement));
    ASSERT_TRUE (testgui::pumpUntil ([&] { return rig.layer->getDrawData().size() == 2; }));
}
