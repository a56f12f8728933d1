/*
 * Keeps a shadow component behind an owner component, following the owner's moves, visibility,
 * stacking and reparenting. The effect listens to the owner and to its current parent, and every
 * change leads into updateShadows, which creates, places or deletes a single ShadowWindow. The
 * window covers the owner's bounds plus 40 pixels on each side. It is added to the desktop when
 * the owner is a desktop window, otherwise to the owner's parent, and then moved behind the owner.
 * The reentrant flag stops updateShadows from running again from callbacks its own changes
 * trigger.
 */
#include "toolkit/DropShadowFX.h"

namespace vantor
{
namespace
{
constexpr int shadowMargin = 40;
}

DropShadowFX::DropShadowFX (const juce::DropShadow& shadowToUse) : shadow (shadowToUse) {}

DropShadowFX::~DropShadowFX()
{
    if (owner != nullptr)
        owner->removeComponentListener (this);
    owner = nullptr;
    // With the owner cleared, updateParent unregisters from the last parent and registers nowhere.
    // Setting reentrant then keeps the window's deletion from calling back into an update.
    updateParent();
    reentrant = true;
    deleteShadowWindow();
}

void DropShadowFX::setOwner (juce::Component* newOwner)
{
    jassert (newOwner != nullptr);
    // Setting the same owner again does nothing.
    if (newOwner == owner)
        return;

    if (owner != nullptr)
        owner->removeComponentListener (this);
    owner = newOwner;
    updateParent();
    if (owner != nullptr)
        owner->addComponentListener (this);
    updateShadows();
}

void DropShadowFX::componentMovedOrResized (juce::Component& c, bool, bool)
{
    if (&c == owner)
        updateShadows();
}

void DropShadowFX::componentBroughtToFront (juce::Component& c)
{
    if (&c == owner)
        updateShadows();
}

void DropShadowFX::componentVisibilityChanged (juce::Component& c)
{
    if (&c == owner)
        updateShadows();
}

void DropShadowFX::componentChildrenChanged (juce::Component&)
{
    // This fires for both the owner and the watched parent, and either may change the stacking, so
    // there is no owner check.
    updateShadows();
}

void DropShadowFX::componentParentHierarchyChanged (juce::Component& c)
{
    if (&c == owner)
    {
        updateParent();
        updateShadows();
    }
}

void DropShadowFX::componentBeingDeleted (juce::Component& c)
{
    if (&c != owner)
        return;
    owner->removeComponentListener (this);
    owner = nullptr;
    updateParent();
    updateShadows();
}

void DropShadowFX::updateParent()
{
    if (auto* parent = lastParent.get())
        parent->removeComponentListener (this);

    // The parent is watched so that changes among its children, such as siblings being reordered,
    // rebuild the shadow.
    lastParent = owner != nullptr ? owner->getParentComponent() : nullptr;
    if (auto* parent = lastParent.get())
        parent->addComponentListener (this);
}

void DropShadowFX::deleteShadowWindow()
{
    delete shadowWindow.get();
    shadowWindow = nullptr;
}

void DropShadowFX::updateShadows()
{
    if (reentrant)
        return;
    // Adding the window to the parent or moving it behind the owner calls back into this object,
    // for example through componentChildrenChanged; the guard makes those calls return at once.
    const juce::ScopedValueSetter<bool> guard (reentrant, true);

    if (owner == nullptr)
    {
        deleteShadowWindow();
        return;
    }

    // Hidden or empty owners have no shadow; it is created again when they show.
    if (owner->isShowing() && owner->getWidth() >= 1 && owner->getHeight() >= 1)
    {
        if (shadowWindow == nullptr)
        {
            auto* window = new ShadowWindow (*owner, {shadowMargin, shadowMargin});
            window->setVisible (true);
            window->setInterceptsMouseClicks (false, false);
            if (owner->isOnDesktop())
            {
                // A desktop owner gets a separate temporary desktop window that ignores mouse
                // clicks and key presses.
                window->setSize (1, 1);
                window->addToDesktop (juce::ComponentPeer::windowIsTemporary |
                                      juce::ComponentPeer::windowIgnoresMouseClicks |
                                      juce::ComponentPeer::windowIgnoresKeyPresses);
            }
            else if (auto* parent = owner->getParentComponent())
            {
                parent->addChildComponent (window, -1);
            }
            shadowWindow = window;
        }

        // Example: an owner at 10,10 of 100x50 gives a shadow at -30,-30 of 180x130.
        const auto bounds = owner->getBounds().expanded (shadowMargin);
        shadowWindow->setBounds (
            bounds.withSize (juce::jmax (0, bounds.getWidth()), juce::jmax (0, bounds.getHeight())));
        shadowWindow->toBehind (owner);
    }
    else
    {
        deleteShadowWindow();
    }
}

DropShadowFX::ShadowWindow::ShadowWindow (juce::Component& targetToShadow, juce::Point<int> marginToUse)
    : target (&targetToShadow), margin (marginToUse)
{
    setName ("Shadow");
}

void DropShadowFX::ShadowWindow::paint (juce::Graphics& g)
{
    auto* t = target.get();
    if (t == nullptr)
        return;

    juce::Path outline;
    outline.addRoundedRectangle (0.0f, 0.0f, (float)t->getWidth(), (float)t->getHeight(), 6.0f, 6.0f, true,
                                 true, true, true);
    // The margin offset lines the rounded outline up with the owner inside the larger shadow
    // bounds.
    outline.applyTransform (juce::AffineTransform::translation ((float)margin.x, (float)margin.y));
    shadow.drawForPath (g, outline);
}

float DropShadowFX::ShadowWindow::getDesktopScaleFactor() const
{
    // Follows the target, so a desktop shadow is scaled like its owner.
    if (auto* t = target.get())
        return t->getDesktopScaleFactor();
    return juce::Desktop::getInstance().getGlobalScaleFactor();
}

} // namespace vantor

DropShadowEdgeComponent::DropShadowEdgeComponent (int edgeToUse) : edge (edgeToUse)
{
    setColour (shadowColourId, juce::Colour (0xcc000000));
}

void DropShadowEdgeComponent::paint (juce::Graphics& g)
{
    const auto colour = findColour (shadowColourId);
    // The gradient always runs along x, from 0 to the width for edge 1 or 3 and to the height
    // otherwise. Edge 3 fades in; every other edge fades out.
    const auto length = (float)(edge == 1 || edge == 3 ? getWidth() : getHeight());
    const auto transparent = colour.withAlpha (0.0f);
    const auto from = edge == 3 ? transparent : colour;
    const auto to = edge == 3 ? colour : transparent;
    g.setGradientFill (juce::ColourGradient (from, 0.0f, 0.0f, to, length, 0.0f, false));
    g.fillAll();
}
