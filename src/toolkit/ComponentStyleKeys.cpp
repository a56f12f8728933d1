/*
 * Defines the identifiers of the per-component style properties. It also looks up a colour through
 * a list of fallback colour ids. For each id it checks the component's own colours before its
 * look-and-feel's table.
 */
#include "toolkit/ComponentStyleKeys.h"

namespace vantor
{
namespace ComponentStyleKeys
{
const juce::Identifier fontName ("vnt::FontNameId");
const juce::Identifier fontTypefaceName ("vnt::FontTypefaceNameId");
const juce::Identifier roundedOutlineCornerRadiusInPx ("vnt::roundedOutlineCornerRadiusInPx");
const juce::Identifier shadowWidthInPx ("vnt::ShadowWidthInPxId");
const juce::Identifier onText ("vnt::OnTextId");
const juce::Identifier offText ("vnt::OffTextId");
} // namespace ComponentStyleKeys

juce::Colour findColourFromChain (const juce::Component* component, const juce::Array<int>& colourIds,
                                  juce::Colour fallback)
{
    auto& look =
        component != nullptr ? component->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    // The search goes id by id, and within each id the component comes before the look-and-feel.
    // With ids {A, B}, a look-and-feel colour for A wins over a colour the component sets for B.
    for (auto id : colourIds)
    {
        if (component != nullptr && component->isColourSpecified (id))
            return component->findColour (id, false);
        if (look.isColourSpecified (id))
            return look.findColour (id);
    }
    return fallback;
}

juce::Colour findColourFromChain (const juce::Component* component, std::initializer_list<int> colourIds,
                                  juce::Colour fallback)
{
    return findColourFromChain (component, juce::Array<int> (colourIds), fallback);
}

} // namespace vantor
