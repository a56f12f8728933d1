/*
 * Holds one measuring stage's algorithm settings as an identifier and a named value set, and
 * copies them to and from a ValueTree whose type is the identifier and whose properties are the
 * settings. The setting names are function-local statics built on first use.
 */
#include "profiles/AlgorithmProperties.h"

namespace Processing
{

namespace AlgorithmPropertyNames
{
const juce::Identifier& hopSizeInSec()
{
    static const juce::Identifier id ("hopSizeInSec");
    return id;
}
const juce::Identifier& blockSizeInSec()
{
    static const juce::Identifier id ("blockSizeInSec");
    return id;
}
const juce::Identifier& absoluteGatingThresholdInLUFS()
{
    static const juce::Identifier id ("absoluteGatingThresholdInLUFS");
    return id;
}
const juce::Identifier& relativeGatingThresholdInLU()
{
    static const juce::Identifier id ("relativeGatingThresholdInLU");
    return id;
}
} // namespace AlgorithmPropertyNames

AlgorithmProperties::AlgorithmProperties (const juce::Identifier& identifierToUse, const juce::NamedValueSet& valuesToUse)
    : identifier (identifierToUse), values (valuesToUse)
{
}

AlgorithmProperties::AlgorithmProperties (const juce::ValueTree& tree)
{
    restore (tree, juce::dontSendNotification);
}

// Only the values are written, not the identifier, so the caller chooses the tree's type; an
// invalid tree gets nothing and yields 1.
int AlgorithmProperties::store (juce::ValueTree tree)
{
    if (!tree.isValid())
        return 1;
    for (const auto& entry : values)
        tree.setProperty (entry.name, entry.value, nullptr);
    return 0;
}

int AlgorithmProperties::restore (const juce::ValueTree& tree, juce::NotificationType)
{
    static const juce::Identifier identifierKey ("identifier");

    // The values are cleared even for an invalid tree, which leaves an empty set and yields 1; a
    // property named "identifier" is skipped rather than taken as a setting.
    identifier = tree.getType();
    values.clear();
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        if (name != identifierKey)
            values.set (name, tree.getProperty (name));
    }
    return tree.isValid() ? 0 : 1;
}

} // namespace Processing
