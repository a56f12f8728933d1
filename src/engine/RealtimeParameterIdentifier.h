#pragma once

#include <juce_core/juce_core.h>

// The name of a realtime value: the same name in up to three lengths (long to short), plus
// decoration patterns that turn a base name into the name of a derived value. Each pattern holds
// "@" where the text so far goes: "max. @" makes "max. Momentary Loudness" and "@ ppm" then makes
// "max. Momentary Loudness ppm". Identity is the key text, all decorated names joined with ";".
class RealtimeParameterIdentifier
{
public:
    // No names: the identifier of a value that is never shown or looked up.
    RealtimeParameterIdentifier();
    // The text split at every ";", without trimming ("A; B" gives "A" and " B").
    explicit RealtimeParameterIdentifier (const juce::String& text);
    explicit RealtimeParameterIdentifier (const char* text);
    explicit RealtimeParameterIdentifier (const juce::StringArray& names);

    RealtimeParameterIdentifier (const RealtimeParameterIdentifier&) = default;
    RealtimeParameterIdentifier& operator= (const RealtimeParameterIdentifier&) = default;

    juce::String decorate (const juce::String& name) const;
    juce::String getDecorationPattern() const;
    juce::StringArray getDecoratedNames() const;
    juce::String getLongestName() const;
    juce::String getShortestName() const;

    RealtimeParameterIdentifier withDecoration (const juce::String& pattern) const;
    RealtimeParameterIdentifier withoutDecorations() const;
    // Whether one of the decoration patterns equals the text.
    bool hasName (const juce::String& text) const;
    // A copy without every decoration pattern equal to the text.
    RealtimeParameterIdentifier withoutName (const juce::String& text) const;

    // The identifier as a view slot offers it and a numeric view names it: without the "@ hold"
    // and "@ ppm" decorations, which say how a value is held or read, not which value it is.
    static RealtimeParameterIdentifier getSelectableNames (const RealtimeParameterIdentifier& identifier);

    const juce::StringArray& getNames() const noexcept { return names; }
    const juce::StringArray& getDecorations() const noexcept { return decorations; }

    // The key text, a pooled string: equal keys share one string.
    const juce::String& toString() const noexcept { return key; }

    bool operator== (const RealtimeParameterIdentifier& other) const noexcept { return key == other.key; }
    bool operator!= (const RealtimeParameterIdentifier& other) const noexcept { return key != other.key; }
    bool operator<(const RealtimeParameterIdentifier& other) const noexcept { return key < other.key; }

private:
    void updateKey();

    juce::StringArray names;
    juce::StringArray decorations;
    juce::String key;
};
