/*
 * Checks on real desktop windows how DropShadowFX places its shadow window, and how
 * findHostingBasePeer picks a host by screen position. Window puts an opaque painted background on
 * the desktop for its lifetime; the shadow tests add their owners to it and check bounds,
 * stacking, click handling and rendered pixels. Host mixes BasePeer into a plain component so the
 * lookup has something to find.
 */
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "toolkit/BasePeer.h"
#include "toolkit/DropShadowFX.h"

#include <gtest/gtest.h>

namespace
{
struct Host : juce::Component, vantor::BasePeer
{
};

struct Window
{
    Window()
    {
        parent.setBounds (100, 100, 400, 300);
        parent.setOpaque (true);
        parent.addToDesktop (0);
        parent.setVisible (true);
    }
    ~Window() { parent.removeFromDesktop(); }

    struct Background : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffe0e4ea)); }
    } parent;
};

int indexOf (juce::Component& parent, juce::Component* child)
{
    return parent.getIndexOfChildComponent (child);
}
} // namespace

TEST (DropShadowFX, FollowsItsOwnerDirectlyBehindIt)
{
    Window window;
    juce::Component owner, sibling;
    struct Panel : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colour (0xff333a44));
            g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
        }
    } panel;
    window.parent.addAndMakeVisible (sibling);
    window.parent.addAndMakeVisible (panel);
    // Radius 4 and zero offset. The shadow window below reaches 40 pixels past each side of the
    // 200 by 100 panel at (50, 60), giving 280 by 180 at (10, 20).
    vantor::DropShadowFX fx (juce::DropShadow (juce::Colour (0x90000000), 4, {0, 0}));
    panel.setBounds (50, 60, 200, 100);
    fx.setOwner (&panel);

    auto* shadow = fx.getShadowWindow();
    ASSERT_NE (shadow, nullptr);
    EXPECT_EQ (shadow->getName(), "Shadow");
    EXPECT_EQ (shadow->getBounds(), juce::Rectangle<int> (10, 20, 280, 180));
    // The shadow window sits one place below the panel among the parent's children, so it paints
    // just behind it.
    EXPECT_EQ (indexOf (window.parent, shadow) + 1, indexOf (window.parent, &panel));
    // Both flags start true, so the check shows that the shadow window cleared them and lets
    // clicks through to what lies under it.
    bool clicks = true, childClicks = true;
    shadow->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    const auto image = testgui::renderComponent (window.parent, "toolkit", "drop-shadow");
    // x 48 is two pixels left of the panel edge at 50, inside the shadow. x 5 is left of the
    // shadow window's edge at 10, so it shows the plain background.
    EXPECT_NE (image.getPixelAt (48, 110), juce::Colour (0xffe0e4ea)); // the shadow beside the panel
    EXPECT_EQ (image.getPixelAt (5, 110), juce::Colour (0xffe0e4ea));

    // Moving the owner 20 pixels right moves the shadow window by the same 20.
    panel.setBounds (70, 60, 200, 100);
    EXPECT_EQ (fx.getShadowWindow()->getBounds(), juce::Rectangle<int> (30, 20, 280, 180));

    // A sibling brought in front puts the window back directly behind the owner.
    panel.toFront (false);
    sibling.toFront (false);
    EXPECT_EQ (indexOf (window.parent, fx.getShadowWindow()) + 1, indexOf (window.parent, &panel));

    // Hiding the owner, or giving it zero width, removes the shadow window; showing the owner
    // again brings one back.
    panel.setVisible (false);
    EXPECT_EQ (fx.getShadowWindow(), nullptr);
    panel.setVisible (true);
    ASSERT_NE (fx.getShadowWindow(), nullptr);
    panel.setSize (0, 100);
    EXPECT_EQ (fx.getShadowWindow(), nullptr);

    // An owner deleted before its effect takes the window with it and leaves nothing dangling.
    auto early = std::make_unique<juce::Component>();
    early->setBounds (10, 10, 50, 50);
    window.parent.addAndMakeVisible (*early);
    vantor::DropShadowFX outlived (juce::DropShadow (juce::Colour (0x90000000), 4, {0, 0}));
    outlived.setOwner (early.get());
    ASSERT_NE (outlived.getShadowWindow(), nullptr);
    early.reset();
    EXPECT_EQ (outlived.getShadowWindow(), nullptr);
}

TEST (DropShadowFX, AnOwnerOnTheDesktopGetsADesktopWindowThatTakesNoInput)
{
    juce::Component owner;
    // The owner sits on the desktop at (200, 200), 100 by 80. Its shadow gets its own desktop
    // window with the same 40-pixel margin, 180 by 160 at (160, 160).
    owner.setBounds (200, 200, 100, 80);
    owner.addToDesktop (0);
    owner.setVisible (true);
    {
        vantor::DropShadowFX fx (juce::DropShadow (juce::Colour (0x90000000), 4, {0, 0}));
        fx.setOwner (&owner);
        auto* shadow = fx.getShadowWindow();
        ASSERT_NE (shadow, nullptr);
        ASSERT_TRUE (shadow->isOnDesktop());
        const auto flags = shadow->getPeer()->getStyleFlags();
        EXPECT_NE (flags & juce::ComponentPeer::windowIgnoresMouseClicks, 0);
        EXPECT_NE (flags & juce::ComponentPeer::windowIgnoresKeyPresses, 0);
        EXPECT_EQ (shadow->getBounds(), juce::Rectangle<int> (160, 160, 180, 160));
    }
    owner.removeFromDesktop();
}

TEST (BasePeer, OnTheDesktopTheWindowUnderTheMouseCounts)
{
    Window first, second;
    // The second window covers screen x 600 to 1000, so hostB spans 610 to 710. hostA spans 110 to
    // 210 in the first window.
    second.parent.setTopLeftPosition (600, 100);
    Host hostA, hostB;
    hostA.setBounds (10, 10, 100, 100);
    hostB.setBounds (10, 10, 100, 100);
    first.parent.addAndMakeVisible (hostA);
    second.parent.addAndMakeVisible (hostB);

    struct Case
    {
        juce::Point<int> mouse;
        juce::Component* expected;
    };
    // (110, 110) is hostA's top-left corner and counts. (210, 150) is just past hostA's right edge
    // and finds nothing, as does (50, 50) outside both windows.
    const Case cases[] = {{{150, 150}, &hostA},
                          {{650, 150}, &hostB},
                          {{110, 110}, &hostA},
                          {{210, 150}, nullptr},
                          {{50, 50}, nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ (vantor::findHostingBasePeer (nullptr, c.mouse), c.expected) << c.mouse.toString();

    // A resizable window whose content component is the host answers without the mouse.
    juce::ResizableWindow resizable ("host", false);
    auto* content = new Host();
    content->setSize (50, 50);
    resizable.setContentOwned (content, true);
    resizable.setBounds (1000, 500, 60, 60);
    resizable.addToDesktop (0);
    EXPECT_NE (vantor::findHostingBasePeer (nullptr, {-5000, -5000}), nullptr);
    resizable.removeFromDesktop();
}
