/*
 * Places overlay components over a target component, each owned by a Container that is added as a
 * child of the target (or of a window's content component) and sized to fill it.
 * OverlayPlacer::add builds the Options, asks Container::create for a container and keeps only a
 * weak reference in its Entry list, so a container that has deleted itself reads as null and is
 * pruned on the next add. While shown, a container follows its parent's moves and resizes through
 * the coordinates callback, and dismisses itself when it has no such callback. Dismissal runs
 * onClose once, then deletes the container at once, posts its deletion, or animates the content
 * and posts the deletion when the animator stops. The file also holds a self-deleting shadow frame
 * that follows a component, a rounded background and a pulsing progress overlay.
 */
#include "toolkit/OverlayPlacer.h"

#include "toolkit/AsyncDeleter.h"
#include "toolkit/CallbackEntry.h"
#include "toolkit/HideableDialogPanel.h"
#include "toolkit/LayoutRoot.h"
#include "toolkit/Styles.h"

#include <algorithm>
#include <cmath>

namespace vantor
{
// Null when the content was never put in a container or the container has already gone.
juce::WeakReference<juce::Component> OverlayPlacer::Overlay::getContent() const
{
    if (auto* c = container.get())
        return c->getContent();
    return nullptr;
}

void OverlayPlacer::Overlay::dismiss (bool async)
{
    if (auto* c = container.get())
        c->dismiss (async);
}

juce::WeakReference<OverlayPlacer::Container>
OverlayPlacer::Container::create (std::unique_ptr<juce::Component> content, juce::Component& target,
                                  const Options& options)
{
    auto* container = new Container (content, target, options);
    // The constructor takes the content only when it finds a parent; otherwise the content stays
    // in the by-value parameter and is destroyed when create returns.
    if (container->content == nullptr)
    {
        delete container;
        return nullptr;
    }
    juce::WeakReference<Container> ref (container);
    // Only placement through the coordinates callback happens here; without a callback neither the
    // container nor the content is sized by create.
    if (auto* p = container->getParentComponent(); p != nullptr && options.coordinates)
        container->setContentBounds (options.coordinates (*p));
    return ref;
}

OverlayPlacer::Container::Container (std::unique_ptr<juce::Component>& contentToOwn, juce::Component& target,
                                     const Options& optionsToUse)
{
    // For a window, the overlay goes over its content component rather than over the window
    // itself.
    juce::Component* p = &target;
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (&target))
        p = window->getContentComponent();
    if (p == nullptr || contentToOwn == nullptr)
        return;

    content = std::move (contentToOwn);
    options = optionsToUse;
    parent = p;
    // Non-modal: clicks on the container's own area pass through to whatever lies beneath, while
    // the content, as a child, still receives its clicks.
    if (options.mode == 0)
        setInterceptsMouseClicks (false, true);
    p->addAndMakeVisible (this);
    // Listening to the parent is what lets componentMovedOrResized re-place or dismiss the content
    // when the parent changes.
    p->addComponentListener (this);
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);
    // Keyboard focus lets keyPressed see Escape in modal mode.
    grabKeyboardFocus();
    addAndMakeVisible (*content);
    // Content using the Overlay mixin gets a weak link back, so it can dismiss itself or reach its
    // content.
    if (auto* overlay = dynamic_cast<Overlay*> (content.get()))
        overlay->container = this;
}

OverlayPlacer::Container::~Container()
{
    if (auto* p = parent.get())
        p->removeComponentListener (this);
    animator.removeChangeListener (this);
    // Clearing the weak references first makes every WeakReference to this container, including
    // Entry::container and any pending posted deletion, read as null while the content is still
    // being destroyed.
    masterReference.clear();
    options = {};
    content.reset();
}

// The container fills its parent; the content gets the given area. With relativeTo 1 the area is
// in screen coordinates: for a parent at screen (100, 50), the area (150, 80, 200, 100) becomes
// (50, 30, 200, 100).
void OverlayPlacer::Container::setContentBounds (const Coordinates& coordinates)
{
    auto* p = getParentComponent();
    if (p == nullptr)
        return;
    setBounds (0, 0, p->getWidth(), p->getHeight());
    auto area = coordinates.bounds;
    if (coordinates.relativeTo == 1)
        area = p->getLocalArea (nullptr, area);
    if (content != nullptr)
        content->setBounds (area);
}

// Dismiss, deleteNow and the animation's end can all reach here; the flag keeps onClose to a
// single run.
void OverlayPlacer::Container::runCloseCallbackOnce()
{
    if (closeCallbackCalled)
        return;
    closeCallbackCalled = true;
    if (options.onClose)
        options.onClose();
}

