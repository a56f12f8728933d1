/*
 * Dims a component, through an alpha-multiplying image effect, while the mouse is over it or while
 * it or its parent is disabled. setHoverAndDisableStateEffect creates one setter per component and
 * stores it in the component's properties, so the properties keep it alive. The setter listens to
 * mouse events on the component and its children, to the component's enablement and hierarchy, and
 * to the enablement of its current parent. Every such event calls update, which either installs
 * the component's single shared effect through setHoverImageEffect or removes the component's
 * effect.
 */
#include "toolkit/HoverAndDisableStateEffectSetter.h"

namespace vantor
{
namespace
{
const juce::Identifier setterKey ("_vnt_HoverAndDisableStateEffectSetter");
const juce::Identifier effectKey ("_vnt_HoverImageEffect");
} // namespace

HoverImageEffect::HoverImageEffect (float a) : alpha (a) {}

void HoverImageEffect::applyEffect (juce::Image& image, juce::Graphics& g, float, float a)
{
    // Scales every pixel's alpha in place: a setter alpha of 0.5 with an incoming alpha of 1
    // halves each pixel's opacity before drawing.
    image.multiplyAllAlphas (a * alpha);
    // Nothing is drawn for an invalid image or when the clip region is empty.
    if (image.isValid() && !g.getClipBounds().isEmpty())
        g.drawImageTransformed (image, juce::AffineTransform());
}

HoverAndDisableStateEffectSetter::HoverAndDisableStateEffectSetter (juce::Component& c, float a)
    : component (&c), alpha (a)
{
    // The true flag also delivers mouse events from child components, so hovering a child counts
    // as hovering the component.
    c.addMouseListener (this, true);
    c.addComponentListener (this);
    // Attaches to the parent present at construction; later re-parenting is followed in
    // componentParentHierarchyChanged.
    watchParent();
}

void HoverAndDisableStateEffectSetter::watchParent()
{
    auto* c = component.get();
    auto* parent = c != nullptr ? c->getParentComponent() : nullptr;
    // An unchanged parent returns early, so the same parent is never registered twice.
    if (parent == watchedParent.get())
        return;
    // Detaching the old parent stops its enablement from affecting the dimming.
    if (auto* old = watchedParent.get())
        old->removeComponentListener (this);
    watchedParent = parent;
    if (parent != nullptr)
        parent->addComponentListener (this);
}

void HoverAndDisableStateEffectSetter::componentParentHierarchyChanged (juce::Component& changed)
{
    // The setter also listens to the parent, whose hierarchy changes arrive here too; only the
    // component's own change re-targets the watched parent.
    if (&changed == component.get())
    {
        watchParent();
        update (false);
    }
}

HoverAndDisableStateEffectSetter::~HoverAndDisableStateEffectSetter()
{
    if (auto* c = component.get())
    {
        c->removeMouseListener (this);
        c->removeComponentListener (this);
    }
    if (auto* parent = watchedParent.get())
        parent->removeComponentListener (this);
}

void HoverAndDisableStateEffectSetter::mouseEnter (const juce::MouseEvent&)
{
    update (true);
}

void HoverAndDisableStateEffectSetter::mouseExit (const juce::MouseEvent&)
{
    update (false);
}

void HoverAndDisableStateEffectSetter::componentEnablementChanged (juce::Component&)
{
    // Fires for both the component and the watched parent, and either way the state is recomputed
    // from scratch.
    update (false);
}

void HoverAndDisableStateEffectSetter::update (bool mouseEntered)
{
    auto* c = component.get();
    if (c == nullptr)
        return;
    auto* parent = c->getParentComponent();
    // The component counts as disabled when it or its direct parent reports itself disabled.
    const bool disabled = !c->isEnabled() || (parent != nullptr && !parent->isEnabled());
    // mouseEnter passes true, so hover counts at once; otherwise isMouseOver(true), which includes
    // children, decides.
    const bool hovered = mouseEntered || c->isMouseOver (true);
    // onHover and onDisable are both true by default, so in that case either condition dims.
    if ((onDisable && disabled) || (onHover && hovered))
    {
        setHoverImageEffect (*c, alpha);
    }
    else if (c->getComponentEffect() != nullptr)
    {
        // Only clears and repaints when some effect is set, so repeated updates in the normal
        // state cost nothing.
        c->setComponentEffect (nullptr);
        c->repaint();
    }
}

void setHoverAndDisableStateEffect (juce::Component& component, float alpha)
{
    auto& properties = component.getProperties();
    // A second call on the same component is a no-op, and the first setter keeps its alpha.
    if (dynamic_cast<HoverAndDisableStateEffectSetter*> (properties[setterKey].getObject()) != nullptr)
        return;
    // The var holds a reference-counted pointer, so the properties own the setter and release it
    // when the property goes away.
    properties.set (setterKey, juce::var (new HoverAndDisableStateEffectSetter (component, alpha)));
}

void setHoverImageEffect (juce::Component& component, float alpha)
{
    auto& properties = component.getProperties();
    // The effect is created only once per component; later calls reuse it and ignore their alpha.
    auto* effect = dynamic_cast<HoverImageEffect*> (properties[effectKey].getObject());
    if (effect == nullptr)
    {
        effect = new HoverImageEffect (alpha);
        properties.set (effectKey, juce::var (effect));
    }
    // Skips the repaint when this effect is already installed.
    if (component.getComponentEffect() != effect)
    {
        component.setComponentEffect (effect);
        component.repaint();
    }
}

} // namespace vantor
