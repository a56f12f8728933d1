/*
 * Checks that the style keys are spelled as stored, and the order in which findColourFromChain
 * searches. For each id in turn, it asks the component chain and its look-and-feel, and it returns
 * the fallback only when no id is found. The colour test sets up a parent with its own look and a
 * child with one local colour. It uses an unattached component to reach the default look.
 */
#include "toolkit/ComponentStyleKeys.h"

#include <gtest/gtest.h>

TEST (ComponentStyleKeys, KeysAreSpelledAsStored)
{
    namespace k = vantor::ComponentStyleKeys;
    EXPECT_EQ (k::fontName.toString(), "vnt::FontNameId");
    EXPECT_EQ (k::fontTypefaceName.toString(), "vnt::FontTypefaceNameId");
    EXPECT_EQ (k::roundedOutlineCornerRadiusInPx.toString(), "vnt::roundedOutlineCornerRadiusInPx");
    EXPECT_EQ (k::shadowWidthInPx.toString(), "vnt::ShadowWidthInPxId");
    EXPECT_EQ (k::onText.toString(), "vnt::OnTextId");
    EXPECT_EQ (k::offText.toString(), "vnt::OffTextId");
}

TEST (ComponentStyleKeys, ColourLookupGoesIdByIdComponentBeforeLook)
{
    // Three distinct ids. The first two get colours below and the third gets none, so asking for
    // the third alone can only give the fallback.
    constexpr int first = 0x0fedcba0, second = 0x0fedcba1, unknown = 0x0fedcba2;
    const auto fallback = juce::Colours::hotpink;

    juce::LookAndFeel_V4 look;
    look.setColour (first, juce::Colours::red);
    juce::Component parent, child;
    parent.addChildComponent (child);
    parent.setLookAndFeel (&look);
    child.setColour (second, juce::Colours::green);

    struct Case
    {
        const juce::Component* component;
        juce::Array<int> ids;
        juce::Colour expected;
    };
    // An empty id list and a null component both give the fallback, whatever colours are set
    // elsewhere.
    const Case cases[] = {
        {&child, {first, second}, juce::Colours::red},   // the look's first id before the child's second
        {&child, {second, first}, juce::Colours::green}, // the child's own colour for the first id
        {&child, {unknown, second}, juce::Colours::green},
        {&child, {unknown}, fallback},
        {&child, {}, fallback},
        {nullptr, {first}, fallback}, // the default look has no such colour
    };
    for (const auto& c : cases)
        EXPECT_EQ (vantor::findColourFromChain (c.component, c.ids, fallback), c.expected) << c.ids.size();

    // Without a look anywhere up the chain the default look-and-feel's table serves.
    juce::Component alone;
    const auto defaultText =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::Label::textColourId);
    EXPECT_EQ (vantor::findColourFromChain (&alone, {juce::Label::textColourId}, fallback), defaultText);
    // Clears the parent's pointer to the stack-allocated look before the objects go out of scope.
    parent.setLookAndFeel (nullptr);
}
