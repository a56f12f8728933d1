/*
 * Checks the grid layer's time and value grids: the output of formatTimeText, how
 * GridLayer::computeTimeLines picks a line step and which lines carry labels, and which converter
 * marks become value lines. It also checks that the time-label image cache stays within its
 * capacity, what hideGrid and the label colours change in the painted image, and when value-grid
 * changes queue a repaint. FixedMarks hands back a fixed list of marks whatever the scale, so the
 * value-line tests set the marks directly.
 */
#include "history/GridLayer.h"

#include "HistoryTestLayers.h"
#include "common/ComponentRender.h"

#include <gtest/gtest.h>

using Audio::Time;
using Audio::TimeRange;

TEST (GridLayer, FormatTimeText)
{
    struct Case
    {
        double seconds;
        TimeTextFormat format;
        const char* text;
    };
    // 3725.5 s is 1 h 2 min 5.5 s, and the cases show it in several forms. Zero comes out empty
    // with {2, 2, -1.0f}, and a negative time keeps a leading minus.
    const std::vector<Case> cases{
        {3725.5, {1, 0, -1.0f}, "01:02:05:500"},
        {3725.5, {0, 2, -1.0f}, "1h 2m 5s"},
        {3725.5, {2, 2, -1.0f}, "01:02:05"},
        {65.0, {2, 2, -1.0f}, "01:05"},
        {0.0, {2, 2, -1.0f}, ""},
        {1.5, {1, 2, 25.0f}, "00:00:01:13"},
        {3725.5, {1, 1, -1.0f}, "01:02:05:5"},
        {-5.0, {1, 2, -1.0f}, "-00:00:05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatTimeText (c.seconds, c.format), juce::String (c.text)) << c.text;
}

TEST (GridLayer, TimeStepsAndLabels)
{
    struct Case
    {
        juce::int64 start, end;
        double rate;
        int width;
        bool invert;
        juce::int64 firstLine; // in samples
        double step;           // seconds between lines
        double labelEvery;     // seconds between labels
        const char* firstLabel;
    };
    // 60 s on 800 px: 2.25 s per 30 px → step 2 s; a 52 px label → every fourth line.
    const std::vector<Case> cases{
        {0, 2880000, 48000.0, 800, false, 0, 2.0, 8.0, "00:00:00"},
        // 0.75 s per 30 px → 1 s; 0.7499 → 0.5 s, labels still once a second at most.
        {0, 1200000, 48000.0, 1000, false, 0, 1.0, 4.0, "00:00:00"},
        {0, 1199760, 48000.0, 1000, false, 0, 0.5, 2.0, "00:00:00"},
        {0, 200000, 48000.0, 1000, false, 0, 0.2, 1.0, "00:00:00"},
        {0, 160000, 48000.0, 1000, false, 0, 0.1, 1.0, "00:00:00"},
        // Five seconds after a zero with inverted labels: a negated time.
        {240000, 2880000, 48000.0, 800, true, 192000, 2.0, 8.0, "-00:00:08"},
        // A start of −5 samples with a step of 3 samples.
        {-5, 20, 3.0, 300, false, -3, 1.0, 4.0, "00:00:00"},
        // Very low rates still step by at least one sample.
        {0, 20, 3.0, 1000, false, 0, 1.0 / 3.0, 4.0 / 3.0, "00:00:00"},
    };
    for (const auto& c : cases)
    {
        // 52 is the label width in pixels, as the comment above uses it, and line positions come
        // back in pixels across width. In the -5 case a rate of 3 samples a second puts the first
        // line at -3 samples, one second before zero.
        const auto lines = GridLayer::computeTimeLines ({Time (c.start, c.rate), Time (c.end, c.rate)},
                                                        c.width, 52, c.invert);
        ASSERT_GE (lines.size(), 2u);
        const double length = (double)(c.end - c.start);
        // Maps a line's pixel back to the nearest sample as start + position / width × length, so
        // float positions compare as whole samples.
        const auto samplesAt = [&] (const GridLayer::GridLine& l)
        { return std::llround (c.start + (double)l.position / c.width * length); };
        EXPECT_EQ (samplesAt (lines[0]), c.firstLine) << c.start << " " << c.end;
        EXPECT_NEAR ((double)(samplesAt (lines[1]) - samplesAt (lines[0])) / c.rate, c.step, 1e-3) << c.end;
        // Only lines of kind 0 are collected, as the labelled ones, and each is turned into
        // seconds from sample zero.
        std::vector<double> labelled;
        for (const auto& l : lines)
            if (l.kind == 0)
                labelled.push_back ((double)samplesAt (l) / c.rate);
        ASSERT_GE (labelled.size(), 2u) << c.end;
        EXPECT_NEAR (labelled[1] - labelled[0], c.labelEvery, 1e-3) << c.end;
        const auto first =
            std::find_if (lines.begin(), lines.end(), [] (const auto& l) { return l.kind == 0; });
        EXPECT_EQ (first->label, c.firstLabel) << c.end;
        // One line may lie beyond the right edge, never more.
        EXPECT_LT (lines.back().position,
                   (float)c.width + (float)c.width * (float)(c.step * c.rate / length) + 1.0f);
    }
    // An empty range and a zero width both yield no lines at all.
    EXPECT_TRUE (
        GridLayer::computeTimeLines ({Time (5, 48000.0), Time (5, 48000.0)}, 800, 52, false).empty());
    EXPECT_TRUE (
        GridLayer::computeTimeLines ({Time (0, 48000.0), Time (48000, 48000.0)}, 0, 52, false).empty());
}

namespace
{
// Returns its marks unchanged, ignoring the scale it is given.
struct FixedMarks : public ScaleDescriptionToGridMarkConverterBase
{
    std::vector<GridMark> convert (const vantor::ScaleDescription&) override { return marks; }
    std::vector<GridMark> marks;
};
} // namespace

TEST (GridLayer, ValueLinesSkipEdgesAndUnlabelledMarks)
{
    GridLayer layer ("grid");
    layer.setBounds (0, 0, 400, 300);
    layer.setVisible (true);
    auto marks = std::make_unique<FixedMarks>();
    // On a 300 px layer a mark's fraction counts up from the bottom: 0.5 gives row 150, 0.6 gives
    // 120 and 0.7 gives 90. The marks at 0.96 and 0.04 lie near an edge, 0.3 has no label, and the
    // one with third field 4 is left out. Third fields 2, 1 and 3 come out as kinds 0, 1 and 2.
    marks->marks = {{0.5f, "-23", 2}, {0.96f, "-7", 2}, {0.04f, "-48", 2}, {0.3f, "", 2},
                    {0.6f, "-20", 1}, {0.7f, "-17", 3}, {0.8f, "x", 4}};
    layer.setGridMarkConverter (std::move (marks));
    std::vector<std::tuple<int, float, std::string>> got;
    for (const auto& l : layer.getValueLines())
        got.emplace_back (l.kind, l.position, l.label);
    const std::vector<std::tuple<int, float, std::string>> expected{
        {0, 150.0f, "-23"}, {1, 120.0f, "-20"}, {2, 90.0f, "-17"}};
    EXPECT_EQ (got, expected);
}

TEST (GridLayer, LabelCachesStayBoundedWhileFollowing)
{
    GridLayer layer ("grid");
    layer.setBounds (0, 0, 1000, 300);
    layer.setVisible (true);
    // Three hours following a 60 s window, one range a second.
    for (juce::int64 s = 0; s < 3 * 3600; s += 7)
        layer.setValue (&LayeredTimeLineView::LayerBaseView::ViewableIDs::timeRange,
                        rangeVar (s * 48000, (s + 60) * 48000));
    // Each range moves by 7 s, about 1543 ranges over three hours, so new time labels keep
    // arriving and the cache stays within capacity only if older entries go.
    EXPECT_LE (layer.getTimeLabelImages().size(), GridLayer::labelCacheCapacity);
    EXPECT_GT (layer.getTimeLabelImages().size(), 0u);
}

TEST (GridLayer, HiddenGridDrawsOnlyLabelsAndColoursRedrawLabels)
{
    GridLayer layer ("grid");
    layer.setBounds (0, 0, 800, 200);
    layer.setVisible (true);
    layer.setColour (GridLayer::lineColourId, juce::Colour (0xff00ff00));
    // The same range and width as the first time-step case, giving lines every 2 s and labels
    // every 8 s.
    layer.setValue (&LayeredTimeLineView::LayerBaseView::ViewableIDs::timeRange, rangeVar (0, 2880000));
    auto withLines = testgui::paintComponent (layer);
    EXPECT_GT (testgui::countPixelsNotOf (withLines, juce::Colours::transparentBlack, {0, 0, 800, 150}), 0);
    // With the grid hidden nothing may be drawn in the top 150 px, while the 20 px strip at the
    // bottom still holds time labels.
    layer.setValue (&GridLayer::ViewableIDs::hideGrid, true);
    auto labelsOnly = testgui::paintComponent (layer);
    EXPECT_EQ (testgui::countPixelsNotOf (labelsOnly, juce::Colours::transparentBlack, {0, 0, 800, 150}), 0);
    EXPECT_GT (testgui::countPixelsNotOf (labelsOnly, juce::Colours::transparentBlack, {0, 180, 800, 20}), 0);
    // A new label background colour must show up in the label pixels on row 190, so labels painted
    // earlier are not reused unchanged.
    layer.setColour (GridLayer::labelBackgroundColourId, juce::Colour (0xff0000ff));
    auto blue = testgui::paintComponent (layer);
    int bluePixels = 0;
    for (int x = 0; x < 800; ++x)
        bluePixels += blue.getPixelAt (x, 190) == juce::Colour (0xff0000ff);
    EXPECT_GT (bluePixels, 20);
}

TEST (GridLayer, ValueGridRepaintsOnlyWhenItsLinesChange)
{
    GridLayer layer ("grid");
    layer.setBounds (0, 0, 400, 300);
    layer.setVisible (true);
    // Installs a converter with the given marks and returns the repaint area this queued, clearing
    // it for the next step.
    const auto setMarks = [&layer] (std::vector<GridMark> marks)
    {
        auto converter = std::make_unique<FixedMarks>();
        converter->marks = std::move (marks);
        layer.setGridMarkConverter (std::move (converter));
        const auto area = layer.getRepaintOptimizer().getCombinedArea();
        layer.getRepaintOptimizer().clear();
        return area;
    };
    struct Step
    {
        std::vector<GridMark> marks;
        bool repaints;
    };
    // On 300 px, 0.5 and 0.5001 both round to row 150, while 0.51 moves the line to row 147. A
    // mark at 0.02, row 294, is dropped as an edge mark, so neither the lines nor the pending area
    // change.
    const std::vector<Step> steps{
        {{{0.5f, "-23", 2}, {0.6f, "-20", 1}}, true},
        {{{0.5f, "-23", 2}, {0.6f, "-20", 1}}, false},     // the same lines
        {{{0.5001f, "-23", 2}, {0.6f, "-20", 1}}, false},  // the same pixel row
        {{{0.51f, "-23", 2}, {0.6f, "-20", 1}}, true},     // three rows higher
        {{{0.51f, "-24", 2}, {0.6f, "-20", 1}}, true},     // another label
        {{{0.51f, "-24", 2}, {0.6f, "-20", 1}, {0.02f, "-60", 2}}, false}, // a mark at the edge is no line
    };
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ (!setMarks (steps[i].marks).isEmpty(), steps[i].repaints) << i;
}
