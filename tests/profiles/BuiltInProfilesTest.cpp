/*
 * Checks the built-in loudness profiles against a table, each row written in the order that
 * ProfileManager::createBuiltInProfiles returns them. expectedValues turns a row into the seven
 * Values a profile must hold, and expectedSets turns its gating variant into the four algorithm
 * property sets. Further tests check lookup by exact name, that two builds compare equal, and how
 * ProfileIdentifierOrder sorts names for the chooser.
 */
#include "engine/StateKeys.h"
#include "profiles/ProfileIdentifierOrder.h"
#include "profiles/ProfileManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Processing::Profile;
using Processing::ProfileManager;
using Processing::Value;
namespace Ids = RealtimeParameterIdentifiers;
namespace Units = StateKeys::Units;

namespace
{
// Picks the gating thresholds a row expects; expectedSets maps each variant to its numbers.
enum Gates
{
    standard,
    agcom,
    noAbsoluteGate
};

struct Row
{
    const char* name;
    const char* unit;
    float integrated, integratedTolerance, dialog, dialogTolerance, ratio, truePeak;
    // Must be tested with std::isnan, since NaN never compares equal, not even to itself.
    float shortTermMax; // NaN: none set
    Gates gates;
};

const float none = std::nanf ("");

// Rows are matched to profiles by index, so their order must follow createBuiltInProfiles. Ratio
// is 50 or 0; a 0 row also expects dialogRatio among the enabled optional values.
const Row table[] = {
    {"ITU-R BS.1770-4", "LKFS", -24, 1, -24, 1, 50, 0.0f, none, standard},
    {"EBU R128 ('11)", "LUFS", -23, 1, -23, 1, 50, -1, none, standard},
    {"EBU R128 ('14)", "LUFS", -23, 0.5f, -23, 1, 50, -1, none, standard},
    {"EBU R128 ('16) Short-Content", "LUFS", -23, 0.5f, -23, 0.5f, 50, -1, -18, standard},
    {"EBU R128 ('20)", "LUFS", -23, 1, -23, 1, 50, -1, none, standard},
    {"EBU R128 ('20) Short-Content", "LUFS", -23, 0.2f, -23, 1, 50, -1, -18, standard},
    {"ATSC A-85 ('13)", "LUFS", -24, 2, -24, 2, 50, -2, none, standard},
    {"ARIB TR-B32 ('13)", "LUFS", -24, 1, -24, 1, 50, -1, none, standard},
    {"AGCOM 219/09/CSP", "LUFS", -24, 0.5f, -24, 0.5f, 50, -2, none, agcom},
    {"FreeTV OP-59 ('13)", "LKFS", -24, 1, -24, 1, 50, -2, none, noAbsoluteGate},
    {"Amazon Music/Alexa", "LUFS", -14, 1, -14, 1, 50, -2, none, standard},
    {"Apple Music", "LUFS", -16, 1, -16, 1, 50, -1, none, standard},
    {"Apple Podcast", "LUFS", -16, 1, -16, 1, 50, -1, none, standard},
    {"Deezer Online Streaming", "LUFS", -15, 1, -15, 1, 50, -1, none, standard},
    {"Spotify Loud", "LUFS", -11, 1, -11, 1, 50, -2, none, standard},
    {"Spotify", "LUFS", -14, 1, -14, 1, 50, -1, none, standard},
    {"Tidal", "LUFS", -14, 1, -14, 1, 50, -1, none, standard},
    {"YouTube", "LUFS", -14, 1, -14, 1, 50, -1, none, standard},
    {"Sony ASWG-R001 Home", "LKFS", -24, 2, -24, 2, 50, -1, none, standard},
    {"Sony ASWG-R001 Portable", "LKFS", -18, 2, -18, 2, 50, -1, none, standard},
    {"HBO", "LUFS", -24, 2, -24, 2, 50, -2, none, standard},
    {"Disney", "LUFS", -24, 2, -24, 2, 50, -2, none, standard},
    {"Starz", "LUFS", -24, 2, -24, 2, 50, -2, none, standard},
    {"US/Canada/Puerto Rico TV Broadcast", "LUFS", -24, 2, -24, 2, 50, -2, none, standard},
    {"Dialog LKFS", "LKFS", -27, 2, -27, 2, 0, -2, none, noAbsoluteGate},
    {"Netflix", "LKFS", -27, 2, -27, 2, 0, -2, none, noAbsoluteGate},
};

// Builds a scale over from..to that carries the given label.
vantor::ScaleDescription scale (float from, float to, const char* label)
{
    return vantor::ScaleDescription (from, to).withLabel (label);
}

// Inserts the entries in the order given, so the expected sets keep the order they are written in.
juce::NamedValueSet set (std::initializer_list<std::pair<const char*, juce::var>> entries)
{
    juce::NamedValueSet s;
    for (const auto& [name, value] : entries)
        s.set (name, value);
    return s;
}

// The expected sets, written out in full with their entry order.
std::vector<Processing::AlgorithmProperties> expectedSets (Gates gates)
{
    // Expected thresholds: standard gives -70 and -10, agcom gives -70 and -8, noAbsoluteGate
    // gives -200 and -10. The short-term set always keeps -20 as its relative gate.
    const int absolute = gates == noAbsoluteGate ? -200 : -70;
    const int relative = gates == agcom ? -8 : -10;
    // Ints here stay ints inside juce::var, which the isInt check in the first test relies on.
    auto dialog = set ({{"absoluteGatingThresholdInLUFS", absolute}});
    if (gates == agcom)
        dialog.set ("relativeGatingThresholdInLU", -8);
    return {
        {Units::intergatedMomentary(), set ({{"hopSizeInSec", 0.1},
                                             {"blockSizeInSec", 0.4},
                                             {"absoluteGatingThresholdInLUFS", absolute},
                                             {"relativeGatingThresholdInLU", relative}})},
        {Units::rangeShortterm(), set ({{"hopSizeInSec", 0.1},
                                        {"blockSizeInSec", 3.0},
                                        {"absoluteGatingThresholdInLUFS", absolute},
                                        {"relativeGatingThresholdInLU", -20}})},
        {Units::dialog(), dialog},
        {Units::truepeak(), {}},
    };
}

// Worked case for EBU R128 ('20), where integrated is -23 and tolerance is 1. Limits come out as
// -24..-22, momentary max as -23+8=-15, and short-term max as -23+5=-18, all relative to -23.
std::vector<Value> expectedValues (const Row& r)
{
    // A set shortTermMax makes the short-term max mandatory, using that number as both value and
    // reference. For EBU R128 ('16) Short-Content that is -18 and -18.
    const bool hasShortTerm = !std::isnan (r.shortTermMax);
    const auto loudness = scale (-77, -5, r.unit);
    return {
        Value (Ids::integratedLoudness(), r.integrated, {-r.integratedTolerance, r.integratedTolerance}, loudness,
               r.integrated, "LU"),
        Value (Ids::dialogLoudness(), r.dialog, {-r.dialogTolerance, r.dialogTolerance}, loudness, r.integrated, "LU"),
        Value (Ids::dialogRatio(), Value::informational, r.ratio, scale (0, 100, "%"), 0, "%"),
        Value (Ids::maxTruePeak(), Value::mandatory, r.truePeak, scale (-120, 6, "dBFS"), 0, "dB"),
        Value (Ids::maxMomentaryLoudness(), Value::optional, r.integrated + 8, loudness, r.integrated, "LU"),
        Value (Ids::maxShortTermLoudness(), hasShortTerm ? Value::mandatory : Value::optional,
               hasShortTerm ? r.shortTermMax : r.integrated + 5, loudness, hasShortTerm ? r.shortTermMax : r.integrated,
               "LU"),
        Value (Ids::loudnessRange(), Value::optional, 10, scale (0, 30, "LU"), 0, "LU"),
    };
}
} // namespace

