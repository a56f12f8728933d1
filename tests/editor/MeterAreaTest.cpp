/*
 * Checks the static helpers that MeterArea offers the meter area: how clicks and vertical drags
 * change the loudness scale's wide mode and the reference position in a UI ValueTree, whether a
 * measured true peak is within a profile's limit, which unit labels and number looks a profile
 * yields, and how the gate and true-peak lights paint. Profiles start from the built-in EBU and
 * ITU ones. The helpers below change them to make the true-peak limit optional or to drop a value.
 * Each test runs a table of rows through one helper.
 */
#include "editor/MeterArea.h"

#include "common/ComponentRender.h"
#include "common/SyntheticEvents.h"
#include "engine/StateKeys.h"
#include "profiles/ProfileManager.h"
#include "views/SmallNumericView.h"

#include <gtest/gtest.h>

namespace
{
const auto& wideKey = StateKeys::Window::loudnessScaleWideMode;
const auto& referenceKey = StateKeys::Window::relativePositionOfReferenceValueInBargraph;

// Returns a copy of the built-in profile with this identifier, so each caller can change its own
// copy without touching the others.
Processing::Profile builtIn (const char* name)
{
    return *Processing::ProfileManager::findBuiltInProfile (juce::Identifier (name));
}

// The EBU profile with its true-peak limit made optional, switched on or off.
Processing::Profile withOptionalTruePeak (bool enabled)
{
    auto p = builtIn ("EBU R128 ('11)");
    const auto& id = RealtimeParameterIdentifiers::maxTruePeak();
    p.getValue (id).type = Processing::Value::optional;
    p.setValueEnabled (id, enabled);
    return p;
}

// Removes every value with this identifier by erase-remove, giving a profile that lacks the value
// entirely; the tests use it to reach the fallbacks for a missing value.
Processing::Profile withoutValue (const RealtimeParameterIdentifier& id)
{
    auto p = builtIn ("EBU R128 ('11)");
    p.Values.erase (
        std::remove_if (p.Values.begin(), p.Values.end(), [&] (const auto& v) { return v.identifier == id; }),
        p.Values.end());
    return p;
}
} // namespace

TEST (MeterArea, ClicksToggleTheWideScaleOrResetTheReference)
{
    juce::ValueTree ui ("UI");
    ui.setProperty (referenceKey(), 0.2, nullptr);
    struct Row
    {
        bool secondary;
        juce::var wide, reference;
    };
    // The rows run in order on one tree. A primary click toggles wide mode on and leaves the
    // reference at 0.2, and a second primary click toggles it off. A secondary click resets the
    // reference to 0.7 without touching wide mode, and a last primary click turns wide mode on
    // again.
    const Row rows[] = {{false, true, 0.2}, {false, false, 0.2}, {true, false, 0.7}, {false, true, 0.7}};
    for (const auto& r : rows)
    {
        MeterArea::onLoudnessMeterClick (ui, r.secondary);
        EXPECT_EQ (ui[wideKey()], r.wide);
        EXPECT_DOUBLE_EQ ((double)ui[referenceKey()], (double)r.reference);
    }
}

TEST (MeterArea, DraggingMovesTheReferenceWithinTheBar)
{
    juce::ValueTree ui ("UI");
    juce::Component bars;
    bars.setSize (30, 270);
    const auto drag = MeterArea::createReferenceDrag (ui, bars);
    struct Row
    {
        double start;
        float dy;
        double expected;
    };
    // Up by a tenth of the height raises by 0.1; a whole height ends at the limits.
    const Row rows[] = {{0.7, -27.0f, 0.8}, {0.7, -270.0f, 1.0}, {0.7, 270.0f, 0.0}, {0.5, 13.4f, 0.45185}};
    auto time = juce::Time::getCurrentTime();
    for (const auto& r : rows)
    {
        ui.setProperty (referenceKey(), r.start, nullptr);
        // Each row's press gets a time one second after the previous one, so no two presses share
        // a timestamp.
        time += juce::RelativeTime::seconds (1);
        const juce::Point<float> down (10, 100);
        // The first event, one pixel below the press, is not yet a drag; the next two are, at half
        // and then the full distance, and the expected value depends only on the full distance.
        drag (testgui::mouseEvent (bars, down.translated (0, 1), {}, 1, down, false, time));
        drag (testgui::mouseEvent (bars, down.translated (0, r.dy / 2), {}, 1, down, true, time));
        drag (testgui::mouseEvent (bars, down.translated (0, r.dy), {}, 1, down, true, time));
        EXPECT_NEAR ((double)ui[referenceKey()], r.expected, 1e-4) << r.dy;
    }
    // A press whose first event already counts as a drag starts from the current reference.
    ui.setProperty (referenceKey(), 0.3, nullptr);
    time += juce::RelativeTime::seconds (1);
    // Pressed at y 100 and already dragged to 73: 27 pixels up on a 270-pixel bar adds 0.1, so 0.3
    // becomes 0.4.
    drag (testgui::mouseEvent (bars, {10, 73}, {}, 1, juce::Point<float> (10, 100), true, time));
    EXPECT_NEAR ((double)ui[referenceKey()], 0.4, 1e-4);
}

