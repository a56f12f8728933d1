/*
 * Unit tests for profile values, whole profiles and algorithm property sets: construction, reading
 * a tolerance back from a tree, enabling optional values, equality and the round trip through a
 * juce::ValueTree. Most tests start from sampleProfile, which holds one mandatory value with a
 * tolerance band, one optional value and one informational value, plus two algorithm property
 * sets, so each lookup, enable and comparison has a known member to act on. valueNode builds a
 * bare tree holding at most a tolerance property, so tolerance parsing can be tested without
 * storing a full value first.
 */
#include "engine/StateKeys.h"
#include "profiles/Profile.h"

#include <gtest/gtest.h>

using Processing::AlgorithmProperties;
using Processing::Profile;
using Processing::Value;
namespace Ids = RealtimeParameterIdentifiers;

namespace
{
// Scale from -77 to -5 labelled LUFS, shared by the sample profile and the stored-value round trip
// so both use the same scale.
vantor::ScaleDescription loudnessScale()
{
    return vantor::ScaleDescription (-77.0f, -5.0f).withLabel ("LUFS");
}

// Values are in the order integrated loudness, max true peak, loudness range; Equality swaps the
// first two and the storage test expects max true peak as stored child 1, so this order matters.
Profile sampleProfile()
{
    // The gating set carries two named properties; Equality changes one of them to show that
    // property values take part in comparison.
    juce::NamedValueSet gates;
    gates.set ("hopSizeInSec", 0.1);
    gates.set ("absoluteGatingThresholdInLUFS", -70);
    return Profile (juce::Identifier ("Sample"),
                    {Value (Ids::integratedLoudness(), -23.0f, {-1.0f, 1.0f}, loudnessScale(), -23.0f, "LU"),
                     Value (Ids::maxTruePeak(), Value::optional, -1.0f, vantor::ScaleDescription (-120.0f, 6.0f), 0.0f,
                            "dB"),
                     Value (Ids::loudnessRange(), Value::informational, 10.0f, {}, 0.0f, "LU")},
                    {AlgorithmProperties (StateKeys::Units::intergatedMomentary(), gates),
                     AlgorithmProperties (StateKeys::Units::truepeak(), {})});
}

// A void var leaves the tolerance property out entirely, which ToleranceReadBack expects to read
// as the range 0 to 0.
juce::ValueTree valueNode (const juce::var& tolerance)
{
    juce::ValueTree node ("v");
    if (!tolerance.isVoid())
        node.setProperty ("tolerance", tolerance, nullptr);
    return node;
}
} // namespace

// With no tolerance argument, both limits equal the value itself (-1 here); the constructor that
// takes a tolerance range and no type defaults the type to mandatory.
TEST (ProfileValue, FirstConstructorHasNoToleranceBand)
{
    const Value v (Ids::maxTruePeak(), Value::mandatory, -1.0f, {}, 0.0f, "dB");
    EXPECT_EQ (v.getLowerLimit(), -1.0f);
    EXPECT_EQ (v.getUpperLimit(), -1.0f);
    EXPECT_EQ (Value (Ids::integratedLoudness(), -23.0f, {-1.0f, 1.0f}, {}, 0.0f, "LU").type, Value::mandatory);
}

TEST (ProfileValue, ToleranceReadBack)
{
    using Array = juce::Array<juce::var>;
    // Each row pairs a stored tolerance with the range read back: {-0.5, 0.5} comes back as
    // stored, {2, -1} has its end raised to the start, a single element gives a zero-width range
    // at it, and an empty array, a missing property or a string all give 0 to 0.
    const std::pair<juce::var, juce::Range<float>> table[] = {
        {Array ({2.0, -1.0}), {2.0f, 2.0f}}, {Array ({-1.0}), {-1.0f, -1.0f}},
        {Array(), {0.0f, 0.0f}},             {Array ({-0.5, 0.5}), {-0.5f, 0.5f}},
        {juce::var(), {0.0f, 0.0f}},         {juce::var ("1, 2"), {0.0f, 0.0f}},
    };
    for (const auto& [stored, expected] : table)
    {
        const Value v (valueNode (stored));
        // The stored form is written as JSON into the failure message so a failing row can be told
        // apart.
        EXPECT_EQ (v.tolerance.getStart(), expected.getStart()) << juce::JSON::toString (stored);
        EXPECT_EQ (v.tolerance.getEnd(), expected.getEnd()) << juce::JSON::toString (stored);
    }
}

