#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <typeinfo>

namespace vantor
{

// Finding and restyling the parts of a component tree (usually a drawable parsed from SVG) by a
// path of selectors: "[type]" by run-time type, "{name}" by component name, anything else by
// component ID; "*" any child, "**" any child at any depth, a leading "!" negates.
enum class SelectorKind
{
    type,
    name,
    id
};

// The run-time type name of a type, the same for the selectors and the components they match.
juce::String getTypeName (const std::type_info& type);
template <typename T> juce::String getTypeSelector()
{
    return "[" + getTypeName (typeid (T)) + "]";
}

SelectorKind getSelectorKind (const juce::String& selector);
juce::String describeComponent (juce::Component* component, SelectorKind kind);
bool matchesSelector (const juce::String& selector, juce::Component* component);
juce::Array<juce::Component*> findMatchingChildren (const juce::String& selector, juce::Component* parent);
juce::Array<juce::Component*> findComponentsByPath (juce::StringArray path, juce::Component* start);

// Gives every visible fill and stroke of the drawable's shapes the colour; invisible ones stay so.
void setDrawableColour (juce::Component* root, juce::Colour colour);
// Adds a blurred shadow of each of the drawable's paths behind all of the root's children.
void addBlurredPathShadows (juce::Component* root, const juce::DropShadow& shadow);

} // namespace vantor
