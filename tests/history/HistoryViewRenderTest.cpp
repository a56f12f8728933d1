/*
 * Renders a 1000 by 300 timeline of a 60 s programme whose measurement has a 6 s gap, with five
 * stacked layers: unmeasured regions, a pre-roll region, a loudness variance band, the momentary
 * curve with dots, and a strip of true-peak overs. HistoryLook picks each layer's fills by its
 * name and thins them in state 2. The test pumps the message loop until every layer has draw data,
 * then checks that two areas of the image differ from the background.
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

using Audio::Time;
using Audio::TimeRange;

namespace
{
// Looks as the editor's styles give them: translucent shading, a muted band, bright curves.
struct HistoryLook : public juce::LookAndFeel_V4,
                     public TimeBasedValueLayer::LookAndFeelMethods,
                     public TimeBasedRangeLayer::LookAndFeelMethods,
                     public TimeRegionsLayer::LookAndFeelMethods
{
    // State 2 keeps the hue and multiplies alpha by 0.3, so an opaque fill ends at alpha 0.3;
    // every other state passes the colour through.
    static juce::Colour dimmedIf (juce::Colour c, int state)
    {
        return state == 2 ? c.withMultipliedAlpha (0.3f) : c;
    }
    juce::FillType getLineFill (const TimeBasedValueLayer& layer, int state) override
    {
        // Layers are told apart only by the names given when they are built, so these strings must
        // match those below; any other name, such as momentary, gets the third colour.
        const bool shortTerm = layer.getName() == juce::Identifier ("shorterm");
        const bool truePeak = layer.getName() == juce::Identifier ("truePeak");
        return dimmedIf (truePeak    ? juce::Colour (0xffff4040)
                         : shortTerm ? juce::Colour (0xffffc040)
                                     : juce::Colour (0xff40c0ff),
                         state);
    }
    juce::FillType getMarkerFill (const TimeBasedValueLayer& layer, int state) override
    {
        // Markers follow the line colour brightened by 0.4, so they dim along with it in state 2.
        return getLineFill (layer, state).colour.brighter (0.4f);
    }
    juce::FillType getBandFill (const TimeBasedRangeLayer&, int state) override
    {
        return dimmedIf (juce::Colour (0x3040c0ff), state);
    }
    juce::FillType getOutlineFill (const TimeBasedRangeLayer&, int state) override
    {
        return dimmedIf (juce::Colour (0x8040c0ff), state);
    }
    juce::FillType getRegionFill (const TimeRegionsLayer& layer, int state) override
    {
        const bool preRoll = layer.getName() == juce::Identifier ("preFillTimePosition");
        return dimmedIf (preRoll ? juce::Colour (0x40ffa000) : juce::Colour (0x30ffffff), state);
    }
    // Region outlines are transparent, so only the fills show.
    juce::FillType getOutlineFill (const TimeRegionsLayer&, int) override
    {
        return juce::Colours::transparentBlack;
    }
};
} // namespace

TEST (HistoryView, SixtySecondsOfProgrammeWithAGapAndAPreRoll)
{
    MeasuredProgramme programme;
    // 25 s measured, 6 s skipped and 29 s measured give 60 s, with the gap from 25 s to 31 s.
    programme.feed (25.0);
    programme.skip (6.0);
    programme.feed (29.0);
    RealtimeParameter<Time> position (RealtimeParameterIdentifier ("position"),
                                      Time::fromSeconds (31.0, 48000.0));
    RealtimeParameter<Time> preFillEnd (RealtimeParameterIdentifier ("preFillEnd"),
                                        Time::fromSeconds (34.0, 48000.0));

    HistoryLook look;
    LayeredTimeLineView view;
    view.setLookAndFeel (&look);
    view.setColour (LayeredTimeLineView::backgroundColourId, juce::Colour (0xff171b21));
    view.setBounds (0, 0, 1000, 300);
    view.setVisible (true);

    const auto scale = vantor::ScaleDescription (-50.0f, -5.0f).withLabel ("LUFS");
    const auto add = [&] (std::unique_ptr<LayeredTimeLineView::LayerBaseView> layer)
    {
        layer->setScaleDescription (scale);
        view.addLayer (std::move (layer));
    };
    add (std::make_unique<TimeRegionsLayer> (
        "notMeasuredRegions", std::make_unique<NotMeasuredTimeRegionsProvider> (programme.loudness)));
    add (std::make_unique<TimeRegionsLayer> (
        "preFillTimePosition", std::make_unique<PrerollTimeRegionProvider> (position, preFillEnd)));
    add (std::make_unique<TimeBasedRangeLayer> (
        "variance", std::make_unique<LoudnessInstantaneousValueVarianceProvider> (
                        std::make_unique<LoudnessInstantaneousValueProvider> (programme.loudness))));
    add (std::make_unique<TimeBasedValueLayer> (
        "momentary", std::make_unique<LoudnessInstantaneousValueProvider> (programme.loudness)));
    auto overs = std::make_unique<TruePeakOverValueProvider> (programme.truePeak);
    overs->setThreshold (-3.0f);
    add (std::make_unique<TruePeakLayer> ("truePeak", std::move (overs)));
    // The true-peak layer is placed as a 16 pixel strip across the full width at the top.
    view.setLayerBoundsFunction ("truePeak", [] (const auto& layer)
                                 { return juce::Rectangle<int> (0, 0, layer.getParentWidth(), 16); });
    // The cast relies on indices following the add order, so index 3 is the momentary curve.
    static_cast<TimeBasedValueLayer*> (view.getLayer (3))
        ->setPointMarkerMode (TimeBasedValueLayer::alwaysDots);

    // 60 s over 1000 pixels is 60 ms per pixel, so the gap from 25 s to 31 s spans about x 417 to
    // 517.
    ASSERT_TRUE (view.setValue (&LayeredTimeLineView::ViewableIDs::timeRange,
                                TimeRange::toVar (TimeRange::fromSeconds (0.0, 60.0, 48000.0))));
    // Rendering before all five layers report draw data could capture an empty layer; the second
    // argument is the limit handed to the pump.
    ASSERT_TRUE (testgui::pumpUntil (
        [&]
        {
            return !static_cast<TimeRegionsLayer*> (view.getLayer (0))->getDrawData().empty() &&
                   !static_cast<TimeRegionsLayer*> (view.getLayer (1))->getDrawData().empty() &&
                   !static_cast<TimeBasedRangeLayer*> (view.getLayer (2))->getDrawData().empty() &&
                   !static_cast<TimeBasedValueLayer*> (view.getLayer (3))->getDrawData().empty() &&
                   !static_cast<TimeBasedValueLayer*> (view.getLayer (4))->getDrawData().empty();
        },
        5000));

    const auto image = testgui::renderComponent (view, "history", "HistoryView");
    const auto background = juce::Colour (0xff171b21);
    // The gap [25 s, 31 s] is shaded across the height; the true-peak strip has marks.
    EXPECT_GT (testgui::countPixelsNotOf (image, background, {440, 200, 40, 90}), 3000);
    // The first box lies inside the gap's columns and holds 40 × 90 = 3600 pixels, so more than
    // 3000 asks for near-full shading. This second box covers the first 24 s from y 20 down, below
    // the 16 pixel strip.
    EXPECT_GT (testgui::countPixelsNotOf (image, background, {0, 20, 400, 260}), 4000);
    view.removeAllLayers();
    view.setLookAndFeel (nullptr);
}
