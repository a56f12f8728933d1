/*
 * Builds the fixed list of built-in loudness profiles. record fills a ProfileSpec from a target,
 * tolerances, dialogue ratio and true-peak limit, and picks one of three gate arrangements for the
 * stages' algorithm settings. Each spec becomes a Profile in the list, and the last two also have
 * the dialogue-ratio value switched on.
 */
#include "profiles/ProfileManager.h"

#include "engine/StateKeys.h"

namespace Processing
{

namespace
{
namespace Names = AlgorithmPropertyNames;

// By default a 0.4 s block stepped every 0.1 s, with gates at -70 LUFS absolute and -10 LU
// relative; callers change only the gates.
juce::NamedValueSet integratedMomentarySet (int absoluteGate = -70, int relativeGate = -10)
{
    juce::NamedValueSet set;
    set.set (Names::hopSizeInSec(), 0.1);
    set.set (Names::blockSizeInSec(), 0.4);
    set.set (Names::absoluteGatingThresholdInLUFS(), absoluteGate);
    set.set (Names::relativeGatingThresholdInLU(), relativeGate);
    return set;
}

// A 3 s block stepped every 0.1 s; the relative gate is fixed at -20 LU and only the absolute one
// varies.
juce::NamedValueSet rangeShortTermSet (int absoluteGate = -70)
{
    juce::NamedValueSet set;
    set.set (Names::hopSizeInSec(), 0.1);
    set.set (Names::blockSizeInSec(), 3.0);
    set.set (Names::absoluteGatingThresholdInLUFS(), absoluteGate);
    set.set (Names::relativeGatingThresholdInLU(), -20);
    return set;
}

// The dialogue settings carry only an absolute gate unless a caller adds a relative one, as
// relativeMinus8 does.
juce::NamedValueSet dialogSet (int absoluteGate = -70)
{
    juce::NamedValueSet set;
    set.set (Names::absoluteGatingThresholdInLUFS(), absoluteGate);
    return set;
}

enum class Gates
{
    standard,
    relativeMinus8, // the relative gate at -8 LU, also for the dialogue
    absoluteMinus200 // no absolute gate to speak of
};

// Every profile gets a mandatory true-peak limit, and the short-term limit is mandatory exactly
// when one is given. Example: passing -18.0f sets shortTermMax to -18 and shortTermMandatory to
// true; the default nullopt leaves both unset.
ProfileSpec record (const char* name, const char* unit, float integrated, float integratedTolerance, float dialog,
                    float dialogTolerance, float dialogRatio, float truePeakMax,
                    std::optional<float> shortTermMax = std::nullopt, Gates gates = Gates::standard)
{
    ProfileSpec r;
    r.name = name;
    r.integratedTarget = integrated;
    r.integratedTolerance = integratedTolerance;
    r.dialogTarget = dialog;
    r.dialogTolerance = dialogTolerance;
    r.dialogRatio = dialogRatio;
    r.truePeakMax = truePeakMax;
    r.truePeakMandatory = true;
    r.shortTermMax = shortTermMax;
    r.shortTermMandatory = shortTermMax.has_value();
    r.unitLabel = unit;
    r.relativeUnitLabel = "LU";

    switch (gates)
    {
        case Gates::standard:
            r.integratedMomentaryProperties = integratedMomentarySet();
            r.rangeShortTermProperties = rangeShortTermSet();
            r.dialogProperties = dialogSet();
            break;
        // Both the integrated and the dialogue stage get a relative gate of -8 LU; the short-term
        // stage keeps the standard set.
        case Gates::relativeMinus8:
            r.integratedMomentaryProperties = integratedMomentarySet (-70, -8);
            r.rangeShortTermProperties = rangeShortTermSet();
            r.dialogProperties = dialogSet();
            r.dialogProperties.set (Names::relativeGatingThresholdInLU(), -8);
            break;
        // All three stages drop their absolute gate to -200, keeping the relative gates of the
        // standard sets.
        case Gates::absoluteMinus200:
            r.integratedMomentaryProperties = integratedMomentarySet (-200);
            r.rangeShortTermProperties = rangeShortTermSet (-200);
            r.dialogProperties = dialogSet (-200);
            break;
    }
    return r;
}

// A profile that judges the dialogue-gated loudness whenever the programme holds any dialogue.
Profile withDialogueRatioSwitchedOn (const ProfileSpec& r)
{
    // Only the dialogRatio value is switched on; everything else comes from the spec as record
    // built it.
    Profile p (r);
    p.setValueEnabled (RealtimeParameterIdentifiers::dialogRatio(), true);
    return p;
}
} // namespace

std::vector<Profile> ProfileManager::createBuiltInProfiles()
{
    // Names the missing short-term maximum so entries can still pass a later argument such as the
    // gate choice.
    const auto none = std::nullopt;
    std::vector<Profile> list;
    // 26 matches the entries below, so the vector allocates once.
    list.reserve (26);

    // Arguments in order: name, unit label, integrated target and tolerance, dialogue target and
    // tolerance, dialogue ratio, true-peak maximum. Example: this entry targets -24 with a
    // tolerance of 1 and allows a true peak up to 0.
    list.emplace_back (record ("ITU-R BS.1770-4", "LKFS", -24, 1, -24, 1, 50, 0.0f));
    list.emplace_back (record ("EBU R128 ('11)", "LUFS", -23, 1, -23, 1, 50, -1));
    list.emplace_back (record ("EBU R128 ('14)", "LUFS", -23, 0.5f, -23, 1, 50, -1));
    // A ninth argument is a short-term maximum, here -18, which also makes the short-term limit
    // mandatory.
    list.emplace_back (record ("EBU R128 ('16) Short-Content", "LUFS", -23, 0.5f, -23, 0.5f, 50, -1, -18.0f));
    list.emplace_back (record ("EBU R128 ('20)", "LUFS", -23, 1, -23, 1, 50, -1));
    list.emplace_back (record ("EBU R128 ('20) Short-Content", "LUFS", -23, 0.2f, -23, 1, 50, -1, -18.0f));
    list.emplace_back (record ("ATSC A-85 ('13)", "LUFS", -24, 2, -24, 2, 50, -2));
    list.emplace_back (record ("ARIB TR-B32 ('13)", "LUFS", -24, 1, -24, 1, 50, -1));
    list.emplace_back (record ("AGCOM 219/09/CSP", "LUFS", -24, 0.5f, -24, 0.5f, 50, -2, none, Gates::relativeMinus8));
    list.emplace_back (record ("FreeTV OP-59 ('13)", "LKFS", -24, 1, -24, 1, 50, -2, none, Gates::absoluteMinus200));
    list.emplace_back (record ("Amazon Music/Alexa", "LUFS", -14, 1, -14, 1, 50, -2));
    list.emplace_back (record ("Apple Music", "LUFS", -16, 1, -16, 1, 50, -1));
    list.emplace_back (record ("Apple Podcast", "LUFS", -16, 1, -16, 1, 50, -1));
    list.emplace_back (record ("Deezer Online Streaming", "LUFS", -15, 1, -15, 1, 50, -1));
    list.emplace_back (record ("Spotify Loud", "LUFS", -11, 1, -11, 1, 50, -2));
    list.emplace_back (record ("Spotify", "LUFS", -14, 1, -14, 1, 50, -1));
    list.emplace_back (record ("Tidal", "LUFS", -14, 1, -14, 1, 50, -1));
    list.emplace_back (record ("YouTube", "LUFS", -14, 1, -14, 1, 50, -1));
    list.emplace_back (record ("Sony ASWG-R001 Home", "LKFS", -24, 2, -24, 2, 50, -1));
    list.emplace_back (record ("Sony ASWG-R001 Portable", "LKFS", -18, 2, -18, 2, 50, -1));
    list.emplace_back (record ("HBO", "LUFS", -24, 2, -24, 2, 50, -2));
    list.emplace_back (record ("Disney", "LUFS", -24, 2, -24, 2, 50, -2));
    list.emplace_back (record ("Starz", "LUFS", -24, 2, -24, 2, 50, -2));
    list.emplace_back (record ("US/Canada/Puerto Rico TV Broadcast", "LUFS", -24, 2, -24, 2, 50, -2));
    // The last two pass a dialogue ratio of 0, the -200 absolute gates and the dialogue-ratio
    // value switched on.
    list.push_back (withDialogueRatioSwitchedOn (
        record ("Dialog LKFS", "LKFS", -27, 2, -27, 2, 0, -2, none, Gates::absoluteMinus200)));
    list.push_back (
        withDialogueRatioSwitchedOn (record ("Netflix", "LKFS", -27, 2, -27, 2, 0, -2, none, Gates::absoluteMinus200)));

    return list;
}

} // namespace Processing
