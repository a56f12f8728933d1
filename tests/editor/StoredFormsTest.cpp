/*
 * Tests the stored forms that ScaleDescription, ColoredScaleDescription and AnimationContextRel
 * take as juce::var through juce::VariantConverter: the exact text a written value becomes, that
 * written values read back equal, and what malformed stored input reads as. The cases are named
 * lambdas in one table, each run under SCOPED_TRACE so a failing expectation names its case.
 */
#include "history/AnimationContextRel.h"
#include "views/ColoredScaleDescription.h"

#include <gtest/gtest.h>

namespace
{
using Point = vantor::ScaleDescription::Point;
using Scale = vantor::ScaleDescription;

juce::var parse (const char* json)
{
    return juce::JSON::parse (juce::String (json));
}

Scale scaleOf (std::initializer_list<Point> points, const std::string& label)
{
    // Builds a scale from the given points and attaches the label.
    return Scale (juce::Array<Point> (points)).withLabel (label);
}

AnimationContextRel someContext()
{
    // Every field gets a value that differs from the default, so a round trip that dropped any
    // field would fail.
    AnimationContextRel c;
    c.position = {48000, 48000.0};
    c.referenceTime = {96000, 48000.0};
    c.fullRange = Audio::TimeRange ({0, 48000.0}, {480000, 48000.0});
    c.baseRange = Audio::TimeRange ({4410, 44100.0}, {44100, 44100.0});
    c.relativeStart = 0.25;
    c.relativeEnd = 3.5;
    return c;
}

// Each case either writes a value and compares the stored text, reads a stored text and compares
// the value, or both.
struct Case
{
    const char* name;
    std::function<void()> check;
};
} // namespace

TEST (StoredForms, ScaleColourAndAnimationForms)
{
    const Case cases[] = {
        {"scale round trip",
         []
         {
             // The stored form is a list of two-number pairs followed by the label as the last
             // element.
             const auto scale = scaleOf ({{-70.0f, 0.0f}, {-23.0f, 0.75f}, {0.0f, 1.0f}}, "LUFS");
             const auto stored = juce::VariantConverter<Scale>::toVar (scale);
             EXPECT_EQ (juce::JSON::toString (stored, true),
                        "[[-70.0, 0.0], [-23.0, 0.75], [0.0, 1.0], \"LUFS\"]");
             EXPECT_EQ (juce::VariantConverter<Scale>::fromVar (stored), scale);
         }},
        {"point outside 0..1 is not written",
         []
         {
             // The pair with 1.5 falls outside 0..1, so only the first point and the label are
             // written.
             const auto stored =
                 juce::VariantConverter<Scale>::toVar (scaleOf ({{0.0f, 0.0f}, {5.0f, 1.5f}}, "u"));
             EXPECT_EQ (juce::JSON::toString (stored, true), "[[0.0, 0.0], \"u\"]");
         }},
        {"element that is not a pair reads as an invalid point",
         []
         {
             // The bare 7 is not a pair and reads as the point {0, -1}; the pairs around it still
             // read.
             const auto scale = juce::VariantConverter<Scale>::fromVar (parse ("[[1, 0.5], 7, \"x\"]"));
             EXPECT_EQ (scale, scaleOf ({{1.0f, 0.5f}, {0.0f, -1.0f}}, "x"));
         }},
        {"single element is the label",
         []
         {
             // A one-element list is only a label; a var that is not a list at all reads as an
             // empty scale with an empty label.
             EXPECT_EQ (juce::VariantConverter<Scale>::fromVar (parse ("[\"only\"]")), scaleOf ({}, "only"));
             EXPECT_EQ (juce::VariantConverter<Scale>::fromVar (juce::var (3)), scaleOf ({}, ""));
         }},
        {"colour description of three elements is empty",
         []
         {
             // A list of three elements is not accepted and gives the default description, while
             // the form written by toVar reads back equal.
             const auto read = juce::VariantConverter<ColoredScaleDescription>::fromVar (
                 parse ("[[[0, 0], [1, 1], \"a\"], [-16744448], [1]]"));
             EXPECT_EQ (read, ColoredScaleDescription());
             const ColoredScaleDescription coloured (scaleOf ({{-59.0f, 0.0f}, {6.0f, 1.0f}}, ""),
                                                     {juce::Colour (0xff008000)});
             EXPECT_EQ (juce::VariantConverter<ColoredScaleDescription>::fromVar (
                            juce::VariantConverter<ColoredScaleDescription>::toVar (coloured)),
                        coloured);
         }},
        {"animation context of four elements is the default",
         []
         {
             // Four elements are too few, so the whole context reads as its default, whose
             // relativeEnd is 1.0.
             const auto read = juce::VariantConverter<AnimationContextRel>::fromVar (
                 parse ("[[1, 48000.0], [2, 48000.0], [[0, 1.0], [1, 1.0]], [[0, 1.0], [1, 1.0]]]"));
             EXPECT_EQ (read, AnimationContextRel());
             EXPECT_EQ (read.relativeEnd, 1.0);
             const auto stored = juce::VariantConverter<AnimationContextRel>::toVar (someContext());
             ASSERT_EQ (stored.size(), 5);
             EXPECT_EQ (juce::VariantConverter<AnimationContextRel>::fromVar (stored), someContext());
         }},
        {"animation context whose numbers are no pair reads both as zero",
         []
         {
             auto stored = juce::VariantConverter<AnimationContextRel>::toVar (someContext());
             // The fifth element, index 4, becomes three numbers instead of a pair.
             stored.getArray()->set (4, juce::Array<juce::var> ({1.0, 2.0, 3.0}));
             const auto read = juce::VariantConverter<AnimationContextRel>::fromVar (stored);
             // Both relative values read as zero, while the other fields still read from their own
             // elements.
             EXPECT_EQ (read.relativeStart, 0.0);
             EXPECT_EQ (read.relativeEnd, 0.0);
             EXPECT_EQ (read.fullRange, someContext().fullRange);
             EXPECT_EQ (read.referenceTime, someContext().referenceTime);
         }},
    };
    // Each case runs even if an earlier one failed.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.check();
    }
}
