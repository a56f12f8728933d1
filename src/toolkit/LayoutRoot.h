#pragma once

#include "toolkit/Section.h"

#include <memory>

namespace vantor::Layout
{
// Connects a section tree to a host component: the root section "root" positions a layout component
// that covers the host, the window's layout is built under "contentRoot", and every resize of the
// host runs a layout pass.
class LayoutRoot : public juce::ComponentListener
{
public:
    explicit LayoutRoot (juce::Component& host);
    ~LayoutRoot() override;

    void attachTo (juce::Component* host);

    Section* getContentRoot();
    static Section* getContentRoot (const std::unique_ptr<LayoutRoot>& holder);
    Section& getRootSection() { return root; }
    juce::Component& getLayoutComponent() { return *layoutComponent; }

    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;

private:
    juce::WeakReference<juce::Component> host;
    Section root{"root"};
    std::unique_ptr<juce::Component> layoutComponent;

    JUCE_DECLARE_NON_COPYABLE (LayoutRoot)
};
} // namespace vantor::Layout
