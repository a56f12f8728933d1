/*
 * Keeps a layout component sized to its host. The constructor makes the root section position that
 * component, adds a "contentRoot" child and attaches to the host. The host's resize events then
 * give the layout component the host's full size. attachTo always leaves the old host before
 * joining a new one, and the destructor detaches before it releases the component.
 */
#include "toolkit/LayoutRoot.h"

namespace vantor::Layout
{
LayoutRoot::LayoutRoot (juce::Component& hostComponent)
    : layoutComponent (std::make_unique<juce::Component>())
{
    // The layout component only carries the tree's components; clicks go through to them.
    layoutComponent->setInterceptsMouseClicks (false, true);
    root.setComponent (layoutComponent.get(), false);
    root.addSection ("contentRoot");
    attachTo (&hostComponent);
}

LayoutRoot::~LayoutRoot()
{
    attachTo (nullptr);
    layoutComponent.reset();
}

void LayoutRoot::attachTo (juce::Component* newHost)
{
    // The host is held by weak reference, so a host that is already deleted reads as null here and
    // is left alone.
    if (auto* old = host.get())
    {
        old->removeChildComponent (layoutComponent.get());
        old->removeComponentListener (this);
    }
    host = nullptr;

    if (newHost == nullptr)
        return;
    host = newHost;
    layoutComponent->setVisible (true);
    newHost->addAndMakeVisible (*layoutComponent);
    newHost->addComponentListener (this);
    layoutComponent->setName (newHost->getName() + "::LayoutComponent");
}

Section* LayoutRoot::getContentRoot()
{
    return root.findSection ("contentRoot", true);
}

Section* LayoutRoot::getContentRoot (const std::unique_ptr<LayoutRoot>& holder)
{
    return holder != nullptr ? holder->getContentRoot() : nullptr;
}

void LayoutRoot::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // Moves alone are ignored, as are resizes of any component other than the current host.
    if (wasResized && &c == host.get())
        layoutComponent->setBounds (0, 0, c.getWidth(), c.getHeight());
}
} // namespace vantor::Layout
