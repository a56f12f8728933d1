/*
 * Keeps a plug-in value that reads through to its source until a local value is stored, then
 * reports stored changes through the async updater, so several stores before the message loop runs
 * give one onChange call. Host forwarding needs beginGesture before setValue and endGesture after.
 * The adapter writes host values through storeLocal, so they are never sent back to the host, and
 * it ignores them while a gesture runs.
 */
#include "toolkit/PlugParameter.h"

PlugParameter::PlugParameter (const juce::String& nameToUse, std::function<float()> sourceToUse,
                              float defaultToUse, const vantor::ScaleDescription& scaleToUse)
    : name (nameToUse), source (std::move (sourceToUse)), defaultValue (defaultToUse), scale (scaleToUse)
{
}

PlugParameter::~PlugParameter()
{
    // Drops a queued notification so onChange is not called for a parameter being destroyed.
    cancelPendingUpdate();
}

float PlugParameter::getValue() const
{
    if (hasLocalValue)
        return localValue;
    // With no source set, the default value is returned.
    return source ? source() : defaultValue;
}

bool PlugParameter::storeLocal (float plain)
{
    // Changes below a thousandth of the held value are dropped; without a held value there is
    // nothing to compare with, so the first value is always taken.
    if (hasLocalValue && (int)(1000.0f * plain) == (int)(1000.0f * localValue))
        return false;

    localValue = plain;
    hasLocalValue = true;
    // Quiet stores still change the value; only the notification is skipped.
    if (!quiet)
        triggerAsyncUpdate();
    return true;
}

bool PlugParameter::setValue (float plain)
{
    if (!storeLocal (plain))
        return false;

    // The host hears of the change, in its 0..1 range, only during a gesture on a bound parameter.
    if (hostBound && gestureActive && hostParameter != nullptr)
        hostParameter->setValueNotifyingHost (toNormalised (plain));
    return true;
}

void PlugParameter::beginGesture()
{
    // The flag is set even when unbound, so host writes are ignored while the user drags.
    gestureActive = true;
    if (hostBound && hostParameter != nullptr)
        hostParameter->beginChangeGesture();
}

void PlugParameter::endGesture()
{
    if (hostBound && hostParameter != nullptr)
        hostParameter->endChangeGesture();
    gestureActive = false;
}

void PlugParameter::bindToHost (juce::AudioProcessorParameter* parameter)
{
    hostParameter = parameter;
    hostBound = parameter != nullptr;
}

void PlugParameter::handleAsyncUpdate()
{
    if (onChange)
        onChange();
}

PlugParameterHostAdapter::PlugParameterHostAdapter (PlugParameter::Ptr parameterToUse)
    : parameter (std::move (parameterToUse))
{
}

float PlugParameterHostAdapter::getValue() const
{
    return parameter->toNormalised (parameter->getValue());
}

void PlugParameterHostAdapter::setValue (float normalised)
{
    // The user's value wins while they drag the control.
    if (parameter->isGestureActive())
        return;
    parameter->storeLocal (parameter->toPlain (normalised));
}

float PlugParameterHostAdapter::getDefaultValue() const
{
    return parameter->toNormalised (parameter->getDefaultValue());
}

juce::String PlugParameterHostAdapter::getName (int maximumStringLength) const
{
    return parameter->getName().substring (0, maximumStringLength);
}

bool PlugParameterHostAdapter::isAutomatable() const
{
    return parameter->isHostBound();
}
