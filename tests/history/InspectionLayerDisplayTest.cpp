/*
 * Checks InspectionLayer and its LegendComponent through synthetic mouse events and rendered
 * images. FixedSource answers every inspection with one stored sample and records how often and
 * with which search mode it was asked. Inspected places a 1000 pixel layer over 10 s in an
 * off-screen desktop window so that mouse positions register. The tests cover the legend value
 * format, the time under the mouse, per-source search windows, the time box, the modes chosen by
 * modifier keys, the legend's rows, opacity, resize limits and hover handle, and a full render
 * with a cursor.
 */
#include "history/InspectionLayer.h"

#include "common/ComponentRender.h"
#include "common/SyntheticEvents.h"

#include <gtest/gtest.h>

using Audio::Time;
using Audio::TimeRange;
using testgui::Mouse;

namespace
{
// All times here are built at 48 kHz, so layer times and expected times compare at the same rate.
constexpr double rate = 48000.0;
const juce::Point<int> offScreen{5000, 5000};

// An inspectable layer that answers with one fixed sample.
struct FixedSource : AbstractInspectionDataSource
{
    FixedSource (std::string sourceName, double seconds, double sampleValue, std::string unitText = "LUFS")
        : name (std::move (sourceName)), time (Time::fromSeconds (seconds, rate)), value (sampleValue),
          unit (std::move (unitText))
    {
    }
    bool isInspectable() override { return true; }
    // The requested time is ignored and the stored sample is returned; found can be cleared to
    // make the source report nothing.
    void getInspectionValue (InspectionValue& out, Time, int searchMode) override
    {
        lastSearchMode = searchMode;
        ++calls;
        out.name = name;
        out.unit = unit;
        out.found = found;
        out.time = time;
        out.value = value;
    }
    std::string name;
    Time time;
    double value;
    std::string unit;
    bool found = true;
    // Stays -1 until the first call, and calls counts every call, so a test can tell whether and
    // how the layer asked.
    int lastSearchMode = -1;
    int calls = 0;
};

// A layer 1000 pixels wide over [0 s, 10 s]: a hundredth of a second per pixel.
struct Inspected
{
    // Bounds, time range and visibility are set before the window is added, and then the window
    // moves to the off-screen point.
    Inspected()
    {
        layer.setScaleDescription (vantor::ScaleDescription (-50.0f, -5.0f).withLabel ("LUFS"));
        layer.setBounds (0, 0, 1000, 300);
        layer.setValue (&LayeredTimeLineView::LayerBaseView::ViewableIDs::timeRange,
                        TimeRange::toVar (TimeRange::fromSeconds (0.0, 10.0, rate)));
        layer.setVisible (true);
        // Mouse positions count only inside a window; this one lies off the screen so that it
        // covers no other test's window.
        layer.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        layer.setTopLeftPosition (offScreen);
    }
    void moveTo (juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        // The modifiers travel with the event; tests also pass them to modifierKeysChanged before
        // moving.
        testgui::send (layer.getMousePosition(), Mouse::move, testgui::mouseEvent (layer, p.toFloat(), mods));
    }
    juce::String legendValue (const char* id) const
    {
        const auto& rows = layer.getLegend()->getRows();
        const auto found = rows.find (id);
        // An absent row reads as missing, which matches no expected text, so a lost row fails the
        // check instead of passing as empty.
        return found != rows.end() ? found->second.valueText : "missing";
    }
    InspectionLayer layer{"inspection"};
};
} // namespace

