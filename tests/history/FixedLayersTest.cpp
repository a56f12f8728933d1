/*
 * Checks the three fixed overlay layers of the history view, each driven only through setValue: a
 * horizontal value line with a text label, a vertical time-position marker and a box for a
 * sub-range of time. The helper show gives a layer a -50 to -5 LUFS scale, bounds and a time
 * range. The tests then read back the computed rows, columns and boxes, the pending repaint areas
 * or the painted pixels. The last test stacks the three layers between two grid layers in a
 * LayeredTimeLineView and renders the whole view to an image.
 */
#include "history/GridLayer.h"
#include "history/TimeInvariantValueLayer.h"
#include "history/TimePositionLayer.h"
#include "history/ViewPortLayer.h"

#include "HistoryTestLayers.h"
#include "common/ComponentRender.h"

#include <gtest/gtest.h>

using Audio::Time;
using Audio::TimeRange;

namespace
{
// With the default 300 px height the 45 dB scale gives about 6.67 px per dB. With 1000 px width,
// the 0 to 48000 sample range most tests use gives 48 samples per pixel.
template <typename Layer> void show (Layer& layer, const juce::var& range, int width = 1000, int height = 300)
{
    layer.setScaleDescription (vantor::ScaleDescription (-50.0f, -5.0f).withLabel ("LUFS"));
    layer.setBounds (0, 0, width, height);
    layer.setVisible (true);
    layer.setValue (&LayeredTimeLineView::LayerBaseView::ViewableIDs::timeRange, range);
}

// Returns everything queued for repaint since the last clear and then clears it, so each call sees
// only what was invalidated after the previous call.
juce::Rectangle<int> takePending (ComponentView& view)
{
    const auto area = view.getRepaintOptimizer().getCombinedArea();
    view.getRepaintOptimizer().clear();
    return area;
}
} // namespace

TEST (TimeInvariantValueLayer, LineRowAndValueText)
{
    struct Case
    {
        juce::var value;
        int y;
        const char* text;
    };
    const std::vector<Case> cases{
        {-23.04, 120, "-23.0 LUFS"}, // (−23.04 + 50) / 45 = 0.599 → 300 × 0.401
        {0.0, 0, "0.0 LUFS"},        // above the top: on the top edge
        {-90.0, 300, "-90.0 LUFS"},  // below the bottom: on the bottom edge, not drawn
        {juce::var(), 300, ""},      // unset: the scale's first value, no label
    };
    for (const auto& c : cases)
    {
        // A new layer for each case keeps a line value from one case out of the unset case.
        TimeInvariantValueLayer layer ("integrated");
        show (layer, rangeVar (0, 48000));
        // The void case never calls setValue, so it checks what the layer shows before any line
        // value arrives.
        if (!c.value.isVoid())
            layer.setValue (&TimeInvariantValueLayer::ViewableIDs::horizontalLine, c.value);
        EXPECT_EQ (layer.getLineY(), c.y) << c.text;
        EXPECT_EQ (layer.getValueText(), juce::String (c.text));
    }
}

TEST (TimeInvariantValueLayer, LabelTextIsDrawnExceptWhenDimmedAndLineColourFollowsTheState)
{
    struct Case
    {
        int state;
        bool text;
        juce::uint32 line;
    };
    // State 0 must show exactly the line colour set below, while states 1 and 2 expect other fixed
    // colours; only state 2 drops the label text.
    const std::vector<Case> cases{{0, true, 0xff00ff00}, {1, true, 0xff48ff48}, {2, false, 0xff2e2e2e}};
    for (const auto& c : cases)
    {
        TimeInvariantValueLayer layer ("integrated");
        show (layer, rangeVar (0, 48000));
        layer.setColour (TimeInvariantValueLayer::lineColourId, juce::Colour (0xff00ff00));
        // The label text is pure red and the line pure green, so a pixel with high red and low
        // green can only come from the label.
        layer.setColour (TimeInvariantValueLayer::labelTextColourId, juce::Colour (0xffff0000));
        layer.setValue (&TimeInvariantValueLayer::ViewableIDs::horizontalLine, -23.04);
        layer.setValue (&TimeInvariantValueLayer::ViewableIDs::label, "Integrated");
        layer.setHighlightState (c.state);
        const auto image = testgui::paintComponent (layer);
        int red = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                red += image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getGreen() < 50;
        EXPECT_EQ (red > 0, c.text) << c.state;
        // Row 120 is where -23.04 LUFS lands on this scale, as worked out in the first test.
        EXPECT_EQ (image.getPixelAt (5, 120).getARGB(), c.line) << c.state;
        // Between the labels the line runs on.
        EXPECT_EQ (image.getPixelAt (375, 120).getARGB(), c.line) << c.state;
    }
}