void OverlayPlacer::Container::deleteLater()
{
    // The posted deletion holds the container weakly: it may have been deleted meanwhile.
    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<Container> (this)]
        {
            if (auto* c = weak.get())
                delete c;
        });
}

// Marking the container as dismissing first makes any later dismiss or parent-resize callback
// return at once.
void OverlayPlacer::Container::deleteNow()
{
    dismissing = true;
    runCloseCallbackOnce();
    // The deletion touches the component tree, so it happens under the message manager lock.
    const juce::MessageManagerLock lock;
    delete this;
}

// A second dismiss while one is under way is ignored.
void OverlayPlacer::Container::dismiss (bool async)
{
    if (dismissing)
        return;
    dismissing = true;

    const auto& a = options.hideAnimation;
    // The defaults (alpha 1, no offset, size 0 by 0) count as no animation, so they close at once;
    // with finalAlpha 0 and offset (0, 20), the content instead slides 20 px down while fading
    // over durationMs.
    const bool sizeStays =
        (a.finalWidth == 0 && a.finalHeight == 0) ||
        (content != nullptr && a.finalWidth == content->getWidth() && a.finalHeight == content->getHeight());
    if (content == nullptr || (a.finalAlpha == 1.0f && a.offset.isOrigin() && sizeStays))
    {
        runCloseCallbackOnce();
        if (async)
            deleteLater();
        else
            deleteNow();
        return;
    }

    // onClose runs as the closing begins, not when the animation has finished.
    runCloseCallbackOnce();
    animator.addChangeListener (this);
    const auto start = content->getBounds();
    animator.animateComponent (content.get(),
                               {start.getX() + a.offset.x, start.getY() + a.offset.y,
                                std::max (0, a.finalWidth), std::max (0, a.finalHeight)},
                               a.finalAlpha, a.durationMs, a.useProxy, a.startSpeed, a.endSpeed);
}

void OverlayPlacer::Container::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The animator can broadcast changes while it is still running; only the broadcast after it
    // has stopped ends the dismissal.
    if (animator.isAnimating())
        return;
    animator.removeChangeListener (this);
    runCloseCallbackOnce();
    deleteLater();
}

void OverlayPlacer::Container::paint (juce::Graphics& g)
{
    if (options.backgroundPainter)
        options.backgroundPainter (*this, g);
}

void OverlayPlacer::Container::mouseUp (const juce::MouseEvent& e)
{
    // Only a modal container reacts to clicks on its own area. Without a dismissTest any such
    // click dismisses; the placer's own overlays pass a test that always refuses.
    if (options.mode != 1)
        return;
    if (!options.dismissTest || options.dismissTest (&e, nullptr))
        dismiss (true);
}

bool OverlayPlacer::Container::keyPressed (const juce::KeyPress& key)
{
    // A non-modal container returns false so the key goes on to other components; without a
    // dismissTest only Escape with no modifier dismisses.
    if (options.mode != 1)
        return false;
    bool dismisses;
    if (options.dismissTest)
        dismisses = options.dismissTest (nullptr, &key);
    else
        dismisses =
            key.getKeyCode() == juce::KeyPress::escapeKey && !key.getModifiers().isAnyModifierKeyDown();
    if (dismisses)
        dismiss (true);
    return dismisses;
}

void OverlayPlacer::Container::componentMovedOrResized (juce::Component& c, bool, bool)
{
    // The listened component is the parent; while a dismissal is animating the content is left
    // where the animation puts it.
    if (dismissing)
        return;
    // Without a way to follow the target, content left where it was would no longer match it.
    if (options.coordinates && getParentComponent() != nullptr)
        setContentBounds (options.coordinates (c));
    else
        dismiss (true);
}

OverlayPlacer::OverlayPlacer (juce::Component& targetToUse, vantor::Layout::LayoutRoot* root)
    : target (targetToUse), layoutRoot (root)
{
}

OverlayPlacer::~OverlayPlacer()
{
    removeAllOverlays();
}

// Non-modal, covering the whole parent, and never dismissed by a click or key.
bool OverlayPlacer::addOverlay (std::unique_ptr<juce::Component> component)
{
    Options options;
    options.dismissTest = [] (const juce::MouseEvent*, const juce::KeyPress*) { return false; };
    options.coordinates = [] (const juce::Component& p) { return Coordinates{p.getLocalBounds(), 0}; };
    return add (std::move (component), std::move (options), false, {});
}

