/*
 * Tests two value transforms run through a view's transform chain.
 * ApplyReferenceAndRoundTransformation adds a reference to double values and rounds to tenths in
 * single precision, skipping the ids it excludes. ParameterNameTransform replaces a value under
 * parameterName with the longest name of its identifiers that fits the view's width. applyTo
 * installs one reference transform per view and tells the view only when the reference changes.
 * The chain runs transforms in the order they were added, so a value is rounded before it is
 * named.
 */
#include "engine/StateKeys.h"
#include "views/ApplyReferenceAndRoundTransformation.h"
#include "views/NumericViewableIDs.h"
#include "views/ParameterNameTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Id = AbstractView::ViewableId;
// An id the name transform ignores; used for pass-through checks and as an excluded id.
const juce::Identifier other ("other");

// Accepts parameterName and `other`; its width is what the name transform measures against.
struct NamedView : ComponentView
{
    explicit NamedView (int width)
    {
        addViewableIds ({&NumericViewableIDs::parameterName, &other});
        setSize (width, 20);
    }
    void draw (juce::Graphics&) override {}
};

// Rounded up, so a width built from textWidth survives the int cast in NamedView and still fits
// the name.
float textWidth (const juce::String& text)
{
    return std::ceil (ParameterNameTransform::getNameFont().getStringWidthFloat (text));
}
} // namespace

TEST (ApplyReferenceAndRoundTransformation, AddsTheReferenceAndRoundsToTenthsInSinglePrecision)
{
    struct Case
    {
        float reference;
        juce::var in;
        juce::var out;
    };
    // Worked values: 23 + (-14.96) = 8.04 gives 8.0, and 23 + (-23.04) = -0.04 gives 0.0. 0.25
    // sits at 2.5 tenths and rounds to 0.2. -23 + 1 is compared with the float product -220 * 0.1.
    // Ints, strings and void vars are returned unchanged.
    const Case cases[] = {
        {23.0f, -14.96, 8.0},
        {23.0f, -23.04, 0.0},
        {0.0f, -14.96, -15.0},
        {0.0f, -14.99, -15.0},
        {0.0f, 0.25, 0.2}, // 2.5 tenths: halves to even
        {0.0f, 0.35, 0.4},
        {-23.0f, 1.0, (double)(-220.0f * 0.1f)},
        // Not doubles: unchanged.
        {23.0f, juce::var(), juce::var()},
        {23.0f, 5, 5},
        {23.0f, "-14.96", "-14.96"},
    };
    for (const auto& c : cases)
    {
        const ApplyReferenceAndRoundTransformation t (c.reference, {});
        const auto result = t.transform (&other, c.in);
        EXPECT_EQ (result.isDouble(), c.out.isDouble()) << c.in.toString();
        // The expected value is narrowed to float and back, since the result carries
        // single-precision rounding; 0.2, for example, is not exact in either type.
        if (c.out.isDouble())
            EXPECT_EQ ((double)result, (double)(float)(double)c.out) << c.in.toString();
        else
            EXPECT_TRUE (result.equalsWithSameType (c.out)) << c.in.toString();
    }

    // The id list names ids the transform skips. `other` is refused here, any other id is
    // accepted, and an empty list accepts every id.
    ApplyReferenceAndRoundTransformation t (1.0f, {&other});
    EXPECT_FALSE (t.appliesTo (&other));
    EXPECT_TRUE (t.appliesTo (&NumericViewableIDs::parameterName));
    EXPECT_TRUE (ApplyReferenceAndRoundTransformation (0.0f, {}).appliesTo (&other));
    t.setReference (-3.5f);
    EXPECT_EQ (t.getReference(), -3.5f);
}

TEST (ApplyReferenceAndRoundTransformation, AppliedToAViewOnceAndThenOnlyItsReferenceChanges)
{
    // Counts valueTransformsChanged calls, which applyTo makes only on installing a transform or
    // changing its reference.
    struct CountingView : NamedView
    {
        CountingView() : NamedView (100) {}
        void valueTransformsChanged() override { ++changes; }
        int changes = 0;
    } view;
    struct Step
    {
        float reference;
        int changes;
        double shown; // -14.96 through the chain
    };
    // Because NaN never compares equal, a second NaN still counts as a change. Shown values are
    // not checked while the reference is NaN.
    const Step steps[] = {
        {23.0f, 1, 8.0},          // a new transform: the view re-reads once
        {23.0f, 1, 8.0},          // the same reference
        {0.0f, 2, -15.0},         // another one
        {std::nanf (""), 3, 0.0}, // NaN differs from everything, itself included
        {std::nanf (""), 4, 0.0}, {0.0f, 5, -15.0},
    };
    for (const auto& s : steps)
    {
        ApplyReferenceAndRoundTransformation::applyTo (view, s.reference, {&other});
        EXPECT_EQ (view.changes, s.changes) << s.reference;
        ASSERT_NE (view.findApplyReferenceAndRoundTransformation(), nullptr);
        if (!std::isnan (s.reference))
        {
            // -14.96 plus the reference, rounded; for example, with 23 it gives 8.0.
            EXPECT_DOUBLE_EQ ((double)view.applyValueTransforms (&NumericViewableIDs::parameterName, -14.96),
                              s.shown);
        }
        // The ids excluded by the first call stay excluded.
        EXPECT_DOUBLE_EQ ((double)view.applyValueTransforms (&other, -14.96), -14.96);
    }
}