TEST (TimePositionLayer, PositionAndRepaintedStrips)
{
    struct Case
    {
        Time time;
        int x;
        juce::Rectangle<int> repainted;
    };
    // 1000 px over 48 000 samples: 48 samples a pixel.
    const std::vector<Case> cases{
        {Time (24000, 48000.0), 500, {499, 0, 3, 300}},
        {Time (24020, 48000.0), 500, {}},               // under half a pixel: nothing
        {Time (24048, 48000.0), 501, {499, 0, 4, 300}}, // the old strip as well
        {Time (0, 48000.0), 0, {0, 0, 503, 300}},
        {Time (24000, 44100.0), -1, {0, 0, 2, 300}}, // another rate: gone
        {Time (96000, 48000.0), 2000, {}},           // outside the range
    };
    // One layer serves every case, so each expected area joins the strip around the previous x
    // with the strip around the new x, one pixel either side and clipped to the layer. For 24048
    // the old x 500 gives 499..501 and the new x 501 gives 500..502, together {499, 0, 4, 300}.
    // For 0 the new strip is clipped to 0..1 and joined with 500..502, giving width 503.
    TimePositionLayer layer ("playHeadPosition");
    show (layer, rangeVar (0, 48000));
    // Drops the repaints caused by show, so the first case sees only its own position change.
    takePending (layer);
    for (const auto& c : cases)
    {
        // A time at another sample rate hides the marker at x -1, so the later out-of-range time
        // has no old strip left to repaint.
        layer.setValue (&TimePositionLayer::ViewableIDs::verticalTimePosition,
                        juce::VariantConverter<Time>::toVar (c.time));
        EXPECT_EQ (layer.getPositionX(), c.x) << c.time.samples;
        EXPECT_EQ (takePending (layer), c.repainted) << c.time.samples;
    }
}

TEST (ViewPortLayer, ANarrowBoxIsWidenedAndKeptInside)
{
    struct Case
    {
        double start, end;
        int minimum;
        juce::Rectangle<float> box;
    };
    // 1000 px over 100 s: 10 px a second.
    const std::vector<Case> cases{
        {50.0, 51.0, 30, {490.0f, 0.0f, 30.0f, 40.0f}},  {0.0, 1.0, 30, {0.0f, 0.0f, 30.0f, 40.0f}},
        {99.0, 100.0, 30, {970.0f, 0.0f, 30.0f, 40.0f}}, {50.0, 51.0, 18, {496.0f, 0.0f, 18.0f, 40.0f}},
        {20.0, 60.0, 30, {200.0f, 0.0f, 400.0f, 40.0f}}, {120.0, 130.0, 30, {}},
    };
    // At 10 px a second, 50 to 51 s is 10 px wide and is widened about its centre 505 to 490..520.
    // The widened 0 to 1 s box, -10..20, is moved right to 0..30, and 99 to 100 s, 980..1010, is
    // moved left to 970..1000. 20 to 60 s is already 400 px wide and is kept, and a range past the
    // end gives an empty box.
    for (const auto& c : cases)
    {
        ViewPortLayer layer ("subRegion");
        show (layer, TimeRange::toVar (TimeRange::fromSeconds (0.0, 100.0, 48000.0)), 1000, 40);
        // The test takes 30 px as the layer's minimum when none is set, so only other minimums are
        // written.
        if (c.minimum != 30)
            layer.setValue (&ViewPortLayer::ViewableIDs::minViewportExtendInPixel, c.minimum);
        layer.setValue (&ViewPortLayer::ViewableIDs::subRegionTimeRange,
                        TimeRange::toVar (TimeRange::fromSeconds (c.start, c.end, 48000.0)));
        EXPECT_EQ (layer.getBox(), c.box) << c.start;
    }
}

