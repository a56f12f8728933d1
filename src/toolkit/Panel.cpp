/*
 * A floating panel shown either inside a target component or on the desktop, centred in a given
 * area, the target, the hosting peer's screen bounds or the display under the mouse. show also
 * starts watching a parent component: when that parent stops showing the panel posts its own
 * deletion, and when the parent is deleted the panel deletes itself at once. Closing goes through
 * close, which ends the modal state or calls modalEnded directly; modalEnded reports the result to
 * onResult and, unless keepAfterDismiss is set, posts the deletion. The closing flag makes the
 * deletion happen once and stops drags during teardown.
 */
#include "toolkit/Panel.h"

#include "toolkit/BasePeer.h"
#include "toolkit/vntLookAndFeel.h"

namespace vantor
{
Panel::Panel (juce::Rectangle<int> bounds, juce::Component* targetComponent)
    : target (targetComponent), requestedBounds (bounds)
{
    setName ("Panel");
    setBounds (bounds);
    setOpaque (false);
    shadow.setOwner (this);
    // The borrowed look is cleared again in the destructor, as recorded by lookTakenOver.
    if (targetComponent != nullptr)
    {
        setLookAndFeel (&targetComponent->getLookAndFeel());
        lookTakenOver = true;
    }
}

Panel::~Panel()
{
    stopWatchingParent();
    closing = 1;
    if (lookTakenOver)
        setLookAndFeel (nullptr);
}

juce::Component* Panel::getDefaultParent()
{
    return findHostingBasePeer (nullptr);
}

void Panel::show (juce::Rectangle<int> area)
{
    auto* parent = getDefaultParent();
    // The requested size wins when positive; with an area of (0, 0, 800, 600) and a 300 by 200
    // size the panel lands at (250, 200, 300, 200).
    const int w = requestedBounds.getWidth() > 0 ? requestedBounds.getWidth() : getWidth();
    const int h = requestedBounds.getHeight() > 0 ? requestedBounds.getHeight() : getHeight();
    auto centreIn = [&] (juce::Rectangle<int> r, int width, int height)
    {
        return juce::Rectangle<int> (r.getX() + r.getWidth() / 2 - width / 2,
                                     r.getY() + r.getHeight() / 2 - height / 2, width, height);
    };
    auto* t = target.get();
    if (!area.isEmpty())
        setBounds (centreIn (area, w, h));
    else if (t != nullptr)
        setBounds (centreIn (t->getLocalBounds(), w, h));
    else if (parent != nullptr)
        setBounds (centreIn (parent->getScreenBounds(), getWidth(), getHeight()));
    else
    {
        const auto* display =
            juce::Desktop::getInstance().getDisplays().getDisplayForPoint (juce::Desktop::getMousePosition());
        if (display != nullptr)
            setBounds (centreIn (display->userArea, getWidth(), getHeight()));
    }
    resized();

    if (t != nullptr)
    {
        t->addAndMakeVisible (this);
        setAlwaysOnTop (true);
    }
    else
        addToDesktop (0);

    // Without a hosting peer, the first desktop component, and otherwise the target, is the parent
    // that is watched.
    if (parent == nullptr && juce::Desktop::getInstance().getNumComponents() > 0)
        parent = juce::Desktop::getInstance().getComponent (0);
    if (t != nullptr && parent == nullptr)
        parent = t;
    parentComponent = parent;
    if (parent != nullptr && parent != this)
        parent->addComponentListener (this);

    if (modal)
    {
        setVisible (true);
        // The panel is deleted by modalEnded (not by the framework) so the result is reported first.
        enterModalState (true,
                         juce::ModalCallbackFunction::create (
                             [weak = juce::Component::SafePointer<Panel> (this)] (int value)
                             {
                                 if (auto* panel = weak.getComponent())
                                     panel->modalEnded (value);
                             }),
                         false);
        toFront (true);
    }
    else
    {
        toFront (true);
        setVisible (true);
    }
    // Outside a standalone application the panel is kept above other windows.
    if (!juce::JUCEApplicationBase::isStandaloneApp())
        setAlwaysOnTop (true);
}

void Panel::showOnMessageThread()
{
    // From another thread, the caller blocks until show has run on the message thread.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        show();
    else
    {
        juce::WaitableEvent done;
        juce::MessageManager::callAsync (
            [this, &done]
            {
                show();
                done.signal();
            });
        done.wait();
    }
}

void Panel::close (int value)
{
    result = value;
    // Both paths end in modalEnded: the modal callback created in show calls it when the modal
    // state exits.
    if (isCurrentlyModal (false))
        exitModalState (value);
    else
        modalEnded (value);
}

void Panel::modalEnded (int value)
{
    result = value;
    if (onResult)
        onResult (value);
    if (!keepAfterDismiss)
        closeAndDelete();
}

void Panel::stopWatchingParent()
{
    if (auto* p = parentComponent.get())
        p->removeComponentListener (this);
    parentComponent = nullptr;
}

void Panel::closeAndDelete()
{
    // The exchange lets only the first caller post the deletion.
    if (closing.exchange (1) != 0)
        return;
    stopWatchingParent();
    // Posted: the panel may be inside one of its own handlers.
    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<Panel> (this)]
                                     { delete weak.getComponent(); });
}

void Panel::mouseDown (const juce::MouseEvent& e)
{
    dragStart = e.getPosition();
}

void Panel::mouseDrag (const juce::MouseEvent& e)
{
    if (closing != 0)
        return;
    auto* p = getParentComponent();
    if (p == nullptr)
    {
        setTopLeftPosition (e.getScreenPosition() - dragStart);
        return;
    }
    const auto pos = p->getLocalPoint (nullptr, e.getScreenPosition()) - dragStart;
    // The panel stays inside its parent: for an 800 px parent and a 300 px panel, x is kept
    // between 0 and 500; a panel larger than its parent is shrunk to the parent's size.
    const int x = juce::jlimit (0, std::max (p->getWidth() - getWidth(), 0), pos.x);
    const int y = juce::jlimit (0, std::max (p->getHeight() - getHeight(), 0), pos.y);
    setBounds (x, y, std::min (getWidth(), p->getWidth()), std::min (getHeight(), p->getHeight()));
}

void Panel::mouseDoubleClick (const juce::MouseEvent&)
{
    if (closeOnDoubleClick)
        close (0);
}

bool Panel::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && modal)
        close (0);
    // Every key is consumed, so none reaches components behind the panel.
    return true;
}

void Panel::broughtToFront()
{
    if (closing == 0)
        resized();
}

void Panel::inputAttemptWhenModal()
{
    // An outside click reports 0 straight to onResult and deletes the panel even when
    // keepAfterDismiss is set, since modalEnded is not called.
    if (dismissOnOutsideClick)
    {
        result = 0;
        if (onResult)
            onResult (0);
        closeAndDelete();
    }
    else if (juce::Component::getCurrentlyModalComponent() == this)
        toFront (true);
}

void Panel::componentVisibilityChanged (juce::Component& c)
{
    if (!c.isShowing())
        closeAndDelete();
}

void Panel::componentBeingDeleted (juce::Component&)
{
    // Nothing is done when the panel's own deletion is already under way.
    if (closing != 0)
        return;
    stopWatchingParent();
    // The parent is going now: so is the panel, at once, before it can outlive its target.
    closing = 1;
    delete this;
}

void Panel::paint (juce::Graphics& g)
{
    vntLookAndFeel::fillPanelBackground (g, getWidth(), getHeight());
    vntLookAndFeel::drawPanelShadow (g, getWidth(), getHeight());
}
} // namespace vantor