TEST (ProfileValue, RestoresWhatWasStoredAndDefaultsWhatIsMissing)
{
    const Value original (Ids::maxShortTermLoudness(), Value::optional, -18.0f,
                          loudnessScale().withPoint ({-23.0f, 0.75f}), -18.0f, "LU");
    juce::ValueTree node ("v");
    // store on a fresh node yields 0, and the restored value compares equal to the original,
    // including the scale point added with withPoint.
    EXPECT_EQ (Value (original).store (node), 0);
    EXPECT_EQ (Value (node), original);
    EXPECT_TRUE (Value (node).identifier.hasName ("max. @"));

    // A tree with none of the expected properties restores to defaults instead of failing: empty
    // identifier, mandatory type, value 0, no scale points and an empty unit label.
    const Value empty {juce::ValueTree ("nothing")};
    EXPECT_EQ (empty.identifier.toString(), "");
    EXPECT_EQ (empty.type, Value::mandatory);
    EXPECT_EQ (empty.value, 0.0f);
    EXPECT_EQ (empty.scale.getNumPoints(), 0);
    EXPECT_EQ (empty.scaleRelative.unitLabel, "");

    // Changing only the unit label of the relative scale makes values unequal, so that label takes
    // part in comparison.
    auto otherLabel = original;
    otherLabel.scaleRelative.unitLabel = "dB";
    EXPECT_NE (otherLabel, original);
    auto notANumber = original;
    // With a NaN value a copy is unequal even to itself, so comparison does not treat two NaN
    // values as equal.
    notANumber.value = std::nanf ("");
    EXPECT_NE (notANumber, notANumber);
}

TEST (Profile, LookupsAndTheMissingValueError)
{
    auto p = sampleProfile();
    EXPECT_TRUE (p.hasValue (Ids::integratedLoudness()));
    EXPECT_FALSE (p.hasValue (Ids::dialogLoudness()));
    EXPECT_EQ (p.getValue (Ids::maxTruePeak()).value, -1.0f);

    // Each lookup of a missing entry, whether its value, its enabled state or an algorithm
    // property set, must throw with the same message; ADD_FAILURE catches a call that returns
    // normally.
    for (const auto& call : std::vector<std::function<void()>> {
             [&] { p.getValue (Ids::dialogLoudness()); },
             [&] { p.isValueEnabled (Ids::dialogLoudness()); },
             [&] { p.getAlgorithmProperties (StateKeys::Units::dialog()); },
         })
    {
        try
        {
            call();
            ADD_FAILURE() << "no exception";
        }
        catch (const std::exception& e)
        {
            EXPECT_STREQ (e.what(), "cant find value for identifier");
        }
    }
}

TEST (Profile, EnablingOptionalValues)
{
    auto p = sampleProfile();
    // Disabling a mandatory value leaves the enabled list untouched, and the value still reports
    // enabled.
    p.setValueEnabled (Ids::integratedLoudness(), false);
    EXPECT_TRUE (p.EnabledOptionalValues.empty());
    EXPECT_TRUE (p.isValueEnabled (Ids::integratedLoudness()));

    // Optional values start disabled. Enabling twice adds one entry, an informational value can be
    // enabled too, and an unknown identifier is ignored here although isValueEnabled throws for
    // it.
    EXPECT_FALSE (p.isValueEnabled (Ids::maxTruePeak()));
    p.setValueEnabled (Ids::maxTruePeak(), true);
    p.setValueEnabled (Ids::maxTruePeak(), true);
    p.setValueEnabled (Ids::loudnessRange(), true);
    p.setValueEnabled (Ids::dialogLoudness(), true); // no such value: ignored
    EXPECT_EQ (p.EnabledOptionalValues,
               (std::vector<RealtimeParameterIdentifier> {Ids::maxTruePeak(), Ids::loudnessRange()}));
    EXPECT_TRUE (p.isValueEnabled (Ids::maxTruePeak()));

    // Disabling removes the entry and a second disable changes nothing; the remaining list keeps
    // loudness range.
    p.setValueEnabled (Ids::maxTruePeak(), false);
    p.setValueEnabled (Ids::maxTruePeak(), false);
    EXPECT_EQ (p.EnabledOptionalValues, (std::vector<RealtimeParameterIdentifier> {Ids::loudnessRange()}));
}

