#pragma once

#include "profiles/ConstantLogger.h"

#include <juce_data_structures/juce_data_structures.h>

namespace Audio
{
namespace ConstantLoggerUtils
{

// Value sources that let the framework's standard controls show and change the logger's
// settings. The logger keeps no listeners: a source tells the values bound to it, asynchronously,
// after every change it makes itself (also one to the value the setting already had). The logger
// must outlive the sources. Message thread.

// Whether one column is logged.
class DataProviderLoggingStateValueSource : public juce::Value::ValueSource
{
public:
    DataProviderLoggingStateValueSource (ConstantLogger* logger,
                                         const RealtimeParameterIdentifier& identifier);

    juce::var getValue() const override;
    void setValue (const juce::var& newValue) override;

private:
    ConstantLogger* logger;
    const RealtimeParameterIdentifier identifier;
};

// Whether logging is on.
class ConstantLoggerStatusValueSource : public juce::Value::ValueSource
{
public:
    explicit ConstantLoggerStatusValueSource (ConstantLogger* logger);

    juce::var getValue() const override;
    void setValue (const juce::var& newValue) override;

private:
    ConstantLogger* logger;
};

// The interval in seconds.
class ConstantLoggerIntervalValueSource : public juce::Value::ValueSource
{
public:
    explicit ConstantLoggerIntervalValueSource (ConstantLogger* logger);

    juce::var getValue() const override;
    void setValue (const juce::var& newValue) override;

private:
    ConstantLogger* logger;
};

} // namespace ConstantLoggerUtils
} // namespace Audio
