/*
 * Tests how the loudness and true-peak scale controllers turn the active measurement profile and
 * UI settings into scales, and how attached views receive those scales along with colour zones,
 * grid marks, value transforms and pixel snapping. The helpers supply a profile manager loaded
 * with the built-in profiles, a fake grid layer that records its converted marks, a three-zone
 * colour description and a mark lookup. Each controller is built from the profile manager and a UI
 * ValueTree, and views are attached afterwards. Later changes to the tree, the active profile or
 * the measurement state reach the views asynchronously, so the tests pump messages until the
 * expected state shows up.
 */
#include "views/ApplyReferenceAndRoundTransformation.h"
#include "views/BarMeterGridView.h"
#include "views/GridMarkConverterOwner.h"
#include "views/LoudnessViewScaleController.h"
#include "views/PixelSnappingView.h"
#include "views/StandardBarMeterView.h"
#include "views/TruePeakViewController.h"

#include "common/DebugOutputCapture.h"
#include "common/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using State = Audio::RealtimeParameters::MeasurementState;

// Rounds each point to three decimals so that float drift from the scale arithmetic cannot break
// exact vector comparisons.
std::vector<float> valuesOf (const vantor::ScaleDescription& scale)
{
    std::vector<float> values;
    for (const auto& p : scale.getPoints())
        values.push_back (std::round (p.value * 1000.0f) / 1000.0f);
    // A reference at an end of the scale repeats that end point.
    values.erase (std::unique (values.begin(), values.end()), values.end());
    return values;
}

// Builds an inclusive arithmetic run, with the 1e-3 slack keeping the end value when accumulated
// float error lands just above it; steps (-18, 9, 3) gives the ten values -18, -15, ..., 9.
std::vector<float> steps (float from, float to, float step)
{
    std::vector<float> values;
    for (float v = from; v <= to + 1.0e-3f; v += step)
        values.push_back (v);
    return values;
}

// Owns a profile manager that holds every built-in profile.
struct Profiles
{
    Profiles()
    {
        for (const auto& profile : Processing::ProfileManager::createBuiltInProfiles())
            manager.add (profile, false);
        // The tests below depend on this profile's -23 reference, which appears as the 23 and -23
        // in their expectations.
        manager.setActiveProfile ("EBU R128 ('20)");
    }
    Processing::ProfileManager manager;
};

// A view of no special kind, used to check that any attached view receives the scale and the value
// transforms.
struct PlainView : ComponentView
{
    void draw (juce::Graphics&) override {}
};

// Stands in for the history's grid and true-peak layers, which live above the views.
struct FakeGridLayer : ComponentView, GridMarkConverterOwner, PixelSnappingView
{
    // Returned as the layer's reference-time id so the tests can check that values under it are
    // not shifted by the reference transform.
    static const juce::Identifier referenceTime;
    void draw (juce::Graphics&) override {}
    // Converts whatever scale the layer holds when the converter arrives; the marks are computed
    // only here, not on later scale changes.
    void setGridMarkConverter (std::unique_ptr<ScaleDescriptionToGridMarkConverterBase> c) override
    {
        converter = std::move (c);
        marks = converter->convert (getScaleDescription());
    }
    AbstractView::ViewableId getReferenceTimeId() const override { return &referenceTime; }
    // Records the flag so a test can watch the controller switching pixel snapping on and off.
    void setSnapToPixels (bool s) override { snapping = s; }
    bool isSnappingToPixels() const override { return snapping; }
    std::unique_ptr<ScaleDescriptionToGridMarkConverterBase> converter;
    std::vector<GridMark> marks;
    bool snapping = false;
};
const juce::Identifier FakeGridLayer::referenceTime ("referenceTime");

// Points at positions 0, 0.5 and 1 coloured green, yellow and red, so the only inner boundary
// falls at the value `high`.
ColoredScaleDescription threeZones (float low, float high, float top)
{
    juce::Array<vantor::ScaleDescription::Point> points;
    points.add ({low, 0.0f});
    points.add ({high, 0.5f});
    points.add ({top, 1.0f});
    return ColoredScaleDescription (vantor::ScaleDescription (points),
                                    {juce::Colours::green, juce::Colours::yellow, juce::Colours::red});
}

// Positions come from float scale mappings, so they are matched within 1e-4 rather than exactly.
bool hasMark (const std::vector<GridMark>& marks, int kind, float position)
{
    for (const auto& m : marks)
        if (m.kind == kind && std::abs (m.position - position) < 1.0e-4f)
            return true;
    return false;
}
} // namespace

