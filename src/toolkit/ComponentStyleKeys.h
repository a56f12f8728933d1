#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace vantor
{

// Component properties (juce::Component::getProperties) through which one component overrides parts
// of the toolkit's drawing without a look-and-feel of its own. A missing property reads as an empty
// text or 0.
namespace ComponentStyleKeys
{
extern const juce::Identifier fontName;                       // "vnt::FontNameId", typeface name
extern const juce::Identifier fontTypefaceName;               // "vnt::FontTypefaceNameId", style name
extern const juce::Identifier roundedOutlineCornerRadiusInPx; // int
extern const juce::Identifier shadowWidthInPx;                // "vnt::ShadowWidthInPxId", int
extern const juce::Identifier onText;                         // "vnt::OnTextId"
extern const juce::Identifier offText;                        // "vnt::OffTextId"
} // namespace ComponentStyleKeys

// The colour of the first id, in list order, that the component sets itself or, failing that, that
// its look-and-feel (its own, an ancestor's or the default one) has in its colour table; the
// fallback when no id has a colour. A null component asks the default look-and-feel only.
juce::Colour findColourFromChain (const juce::Component* component, const juce::Array<int>& colourIds,
                                  juce::Colour fallback);
juce::Colour findColourFromChain (const juce::Component* component, std::initializer_list<int> colourIds,
                                  juce::Colour fallback);

} // namespace vantor
