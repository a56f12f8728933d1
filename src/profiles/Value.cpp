/*
 * Turns a Value into properties of a ValueTree and reads it back. store writes seven properties:
 * the identifier as an array of [names, decoration patterns], the type as an int, floats widened
 * to double, the tolerance as a two-element [start, end] array, and the scale through its
 * VariantConverter. restore is lenient: every field is overwritten, a missing property gives zero
 * or empty, and only the result code tells whether the tree was usable. Both return 0 on success
 * and 1 otherwise.
 */
#include "profiles/Value.h"

namespace Processing
{

namespace
{
const juce::Identifier identifierKey ("identifier");
const juce::Identifier typeKey ("type");
const juce::Identifier valueKey ("value");
const juce::Identifier toleranceKey ("tolerance");
const juce::Identifier scaleKey ("scale");
const juce::Identifier scaleRelativeValueKey ("scaleRelative.value");
const juce::Identifier scaleRelativeUnitLabelKey ("scaleRelative.unitLabel");

// Keeps the strings' order, one var element per string, so stringsFromVar gives back the same
// list.
juce::var stringsToVar (const juce::StringArray& strings)
{
    juce::Array<juce::var> elements;
    for (const auto& s : strings)
        elements.add (s);
    return elements;
}

// A var that is not an array gives no strings; each element goes through toString, so a stored
// number comes back as its text.
juce::StringArray stringsFromVar (const juce::var& v)
{
    juce::StringArray strings;
    if (const auto* elements = v.getArray())
        for (const auto& element : *elements)
            strings.add (element.toString());
    return strings;
}

// Only the first and last elements are read. A single element [x] gives the band {x, x}, [-1, 0.5]
// gives {-1, 0.5}, and a missing or empty array gives the empty range at zero.
juce::Range<float> toleranceFromVar (const juce::var& v)
{
    const auto* elements = v.getArray();
    if (elements == nullptr || elements->isEmpty())
        return {};
    const float start = (float) (double) elements->getFirst();
    const float end = (float) (double) elements->getLast();
    // A band whose end lies below its start reads as the empty band at its start.
    return {start, std::max (start, end)};
}
} // namespace

juce::var identifierToVar (const RealtimeParameterIdentifier& identifier)
{
    // Decorations are stored as their patterns and rebuilt by applying withDecoration once per
    // pattern, in the stored order.
    return juce::Array<juce::var> ({stringsToVar (identifier.getNames()), stringsToVar (identifier.getDecorations())});
}

RealtimeParameterIdentifier identifierFromVar (const juce::var& v)
{
    const auto* elements = v.getArray();
    if (elements == nullptr || elements->isEmpty())
        return {};

    // Names come from the first element. Decorations come from the last element only when there
    // are at least two, so a stored [names] gives an undecorated identifier.
    RealtimeParameterIdentifier identifier (stringsFromVar (elements->getFirst()));
    if (elements->size() >= 2)
        for (const auto& pattern : stringsFromVar (elements->getLast()))
            identifier = identifier.withDecoration (pattern);
    return identifier;
}

Value::Value (const RealtimeParameterIdentifier& identifierToUse, Type typeToUse, float valueToUse,
              const vantor::ScaleDescription& scaleToUse, float scaleRelativeValue,
              const std::string& scaleRelativeUnitLabel)
    : identifier (identifierToUse), type (typeToUse), value (valueToUse), scale (scaleToUse),
      scaleRelative {scaleRelativeValue, scaleRelativeUnitLabel}
{
}

Value::Value (const RealtimeParameterIdentifier& identifierToUse, float valueToUse, juce::Range<float> toleranceToUse,
              const vantor::ScaleDescription& scaleToUse, float scaleRelativeValue,
              const std::string& scaleRelativeUnitLabel)
    : identifier (identifierToUse), type (mandatory), value (valueToUse), tolerance (toleranceToUse),
      scale (scaleToUse), scaleRelative {scaleRelativeValue, scaleRelativeUnitLabel}
{
}

// Every field comes from the tree, so a property the tree lacks leaves zero or empty, not the
// member's default.
Value::Value (const juce::ValueTree& tree)
{
    restore (tree, juce::dontSendNotification);
}

bool Value::operator== (const Value& other) const
{
    // The tolerance is compared through its start and end separately, and each float is compared
    // exactly, with no epsilon.
    return identifier == other.identifier && type == other.type && value == other.value
           && tolerance.getStart() == other.tolerance.getStart() && tolerance.getEnd() == other.tolerance.getEnd()
           && scale == other.scale && scaleRelative.value == other.scaleRelative.value
           && scaleRelative.unitLabel == other.scaleRelative.unitLabel;
}

// An invalid tree gets no properties and returns 1; otherwise the properties are overwritten in
// place and 0 is returned.
int Value::store (juce::ValueTree tree)
{
    if (!tree.isValid())
        return 1;

    tree.setProperty (identifierKey, identifierToVar (identifier), nullptr);
    tree.setProperty (typeKey, (int) type, nullptr);
    tree.setProperty (valueKey, (double) value, nullptr);
    tree.setProperty (toleranceKey,
                      juce::Array<juce::var> ({(double) tolerance.getStart(), (double) tolerance.getEnd()}), nullptr);
    tree.setProperty (scaleKey, juce::VariantConverter<vantor::ScaleDescription>::toVar (scale), nullptr);
    tree.setProperty (scaleRelativeValueKey, (double) scaleRelative.value, nullptr);
    tree.setProperty (scaleRelativeUnitLabelKey, juce::String (scaleRelative.unitLabel), nullptr);
    return 0;
}

int Value::restore (const juce::ValueTree& tree, juce::NotificationType)
{
    identifier = identifierFromVar (tree.getProperty (identifierKey));
    // A tree with no "type" reads 0, which is mandatory; only a stored number outside 0…2, such as
    // 5, falls back to informational.
    const int storedType = (int) tree.getProperty (typeKey, 0);
    // An unknown type reads as informational: it is then never judged.
    type = (storedType >= mandatory && storedType <= informational) ? (Type) storedType : informational;
    value = (float) (double) tree.getProperty (valueKey, 0.0);
    tolerance = toleranceFromVar (tree.getProperty (toleranceKey));
    scale = juce::VariantConverter<vantor::ScaleDescription>::fromVar (tree.getProperty (scaleKey));
    scaleRelative.value = (float) (double) tree.getProperty (scaleRelativeValueKey, 0.0);
    scaleRelative.unitLabel = tree.getProperty (scaleRelativeUnitLabelKey, juce::String()).toString().toStdString();
    // The fields are already overwritten when this check runs, so a failed restore still leaves
    // the Value reset to the zero and empty defaults.
    return tree.isValid() && tree.hasProperty (identifierKey) ? 0 : 1;
}

} // namespace Processing