// Even a modal dialog ignores clicks and keys on the container, because its dismissTest always
// refuses; it closes when the panel runs its hide callbacks.
bool OverlayPlacer::addDialog (std::unique_ptr<HideableDialogPanel> panel, bool modal,
                               std::function<void()> onClose)
{
    Options options;
    options.mode = modal ? 1 : 0;
    options.dismissTest = [] (const juce::MouseEvent*, const juce::KeyPress*) { return false; };
    options.coordinates = [this] (const juce::Component& p) { return mainPanelCoordinates (p); };
    return add (std::move (panel), std::move (options), true, std::move (onClose));
}

OverlayPlacer::Coordinates OverlayPlacer::mainPanelCoordinates (const juce::Component& p) const
{
    // The container may hear of a resize before the layout root: lay out first.
    if (layoutRoot != nullptr && layoutRoot->getLayoutComponent().getParentComponent() == &p)
        layoutRoot->getLayoutComponent().setBounds (p.getLocalBounds());
    // The dialog takes the MainPanel section's required size at that section's current position;
    // without a layout root or such a section it covers the whole parent.
    if (layoutRoot != nullptr)
        if (auto* root = layoutRoot->getContentRoot())
            if (auto* section = root->findSection ("*/MainPanel", false))
                return {section->getRequiredSize().withPosition (section->getBounds().getPosition()), 0};
    return {p.getLocalBounds(), 0};
}

bool OverlayPlacer::add (std::unique_ptr<juce::Component> component, Options options, bool isDialog,
                         std::function<void()> onClose)
{
    // Containers that deleted themselves leave null weak references; dropping them first keeps the
    // modal check on a live overlay.
    overlays.erase (std::remove_if (overlays.begin(), overlays.end(),
                                    [] (const auto& e) { return e->container == nullptr; }),
                    overlays.end());
    // A refused component is destroyed with the by-value parameter.
    if (!overlays.empty() && overlays.back()->options.mode == 1)
        return false;
    if (component == nullptr)
        return false;

    // The cast is taken before the component is moved into its container.
    auto* panel = isDialog ? dynamic_cast<HideableDialogPanel*> (component.get()) : nullptr;
    auto entry = std::make_unique<Entry>();
    entry->options = options;
    entry->container = Container::create (std::move (component), target, options);
    auto* container = entry->container.get();
    if (container == nullptr)
        return false;

    // Only while fewer than two entries are listed does the new content get a shadow frame, 50 px
    // to its left and right.
    if (isDialog && overlays.size() < 2)
        ComponentFollowingShadowFrame::create (*container->getContent(), {0, 50, 0, 50});

    if (panel != nullptr)
    {
        // The callback looks its entry up by id rather than holding the entry, which may have been
        // pruned by then.
        panel->hideCallbacks.emplace_back (
            [this, id = entry->id]
            {
                for (auto& e : overlays)
                    if (e->id == id)
                        if (auto* c = e->container.get())
                            c->dismiss (true);
            });
        // The caller's onClose is not put in the Options; it runs as a panel hide callback after
        // the dismissal callback.
        if (onClose)
            panel->hideCallbacks.emplace_back (std::move (onClose));
    }
    overlays.push_back (std::move (entry));
    return true;
}

void OverlayPlacer::removeAllOverlays()
{
    // deleteNow runs each pending onClose before deleting, so close callbacks still run when the
    // placer goes.
    for (auto& e : overlays)
        if (auto* c = e->container.get())
            c->deleteNow();
    overlays.clear();
}
} // namespace vantor

ComponentFollowingShadowFrame::ComponentFollowingShadowFrame (
    juce::WeakReference<juce::Component> followedComponent, juce::BorderSize<int> sizes)
    : followed (followedComponent), shadowSizes (sizes)
{
    setInterceptsMouseClicks (false, false);
    if (auto* f = followed.get())
    {
        f->addComponentListener (this);
        // The frame joins the followed component's parent so it can sit behind it as a sibling.
        if (auto* p = f->getParentComponent(); p != nullptr && p != getParentComponent())
            p->addAndMakeVisible (this);
        placeBehind();
        updateBounds();
    }
    addAndMakeVisible (leftEdge);
    addAndMakeVisible (rightEdge);
}

ComponentFollowingShadowFrame::~ComponentFollowingShadowFrame()
{
    if (auto* f = followed.get())
        f->removeComponentListener (this);
}