TEST (FixedLayers, RenderedInAHistoryView)
{
    LayeredTimeLineView view;
    view.setColour (LayeredTimeLineView::backgroundColourId, juce::Colour (0xff171b21));
    view.setBounds (0, 0, 1000, 300);
    view.setVisible (true);
    const auto scale = vantor::ScaleDescription (-50.0f, -5.0f).withLabel ("LUFS");
    auto line = std::make_unique<TimeInvariantValueLayer> ("integrated");
    line->setColour (TimeInvariantValueLayer::lineColourId, juce::Colour (0xff40c0ff));
    line->setColour (TimeInvariantValueLayer::labelBackgroundColourId, juce::Colour (0xbf171b21));
    auto* integrated = line.get();
    auto head = std::make_unique<TimePositionLayer> ("playHeadPosition");
    auto* playHead = head.get();
    auto port = std::make_unique<ViewPortLayer> ("subRegion");
    port->setColour (ViewPortLayer::frameColourId, juce::Colour (0x77ffffff));
    port->setColour (ViewPortLayer::fillColourId, juce::Colour (0x77ffffff).withMultipliedAlpha (0.2f));
    auto* viewPort = port.get();
    for (auto* layer :
         std::initializer_list<LayeredTimeLineView::LayerBaseView*>{line.get(), head.get(), port.get()})
        layer->setScaleDescription (scale);
    // Builds evenly spaced points from from to to, each paired with its position scaled to 0..1;
    // -50 to -5 in steps of 5 gives ten points, with -45 at about 0.111.
    const auto scalePoints = [] (float from, float to, float step)
    {
        juce::Array<vantor::ScaleDescription::Point> points;
        for (float v = from; v <= to; v += step)
            points.add ({v, (v - from) / (to - from)});
        return points;
    };
    const auto gridScale = vantor::ScaleDescription (scalePoints (-50.0f, -5.0f, 5.0f)).withLabel ("LUFS");
    // The two grid layers get opposite hide flags, one drawing only grid lines and the other only
    // time labels, and they are added first and last with the fixed layers in between.
    auto lines = std::make_unique<GridLayer> ("gridHidingTimeLabels");
    auto labels = std::make_unique<GridLayer> ("gridTimeLabelsOnly");
    lines->setValue (&GridLayer::ViewableIDs::hideTimeLabels, true);
    lines->setValue (&GridLayer::ViewableIDs::hideScaleLabels, true);
    labels->setValue (&GridLayer::ViewableIDs::hideGrid, true);
    for (auto* grid : {lines.get(), labels.get()})
    {
        grid->setColour (GridLayer::lineColourId, juce::Colour (0xff3c3d43));
        grid->setColour (GridLayer::labelTextColourId, juce::Colour (0xff6c717e));
        grid->setColour (GridLayer::labelBackgroundColourId, juce::Colour (0xbf171b21));
        grid->setScaleDescription (gridScale);
        grid->setGridMarkConverter (
            std::make_unique<ScaleToScaleMarksWithReferenceAndHotZone> (-23.0f, 0.0f, 0.0f, 20, grid));
    }
    view.addLayer (std::move (lines));
    view.addLayer (std::move (port));
    view.addLayer (std::move (line));
    view.addLayer (std::move (head));
    view.addLayer (std::move (labels));
    // The time range goes to the view rather than to each layer: 60 s across 1000 px.
    view.setValue (&LayeredTimeLineView::ViewableIDs::timeRange,
                   TimeRange::toVar (TimeRange::fromSeconds (0.0, 60.0, 48000.0)));
    integrated->setValue (&TimeInvariantValueLayer::ViewableIDs::horizontalLine, -23.04);
    integrated->setValue (&TimeInvariantValueLayer::ViewableIDs::label, "Integrated");
    playHead->setValue (&TimePositionLayer::ViewableIDs::verticalTimePosition,
                        juce::VariantConverter<Time>::toVar (Time::fromSeconds (45.0, 48000.0)));
    viewPort->setValue (&ViewPortLayer::ViewableIDs::subRegionTimeRange,
                        TimeRange::toVar (TimeRange::fromSeconds (20.0, 20.2, 48000.0)));
    // Gives queued asynchronous updates time to run before the image is rendered.
    testgui::pumpFor (50);
    const auto image = testgui::renderComponent (view, "history", "FixedLayers");
    // Column 750 is 45 s of 60 s across 1000 px, where the play-head marker is expected to be
    // white.
    EXPECT_EQ (image.getPixelAt (750, 20), juce::Colour (0xffffffff));
    // Row 120 is the integrated line at -23.04 LUFS, drawn near the left edge in the colour set on
    // it.
    EXPECT_EQ (image.getPixelAt (10, 120), juce::Colour (0xff40c0ff));
}