TEST (LoudnessViewScaleController, ScalesFollowTheReferenceAndTheSettings)
{
    Profiles profiles;
    const auto& ebu = profiles.manager.getActiveProfile();
    struct Row
    {
        bool wide, full;
        float position;
        std::vector<float> bar, grid;
        double referencePosition;
        std::string label;
        float transform, converterReference;
    };
    // Relative rows put 0 LU at 18/27 = 6/9 on -18..9, and full scale shifts every value by -23 to
    // give -41..-14. Wide doubles the range and step (-36..18, with 0 at 36/54). A position of
    // 0.05 quantises to 0, so the reference sits at the bottom (0..27), while 1.0 puts it at the
    // top (-27..0).
    const Row rows[] = {
        {false, false, 0.7f, steps (-18, 9, 3), steps (-18, 6, 6), 6.0 / 9.0, "LU", 23.0f, 0.0f},
        {false, true, 0.7f, steps (-41, -14, 3), steps (-41, -17, 6), 6.0 / 9.0, "LUFS", 0.0f, -23.0f},
        {true, false, 0.7f, steps (-36, 18, 6), steps (-36, 12, 12), 6.0 / 9.0, "LU", 23.0f, 0.0f},
        {false, false, 0.05f, steps (0, 27, 3), steps (0, 24, 6), 0.0, "LU", 23.0f, 0.0f},
        {false, false, 1.0f, steps (-27, 0, 3), steps (-24, 0, 6), 1.0, "LU", 23.0f, 0.0f},
    };
    for (const auto& r : rows)
    {
        // Tags any failure with the row's wide, full and position values.
        SCOPED_TRACE (testing::Message() << r.wide << r.full << " " << r.position);
        const auto s = LoudnessViewScaleController::computeScales (ebu, r.wide, r.full, r.position, {});
        EXPECT_NEAR (LoudnessViewScaleController::quantiseReferencePosition (r.position, r.wide),
                     r.referencePosition, 1.0e-9);
        EXPECT_EQ (valuesOf (s.bar), r.bar);
        EXPECT_EQ (s.bar.getLabel(), r.label);
        EXPECT_EQ (s.grid.getLabel(), r.label);
        // The reference in the scale's own units: 0 LU on relative scales and -23 LUFS on full
        // scale.
        const auto reference = r.full ? -23.0f : 0.0f;
        EXPECT_NEAR (s.bar.getPositionForValue (reference, false), r.referencePosition, 1.0e-5);
        EXPECT_NEAR (s.grid.getPositionForValue (reference, false), r.referencePosition, 1.0e-5);
        // Inner grid points lie on the grid's steps.
        const auto grid = valuesOf (s.grid);
        // The end points are skipped because they follow the bar's range rather than the grid
        // step; for example, 9 is not a multiple of 6.
        for (std::size_t i = 1; i + 1 < grid.size(); ++i)
            EXPECT_TRUE (std::find (r.grid.begin(), r.grid.end(), grid[i]) != r.grid.end()) << grid[i];
        // The -23 offset sits in exactly one place: it is a transform of 23 on relative scales and
        // a converter reference of -23 on full scale.
        EXPECT_EQ (s.referenceTransform, r.transform);
        EXPECT_EQ (s.converterReference, r.converterReference);
        // The relative numeric range -77..29 is the absolute -100..6 shifted by 23.
        EXPECT_EQ (valuesOf (s.numeric),
                   r.full ? (std::vector<float>{-100, 6}) : (std::vector<float>{-77, 29}));
    }
}

