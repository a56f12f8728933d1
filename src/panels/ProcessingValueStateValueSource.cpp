/*
 * Exposes whether a profile value is enabled as a juce::Value; it reads false when there is no
 * profile or no such value, and writes only when a profile is set.
 */
#include "panels/ProcessingValueStateValueSource.h"

#include "profiles/Profile.h"

ProcessingValueStateValueSource::ProcessingValueStateValueSource (const RealtimeParameterIdentifier& id,
                                                                  Processing::Profile* p)
    : identifier (id), profile (p)
{
}

juce::var ProcessingValueStateValueSource::getValue() const
{
    if (profile == nullptr || !profile->hasValue (identifier))
        return false;
    return profile->isValueEnabled (identifier);
}

void ProcessingValueStateValueSource::setValue (const juce::var& newValue)
{
    if (profile == nullptr)
        return;
    profile->setValueEnabled (identifier, static_cast<bool> (newValue));
    // Sent asynchronously, so listeners hear of it on a later message-loop pass.
    sendChangeMessage (false);
}
