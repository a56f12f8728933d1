#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{

// Draws a component with its alphas multiplied by a factor.
class HoverImageEffect : public juce::ImageEffectFilter, public juce::ReferenceCountedObject
{
public:
    explicit HoverImageEffect (float alpha);
    void applyEffect (juce::Image& image, juce::Graphics& g, float scaleFactor, float alpha) override;
    float getAlpha() const { return alpha; }

private:
    float alpha;
};

// Dims a component while the mouse is over it or while it (or its parent) is disabled. Kept alive by
// the component's properties, so it lives exactly as long as the component.
class HoverAndDisableStateEffectSetter : public juce::MouseListener,
                                         public juce::ComponentListener,
                                         public juce::ReferenceCountedObject
{
public:
    HoverAndDisableStateEffectSetter (juce::Component& component, float alpha);
    ~HoverAndDisableStateEffectSetter() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void componentEnablementChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;

    float getAlpha() const { return alpha; }
    void update (bool mouseEntered = false);

private:
    void watchParent();

    juce::WeakReference<juce::Component> component;
    juce::WeakReference<juce::Component> watchedParent; // its enablement dims the component too
    bool onHover = true;
    bool onDisable = true;
    float alpha;
};

// Attaches the dimming to the component unless it has one already (the first one and its factor stay).
void setHoverAndDisableStateEffect (juce::Component& component, float alpha);
// Gives the component its dimming effect (made once with the factor and kept in its properties).
void setHoverImageEffect (juce::Component& component, float alpha);

} // namespace vantor
