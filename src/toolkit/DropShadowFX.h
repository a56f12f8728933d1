#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{

// Keeps one shadow window directly behind an owner component: a transparent component 40 pixels
// larger on every side that paints the shadow of a rounded rectangle the size of the owner. It
// follows the owner's position, size, visibility, z-order and parent. Message thread only.
class DropShadowFX : public juce::ComponentListener
{
public:
    explicit DropShadowFX (const juce::DropShadow& shadowToUse);
    ~DropShadowFX() override;

    // The owner must not be null; the same owner again changes nothing.
    void setOwner (juce::Component* newOwner);

    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;
    void componentBroughtToFront (juce::Component& c) override;
    void componentVisibilityChanged (juce::Component& c) override;
    void componentChildrenChanged (juce::Component& c) override;
    void componentParentHierarchyChanged (juce::Component& c) override;
    // An owner deleted before the effect leaves it without owner and window, never dangling.
    void componentBeingDeleted (juce::Component& c) override;

    // The current shadow window, or null.
    juce::Component* getShadowWindow() const { return shadowWindow.get(); }

    class ShadowWindow : public juce::Component
    {
    public:
        ShadowWindow (juce::Component& targetToShadow, juce::Point<int> marginToUse);
        void paint (juce::Graphics& g) override;
        void resized() override { repaint(); }
        float getDesktopScaleFactor() const override;

    private:
        juce::WeakReference<juce::Component> target;
        juce::DropShadow shadow{juce::Colour (0x90000000), 4, {0, 0}};
        juce::Point<int> margin;
    };

private:
    void updateParent();
    void updateShadows();
    void deleteShadowWindow();

    juce::Component* owner = nullptr;
    juce::DropShadow shadow;
    juce::WeakReference<juce::Component> shadowWindow;
    bool reentrant = false;
    juce::WeakReference<juce::Component> lastParent;

    JUCE_DECLARE_NON_COPYABLE (DropShadowFX)
};

} // namespace vantor

// A strip that shadows the component beside it: its colour fades to transparent away from that
// component. Edge 1 is a strip on the right of what it shadows, 3 one on the left.
class DropShadowEdgeComponent : public juce::Component
{
public:
    enum ColourIds
    {
        shadowColourId = (int)0xffff0011
    };

    explicit DropShadowEdgeComponent (int edgeToUse);

    void paint (juce::Graphics& g) override;
    void colourChanged() override { repaint(); }

    int edge;
};
