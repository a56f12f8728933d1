/*
 * Adds window resize handles and size limits to one editor component. The editor is watched
 * through ComponentListener callbacks. When its parent hierarchy changes and it is showing, the
 * right-edge, bottom-edge and corner resizers are rebuilt, and the editor is grown to at least the
 * layout minimum. One ComponentBoundsConstrainer is then installed on the plugin editor and on the
 * window peer, so dragging inside the window and resizing the host frame obey the same limits.
 * Resizes re-lay the strips, and deleting the editor clears the pointer so later callbacks and the
 * destructor skip it.
 */
#include "editor/ResizersAndConstrainer.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace UI
{
namespace
{
// Strip thickness. computeStripBounds clamps it to the editor's size, so a window narrower than
// this gets a strip as wide as the window.
constexpr int stripSize = 14;
}

ResizersAndConstrainer::ResizersAndConstrainer (juce::Component& editorToWatch, MinimumSize minimum)
    : editor (&editorToWatch), minimumSize (std::move (minimum))
{
    // The constructor makes no resizers; they first appear on the next parent-hierarchy change.
    editor->addComponentListener (this);
}

ResizersAndConstrainer::~ResizersAndConstrainer()
{
    // The editor is null once componentBeingDeleted has run, and then there is nothing to detach.
    if (editor != nullptr)
    {
        // The constrainer is cleared only while it is still this one, so a constrainer installed
        // by other code stays; otherwise editor and peer would keep a pointer to this member after
        // it dies.
        if (auto* pluginEditor = dynamic_cast<juce::AudioProcessorEditor*> (editor))
            if (pluginEditor->getConstrainer() == &constrainer)
                pluginEditor->setConstrainer (nullptr);
        if (auto* peer = editor->getPeer())
            if (peer->getConstrainer() == &constrainer)
                peer->setConstrainer (nullptr);
        editor->removeComponentListener (this);
    }
    // Deleting each resizer also takes it out of the editor's children, as a JUCE component leaves
    // its parent when deleted.
    deleteResizers();
}

void ResizersAndConstrainer::deleteResizers()
{
    rightEdge.reset();
    bottomEdge.reset();
    corner.reset();
}

bool ResizersAndConstrainer::editorIsShowing() const
{
    if (editor == nullptr || !editor->isVisible())
        return false;
    // An embedded editor counts as showing when its parent does.
    if (auto* parent = editor->getParentComponent())
        return parent->isShowing();
    // A top-level editor counts as showing when its window is not minimised; without a peer it
    // does not.
    if (editor->isOnDesktop())
        if (auto* peer = editor->getPeer())
            return !peer->isMinimised();
    return false;
}

juce::Rectangle<int> ResizersAndConstrainer::computeInitialSize (juce::Rectangle<int> current,
                                                                   juce::Rectangle<int> minimum)
{
    // Example: current 0x0, minimum 400x300 gives 400x300; current 500x200 gives 500x300; a
    // minimum of 0x300 leaves the current size. withSize keeps the position.
    const auto w = minimum.getWidth(), h = minimum.getHeight();
    if (current.getWidth() < 1 || current.getHeight() < 1)
        return current.withSize (w, h);
    if (w < 1 || h < 1)
        return current;
    return current.withSize (std::max (w, current.getWidth()), std::max (h, current.getHeight()));
}

ResizersAndConstrainer::StripBounds ResizersAndConstrainer::computeStripBounds (int width, int height)
{
    // Example at 600x400: right {586,0,14,400}, bottom {0,386,600,14}, corner {586,386,14,14}. The
    // corner overlaps both edges and is added after them, so it lies in front.
    const auto e = std::min (stripSize, width), f = std::min (stripSize, height);
    return {{width - e, 0, e, height}, {0, height - f, width, f}, {width - e, height - f, e, f}};
}

void ResizersAndConstrainer::componentParentHierarchyChanged (juce::Component& component)
{
    if (&component != editor)
        return;

    // Rebuilding on every hierarchy change drops resizers made for a previous window; while hidden
    // the editor stays without any.
    deleteResizers();
    if (!editorIsShowing())
        return;

    // Each resizer drags the editor itself and checks its bounds against the shared constrainer.
    rightEdge = std::make_unique<juce::ResizableEdgeComponent> (editor, &constrainer,
                                                                juce::ResizableEdgeComponent::rightEdge);
    bottomEdge = std::make_unique<juce::ResizableEdgeComponent> (editor, &constrainer,
                                                                 juce::ResizableEdgeComponent::bottomEdge);
    corner = std::make_unique<juce::ResizableCornerComponent> (editor, &constrainer);
    rightEdge->setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    bottomEdge->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    for (juce::Component* c : {(juce::Component*)rightEdge.get(), (juce::Component*)bottomEdge.get(),
                               (juce::Component*)corner.get()})
    {
        // Always-on-top keeps the strips above editor children added later.
        c->setAlwaysOnTop (true);
        editor->addAndMakeVisible (c);
    }

    // An empty callback yields a 0x0 minimum, which keeps the current size unless that is empty.
    const auto minimum = minimumSize ? minimumSize() : juce::Rectangle<int>();
    // setBounds only triggers componentMovedOrResized when the size changes, so the strips are
    // laid out explicitly as well.
    editor->setBounds (computeInitialSize (editor->getBounds(), minimum));
    layoutResizers();

    // Hosts resize through the framework and the native frame; both obey the same limits.
    if (auto* pluginEditor = dynamic_cast<juce::AudioProcessorEditor*> (editor))
    {
        // The second argument is false because the corner resizer made here replaces the
        // framework's own.
        pluginEditor->setResizable (true, false);
        pluginEditor->setConstrainer (&constrainer);
    }
    // The native window belongs to the top-level component, so an embedded editor uses that
    // component's peer.
    auto* windowOwner = editor->isOnDesktop() ? editor : editor->getTopLevelComponent();
    if (auto* peer = windowOwner != nullptr ? windowOwner->getPeer() : nullptr)
        peer->setConstrainer (&constrainer);

    // Limits are set after the constrainer is installed, so host and frame see them at once.
    updateLimits();
}

void ResizersAndConstrainer::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Moves leave the strips' positions, which are relative to the editor, unchanged.
    if (&component == editor && wasResized)
        layoutResizers();
}

