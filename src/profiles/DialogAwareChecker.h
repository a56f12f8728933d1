#pragma once

#include "profiles/AbstractDataProvider.h"
#include "profiles/CheckerBase.h"
#include "profiles/Profile.h"

namespace Compliancy
{

// The compliance check with dialogue gating: when the profile's dialogue ratio is active (its value
// is mandatory or switched on), the measured share of dialogue decides whether the integrated or
// the dialogue-gated loudness is judged. Holds pointers only; it must not outlive its profile, its
// dialogue-ratio value or its logger. Message thread.
class DialogAwareChecker : public CheckerBase
{
public:
    DialogAwareChecker (const Processing::Profile& profile, const RealtimeParameter<float>& dialogRatio);

    // Where checkAll reads the measured values; without one checkAll is never compliant.
    void setLogger (const Audio::DataProviderLookup* logger);

    // Throws Processing::ProfileLookupError for the two loudness values when the profile has no
    // dialogue-ratio value.
    bool isRelevant (const RealtimeParameterIdentifier& identifier) const override;
    Result check (const RealtimeParameter<float>& measured, const Processing::Value& value,
                  MeasurementState state) const override;
    // Throws std::out_of_range when the logger has no provider for one of the profile's values.
    Result checkAll (const Audio::TimeRange& range, MeasurementState state) const override;

private:
    bool isDialogueRatioActive() const;
    bool isEnabledOptional (const RealtimeParameterIdentifier& identifier) const;

    const Processing::Profile* profile;
    const RealtimeParameter<float>* dialogRatio;
    const Audio::DataProviderLookup* logger = nullptr;
};

// Whether a display shows the dialogue-gated values (dialogue loudness, its range) in place of the
// plain ones: exactly when the checker judges the dialogue loudness for this profile and measured
// ratio, so that what is shown is what the compliance colours and the report judge. A profile
// without a dialogue-ratio value shows the plain values.
bool showsDialogueValues (const Processing::Profile& profile, const RealtimeParameter<float>& dialogRatio);

} // namespace Compliancy
