#pragma once

#include "engine/ValueTreePropertyListener.h"
#include "history/LayeredTimeLineView.h"
#include "toolkit/EventHook.h"
#include "toolkit/Section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ScopedComponentMouseEnterExitListener
{
using Callback = std::function<void (const juce::MouseEvent&)>;

// Calls one function on mouse enter and on mouse exit.
struct ML : juce::MouseListener
{
    explicit ML (Callback f) : callback (std::move (f)) {}
    void mouseEnter (const juce::MouseEvent& e) override { call (e); }
    void mouseExit (const juce::MouseEvent& e) override { call (e); }

    Callback callback;

private:
    void call (const juce::MouseEvent& e)
    {
        if (callback)
            callback (e);
    }
};

// Listens to the component and all its children; the listener goes with the component.
ML* create (juce::Component& component, Callback callback);
} // namespace ScopedComponentMouseEnterExitListener

// An empty-named combo box that repaints itself as the mouse enters and leaves it.
std::unique_ptr<juce::ComboBox> createHoverRepaintingComboBox();

// A hook named "<class name>:<component ID>" that goes with the component.
Events::EventHook* createComponentEventHook (juce::Component& component);

// Hands a layer toggle button to whoever highlights the named layer while the mouse is over it.
using LayerButtonRegistration = std::function<void (juce::Button&, const juce::String& layerName)>;

// A 20 px button in a new child of the section at the path that triggers the command and shows
// its text in both states. A layer name other than "NONE" registers the button. Nothing is made
// when the path names no section.
juce::TextButton* createCommandToggleButton (juce::ApplicationCommandManager& commands,
                                             vantor::Layout::Section& root, const juce::String& path,
                                             const juce::String& text, const juce::String& tooltip,
                                             const juce::String& layerName, juce::CommandID commandId,
                                             const LayerButtonRegistration& registerLayerButton);

// Shows or hides the layer in the view whenever the property changes later; the binding itself
// sets nothing. The listener goes with the layer.
void bindLayerVisibility (LayeredTimeLineView& view, LayeredTimeLineView::LayerBaseView& layer,
                          const ValueTreeProperty& place);
