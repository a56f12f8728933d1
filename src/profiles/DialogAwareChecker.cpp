/*
 * Judges measured loudness values against a profile, choosing by the measured dialogue ratio
 * whether the integrated or the dialogue-gated loudness counts. checkAll walks every value of the
 * profile and fetches its measurement from the logger. It filters the values through isRelevant,
 * judges each one with check, and tallies mandatory and optional results separately.
 * showsDialogueValues reuses isRelevant, so the display and the verdict always agree on which
 * loudness is used.
 */
#include "profiles/DialogAwareChecker.h"

#include "engine/StateKeys.h"

#include <algorithm>

namespace Compliancy
{

namespace Ids = RealtimeParameterIdentifiers;

DialogAwareChecker::DialogAwareChecker (const Processing::Profile& profileToJudge,
                                        const RealtimeParameter<float>& dialogRatioValue)
    : profile (&profileToJudge), dialogRatio (&dialogRatioValue)
{
}

void DialogAwareChecker::setLogger (const Audio::DataProviderLookup* loggerToUse)
{
    logger = loggerToUse;
}

bool DialogAwareChecker::isEnabledOptional (const RealtimeParameterIdentifier& identifier) const
{
    const auto& enabled = profile->EnabledOptionalValues;
    // A plain linear search of the profile's switched-on list. Any value type can be listed,
    // informational ones included.
    return std::find (enabled.begin(), enabled.end(), identifier) != enabled.end();
}

bool DialogAwareChecker::isDialogueRatioActive() const
{
    // The ratio counts if it is mandatory or if it is listed as enabled. As ProfileSpec builds it
    // the ratio is informational, so it only counts once the user switches it on.
    const auto& ratio = profile->getValue (Ids::dialogRatio());
    return ratio.type == Processing::Value::mandatory || isEnabledOptional (ratio.identifier);
}

bool DialogAwareChecker::isRelevant (const RealtimeParameterIdentifier& identifier) const
{
    const bool integrated = identifier == Ids::integratedLoudness();
    const bool dialogue = identifier == Ids::dialogLoudness();

    if (integrated || dialogue)
    {
        if (isDialogueRatioActive())
        {
            // Example: with a profile threshold of 60 and a measured ratio of 72, mostlyDialogue
            // is true, so the dialogue loudness is judged and the integrated loudness is not. A
            // measured ratio of exactly 60 also counts as dialogue because the test is >=.
            const bool mostlyDialogue = dialogRatio->get() >= profile->getValue (Ids::dialogRatio()).value;
            return dialogue ? mostlyDialogue : !mostlyDialogue;
        }
        // Without an active ratio, dialogue loudness is never judged, while integrated loudness
        // falls through to the ordinary type rules below.
        if (dialogue)
            return false;
    }

    if (!profile->hasValue (identifier))
        return false;

    switch (profile->getValue (identifier).type)
    {
        case Processing::Value::mandatory:
            return true;
        case Processing::Value::optional:
            return isEnabledOptional (identifier);
        case Processing::Value::informational:
        default:
            return false;
    }
}

Result DialogAwareChecker::check (const RealtimeParameter<float>& measured, const Processing::Value& value,
                                  MeasurementState state) const
{
    const float number = measured.get();

    if (value.identifier == Ids::dialogRatio())
        return {true, number >= value.value ? "Dialog-gated Loudness used" : "Non Dialog-gated Loudness used"};

    const bool judgedWhenStopped = value.identifier == Ids::integratedLoudness()
                                   || value.identifier == Ids::dialogLoudness()
                                   || value.identifier == Ids::loudnessRange();
    // These three values are judged only after the measurement has stopped. While it runs they
    // count as compliant, so they never fail a running check.
    if (judgedWhenStopped && state != Audio::RealtimeParameters::measurementStopped)
        return {true, "not meaningful"};

    // Example: a value of -23 with tolerance {-1, 1} gives lower -24 and upper -22. The max keeps
    // upper from falling below lower if the tolerance is reversed.
    const float lower = value.value + value.tolerance.getStart();
    const float upper = std::max (value.value + value.tolerance.getEnd(), lower);

    bool compliant;
    // A maximum-decorated value checks only the strict upper bound and a minimum-decorated one
    // only the strict lower bound. Others use the half-open band [lower, upper), so with the
    // example above -22 itself fails.
    if (measured.identifier.hasName (Ids::Decorations::maximum()))
        compliant = number < upper;
    else if (measured.identifier.hasName (Ids::Decorations::minimum()))
        compliant = number > lower;
    else
        compliant = lower <= number && number < upper;

    return {compliant, compliant ? "compliant" : "not compliant"};
}

Result DialogAwareChecker::checkAll (const Audio::TimeRange& range, MeasurementState state) const
{
    // Without a logger the result is non-compliant and carries an empty message.
    if (logger == nullptr)
        return {false, {}};

    int missing = 0;
    int mandatoryCount = 0, mandatoryPassed = 0;
    int optionalCount = 0, optionalPassed = 0;

    for (const auto& value : profile->Values)
    {
        const auto* provider = logger->getProvider (value.identifier);
        // Missing data is counted before relevance is tested, so a value that is not judged still
        // makes the whole result non-compliant when its provider has nothing for the range.
        if (provider == nullptr || !provider->hasValue (range))
        {
            ++missing;
            continue;
        }
        if (!isRelevant (value.identifier))
            continue;

        // The provider's double is narrowed to float. The measured parameter carries the profile
        // value's identifier, so check applies the decoration tests to that identifier.
        const RealtimeParameter<float> measured (value.identifier, (float) provider->value (range));
        const bool passed = check (measured, value, state).compliant;

        // A relevant value of any other type, such as an informational loudness picked by the
        // dialogue ratio, is judged but added to no tally.
        if (value.type == Processing::Value::mandatory)
        {
            ++mandatoryCount;
            mandatoryPassed += passed ? 1 : 0;
        }
        else if (value.type == Processing::Value::optional)
        {
            ++optionalCount;
            optionalPassed += passed ? 1 : 0;
        }
    }

    // If nothing is missing and no value is relevant, both tallies are 0 == 0 and the result is
    // compliant.
    const bool compliant = missing == 0 && mandatoryPassed == mandatoryCount && optionalPassed == optionalCount;
    return {compliant, compliant ? "compliant" : "not compliant"};
}

bool showsDialogueValues (const Processing::Profile& profile, const RealtimeParameter<float>& dialogRatio)
{
    try
    {
        // A temporary checker without a logger is enough because isRelevant never reads the
        // logger. The catch turns a profile without a dialogue-ratio value into false.
        return DialogAwareChecker (profile, dialogRatio).isRelevant (Ids::dialogLoudness());
    }
    catch (const Processing::ProfileLookupError&)
    {
        return false;
    }
}

} // namespace Compliancy