TEST (MeterArea, TruePeakOverPredicate)
{
    struct Row
    {
        const char* name;
        Processing::Profile profile;
        float measured;
        bool inScope;
    };
    // The rows place the EBU limit at -1: a peak equal to it is still in scope, and -0.9 is over.
    // An optional limit switched off accepts 3.0, and so does a profile without the value.
    const Row rows[] = {
        {"below limit", builtIn ("EBU R128 ('11)"), -2.0f, true},
        {"at limit", builtIn ("EBU R128 ('11)"), -1.0f, true},
        {"above limit", builtIn ("EBU R128 ('11)"), -0.9f, false},
        {"optional, off", withOptionalTruePeak (false), 3.0f, true},
        {"optional, on", withOptionalTruePeak (true), 3.0f, false},
        {"no such value", withoutValue (RealtimeParameterIdentifiers::maxTruePeak()), 3.0f, true},
    };
    for (const auto& r : rows)
        EXPECT_EQ (MeterArea::isTruePeakInScope (r.profile, r.measured), r.inScope) << r.name;
}

TEST (MeterArea, UnitLabelsFollowTheProfile)
{
    // EBU names the absolute unit LUFS and the relative one LU, and the ITU profile names the
    // absolute unit LKFS; without an integrated loudness value both labels are empty.
    EXPECT_EQ (MeterArea::getUnitSwitchLabels (builtIn ("EBU R128 ('11)")),
               std::make_pair (juce::String ("LUFS"), juce::String ("LU")));
    EXPECT_EQ (MeterArea::getUnitSwitchLabels (builtIn ("ITU-R BS.1770-4")).first, "LKFS");
    EXPECT_EQ (
        MeterArea::getUnitSwitchLabels (withoutValue (RealtimeParameterIdentifiers::integratedLoudness())),
        std::make_pair (juce::String(), juce::String()));
}

TEST (MeterArea, TruePeakNumbersShowTheLimitAndTheOverallMaximum)
{
    const juce::Colour top (0xffff0000), kept (MeterArea::truePeakKeptColour);
    struct Row
    {
        const char* name;
        Processing::Profile profile;
        float channel, overall;
        juce::Colour colour;
        bool underlined;
    };
    // A number takes the top colour only when its channel is over the limit, and is underlined
    // when its channel value equals the overall maximum; with the limit switched off, even 2.0
    // keeps the kept colour.
    const Row rows[] = {
        {"kept, not the maximum", builtIn ("EBU R128 ('11)"), -3.0f, -2.0f, kept, false},
        {"kept, the maximum", builtIn ("EBU R128 ('11)"), -2.0f, -2.0f, kept, true},
        {"over, the maximum", builtIn ("EBU R128 ('11)"), -0.5f, -0.5f, top, true},
        {"not checked", withOptionalTruePeak (false), 2.0f, 2.0f, kept, true},
    };
    for (const auto& r : rows)
    {
        const auto look = MeterArea::getTruePeakNumberLook (r.profile, top, r.channel, r.overall);
        EXPECT_EQ (look.colour, r.colour) << r.name;
        EXPECT_EQ (look.underlined, r.underlined) << r.name;
    }
    SmallNumericView view;
    // Applying a look sets the view's number colour and its underline, which the two checks below
    // read back.
    MeterArea::applyTruePeakNumberLook (view, {top, true});
    EXPECT_EQ (view.findColour (BaseNumericView::numberColourId), top);
    EXPECT_TRUE (view.isNumberUnderlined());
}

TEST (MeterArea, LightsAreBrightExactlyWhenOverOrGated)
{
    auto gate = MeterArea::createGateLight();
    // The predicate says whether a value is in scope, so -0.5 fails it and lights the over light
    // fully, while -3.0 passes and leaves it dimmed.
    auto over = MeterArea::createTruePeakOverLight ([] (float v) { return v <= -1.0f; });
    MeterArea::setTruePeakOverColours (*over, juce::Colour (0xffff0000));
    gate->setBounds (0, 0, 60, 20);
    over->setBounds (0, 0, 60, 20);
    const juce::Colour bg (MeterArea::lightBackground);
    // Renders the light at scale 1 over the light background and samples one pixel inside it.
    auto pixel = [&] (juce::Component& c, const char* name)
    { return testgui::renderComponent (c, "editor", name, 1.0f, bg).getPixelAt (3, 3); };
    // Blending rounds: a channel may be off by one.
    auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1 &&
               std::abs (a.getBlue() - b.getBlue()) <= 1;
    };

    const juce::Colour gateColour (MeterArea::gateColour);
    EXPECT_TRUE (
        near (pixel (*gate, "gate-10-empty"), bg.overlaidWith (gateColour.withAlpha (MeterArea::dimAlpha))));
    struct Row
    {
        bool gated;
        juce::Colour expected;
        const char* name;
    };
    for (const Row& r :
         {Row{true, gateColour, "gate-10-gated"},
          Row{false, bg.overlaidWith (gateColour.withAlpha (MeterArea::dimAlpha)), "gate-10-open"}})
    {
        // Gated lights the gate fully; open returns it to the same dimmed blend as the empty
        // state.
        gate->setValue (&ValueInScopedView<bool>::ViewableIDs::reflectedValue, r.gated);
        EXPECT_TRUE (near (pixel (*gate, r.name), r.expected)) << r.name;
    }
    over->setValue (&ValueInScopedView<float>::ViewableIDs::reflectedValue, -0.5);
    // A fully lit light paints its colour opaque, so this pixel is compared exactly rather than
    // within the rounding margin.
    EXPECT_EQ (pixel (*over, "tp-over-over"), juce::Colour (0xffff0000));
    over->setValue (&ValueInScopedView<float>::ViewableIDs::reflectedValue, -3.0);
    EXPECT_TRUE (near (pixel (*over, "tp-over-kept"),
                       bg.overlaidWith (juce::Colour (0xffff0000).withAlpha (MeterArea::dimAlpha))));
}
