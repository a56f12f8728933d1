/*
 * Checks that the real grid and true-peak layers answer the loudness and true-peak scale
 * controllers. The grid takes the scale computed from the active profile and labels its rows in
 * steps of 6. The true-peak layer snaps to pixels only once measuring has stopped.
 */
#include "history/GridLayer.h"
#include "history/TruePeakLayer.h"
#include "views/LoudnessViewScaleController.h"
#include "views/TruePeakViewController.h"

#include "HistoryTestLayers.h"

#include <gtest/gtest.h>

namespace
{
using State = Audio::RealtimeParameters::MeasurementState;

// Loads the built-in profiles and makes the named one active, so the computed scales have a
// profile to follow.
struct Profiles
{
    Profiles()
    {
        for (const auto& profile : Processing::ProfileManager::createBuiltInProfiles())
            manager.add (profile, false);
        manager.setActiveProfile ("EBU R128 ('20)");
    }
    Processing::ProfileManager manager;
};
} // namespace

// The controllers know the history's layers only through the views' interfaces: the real layers
// must answer them.
TEST (ScaleControllersOnLayers, GridTakesTheGridScaleAndTruePeakLayerSnapsWhileNotMeasuring)
{
    Profiles profiles;
    Audio::RealtimeParameters values (48000.0);
    juce::ValueTree ui ("UI");
    LoudnessViewScaleController loudness (profiles.manager, ui);
    TruePeakViewController truePeak (profiles.manager, values, ui);

    GridLayer grid ("grid");
    grid.setBounds (0, 0, 800, 300);
    grid.setVisible (true);
    loudness.attach (grid);
    // The expected scale is computed from the same active profile.
    const auto expected = LoudnessViewScaleController::computeScales (profiles.manager.getActiveProfile(),
                                                                      false, false, 0.7f, {});
    EXPECT_EQ (grid.getScaleDescription(), expected.grid);
    ASSERT_NE (grid.getGridMarkConverter(), nullptr);
    // Rows every 6 LU with the reference row "0" at two thirds of the height.
    std::vector<std::string> labels;
    for (const auto& line : grid.getValueLines())
        labels.push_back (line.label);
    EXPECT_NE (std::find (labels.begin(), labels.end(), "0"), labels.end());
    EXPECT_NE (std::find (labels.begin(), labels.end(), "-6"), labels.end());
    // A label of -3 would appear only with a finer step.
    EXPECT_EQ (std::find (labels.begin(), labels.end(), "-3"), labels.end());
    // Loudness is shifted by the reference, the grid's reference time never.
    EXPECT_DOUBLE_EQ ((double)grid.applyValueTransforms (&GridLayer::ViewableIDs::referenceTime, 5.0), 5.0);

    TruePeakLayer layer ("truePeak", std::make_unique<FixedValueProvider>());
    // The state is set to measuring before attaching, so the layer starts without snapping.
    values.measurementState.set (State::measuring);
    truePeak.attach (layer);
    EXPECT_FALSE (layer.isSnappingToPixels());
    EXPECT_EQ (layer.getScaleDescription(), TruePeakViewController::createTruePeakScale());
    values.measurementState.set (State::measurementStopped);
    // The switch to snapping arrives only after the message loop runs, hence the pump.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return layer.isSnappingToPixels(); }));
}