void ResizersAndConstrainer::componentBeingDeleted (juce::Component& component)
{
    if (&component == editor)
    {
        editor->removeComponentListener (this);
        // Cleared so the destructor and layoutResizers never touch the deleted component.
        editor = nullptr;
    }
}

void ResizersAndConstrainer::layoutResizers()
{
    // Does nothing before the first showing, after the editor's deletion, or while resizers are
    // absent.
    if (editor == nullptr || !hasResizers())
        return;
    const auto strips = computeStripBounds (editor->getWidth(), editor->getHeight());
    rightEdge->setBounds (strips.right);
    bottomEdge->setBounds (strips.bottom);
    corner->setBounds (strips.corner);
}

void ResizersAndConstrainer::updateLimits()
{
    const auto minimum = minimumSize ? minimumSize() : juce::Rectangle<int>();
    const auto w = minimum.getWidth(), h = minimum.getHeight();
    // An unknown minimum leaves the previous limits in place.
    if (w <= 0 || h <= 0)
        return;
    constrainer.setMinimumSize (w, h);
    // The maximum is raised to the minimum so the range never inverts; for example, minimum 800
    // with maximum 600 sets the maximum to 800.
    if (constrainer.getMaximumWidth() < w)
        constrainer.setMaximumWidth (w);
    if (constrainer.getMaximumHeight() < h)
        constrainer.setMaximumHeight (h);
}
} // namespace UI