// Compares every profile field by field against its table row.
TEST (BuiltInProfiles, EveryProfileAsTabulated)
{
    const auto profiles = ProfileManager::createBuiltInProfiles();
    // ASSERT stops here so that a length mismatch can't index past the end of the table.
    ASSERT_EQ (profiles.size(), std::size (table));

    for (size_t i = 0; i < profiles.size(); ++i)
    {
        const auto& r = table[i];
        const auto& p = profiles[i];
        // Adds the row name to every failure message inside this loop iteration.
        SCOPED_TRACE (r.name);
        EXPECT_EQ (p.getIdentifier().toString(), r.name);

        const auto expected = expectedValues (r);
        // Value k is compared with expected k, so both the order and the contents must match.
        ASSERT_EQ (p.Values.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ (p.Values[k], expected[k]) << "value " << k;

        const auto sets = expectedSets (r.gates);
        ASSERT_EQ (p.AlgorithmProperties.size(), sets.size());
        for (size_t k = 0; k < sets.size(); ++k)
        {
            // Identifier and values are checked separately, so a failure shows which of the two
            // differs.
            EXPECT_EQ (p.AlgorithmProperties[k].identifier, sets[k].identifier);
            EXPECT_EQ (p.AlgorithmProperties[k].values, sets[k].values) << "set " << k;
        }
        // Gates are ints and sizes doubles, as the units read them.
        EXPECT_TRUE (p.getAlgorithmProperties (Units::dialog()).values["absoluteGatingThresholdInLUFS"].isInt());
        EXPECT_TRUE (p.getAlgorithmProperties (Units::intergatedMomentary()).values["hopSizeInSec"].isDouble());

        // Only rows with a ratio of 0 (Dialog LKFS and Netflix) expect dialogRatio to be enabled.
        const bool dialogueRatioOn = r.ratio == 0;
        EXPECT_EQ (p.EnabledOptionalValues,
                   dialogueRatioOn ? std::vector<RealtimeParameterIdentifier> {Ids::dialogRatio()}
                                   : std::vector<RealtimeParameterIdentifier> {});
    }
}

// Reads back the limits, type and reference of each value, which shows how the tolerance pairs are
// stored. Values built without a tolerance have both limits equal to the value.
TEST (BuiltInProfiles, TheEbuR128TwentyValues)
{
    const auto p = ProfileManager::findBuiltInProfile ("EBU R128 ('20)");
    ASSERT_TRUE (p.has_value());
    struct Expect
    {
        const RealtimeParameterIdentifier& id;
        float value, lower, upper;
        Value::Type type;
        float reference;
    };
    const Expect expected[] = {
        {Ids::integratedLoudness(), -23, -24, -22, Value::mandatory, -23},
        {Ids::dialogLoudness(), -23, -24, -22, Value::mandatory, -23},
        {Ids::dialogRatio(), 50, 50, 50, Value::informational, 0},
        {Ids::maxTruePeak(), -1, -1, -1, Value::mandatory, 0},
        {Ids::maxMomentaryLoudness(), -15, -15, -15, Value::optional, -23},
        {Ids::maxShortTermLoudness(), -18, -18, -18, Value::optional, -23},
        {Ids::loudnessRange(), 10, 10, 10, Value::optional, 0},
    };
    for (const auto& e : expected)
    {
        // The test calls getValue only with ids the table has just listed for this profile.
        const auto& v = p->getValue (e.id);
        EXPECT_EQ (v.value, e.value) << e.id.toString();
        EXPECT_EQ (v.getLowerLimit(), e.lower) << e.id.toString();
        EXPECT_EQ (v.getUpperLimit(), e.upper) << e.id.toString();
        EXPECT_EQ (v.type, e.type) << e.id.toString();
        EXPECT_EQ (v.scaleRelative.value, e.reference) << e.id.toString();
    }

    const auto shortContent = ProfileManager::findBuiltInProfile ("EBU R128 ('16) Short-Content");
    ASSERT_TRUE (shortContent.has_value());
    // This is the case where shortTermMax is set: the value becomes mandatory, with -18 as its
    // reference instead of the integrated target.
    EXPECT_EQ (shortContent->getValue (Ids::maxShortTermLoudness()).type, Value::mandatory);
    EXPECT_EQ (shortContent->getValue (Ids::maxShortTermLoudness()).scaleRelative.value, -18.0f);

    // Lookup needs the full name; a prefix that several profiles share finds nothing.
    EXPECT_FALSE (ProfileManager::findBuiltInProfile ("EBU R128").has_value());
}

TEST (BuiltInProfiles, TwoCallsGiveEqualLists)
{
    const auto a = ProfileManager::createBuiltInProfiles();
    const auto b = ProfileManager::createBuiltInProfiles();
    // 26 is the number of rows in the table above.
    ASSERT_EQ (a.size(), 26u);
    EXPECT_TRUE (a == b);
}

TEST (ProfileIdentifierOrder, TheChooserOrderOfTheBuiltInProfiles)
{
    std::vector<juce::String> names;
    for (const auto& p : ProfileManager::createBuiltInProfiles())
        names.push_back (p.getIdentifier().toString());
    // Names in the listed groups come first, in list order. The rest follow by code point, so
    // uppercase sorts before lowercase: "ATSC" comes before "Amazon" because 'T' (84) is lower
    // than 'm' (109).
    std::sort (names.begin(), names.end(), Processing::ProfileIdentifierOrder ({"ITU", "EBU"}));

    const std::vector<juce::String> expected {
        "ITU-R BS.1770-4",
        "EBU R128 ('11)",
        "EBU R128 ('14)",
        "EBU R128 ('16) Short-Content",
        "EBU R128 ('20)",
        "EBU R128 ('20) Short-Content",
        "AGCOM 219/09/CSP",
        "ARIB TR-B32 ('13)",
        "ATSC A-85 ('13)",
        "Amazon Music/Alexa",
        "Apple Music",
        "Apple Podcast",
        "Deezer Online Streaming",
        "Dialog LKFS",
        "Disney",
        "FreeTV OP-59 ('13)",
        "HBO",
        "Netflix",
        "Sony ASWG-R001 Home",
        "Sony ASWG-R001 Portable",
        "Spotify",
        "Spotify Loud",
        "Starz",
        "Tidal",
        "US/Canada/Puerto Rico TV Broadcast",
        "YouTube",
    };
    EXPECT_EQ (names, expected);
}

TEST (ProfileIdentifierOrder, GroupsAndCodePoints)
{
    const Processing::ProfileIdentifierOrder order ({"ITU", "EBU"});
    EXPECT_TRUE (order ("ATSC A-85 ('13)", "Amazon Music/Alexa"));
    EXPECT_FALSE (order ("Amazon Music/Alexa", "ATSC A-85 ('13)"));
    // The test expects a name containing both words to land in group 0, the first listed entry,
    // even though the name begins with "EBU". Netflix matches no entry and gets group 2, one past
    // the last entry.
    EXPECT_EQ (order.getGroup ("EBU and ITU"), 0);
    EXPECT_EQ (order.getGroup ("Netflix"), 2);
    EXPECT_TRUE (order ("Spotify", "Spotify Loud"));
    // Equal names are not ordered, which std::sort needs from a strict weak ordering.
    EXPECT_FALSE (order ("Spotify", "Spotify"));
    // The juce::Identifier overload sorts the same way: the EBU group puts this name before
    // "AGCOM".
    EXPECT_TRUE (order (juce::Identifier ("EBU R128 ('20)"), juce::Identifier ("AGCOM 219/09/CSP")));

    // With no groups, the order is plain code-point order.
    const Processing::ProfileIdentifierOrder plain ({});
    EXPECT_TRUE (plain ("AGCOM", "EBU"));
    EXPECT_TRUE (plain ("EBU", "ITU"));
    // "B" (66) sorts before "a" (97), which shows that case is not folded.
    EXPECT_TRUE (Processing::ProfileIdentifierOrder ({""}) ("B", "a"));
}
