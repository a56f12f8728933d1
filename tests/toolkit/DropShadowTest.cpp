/*
 * Checks a DropShadowEdgeComponent's gradient direction and colour defaults, and how
 * findHostingBasePeer walks up the parent chain. Nothing here is put on the desktop, and the
 * far-off mouse point keeps any lookup by screen position from finding a window, so only the
 * parent chain can answer.
 */
#include "common/ComponentRender.h"
#include "toolkit/BasePeer.h"
#include "toolkit/DropShadowFX.h"

#include <gtest/gtest.h>

namespace
{
struct Host : juce::Component, vantor::BasePeer
{
};
} // namespace

TEST (DropShadowEdgeComponent, FadesAwayFromTheShadowedSide)
{
    struct Case
    {
        int edge;
        int transparentX, fullX;
    };
    // Edge 3 fades from transparent at x 0 to full at x 9; edge 1 runs the other way.
    const Case cases[] = {{3, 0, 9}, {1, 9, 0}};
    for (const auto& c : cases)
    {
        DropShadowEdgeComponent strip (c.edge);
        strip.setSize (10, 20);
        const auto image =
            testgui::renderComponent (strip, "toolkit", "shadow-edge-" + juce::String (c.edge));
        EXPECT_LT (image.getPixelAt (c.transparentX, 10).getAlpha(), 0x20) << c.edge;
        EXPECT_GT (image.getPixelAt (c.fullX, 10).getAlpha(), 0xb0) << c.edge;
    }
    DropShadowEdgeComponent strip (3);
    EXPECT_EQ (strip.findColour (DropShadowEdgeComponent::shadowColourId), juce::Colour (0xcc000000));
    EXPECT_EQ ((int)DropShadowEdgeComponent::shadowColourId, -65519);
}

TEST (BasePeer, FoundThroughTheParentChainNotForItself)
{
    Host outer, inner;
    juce::Component middle, leaf;
    outer.addChildComponent (middle);
    middle.addChildComponent (inner);
    inner.addChildComponent (leaf);

    // The nearest BasePeer strictly above the component is returned: inner for leaf, and outer
    // both for inner itself and for middle.
    EXPECT_EQ (vantor::findHostingBasePeer (&leaf, {-100000, -100000}), &inner);
    EXPECT_EQ (vantor::findHostingBasePeer (&inner, {-100000, -100000}), &outer);
    EXPECT_EQ (vantor::findHostingBasePeer (&middle, {-100000, -100000}), &outer);
    // Nothing on the desktop and no host above: none.
    EXPECT_EQ (vantor::findHostingBasePeer (&outer, {-100000, -100000}), nullptr);
    EXPECT_EQ (vantor::findHostingBasePeer (nullptr, {-100000, -100000}), nullptr);
}
