/*
 * Checks the editor's state values against the built-in EBU R128 ('11) profile. The default colour
 * scales take their zone borders from the profile's targets. Binding the values to a "UI" tree
 * writes the defaults only once and skips writes of equal values. Changed values are kept for a
 * later binding, and each editor's reactions go away with that editor. WriteCounter counts
 * property writes on the tree so the tests can tell a write from none.
 */
#include "editor/EditorStateValues.h"
#include "common/MessagePump.h"
#include "editor/DefaultColorDescriptions.h"
#include "engine/StateKeys.h"
#include "profiles/ProfileManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
Processing::Profile ebuProfile()
{
    const auto all = Processing::ProfileManager::createBuiltInProfiles();
    const auto found = std::find_if (all.begin(), all.end(),
                                     [] (const Processing::Profile& p)
                                     { return p.getIdentifier().toString().startsWith ("EBU R128 ('11)"); });
    EXPECT_NE (found, all.end());
    // Falls back to the first profile so that the checks below still run after a failed EXPECT.
    const auto profile = found == all.end() ? all.front() : *found;
    const auto& target = profile.getValue (RealtimeParameterIdentifiers::integratedLoudness());
    EXPECT_EQ (target.value, -23.0f);
    EXPECT_EQ (target.tolerance, juce::Range<float> (-1.0f, 1.0f));
    EXPECT_EQ (profile.getValue (RealtimeParameterIdentifiers::maxTruePeak()).value, -1.0f);
    return profile;
}

struct WriteCounter : juce::ValueTree::Listener
{
    explicit WriteCounter (juce::ValueTree t) : tree (t) { tree.addListener (this); }
    ~WriteCounter() override { tree.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++writes; }
    juce::ValueTree tree;
    int writes = 0;
};
} // namespace

TEST (DefaultColorDescriptions, ZonesFollowTheProfile)
{
    const auto profile = ebuProfile();
    const auto loudness = createDefaultLoudnessColorDescription (profile).getScale();
    const auto truePeak = createDefaultTruePeakColorDescription (profile).getScale();

    struct Case
    {
        const vantor::ScaleDescription& scale;
        int index;
        float value, position;
    };
    // The loudness scale's inner points, -24 and -22, are the target of -23 shifted by the
    // tolerance of -1 and +1. The true-peak point at -1 is the profile's max true peak.
    const Case cases[] = {
        {loudness, 0, -77.0f, 0.0f}, {loudness, 1, -24.0f, 0.78519f}, {loudness, 2, -22.0f, 0.81111f},
        {loudness, 3, -5.0f, 1.0f},  {truePeak, 0, -59.0f, 0.0f},     {truePeak, 1, -6.0f, 0.7f},
        {truePeak, 2, -1.0f, 0.8f},  {truePeak, 3, 6.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.scale.getNumPoints(), 4);
        EXPECT_FLOAT_EQ (c.scale.getPoint (c.index).value, c.value) << c.index;
        EXPECT_NEAR (c.scale.getPoint (c.index).relativePosition, c.position, 1.0e-4f) << c.index;
    }
    const std::vector<juce::Colour> zones{juce::Colour (0xff008000), juce::Colour (0xffffff00),
                                          juce::Colour (0xffff0000)};
    EXPECT_EQ (createDefaultLoudnessColorDescription (profile).getColours(), zones);
    EXPECT_EQ (createDefaultTruePeakColorDescription (profile).getColours(), zones);
}

TEST (EditorStateValues, BindingWritesDefaultsOnceAndKeepsChanges)
{
    const auto profile = ebuProfile();
    juce::ValueTree ui ("UI");
    int setupReactions = 0;
    {
        juce::Component editor;
        EditorStateValues values;
        // Only the first reaction slot gets a callback; the test later sees it run once after
        // showSetup changes.
        bindEditorStateValues (values, editor, ui, profile, {[&] { ++setupReactions; }, {}, {}, {}});
        // The first binding writes 20 default properties into the empty tree.
        EXPECT_EQ (ui.getNumProperties(), 20);
        EXPECT_TRUE (values.showTruePeakView.get());
        EXPECT_FALSE (values.showOverviewLayerMomentaryLoudness.get());
        EXPECT_FLOAT_EQ (values.relativePositionOfReferenceValueInBargraph.get(), 0.7f);
        EXPECT_EQ (values.animationContext.get(), AnimationContextRel());
        EXPECT_EQ (values.barMeterLoudnessColorDescription.get(),
                   createDefaultLoudnessColorDescription (profile));

        // An equal animation context is not written again; a different one is.
        WriteCounter counter (ui);
        values.animationContext = AnimationContextRel();
        EXPECT_EQ (counter.writes, 0);
        AnimationContextRel moved;
        moved.relativeStart = 0.5;
        values.animationContext = moved;
        EXPECT_EQ (counter.writes, 1);

        ui.setProperty (StateKeys::Window::showSetup(), true, nullptr);
        // Changed here so that the second binding can show the value survives.
        ui.setProperty (StateKeys::Window::showHistoryView(), false, nullptr);
        // The reaction arrives later than the write, so the test waits for it rather than checking
        // at once.
        EXPECT_TRUE (testgui::pumpUntil ([&] { return setupReactions == 1; }));
        EXPECT_TRUE (values.showSetup.get());
    }

    // Reopened: the changed values stay, nothing more is written, and the closed editor's
    // reactions are gone with it.
    juce::Component editor;
    EditorStateValues values;
    WriteCounter counter (ui);
    bindEditorStateValues (values, editor, ui, profile, {});
    // Every property already exists, so the second binding writes nothing.
    EXPECT_EQ (counter.writes, 0);
    EXPECT_FALSE (values.showHistoryView.get());
    EXPECT_EQ (values.animationContext.get().relativeStart, 0.5);
    ui.setProperty (StateKeys::Window::showSetup(), false, nullptr);
    ASSERT_TRUE (testgui::deliverPosted());
    // The count is still 1: the closed editor's reaction went with it, and the new binding was
    // given no reactions.
    EXPECT_EQ (setupReactions, 1);

    // Neither a string nor a plain number is a colour list; both give an empty result.
    EXPECT_TRUE (coloursFromVar (juce::var ("0xff000000")).empty());
    EXPECT_TRUE (coloursFromVar (juce::var (-1)).empty());
}