// Nothing keeps the pointer; componentBeingDeleted of the followed component ends the frame's
// life.
void ComponentFollowingShadowFrame::create (juce::Component& followedComponent, juce::BorderSize<int> sizes)
{
    // Owns itself: it goes after the followed component does.
    new ComponentFollowingShadowFrame (&followedComponent, sizes);
}

void ComponentFollowingShadowFrame::placeBehind()
{
    // toBehind works only between siblings, so nothing is done while the parents differ.
    if (auto* f = followed.get(); f != nullptr && getParentComponent() == f->getParentComponent())
        toBehind (f);
}

void ComponentFollowingShadowFrame::updateBounds()
{
    // With sizes {0, 50, 0, 50} (top, left, bottom, right) and a followed component at (100, 100,
    // 300, 200), the frame gets (50, 100, 400, 200).
    if (auto* f = followed.get())
        setBounds (f->getX() - shadowSizes.getLeft(), f->getY() - shadowSizes.getTop(),
                   f->getWidth() + shadowSizes.getLeftAndRight(),
                   f->getHeight() + shadowSizes.getTopAndBottom());
}

void ComponentFollowingShadowFrame::resized()
{
    const int w = getWidth(), h = getHeight();
    // Strips are clamped to the frame's width; for a 400 px frame with 50 px sizes they span 0 to
    // 50 and 350 to 400.
    const int left = std::min (w, shadowSizes.getLeft()), right = std::min (w, shadowSizes.getRight());
    leftEdge.setBounds (0, 0, left, h);
    rightEdge.setBounds (w - right, 0, right, h);
}

void ComponentFollowingShadowFrame::componentMovedOrResized (juce::Component&, bool, bool)
{
    updateBounds();
}

void ComponentFollowingShadowFrame::componentParentHierarchyChanged (juce::Component& c)
{
    // When the followed component is moved to a new parent, the frame moves with it and goes
    // behind it again.
    if (auto* p = c.getParentComponent())
    {
        if (p != getParentComponent())
            p->addAndMakeVisible (this);
        placeBehind();
    }
}

void ComponentFollowingShadowFrame::componentBeingDeleted (juce::Component& c)
{
    // The frame stops listening, hides at once and hands its deletion to AsyncDeleter rather than
    // deleting itself inside this callback.
    c.removeComponentListener (this);
    followed = nullptr;
    setVisible (false);
    (new vantor::AsyncDeleter<ComponentFollowingShadowFrame> (this))->post();
}

BackgroundComponent::BackgroundComponent (juce::FillType fillToUse, int corner)
    : fill (std::move (fillToUse)), cornerSize (corner)
{
    setInterceptsMouseClicks (false, false);
}

void BackgroundComponent::paint (juce::Graphics& g)
{
    g.setFillType (fill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float)cornerSize);
}

ProgressOverlay::ProgressOverlay()
{
    setOpaque (true);
}

void ProgressOverlay::visibilityChanged()
{
    if (isVisible())
    {
        restartPulse = true;
        // 40 ms gives 25 repaints a second, each limited to the 120 px square around the centre
        // that holds the emblem.
        startTimer (40);
    }
    else
        stopTimer();
}

void ProgressOverlay::timerCallback()
{
    repaint (getWidth() / 2 - 60, getHeight() / 2 - 60, 120, 120);
}

juce::uint8 ProgressOverlay::alphaAt (juce::int64 elapsedMs)
{
    // 800 ms per cycle: at 200 ms the phase is 0.25, sin(π/4) is about 0.707 and the alpha 180; at
    // 400 ms it is 255, and at 0 ms it is 0.
    const double phase = (double)(elapsedMs % 800) / 800.0;
    const double brightness = std::sin (phase * juce::MathConstants<double>::pi);
    if (brightness <= 0.0)
        return 0;
    if (brightness >= 1.0)
        return 255;
    return (juce::uint8)juce::roundToInt (brightness * 255.0);
}

void ProgressOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff171b21));
    auto emblem = Styles::createLogoEmblemPath();
    const juce::Rectangle<float> square ((float)(getWidth() / 2 - 60), (float)(getHeight() / 2 - 60), 120.0f,
                                         120.0f);
    emblem.applyTransform (emblem.getTransformToScaleToFit (square, true));
    // The cycle restarts at the first paint after the overlay became visible, so the emblem starts
    // transparent.
    if (restartPulse)
    {
        startTimeMs = clock();
        restartPulse = false;
    }
    g.setColour (
        juce::Colour (0xffadff2f).withAlpha (alphaAt (std::max<juce::int64> (0, clock() - startTimeMs))));
    g.fillPath (emblem);
}
