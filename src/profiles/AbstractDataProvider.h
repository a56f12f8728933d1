#pragma once

#include "engine/RealtimeParameterIdentifier.h"
#include "engine/Time.h"

#include <juce_core/juce_core.h>

namespace Audio
{

// One column of measured values: its name and, for a stretch of measured time, whether it has a
// value and what the value is. Read by the constant log, the compliance check and the report, from
// the logger's pool thread and from the message thread; always asked hasValue before value.
class AbstractDataProvider
{
public:
    virtual ~AbstractDataProvider() = default;

    virtual juce::String getColumnName() const = 0;
    virtual bool hasValue (const TimeRange& range) const = 0;
    virtual double value (const TimeRange& range) const = 0;
};

// Where the columns are found by the identifier of the value they carry (the constant logger).
class DataProviderLookup
{
public:
    virtual ~DataProviderLookup() = default;

    // Throws std::out_of_range when no provider is registered under the identifier.
    virtual AbstractDataProvider* getProvider (const RealtimeParameterIdentifier& identifier) const = 0;
};

} // namespace Audio
