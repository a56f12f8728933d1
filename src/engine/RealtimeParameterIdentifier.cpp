/*
 * Builds identifiers from semicolon-separated text or a name list, and derives each shown name by
 * nesting the decoration patterns around a base name. The methods that change names or decorations
 * work on a copy and then recompute that copy's key from its decorated names. Equality and
 * ordering therefore follow the text a reader sees.
 */
#include "engine/RealtimeParameterIdentifier.h"

#include "engine/StateKeys.h"

namespace
{
// Empty text gives no names at all. Otherwise every ";" starts a new part, so "A;;B" yields "A",
// "", "B", and a trailing ";" adds an empty last name.
juce::StringArray splitAtSemicolons (const juce::String& text)
{
    juce::StringArray parts;
    if (text.isEmpty())
        return parts;
    int from = 0;
    for (;;)
    {
        const int at = text.indexOfChar (from, ';');
        if (at < 0)
        {
            parts.add (text.substring (from));
            return parts;
        }
        parts.add (text.substring (from, at));
        from = at + 1;
    }
}
} // namespace

RealtimeParameterIdentifier::RealtimeParameterIdentifier()
{
    // With no names the key is the empty joined text, so every identifier made this way compares
    // equal to every other.
    updateKey();
}

RealtimeParameterIdentifier::RealtimeParameterIdentifier (const juce::String& text)
    : names (splitAtSemicolons (text))
{
    updateKey();
}

RealtimeParameterIdentifier::RealtimeParameterIdentifier (const char* text)
    : RealtimeParameterIdentifier (juce::String (juce::CharPointer_UTF8 (text)))
{
}

RealtimeParameterIdentifier::RealtimeParameterIdentifier (const juce::StringArray& nameList)
    : names (nameList)
{
    updateKey();
}

juce::String RealtimeParameterIdentifier::getDecorationPattern() const
{
    juce::String pattern ("@");
    // Each pattern wraps the pattern built so far, which puts the first decoration innermost:
    // "max. @" then "@ ppm" gives "max. @ ppm".
    for (const auto& p : decorations)
        pattern = p.replace ("@", pattern);
    return pattern;
}

juce::String RealtimeParameterIdentifier::decorate (const juce::String& name) const
{
    return getDecorationPattern().replace ("@", name);
}

juce::StringArray RealtimeParameterIdentifier::getDecoratedNames() const
{
    const auto pattern = getDecorationPattern();
    juce::StringArray result;
    for (const auto& n : names)
        result.add (pattern.replace ("@", n));
    return result;
}

juce::String RealtimeParameterIdentifier::getLongestName() const
{
    juce::String longest;
    // Only a strictly longer name replaces the current one, so among equally long names the first
    // wins. With no names the result is the bare pattern with "@" removed.
    for (const auto& n : names)
        if (n.length() > longest.length())
            longest = n;
    return decorate (longest);
}

juce::String RealtimeParameterIdentifier::getShortestName() const
{
    // The search starts from the decorated longest name, so a name is only taken when it is
    // strictly shorter than that; when none is, the decorated longest name is the answer.
    const auto decoratedLongest = getLongestName();
    const juce::String* shortest = nullptr;
    // With names "Momentary Loudness", "Momentary", "M" and no decorations, the bar starts at 18.
    // "Momentary" (9) and then "M" (1) each take it, giving "M".
    for (const auto& n : names)
        if (n.length() < (shortest != nullptr ? shortest->length() : decoratedLongest.length()))
            shortest = &n;
    return shortest != nullptr ? decorate (*shortest) : decoratedLongest;
}

RealtimeParameterIdentifier RealtimeParameterIdentifier::withDecoration (const juce::String& pattern) const
{
    RealtimeParameterIdentifier copy (*this);
    copy.decorations.add (pattern);
    // The key must be recomputed after the decoration list changes, or equality and ordering would
    // still compare the old text.
    copy.updateKey();
    return copy;
}

RealtimeParameterIdentifier RealtimeParameterIdentifier::withoutDecorations() const
{
    RealtimeParameterIdentifier copy (*this);
    copy.decorations.clear();
    copy.updateKey();
    return copy;
}

bool RealtimeParameterIdentifier::hasName (const juce::String& text) const
{
    return decorations.contains (text);
}

RealtimeParameterIdentifier RealtimeParameterIdentifier::withoutName (const juce::String& text) const
{
    RealtimeParameterIdentifier copy (*this);
    copy.decorations.removeString (text);
    copy.updateKey();
    return copy;
}

RealtimeParameterIdentifier
RealtimeParameterIdentifier::getSelectableNames (const RealtimeParameterIdentifier& identifier)
{
    namespace Decorations = RealtimeParameterIdentifiers::Decorations;
    return identifier.withoutName (Decorations::hold()).withoutName (Decorations::ppm());
}

void RealtimeParameterIdentifier::updateKey()
{
    // Identity rests on the decorated text alone, so name "A" with decoration "max. @" and a bare
    // name "max. A" give the same key and compare equal.
    key = juce::StringPool::getGlobalPool().getPooledString (getDecoratedNames().joinIntoString (";"));
}