TEST (InspectionLayer, LegendValueTexts)
{
    // Values print with one decimal, right-aligned to six characters: -23.4 gets one leading
    // space, -5.0 gets two, and -123.45 rounds to -123.5 with none. With false the result is five
    // spaces and a fixed mark.
    EXPECT_EQ (InspectionLayer::formatLegendValue (-23.4, true), " -23.4");
    EXPECT_EQ (InspectionLayer::formatLegendValue (-5.0, true), "  -5.0");
    EXPECT_EQ (InspectionLayer::formatLegendValue (-123.45, true), "-123.5");
    EXPECT_EQ (InspectionLayer::formatLegendValue ({}, false),
               juce::String ("     ") + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")));
}

TEST (InspectionLayer, MouseTimesAndSearchWindows)
{
    Inspected in;
    FixedSource shortTerm ("shorterm", 5.5, -23.4), momentary ("momentary", 6.2, -18.0);
    FixedSource nearPeak ("truepeak", 5.04, -1.0);
    in.layer.addDataSource (&shortTerm, "S");
    in.layer.addDataSource (&momentary, "M");
    in.layer.addDataSource (&nearPeak, "TP", 0.05);

    // x maps linearly onto the time range: 500 of 1000 pixels over 10 s is 5 s.
    EXPECT_EQ (in.layer.getTimeAtX (0), Time (0, rate));
    EXPECT_EQ (in.layer.getTimeAtX (500), Time::fromSeconds (5.0, rate));
    // 10.5 s lies past the end of the range, so inspect reports nothing.
    EXPECT_FALSE (in.layer.inspect (Time::fromSeconds (10.5, rate)));

    struct Case
    {
        double peakAt;
        const char *s, *m, *tp;
    };
    // The dash expected for a source outside its window is the text formatLegendValue gives for
    // false.
    const juce::String dash = juce::String ("     ") + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
    // At 5 s: the short-term value counts within 1 s, the momentary one does not; the true peak only
    // within 0.05 s.
    for (const auto& c : {Case{5.04, " -23.4", "", "  -1.0"}, Case{5.06, " -23.4", "", ""}})
    {
        // x 500 is 5 s. Short-term at 5.5 s is 0.5 s away and shows, momentary at 6.2 s is 1.2 s
        // away and does not, and the true peak shows at 0.04 s off but gives the dash at 0.06 s
        // off.
        nearPeak.time = Time::fromSeconds (c.peakAt, rate);
        in.moveTo ({500, 150});
        // The source added with an explicit window is expected to be asked in search mode 2.
        EXPECT_EQ (nearPeak.lastSearchMode, 2);
        EXPECT_EQ (in.legendValue ("shorterm"), c.s);
        EXPECT_EQ (in.legendValue ("momentary"), dash);
        EXPECT_EQ (in.legendValue ("truepeak"), juce::String (c.tp).isEmpty() ? dash : juce::String (c.tp));
        EXPECT_TRUE (in.layer.hasFound());
    }
    // The legend lists the rows in the order of their names: momentary, shorterm, truepeak.
    juce::StringArray labels;
    // Rows come out in name order even though they were added as S, M, TP.
    for (const auto& [id, row] : in.layer.getLegend()->getRows())
        labels.add (row.label);
    EXPECT_EQ (labels.joinIntoString (","), "M,S,TP");

    // A deleted source drops out.
    {
        // This source lives only inside the block; one move asks it exactly once.
        FixedSource passing ("passing", 5.0, -30.0);
        in.layer.addDataSource (&passing, "P");
        in.moveTo ({500, 150});
        EXPECT_EQ (passing.calls, 1);
    }
    // This move comes after passing is destroyed, and the legend still holds four rows: the three
    // earlier ones and the one written for passing.
    in.moveTo ({501, 150});
    EXPECT_EQ (in.layer.getLegend()->getRows().size(), 4u);
}

TEST (InspectionLayer, TimeBoxAndModifierModes)
{
    Inspected in;
    FixedSource low ("shorterm", 6.0, -40.0), high ("momentary", 6.0, -12.0),
        other ("gain", 6.0, -11.0, "dB");
    for (auto* s : {&low, &high, &other})
        in.layer.addDataSource (s, s->name);
    in.layer.setValue (&InspectionLayer::ViewableIDs::referenceTime,
                       juce::VariantConverter<Time>::toVar (Time (0, rate)));

    // 65.58 s after the reference reads in tenths, cut rather than rounded.
    in.layer.setValue (&LayeredTimeLineView::LayerBaseView::ViewableIDs::timeRange,
                       TimeRange::toVar (TimeRange::fromSeconds (60.0, 70.0, rate)));
    // With the range at 60 s to 70 s, x 558 is 60 + 5.58 = 65.58 s, which reads in hours, minutes,
    // seconds and tenths with the 8 dropped.
    in.moveTo ({558, 150});
    EXPECT_EQ (in.layer.getTimeBoxText(), "00:01:05:5");
    // Moving the reference to 60 s changes the text to 5.58 s after it, without a new mouse move.
    in.layer.setValue (&InspectionLayer::ViewableIDs::referenceTime,
                       juce::VariantConverter<Time>::toVar (Time::fromSeconds (60.0, rate)));
    EXPECT_EQ (in.layer.getTimeBoxText(), "00:00:05:5");
    // The range goes back to 0 s to 10 s, so x 600 below is 6 s, the time of all three samples.
    in.layer.setValue (&LayeredTimeLineView::LayerBaseView::ViewableIDs::timeRange,
                       TimeRange::toVar (TimeRange::fromSeconds (0.0, 10.0, rate)));

    struct Case
    {
        juce::ModifierKeys mods;
        int mode;
        int y;
        FixedSource* selected;
        const char* valueText;
    };
    // The mouse at -12.5 (y for position (-12.5 + 50) / 45 of the height from the bottom).
    const int nearHigh = juce::roundToInt (300.0 * (1.0 - 37.5 / 45.0));
    // Without modifiers nothing is selected and no value shows. With Alt, the -12.0 curve is
    // nearest to -12.5 and is selected. With Alt and Ctrl, the ruler reads the top of the scale at
    // y 0, -5.0, and no source is selected.
    const std::vector<Case> cases{
        {{}, InspectionLayer::plain, nearHigh, nullptr, ""},
        {juce::ModifierKeys::altModifier, InspectionLayer::curve, nearHigh, &high, "-12.0 LUFS"},
        {juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier, InspectionLayer::ruler, 0,
         nullptr, "-5.0 LUFS"},
    };
    for (const auto& c : cases)
    {
        in.layer.modifierKeysChanged (c.mods);
        in.moveTo ({600, c.y}, c.mods);
        EXPECT_EQ (in.layer.getMode(), c.mode);
        EXPECT_EQ (in.layer.getSelectedSource(), c.selected);
        EXPECT_EQ (in.layer.getValueBoxText(), c.valueText);
        if (c.mode == InspectionLayer::curve)
        {
            // The selection is kept while Alt stays down, even away from the curve.
            in.moveTo ({600, 290}, c.mods);
            EXPECT_EQ (in.layer.getSelectedSource(), &high);
            EXPECT_DOUBLE_EQ (in.layer.getSelectedValue(), -12.0);
        }
    }
    // Releasing every key clears the selection.
    in.layer.modifierKeysChanged ({});
    EXPECT_EQ (in.layer.getSelectedSource(), nullptr);

    // The box sits left of the cursor, right of it at the left edge, and inside the layer.
    EXPECT_EQ (in.layer.getTimeBox ({600, 150}).getRight(), 600);
    EXPECT_EQ (in.layer.getTimeBox ({0, 150}).getX(), 0);
    EXPECT_EQ (in.layer.getTimeBox ({600, 5}).getY(), 5);
    EXPECT_LE (in.layer.getTimeBox ({600, 299}).getBottom(), 300);

    // Leaving the layer ends the modes and the cursor.
    in.layer.modifierKeysChanged (juce::ModifierKeys::altModifier);
    testgui::send (in.layer.getMousePosition(), Mouse::exit, testgui::mouseEvent (in.layer, {-5.0f, 150.0f}));
    EXPECT_EQ (in.layer.getMode(), InspectionLayer::plain);
    EXPECT_FALSE (in.layer.isMouseInspecting());
}

TEST (LegendComponent, RowsOpacityAndResizing)
{
    juce::Component parent;
    parent.setBounds (0, 0, 600, 300);
    LegendComponent legend;
    parent.addAndMakeVisible (legend);
    // setRow reports whether anything changed: a new row gives true, the same texts again give
    // false, and a new value gives true.
    EXPECT_TRUE (legend.setRow ("shorterm", "S", " -23.4", "LUFS", -1));
    EXPECT_FALSE (legend.setRow ("shorterm", "S", " -23.4", "LUFS", -1));
    EXPECT_TRUE (legend.setRow ("shorterm", "S", " -23.5", "LUFS", -1));
    // After the rows are set, the width matches the preferred width for the current height; that
    // width grows with height, and a legend with no rows wants zero.
    EXPECT_EQ (legend.getWidth(), legend.getPreferredBounds (legend.getHeight()).getWidth());
    EXPECT_GT (legend.getPreferredBounds (120).getWidth(), legend.getPreferredBounds (60).getWidth());
    LegendComponent empty;
    EXPECT_EQ (empty.getPreferredBounds (60).getWidth(), 0);

    // Ctrl-clicks step the opacity down by a fifth and wrap to opaque.
    std::vector<float> alphas;
    // Each Ctrl-click lowers alpha by 0.2 down to 0.2, and the fifth click returns it to 1.0;
    // rounding to tenths removes float error from the repeated steps.
    for (int i = 0; i < 5; ++i)
    {
        testgui::send (legend, Mouse::down, {40.0f, 20.0f}, juce::ModifierKeys::ctrlModifier);
        alphas.push_back (std::round (legend.getAlpha() * 10.0f) / 10.0f);
    }
    EXPECT_EQ (alphas, (std::vector<float>{0.8f, 0.6f, 0.4f, 0.2f, 1.0f}));

    // Resizing keeps the aspect ratio and the room to the parent's right edge.
    auto& constrainer = const_cast<LegendComponent::CustomConstrainer&> (legend.getConstrainer());
    struct Case
    {
        juce::Rectangle<int> wanted;
        bool resizing;
        juce::Rectangle<int> expected;
    };
    const int w60 = legend.getPreferredBounds (60).getWidth();
    const int w90 = legend.getPreferredBounds (90).getWidth();
    // The last four flags are JUCE's stretching flags, so true means a drag at the bottom-right
    // corner and false means a move. A drag 90 high gets width w90, and one 20 high is raised to
    // 60 with w60. At x 550 only 50 pixels remain, and the height follows the ratio as 50 × 90 /
    // w90. Moves are pushed back inside the 600 by 300 parent, and oversize bounds shrink to the
    // parent.
    const std::vector<Case> cases{
        {{10, 10, 500, 90}, true, {10, 10, w90, 90}},
        {{10, 10, 500, 20}, true, {10, 10, w60, 60}},
        {{550, 10, 500, 90}, true, {550, 10, 50, juce::roundToInt (50.0 * 90 / w90)}},
        {{580, 280, 80, 60}, false, {520, 240, 80, 60}},
        {{-30, -5, 80, 60}, false, {0, 0, 80, 60}},
        {{0, 0, 900, 400}, false, {0, 0, 600, 300}},
    };
    for (const auto& c : cases)
    {
        auto bounds = c.wanted;
        constrainer.checkBounds (bounds, legend.getBounds(), {}, false, false, c.resizing, c.resizing);
        EXPECT_EQ (bounds, c.expected) << c.wanted.toString();
    }
}

TEST (LegendComponent, HandleAndCornerOnlyWhileHovered)
{
    juce::Component parent;
    parent.setBounds (0, 0, 600, 300);
    LegendComponent legend;
    parent.addAndMakeVisible (legend);
    legend.setRow ("momentary", "M", " -18.0", "LUFS", -1);
    legend.setBounds (100, 100, legend.getPreferredBounds (60).getWidth(), 60);
    // Counts pixels in a 9 by 58 strip along the left edge that differ from the colour given here.
    const auto handlePixels = [&]
    {
        const auto image = testgui::paintComponent (legend);
        return testgui::countPixelsNotOf (image, juce::Colour (0xff1b2028), {1, 1, 9, 58});
    };
    EXPECT_FALSE (legend.isResizerShown());
    EXPECT_EQ (handlePixels(), 0);
    // Enter and exit go to the handle updater, not to the legend. Entering shows the resizer and
    // marks over 400 of the strip's 522 pixels, and exit clears them again.
    testgui::send (legend.getHandleUpdater(), Mouse::enter, testgui::mouseEvent (legend, {30.0f, 30.0f}));
    EXPECT_TRUE (legend.isResizerShown());
    EXPECT_GT (handlePixels(), 400);
    testgui::send (legend.getHandleUpdater(), Mouse::exit, testgui::mouseEvent (legend, {-30.0f, 30.0f}));
    EXPECT_FALSE (legend.isResizerShown());
    EXPECT_EQ (handlePixels(), 0);
}

#include "history/GridLayer.h"
#include "history/HistoryScales.h"
#include "history/LoudnessInstantaneousValueProvider.h"
#include "history/TimeBasedValueLayer.h"

#include "MeasuredProgramme.h"
#include "common/MessagePump.h"

namespace
{
// Colours curves by layer name and draws markers in the line colour, with no dimming by state.
struct CurveLook : public juce::LookAndFeel_V4, public TimeBasedValueLayer::LookAndFeelMethods
{
    juce::FillType getLineFill (const TimeBasedValueLayer& layer, int) override
    {
        return layer.getName() == juce::Identifier ("shorterm") ? juce::Colour (0xffffc040)
                                                                : juce::Colour (0xff40c0ff);
    }
    juce::FillType getMarkerFill (const TimeBasedValueLayer& layer, int state) override
    {
        return getLineFill (layer, state);
    }
};
} // namespace

TEST (InspectionLayer, RendersTheCursorTimeBoxAndLegendOverAHistory)
{
    // Both programmes are fed the same 60 s, so the shorterm curve differs only by the offset
    // added below.
    MeasuredProgramme programme, shortTermStandIn;
    programme.feed (60.0);
    shortTermStandIn.feed (60.0);

    CurveLook look;
    LayeredTimeLineView view;
    view.setLookAndFeel (&look);
    view.setColour (LayeredTimeLineView::backgroundColourId, juce::Colour (0xff171b21));
    view.setBounds (0, 0, 1000, 300);
    view.setVisible (true);
    // The view sits in an off-screen window so that the synthetic mouse move has a position.
    view.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    view.setTopLeftPosition (offScreen);

    const auto scale = createHistoryLoudnessScale (-23.0f, 0.7f);
    auto grid = std::make_unique<GridLayer> ("gridHidingTimeLabels");
    grid->setGridMarkConverter (
        std::make_unique<ScaleToScaleMarksWithReferenceAndHotZone> (-23.0f, -24.0f, -22.0f, 20, grid.get()));
    grid->setColour (GridLayer::lineColourId, juce::Colour (0xff2a3038));
    std::vector<std::unique_ptr<LayeredTimeLineView::LayerBaseView>> layers;
    layers.push_back (std::move (grid));
    layers.push_back (std::make_unique<TimeBasedValueLayer> (
        "momentary", std::make_unique<LoudnessInstantaneousValueProvider> (programme.loudness)));
    layers.push_back (std::make_unique<TimeBasedValueLayer> (
        "shorterm", std::make_unique<LoudnessInstantaneousValueProvider> (shortTermStandIn.loudness)));
    for (auto& layer : layers)
    {
        layer->setScaleDescription (scale);
        view.addLayer (std::move (layer));
    }
    // The short-term stand-in runs 3 LU below the momentary curve.
    struct Offset : ComponentView::ValueTransform
    {
        // Only the generic value is shifted, so the time range passes through untouched; a void
        // value stays void, and any other value becomes its double minus 3.
        bool appliesTo (AbstractView::ViewableId id) const override
        {
            return id == &LayeredTimeLineView::LayerBaseView::ViewableIDs::generic;
        }
        juce::var transform (AbstractView::ViewableId, const juce::var& v) const override
        {
            return v.isVoid() ? v : juce::var ((double)v - 3.0);
        }
    };
    view.findLayer ("shorterm")->addValueTransform (std::make_unique<Offset>());
    FixedSource truePeak ("truepeak", 30.0, -1.2, "dBTP");

    auto inspection = std::make_unique<InspectionLayer> ("inspection");
    auto* layer = inspection.get();
    layer->setScaleDescription (scale);
    // The inspection layer stays above the curves and is reached through a raw pointer, because
    // the view owns it after addLayer.
    layer->setAlwaysOnTop (true);
    layer->setColour (InspectionLayer::cursorColourId, juce::Colour (0xff1550a9));
    view.addLayer (std::move (inspection));
    // The curve layers serve as inspection sources, found by their names; the fixed true peak at
    // 30 s gets a 0.05 s window.
    layer->addDataSource (view.findInspectionDataSource ("shorterm"), "S");
    layer->addDataSource (view.findInspectionDataSource ("momentary"), "M");
    layer->addDataSource (&truePeak, "TP", 0.05);

    ASSERT_TRUE (view.setValue (&LayeredTimeLineView::ViewableIDs::timeRange,
                                TimeRange::toVar (TimeRange::fromSeconds (0.0, 60.0, rate))));
    ASSERT_TRUE (testgui::pumpUntil (
        [&]
        {
            return !static_cast<TimeBasedValueLayer*> (view.findLayer ("momentary"))->getDrawData().empty() &&
                   !static_cast<TimeBasedValueLayer*> (view.findLayer ("shorterm"))->getDrawData().empty();
        },
        5000));

    layer->getLegend()->setTopLeftPosition (0, 0);
    // With Alt down, x 500 on 1000 pixels over 60 s is 30 s, exactly the true peak's time, so all
    // three sources answer and the box reads 00:00:30:0.
    layer->modifierKeysChanged (juce::ModifierKeys::altModifier);
    testgui::send (layer->getMousePosition(), Mouse::move, testgui::mouseEvent (*layer, {500.0f, 120.0f}));
    ASSERT_TRUE (layer->hasFound());
    EXPECT_EQ (layer->getTimeBoxText(), "00:00:30:0");
    EXPECT_EQ (layer->getLegend()->getRows().size(), 3u);

    // The cursor line must reach the bottom: the pixel at x 500, y 290 has to be exactly the
    // cursor colour set above.
    const auto image = testgui::renderComponent (view, "history", "InspectionCursorAndLegend");
    // The cursor line runs the full height at the mouse; the legend is filled at the top left.
    EXPECT_EQ (image.getPixelAt (500, 290).getARGB(), 0xff1550a9u);
    // The legend's bounds, less 12 pixels at each side and 4 at top and bottom, must hold over 100
    // pixels that differ from the colour given here.
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff1b2028),
                                          layer->getLegend()->getBounds().reduced (12, 4)),
               100);
    view.removeAllLayers();
    view.setLookAndFeel (nullptr);
}
