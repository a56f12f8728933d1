#pragma once

#include "profiles/ProfileManager.h"
#include "toolkit/EventHook.h"
#include "views/ColoredScaleDescription.h"
#include "views/ComponentViewControllerBase.h"

class PeerInterface;

// Gives the loudness views (bars, bar grids, history grids, numeric views) their scale from the
// active profile's integrated-loudness reference and the window's scale settings, and the
// reference transform that shows values relative to it. Follows the four scale settings in the
// "UI" tree and profile switches.
//
// Use: the editor owns one and offers it as getViewController (controllerName); views are added
// with attach (view), which brings them up to date at once.
class LoudnessViewScaleController : public ComponentViewControllerBase
{
public:
    static constexpr const char* controllerName = "LoudnessViewScaleController";

    // Everything the views get, for one state of the profile and the settings.
    struct Scales
    {
        vantor::ScaleDescription bar;     // bars, bar grids and other views
        vantor::ScaleDescription grid;    // history grid layers
        vantor::ScaleDescription colours; // the colour zones' boundaries
        vantor::ScaleDescription numeric; // numeric views
        float referenceTransform = 0.0f;  // added to every shown value
        float converterReference = 0.0f;  // where the grids draw their reference mark
    };

    // The processor's profiles and the window's "UI" tree.
    explicit LoudnessViewScaleController (PeerInterface& editor);
    LoudnessViewScaleController (Processing::ProfileManager& profiles, const juce::ValueTree& uiTree);
    ~LoudnessViewScaleController() override;

    // Throws Processing::ProfileLookupError when the profile has no integrated-loudness value.
    static Scales computeScales (const Processing::Profile& profile, bool wide, bool fullScale,
                                 float referencePosition, const ColoredScaleDescription& colours);
    // Where the reference sits on the bar: the position rounded down to a ninth of the bar.
    static double quantiseReferencePosition (float referencePosition, bool wide);

protected:
    void update (const ViewList& views) override;

private:
    Processing::ProfileManager& profileManager;
    juce::ValueTree settings;
    Events::EventHook hook{"LoudnessViewScaleController"};

    JUCE_DECLARE_NON_COPYABLE (LoudnessViewScaleController)
};