TEST (ParameterNameTransform, LongestNameThatFitsThenTheOthersShortestNames)
{
    namespace Names = RealtimeParameterIdentifiers;
    const auto integrated = Names::integratedLoudness();       // "Integrated Loudness", "Integrated", "IL"
    const auto maxTp = Names::maxTruePeak();                   // shortest "max. TP"
    const auto momentaryHold = Names::momentaryLoudnessHold(); // "@ hold" is dropped for the main name
    const juce::String suffix = " + MAX. TP";

    struct Case
    {
        std::vector<RealtimeParameterIdentifier> ids;
        float width;
        juce::String fixedText;
        juce::String expected;
    };
    // One pixel short of the full name falls back to "INTEGRATED"; width 0 fits nothing and takes
    // the shortest, "IL". With two ids, the first id's name must fit beside the others' shortest
    // names joined as " + MAX. TP", so one pixel less forces "IL". A non-empty fixed text
    // overrides every name.
    const Case cases[] = {
        {{integrated}, textWidth ("INTEGRATED LOUDNESS"), {}, "INTEGRATED LOUDNESS"},
        {{integrated}, textWidth ("INTEGRATED LOUDNESS") - 1.0f, {}, "INTEGRATED"},
        {{integrated}, textWidth ("INTEGRATED"), {}, "INTEGRATED"},
        {{integrated}, 0.0f, {}, "IL"},
        {{integrated, maxTp}, textWidth ("INTEGRATED") + textWidth (suffix), {}, "INTEGRATED" + suffix},
        {{integrated, maxTp}, textWidth ("INTEGRATED") + textWidth (suffix) - 1.0f, {}, "IL" + suffix},
        {{momentaryHold}, 1000.0f, {}, "MOMENTARY LOUDNESS"},
        {{integrated, maxTp}, 0.0f, "Fixed", "Fixed"},
    };
    for (const auto& c : cases)
    {
        NamedView view ((int)c.width);
        // The transform is given the view so it can read the width it must fit.
        view.addValueTransform (std::make_unique<ParameterNameTransform> (view, c.ids, c.fixedText));
        EXPECT_EQ (view.applyValueTransforms (&NumericViewableIDs::parameterName, "x").toString(), c.expected)
            << c.width;
        // Other ids pass.
        EXPECT_EQ (view.applyValueTransforms (&other, "x"), juce::var ("x"));
    }

    // No identifiers: the value passes unchanged.
    NamedView view (100);
    // With no identifiers, even the fixed text is not applied and a double passes unchanged.
    const ParameterNameTransform none (view, {}, "Fixed");
    EXPECT_EQ (none.transform (&NumericViewableIDs::parameterName, 1.5), juce::var (1.5));
    // An identifier without names chooses nothing.
    EXPECT_EQ (ParameterNameTransform::chooseNameThatFits (RealtimeParameterIdentifier(), 100.0f,
                                                           ParameterNameTransform::getNameFont()),
               "");
    // Every width above is measured in this 16-pixel font.
    EXPECT_EQ (ParameterNameTransform::getNameFont().getHeight(), 16.0f);
}

TEST (ValueTransformChain, ReferenceThenNameTransform)
{
    NamedView view (400);
    // Added first, so it runs before the name transform.
    view.addValueTransform (std::make_unique<ApplyReferenceAndRoundTransformation> (0.0f, std::vector<Id>{}));
    view.addValueTransform (std::make_unique<ParameterNameTransform> (
        view, std::vector<RealtimeParameterIdentifier>{RealtimeParameterIdentifiers::integratedLoudness()},
        juce::String()));
    // A double under "parameterName" is rounded first, then named; a string under another id passes both.
    EXPECT_EQ (view.applyValueTransforms (&NumericViewableIDs::parameterName, 1.04),
               juce::var ("INTEGRATED LOUDNESS"));
    // Rounded to 1.0, because an empty exclusion list leaves `other` subject to the reference
    // transform.
    EXPECT_EQ (view.applyValueTransforms (&other, 1.04), juce::var (1.0));
    EXPECT_EQ (view.applyValueTransforms (&other, "text"), juce::var ("text"));
}
