#include "views/ValueInScopedView.h"
#include "common/ComponentRender.h"

#include <gtest/gtest.h>

namespace
{
using Light = ValueInScopedView<float>;
using Ids = Light::ViewableIDs;

// The true-peak-over light: in scope while the peak stays at or below -1 dBTP.
std::unique_ptr<Light> makeOverLight()
{
    auto light =
        std::make_unique<Light> ([] (const float& peak) { return peak <= -1.0f; }, "TP-OVER", juce::String());
    light->setSize (80, 24);
    // Owners choose their own colours; these make the two states easy to tell apart.
    light->setColour (Light::backgroundExceedsScopeColourId, juce::Colour (0xffb02a2a));
    light->setColour (Light::textInScopeColourId, juce::Colour (0xff8895a7));
    light->setColour (Light::textExceedsScopeColourId, juce::Colours::white);
    return light;
}
} // namespace

TEST (ValueInScopedView, IdsColoursAndTexts)
{
    EXPECT_EQ (Ids::valueInScopeText.toString(), "valueInScopeText");
    EXPECT_EQ (Ids::valueExceedsScopeText.toString(), "val{ueExceedsScopeText");
    EXPECT_EQ (Ids::reflectedValue.toString(), "reflectedValue");
    // Each instance has ids of its own.
    EXPECT_NE ((const void*)&Ids::reflectedValue,
               (const void*)&ValueInScopedView<bool>::ViewableIDs::reflectedValue);

    Light light ([] (const float&) { return true; }, "TP-OVER", "");
    EXPECT_EQ (light.getViewableIds(),
               (std::vector<AbstractView::ViewableId>{&Ids::valueInScopeText, &Ids::valueExceedsScopeText,
                                                      &Ids::reflectedValue}));
    EXPECT_FALSE (light.isOpaque());
    const std::pair<int, juce::uint32> colours[] = {{Light::backgroundInScopeColourId, 0xff171b21},
                                                    {Light::backgroundExceedsScopeColourId, 0xff171b21},
                                                    {Light::textInScopeColourId, 0xff303136},
                                                    {Light::textExceedsScopeColourId, 0xff1b2028}};
    for (const auto& [id, argb] : colours)
        EXPECT_EQ (light.findColour (id).getARGB(), argb) << std::hex << id;

    // An empty out-of-scope text shows the in-scope text in both states.
    EXPECT_EQ (light.getStringValue (&Ids::valueExceedsScopeText), "TP-OVER");
    Light gate ([] (const float&) { return true; }, "GATE", "NO GATE");
    EXPECT_EQ (gate.getStringValue (&Ids::valueExceedsScopeText), "NO GATE");
}

TEST (ValueInScopedView, ScopeDecidesColoursAndEveryChangeRepaintsAll)
{
    auto light = makeOverLight();
    EXPECT_TRUE (light->isValueInScope()); // nothing pushed yet
    auto& optimizer = light->getRepaintOptimizer();
    testgui::paintComponent (*light);
    EXPECT_TRUE (optimizer.getCombinedArea().isEmpty());

    const auto inScope = testgui::renderComponent (*light, "views", "tp-over-in-scope");
    EXPECT_TRUE (light->setValue (&Ids::reflectedValue, 0.5));
    EXPECT_FALSE (light->isValueInScope());
    EXPECT_EQ (optimizer.getCombinedArea(), light->getLocalBounds()); // not showing, still repainted
    const auto over = testgui::renderComponent (*light, "views", "tp-over-exceeded");

    EXPECT_EQ (inScope.getPixelAt (3, 3), juce::Colour (0xff171b21));
    EXPECT_EQ (over.getPixelAt (3, 3), juce::Colour (0xffb02a2a));
    // The outline: black at alpha 0x4c over a transparent image.
    EXPECT_EQ (over.getPixelAt (0, 0).getAlpha(), 0x4c);
    // Text was drawn in the state's colour somewhere in the middle.
    EXPECT_GT (testgui::countPixelsNotOf (inScope, juce::Colour (0xff171b21), {10, 4, 60, 16}), 20);
    EXPECT_GT (testgui::countPixelsNotOf (over, juce::Colour (0xffb02a2a), {10, 4, 60, 16}), 20);

    // A replaced predicate sees the value as a var.
    light->setValueFunction ([] (const juce::var& v) { return (double)v > 0.0; });
    EXPECT_TRUE (light->isValueInScope());

    // Two pixels wide: no background fill, only the outline.
    ValueInScopedView<bool> narrow ([] (const bool& b) { return b; }, "", "");
    narrow.setSize (2, 10);
    narrow.setValue (&ValueInScopedView<bool>::ViewableIDs::reflectedValue, false);
    const auto image = testgui::paintComponent (narrow);
    EXPECT_EQ (image.getPixelAt (1, 5).getAlpha(), 0x4c);
    EXPECT_EQ (testgui::countPixelsNotOf (image, juce::Colour (0x4c000000)), 0);
}