TEST (Profile, Equality)
{
    const auto a = sampleProfile();
    EXPECT_EQ (a, sampleProfile());

    auto switchedOn = a;
    switchedOn.setValueEnabled (Ids::maxTruePeak(), true);
    EXPECT_NE (switchedOn, a);

    auto wider = a;
    wider.getValue (Ids::integratedLoudness()).tolerance.setEnd (1.5f);
    EXPECT_NE (wider, a);

    // Swapping two values makes the profiles unequal, so value order counts.
    auto reordered = a;
    std::swap (reordered.Values[0], reordered.Values[1]);
    EXPECT_NE (reordered, a);

    auto renamed = a;
    renamed.identifier = "Other";
    EXPECT_NE (renamed, a);

    // Dropping a property set makes the profiles unequal.
    auto fewerSets = a;
    fewerSets.AlgorithmProperties.pop_back();
    EXPECT_NE (fewerSets, a);

    // Renaming the identifier of the last property set makes the comparison throw
    // ProfileLookupError instead of giving a result.
    auto otherSet = a;
    otherSet.AlgorithmProperties.back().identifier = StateKeys::Units::dialog();
    EXPECT_THROW ((void) (a != otherSet), Processing::ProfileLookupError);

    auto otherGate = a;
    otherGate.AlgorithmProperties.front().values.set ("absoluteGatingThresholdInLUFS", -200);
    EXPECT_NE (otherGate, a);
}

TEST (Profile, StoredFormRestoresAnEqualProfile)
{
    auto p = sampleProfile();
    p.setValueEnabled (Ids::maxTruePeak(), true);

    // The node is named after the profile; store yields 0 and writes a Values child with one child
    // per value in profile order, and an AlgorithmProperties child whose children are typed by
    // their set identifiers.
    juce::ValueTree node (p.getIdentifier());
    EXPECT_EQ (p.store (node), 0);
    EXPECT_EQ (node.getChildWithName ("Values").getNumChildren(), 3);
    // The max true peak value is stored under a type that joins its names with a semicolon.
    EXPECT_TRUE (node.getChildWithName ("Values").getChild (1).hasType ("max. True Peak;max. TP"));
    EXPECT_EQ (node.getChildWithName ("AlgorithmProperties").getChild (0).getType(),
               StateKeys::Units::intergatedMomentary());
    EXPECT_EQ (Profile (node), p);

    // Storing twice into one node leaves one child per value.
    p.store (node);
    EXPECT_EQ (Profile (node), p);

    // A tree without the expected children gives an empty profile, not an exception.
    const Profile empty {juce::ValueTree ("Broken")};
    EXPECT_EQ (empty.getIdentifier(), juce::Identifier ("Broken"));
    EXPECT_TRUE (empty.Values.empty());
    EXPECT_TRUE (empty.AlgorithmProperties.empty());
    EXPECT_TRUE (Profile (juce::ValueTree()).Values.empty());
}

TEST (AlgorithmProperties, RestoreSkipsTheIdentifierProperty)
{
    juce::ValueTree node ("dialog");
    node.setProperty ("identifier", "ignored", nullptr);
    node.setProperty ("absoluteGatingThresholdInLUFS", -70, nullptr);
    // Every tree property becomes a set value except "identifier"; the set identifier comes from
    // the tree type, so the stored "ignored" is dropped and one value remains.
    const AlgorithmProperties set (node);
    EXPECT_EQ (set.identifier, StateKeys::Units::dialog());
    EXPECT_EQ (set.values.size(), 1);
    EXPECT_EQ ((int) set.values["absoluteGatingThresholdInLUFS"], -70);
}
