#pragma once

#include "engine/RealtimeParameter.h"
#include "engine/RealtimeParameters.h"
#include "engine/Time.h"
#include "profiles/Value.h"

#include <string>

namespace Compliancy
{

struct Result
{
    bool compliant = false;
    std::string text;
};

// Judges measured values against a delivery profile: one value at a time, and a whole measurement.
class CheckerBase
{
public:
    using MeasurementState = Audio::RealtimeParameters::MeasurementState;

    virtual ~CheckerBase() = default;

    // Whether the value with this identifier takes part in the decision.
    virtual bool isRelevant (const RealtimeParameterIdentifier& identifier) const = 0;
    // Judges one measured value against the profile's demand; does not ask isRelevant.
    virtual Result check (const RealtimeParameter<float>& measured, const Processing::Value& value,
                          MeasurementState state) const = 0;
    // Judges every value of the profile over the measured range.
    virtual Result checkAll (const Audio::TimeRange& range, MeasurementState state) const = 0;
};

} // namespace Compliancy
