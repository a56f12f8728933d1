/*
 * Tests that NumericViewComplianceController recolours a numeric view's frame and one chosen
 * colour id with its highlight colour when the active loudness profile fails one of the parameters
 * registered for that view and colour id. Each case builds a Fixture. Its settings tree carries a
 * coloured loudness scale ending in red, its profile manager holds the built-in profiles, and its
 * controller watches one LargeNumericView. The cases set parameter values, then either call
 * updateAll or pump messages until the controller's own polling catches up. They read the result
 * back through the highlighted helper, which also checks that frame and colour id always change
 * together.
 */
#include "common/ComponentRender.h"
#include "common/EmbeddedFontsEnvironment.h"
#include "common/MessagePump.h"
#include "views/LargeNumericView.h"
#include "views/NumericViewComplianceController.h"

#include <gtest/gtest.h>

namespace
{
using State = Audio::RealtimeParameters::MeasurementState;
const juce::Colour red (0xffff0000);
constexpr int numberColour = BaseNumericView::numberColourId;

// Builds a settings tree holding a two-colour scale from -60 to 0 whose second colour is red; the
// first test expects exactly this red as the controller's highlight colour.
juce::ValueTree settingsWithColours()
{
    juce::ValueTree settings ("Settings");
    const ColoredScaleDescription description (vantor::ScaleDescription (-60.0f, 0.0f),
                                               {juce::Colour (0xff00ff00), red});
    settings.setProperty ("barMeterLoudnessColorDescription",
                          juce::VariantConverter<ColoredScaleDescription>::toVar (description), nullptr);
    return settings;
}

// Adds every built-in profile to the manager, with false as the second argument to add, and
// returns the same reference so Fixture can fill builtIns while initialising profiles.
Processing::ProfileManager& withBuiltIns (Processing::ProfileManager& manager)
{
    for (const auto& profile : Processing::ProfileManager::createBuiltInProfiles())
        manager.add (profile, false);
    return manager;
}

// Members are initialised in declaration order, so builtIns is filled and values and settings
// exist before the controller, which takes all three, is built. The view comes last and is
// destroyed before the controller.
struct Fixture
{
    Processing::ProfileManager builtIns;
    Processing::ProfileManager& profiles = withBuiltIns (builtIns);
    Audio::RealtimeParameters values{48000.0};
    juce::ValueTree settings = settingsWithColours();
    NumericViewComplianceController controller{profiles, values, settings};
    LargeNumericView view;
};

// Fails the test unless the frame and the given colour id are both red or both unhighlighted
// (frame the default juce::Colour, the colour id white). Returns whether the frame is red.
bool highlighted (BaseNumericView& view, int colourId)
{
    const auto frame = view.findColour (BaseNumericView::frameColourId);
    const auto own = view.findColour (colourId);
    EXPECT_EQ (frame == red, own == red);
    EXPECT_TRUE (frame == red || frame == juce::Colour()) << frame.toString();
    EXPECT_TRUE (own == red || own == juce::Colours::white) << own.toString();
    return frame == red;
}
} // namespace