TEST (LoudnessViewScaleController, ViewsTakeTheirScalesAtOnceAndFollowTheSettings)
{
    Profiles profiles;
    juce::ValueTree ui ("UI");
    // The colour description is in the tree before the controller is built, so the zones exist as
    // soon as the views are attached.
    ui.setProperty ("barMeterLoudnessColorDescription",
                    juce::VariantConverter<ColoredScaleDescription>::toVar (threeZones (-41, -26, -14)),
                    nullptr);
    LoudnessViewScaleController controller (profiles.manager, ui);

    StandardBarMeterView bar;
    BarMeterGridView grid;
    FakeGridLayer layer;
    PlainView other;
    for (ComponentView* v : std::initializer_list<ComponentView*>{&bar, &grid, &layer, &other})
    {
        v->setSize (40, 300);
        controller.attach (*v);
    }
    // Checked straight after attach without pumping, so the scale must be delivered synchronously.
    EXPECT_EQ (valuesOf (bar.getScaleDescription()), steps (-18, 9, 3));
    EXPECT_EQ (bar.getScaleDescription(), grid.getScaleDescription());
    EXPECT_EQ (bar.getScaleDescription(), other.getScaleDescription());
    // The one inner colour boundary (-26 LUFS = -3 LU) sits on the bar's scale.
    ASSERT_EQ (bar.getZoneBoundaries().size(), 3u);
    // -26 LUFS relative to the -23 reference is -3 LU.
    EXPECT_NEAR (bar.getZoneBoundaries()[1], bar.getScaleDescription().getPositionForValue (-3.0f, true),
                 1.0e-6);
    EXPECT_TRUE (hasMark (grid.getMarks(), GridMark::referenceMark, 6.0f / 9.0f));
    EXPECT_EQ (valuesOf (layer.getScaleDescription()).front(), -18.0f);
    EXPECT_TRUE (hasMark (layer.marks, GridMark::referenceMark, 6.0f / 9.0f));

    // Values are shown relative to -23, rounded to 0.1; a grid's time is never shifted.
    EXPECT_DOUBLE_EQ ((double)other.applyValueTransforms (&ComponentView::ViewableIDs::updateAll, -22.04),
                      1.0);
    // Above, -22.04 becomes 0.96 relative to -23 and rounds to 1.0; the reference-time id bypasses
    // the transform, so 5.0 stays 5.0.
    EXPECT_DOUBLE_EQ ((double)layer.applyValueTransforms (&FakeGridLayer::referenceTime, 5.0), 5.0);

    // The property change is applied asynchronously, so the test waits for the label to flip.
    ui.setProperty ("loudnessScaleFullScale", true, nullptr);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return bar.getScaleDescription().getLabel() == "LUFS"; }));
    EXPECT_EQ (valuesOf (bar.getScaleDescription()), steps (-41, -14, 3));
    // The controller's name is expected to equal the UI property key it reacts to.
    EXPECT_EQ (controller.getName().toString(), "loudnessScaleFullScale");
    // On full scale the value stays absolute, and -22.04 rounds to -22.0.
    EXPECT_DOUBLE_EQ ((double)other.applyValueTransforms (&ComponentView::ViewableIDs::updateAll, -22.04),
                      -22.0);
    // The full-scale reference mark sits at -23.
    EXPECT_TRUE (hasMark (grid.getMarks(), GridMark::referenceMark, 6.0f / 9.0f));

    // A profile with another reference moves every scale.
    profiles.manager.setActiveProfile ("ATSC A-85 ('13)");
    // A start of -42 instead of -41 implies a reference one unit lower, so the full-scale range
    // becomes -42..-15.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return bar.getScaleDescription().getStartValue() == -42.0f; }));
    EXPECT_EQ (valuesOf (bar.getScaleDescription()), steps (-42, -15, 3));
}

// Both controllers are attached to an empty UI tree; an unknown profile must then log lookup
// failures and leave both scales untouched.
TEST (ViewScaleControllers, AProfileWithoutTheValueLeavesTheViews)
{
    Profiles profiles;
    Audio::RealtimeParameters values (48000.0);
    juce::ValueTree ui ("UI"); // no colour descriptions: no zones
    LoudnessViewScaleController loudness (profiles.manager, ui);
    TruePeakViewController truePeak (profiles.manager, values, ui);
    StandardBarMeterView loudnessBar, truePeakBar;
    loudness.attach (loudnessBar);
    truePeak.attach (truePeakBar);
    for (auto* bar : {&loudnessBar, &truePeakBar})
        EXPECT_EQ (bar->getZoneBoundaries(), (std::vector<float>{0.0f, 1.0f}));
    const auto loudnessScale = loudnessBar.getScaleDescription();
    const auto truePeakScale = truePeakBar.getScaleDescription();

    // The manager reports the first profile it sees as a switch; the unknown one comes after it.
    bool seen = false;
    profiles.manager.profileSwitchedCallbacks.emplace_back ([&seen] { seen = true; });
    // Waiting here delivers the initial switch before capturing starts, so only the unknown
    // profile's messages are recorded.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return seen; }));
    testgui::DebugOutputCapture capture;
    profiles.manager.setActiveProfile ("no such profile");
    // At least two messages are awaited, and each one must carry the lookup-failure text.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return capture.getMessages().size() >= 2; }));
    for (const auto& message : capture.getMessages())
        EXPECT_TRUE (message.contains ("cant find value for identifier")) << message;
    // Compared against the snapshot taken before the switch.
    EXPECT_EQ (loudnessBar.getScaleDescription(), loudnessScale);
    EXPECT_EQ (truePeakBar.getScaleDescription(), truePeakScale);
}

