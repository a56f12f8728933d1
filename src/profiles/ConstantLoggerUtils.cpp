/*
 * Exposes three ConstantLogger settings as juce::Value sources. Each source keeps no copy of the
 * setting: getValue asks the logger every time, and setValue writes through to the logger before
 * announcing the change.
 */
#include "profiles/ConstantLoggerUtils.h"

namespace Audio
{
namespace ConstantLoggerUtils
{

DataProviderLoggingStateValueSource::DataProviderLoggingStateValueSource (
    ConstantLogger* loggerToUse, const RealtimeParameterIdentifier& id)
    : logger (loggerToUse), identifier (id)
{
}

juce::var DataProviderLoggingStateValueSource::getValue() const
{
    // Because this reads from the logger on every call, the result also follows changes made to
    // the logger directly, although bound values only learn of such changes from their own next
    // read.
    return logger->isProviderEnabled (identifier);
}

void DataProviderLoggingStateValueSource::setValue (const juce::var& newValue)
{
    logger->setProviderEnabled (identifier, static_cast<bool> (newValue));
    // Passing false makes the change message asynchronous. It is posted even when the new value
    // equals the old one.
    sendChangeMessage (false);
}

ConstantLoggerStatusValueSource::ConstantLoggerStatusValueSource (ConstantLogger* loggerToUse)
    : logger (loggerToUse)
{
}

juce::var ConstantLoggerStatusValueSource::getValue() const
{
    return logger->getShouldLog();
}

void ConstantLoggerStatusValueSource::setValue (const juce::var& newValue)
{
    logger->setShouldLog (static_cast<bool> (newValue));
    sendChangeMessage (false);
}

ConstantLoggerIntervalValueSource::ConstantLoggerIntervalValueSource (ConstantLogger* loggerToUse)
    : logger (loggerToUse)
{
}

juce::var ConstantLoggerIntervalValueSource::getValue() const
{
    // A juce::var holds a double, while the logger keeps a float, so a value read back can differ
    // slightly from the one written: 0.1 comes back as about 0.10000000149.
    return static_cast<double> (logger->getIntervalInSeconds());
}

void ConstantLoggerIntervalValueSource::setValue (const juce::var& newValue)
{
    logger->setIntervalInSeconds (static_cast<float> (static_cast<double> (newValue)));
    sendChangeMessage (false);
}

} // namespace ConstantLoggerUtils
} // namespace Audio