TEST (NumericViewComplianceController, HighlightsWhatTheActiveProfileFails)
{
    Fixture f;
    EXPECT_EQ (f.controller.getHighlightColour(), red);
    // The three parameters form one list for the pair (view, numberColour); in the rows below, one
    // failing parameter is enough to highlight the view.
    f.controller.addView (f.view, numberColour,
                          {&f.values.integratedLoudness, &f.values.dialogLoudness, &f.values.maxTruePeak});
    struct Row
    {
        const char* profile;
        State state;
        float integrated, dialogue, truePeak;
        bool highlight;
    };
    // With EBU R128 ('20) in state 2, an integrated -23.5 passes and -22.0 is highlighted. In
    // state 1 the same -22.0 is not, while a true peak of -1.0 is highlighted and -1.01 is not.
    // Under Netflix an integrated -10 passes with dialogue at -27, and dialogue at -20 fails.
    const Row rows[] = {
        {"EBU R128 ('20)", State (2), -23.5f, -40.0f, -3.0f, false},
        {"EBU R128 ('20)", State (2), -22.0f, -40.0f, -3.0f, true},
        {"EBU R128 ('20)", State (1), -22.0f, -40.0f, -3.0f, false}, // not meaningful while measuring
        {"EBU R128 ('20)", State (1), -23.0f, -40.0f, -1.0f, true},  // at the maximum fails
        {"EBU R128 ('20)", State (1), -23.0f, -40.0f, -1.01f, false},
        {"Netflix", State (2), -10.0f, -27.0f, -3.0f, false}, // judges the dialogue loudness
        {"Netflix", State (2), -27.0f, -20.0f, -3.0f, true},
    };
    for (const auto& r : rows)
    {
        f.profiles.setActiveProfile (r.profile);
        f.values.measurementState.set (r.state);
        f.values.integratedLoudness.set (r.integrated);
        f.values.dialogLoudness.set (r.dialogue);
        f.values.maxTruePeak.set (r.truePeak);
        f.values.dialogRatio.set (0.0f);
        // Applies the row's values at once instead of waiting for the controller's polling.
        f.controller.updateAll();
        EXPECT_EQ (highlighted (f.view, numberColour), r.highlight) << r.profile << " " << r.integrated;
    }

    // The last row failed: the frame and the number show the highlight, the digits in the
    // embedded face that the default look gave the view when it was made.
    f.view.setSize (200, 120);
    f.view.setValue (&NumericViewableIDs::numberDisplay, -20.0);
    f.view.setValue (&NumericViewableIDs::parameterName, "Dialog Loudness");
    f.view.setValue (&NumericViewableIDs::unitName, "LKFS");
    // With the 200x120 view rendered at scale 2, the test expects the leftmost pixel at half the
    // image height to be the red frame.
    const auto image = testgui::renderComponent (f.view, "views", "compliance-highlighted", 2.0f);
    EXPECT_EQ (image.getPixelAt (0, 120).getARGB(), red.getARGB());
    // Looks the font up under the family and style strings that the view's glyph cache reports,
    // and expects the embedded Lato regular face back.
    const auto face = juce::Font ("lato", "reqular", 16.0f).getTypefacePtr();
    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), vantor::EmbeddedFonts::getLatoTypeface ("regular")->getName());
}

TEST (NumericViewComplianceController, PollsItsValuesAndReplacesAViewsList)
{
    Fixture f;
    f.profiles.setActiveProfile ("EBU R128 ('20)");
    f.values.measurementState.set (State (2));
    f.values.integratedLoudness.set (-23.0f);
    f.values.maxTruePeak.set (0.0f);
    // A single parameter can be registered in place of a list; at -23.0 under EBU R128 ('20) in
    // state 2 the view starts unhighlighted.
    f.controller.addView (f.view, numberColour, f.values.integratedLoudness);
    EXPECT_FALSE (highlighted (f.view, numberColour));

    // A change is picked up by polling, without anyone asking.
    f.values.integratedLoudness.set (-20.0f);
    // No updateAll is called here, so only the controller's own polling can turn the number red.
    EXPECT_TRUE (testgui::pumpUntil ([&] { return f.view.findColour (numberColour) == red; }));

    // The second list for the pair replaces the first: only the true peak counts now.
    f.values.integratedLoudness.set (-23.0f);
    // addView applies its result at once. Registering maxTruePeak for unitColourId adds a second
    // pair, and registering again for numberColour replaces that pair's list. A true peak of 0.0
    // then fails, so both ids turn red although integrated is back at -23.
    f.controller.addView (f.view, BaseNumericView::unitColourId, f.values.maxTruePeak);
    f.controller.addView (f.view, numberColour, f.values.maxTruePeak);
    EXPECT_TRUE (highlighted (f.view, numberColour));
    EXPECT_TRUE (highlighted (f.view, BaseNumericView::unitColourId));
    f.values.maxTruePeak.set (-3.0f);
    f.controller.updateAll();
    EXPECT_FALSE (highlighted (f.view, numberColour));

    // Without colours nothing is highlighted.
    f.settings.setProperty ("barMeterLoudnessColorDescription", juce::var(), nullptr);
    f.values.maxTruePeak.set (0.0f);
    // Waits until the controller's name is no longer "undefined" before updating. A true peak of
    // 0.0, which was highlighted before, now leaves the view plain.
    EXPECT_TRUE (testgui::pumpUntil ([&] { return f.controller.getName().toString() != "undefined"; }));
    f.controller.updateAll();
    EXPECT_FALSE (highlighted (f.view, numberColour));
}

// A registered view that is destroyed drops out of the controller's count, and the later updateAll
// runs with that view gone.
TEST (NumericViewComplianceController, ForgetsAViewThatGoes)
{
    Fixture f;
    auto view = std::make_unique<LargeNumericView>();
    f.controller.addView (*view, numberColour, f.values.maxTruePeak);
    EXPECT_EQ (f.controller.getNumRegisteredViews(), 1);
    view.reset();
    EXPECT_EQ (f.controller.getNumRegisteredViews(), 0);
    f.controller.updateAll();
}
