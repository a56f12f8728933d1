#pragma once

#include "toolkit/ScaleDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// A value of the plug-in that can also be offered to the host as an automatable parameter. It reads
// its value from a source unless it holds a locally set one, maps plain values to the host's range
// 0..1 through a scale, tells its owner asynchronously when the value changes and, while a change
// gesture runs, forwards the value to the host parameter. The value may be read from any thread;
// everything else runs on the message thread.
class PlugParameter : public juce::ReferenceCountedObject, private juce::AsyncUpdater
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PlugParameter>;

    PlugParameter (const juce::String& name, std::function<float()> source, float defaultValue,
                   const vantor::ScaleDescription& scale);
    ~PlugParameter() override;

    // The local value when one is held, else the source's.
    float getValue() const;
    // Stores a plain value unless it equals the held local value to the thousandth (both truncated);
    // the first value is always stored. Returns whether it was stored.
    bool setValue (float plain);

    void beginGesture();
    void endGesture();

    // Attaches the host-side parameter that gestures forward to (null detaches).
    void bindToHost (juce::AudioProcessorParameter* parameter);

    const juce::String& getName() const { return name; }
    vantor::ScaleDescription getScale() const { return scale; }
    float getDefaultValue() const { return defaultValue; }
    bool isGestureActive() const { return gestureActive; }
    bool isHostBound() const { return hostBound; }
    bool hasLocal() const { return hasLocalValue; }

    // Quiet local changes trigger no notification.
    void setQuiet() { quiet = true; }
    void clearQuiet() { quiet = false; }

    juce::String getLabel() const { return {}; }
    float getValueForText (const juce::String& text) const { return (float)text.getDoubleValue(); }

    float toNormalised (float plain) const { return scale.getPositionForValue (plain, true); }
    float toPlain (float normalised) const { return scale.getValueForPosition (normalised); }

    // Called on the message thread after a stored change (not while quiet).
    std::function<void()> onChange;

private:
    friend class PlugParameterHostAdapter;
    bool storeLocal (float plain);
    void handleAsyncUpdate() override;

    juce::String name;
    std::function<float()> source;
    float defaultValue;
    std::atomic<float> localValue{0.0f};
    vantor::ScaleDescription scale;
    std::atomic<bool> gestureActive{false};
    std::atomic<bool> hasLocalValue{false};
    bool quiet = false;
    bool hostBound = false;
    juce::AudioProcessorParameter* hostParameter = nullptr;
};

// The parameter the host sees; it forwards to its plug-in parameter. Host values are ignored while
// the user's change gesture runs.
class PlugParameterHostAdapter : public juce::AudioProcessorParameter
{
public:
    explicit PlugParameterHostAdapter (PlugParameter::Ptr parameterToUse);

    float getValue() const override;
    void setValue (float normalised) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }
    float getValueForText (const juce::String& text) const override { return (float)text.getDoubleValue(); }
    bool isAutomatable() const override;

    PlugParameter& getParameter() const { return *parameter; }

private:
    PlugParameter::Ptr parameter;
};