TEST (TruePeakViewController, ScaleHotZoneAndColours)
{
    // The range -54..6 is 60 dB wide, so 0 sits at 54/60 = 0.9 and -48 at 6/60 = 0.1.
    const auto scale = TruePeakViewController::createTruePeakScale();
    EXPECT_EQ (valuesOf (scale), steps (-54, 6, 6));
    EXPECT_NEAR (scale.getPositionForValue (0.0f, false), 0.9f, 1.0e-6);
    EXPECT_NEAR (scale.getPositionForValue (-48.0f, false), 0.1f, 1.0e-6);
    EXPECT_EQ (scale.getLabel(), "dBTP");

    struct Row
    {
        float target, start, end;
    };
    // Each zone runs from the target minus 6 to the target plus 6, clamped to the scale: -1 gives
    // -7..5, -60 gives -54..-54, 3 gives -3..6 and -2 gives -8..4.
    for (const auto& r : {Row{-1, -7, 5}, Row{-60, -54, -54}, Row{3, -3, 6}, Row{-2, -8, 4}})
    {
        const auto zone = TruePeakViewController::computeHotZone (r.target);
        EXPECT_EQ (zone.getStart(), r.start) << r.target;
        EXPECT_EQ (zone.getEnd(), r.end) << r.target;
    }

    Profiles profiles;
    Audio::RealtimeParameters values (48000.0);
    // Measuring is set before the controller exists, so snapping is expected to start off.
    values.measurementState.set (State::measuring);
    juce::ValueTree ui ("UI");
    ui.setProperty ("barMeterTruePeakColorDescription",
                    juce::VariantConverter<ColoredScaleDescription>::toVar (threeZones (-54, -6, 6)),
                    nullptr);
    TruePeakViewController controller (profiles.manager, values, ui);

    StandardBarMeterView bar;
    BarMeterGridView grid;
    FakeGridLayer layer;
    // Starting the layer snapped makes it visible when the controller turns snapping off.
    layer.snapping = true;
    for (ComponentView* v : std::initializer_list<ComponentView*>{&bar, &grid, &layer})
    {
        v->setSize (40, 300);
        controller.attach (*v);
    }
    EXPECT_EQ (bar.getScaleDescription(), scale);
    ASSERT_EQ (bar.getZoneBoundaries().size(), 3u);
    // The inner boundary at -6 dBTP maps to 48/60 = 0.8.
    EXPECT_NEAR (bar.getZoneBoundaries()[1], 0.8f, 1.0e-6);
    EXPECT_EQ (grid.findColour (BarMeterGridView::referenceMarkColourId), juce::Colours::red);
    // EBU R128: a maximum of -1 dBTP, hot-zone marks from -7 up to 5.
    EXPECT_TRUE (
        hasMark (grid.getMarks(), GridMark::referenceMark, scale.getPositionForValue (-1.0f, false)));
    EXPECT_TRUE (hasMark (grid.getMarks(), GridMark::hotZoneMark, scale.getPositionForValue (-7.0f, false)));
    // -8 lies below the zone's start of -7, so it has no hot-zone mark.
    EXPECT_FALSE (hasMark (grid.getMarks(), GridMark::hotZoneMark, scale.getPositionForValue (-8.0f, false)));
    // Absolute values, rounded to 0.1 dB.
    EXPECT_DOUBLE_EQ ((double)bar.applyValueTransforms (&ComponentView::ViewableIDs::updateAll, -1.04), -1.0);
    // The layer draws smoothly while measuring and on whole pixels otherwise.
    EXPECT_FALSE (layer.snapping);
    // Stopping the measurement should turn snapping back on, which arrives asynchronously.
    values.measurementState.set (State::measurementStopped);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return layer.snapping; }));

    // Editing the profile's maximum moves the reference mark.
    profiles.manager.getActiveProfileForEditing()
        ->getValue (RealtimeParameterIdentifiers::maxTruePeak())
        .value = -3.0f;
    // On the unchanged scale, -3 maps to 51/60 = 0.85.
    const auto at = scale.getPositionForValue (-3.0f, false);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return hasMark (grid.getMarks(), GridMark::referenceMark, at); }));
}
