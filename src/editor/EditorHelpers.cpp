/*
 * Helpers for editor components whose helper objects live and die with a component.
 * vantor::ComponentOwnedObjectDeleteHelper hands a listener or text setter to the component it
 * serves, so each one is destroyed with that component. The helpers cover a hover listener, a
 * hover-repainting combo box, command-bound toggle buttons placed in a layout section, and layer
 * visibility tied to a state-tree property.
 */
#include "editor/EditorHelpers.h"

#include "toolkit/ButtonTextOnStateChangeSetter.h"
#include "toolkit/ComponentOwnedObjectDeleteHelper.h"

namespace ScopedComponentMouseEnterExitListener
{
ML* create (juce::Component& component, Callback callback)
{
    // The returned pointer stays valid only while the component lives, because ownership passes to
    // the component below.
    auto listener = std::make_unique<ML> (std::move (callback));
    auto* result = listener.get();
    component.addMouseListener (result, true);
    vantor::ComponentOwnedObjectDeleteHelper<ML>::create (component, std::move (listener), false);
    return result;
}
} // namespace ScopedComponentMouseEnterExitListener

std::unique_ptr<juce::ComboBox> createHoverRepaintingComboBox()
{
    auto box = std::make_unique<juce::ComboBox> (juce::String());
    // The callback holds a SafePointer, so it does nothing once the box is gone.
    juce::Component::SafePointer<juce::ComboBox> weak (box.get());
    ScopedComponentMouseEnterExitListener::create (*box,
                                                   [weak] (const juce::MouseEvent&)
                                                   {
                                                       if (weak != nullptr)
                                                           weak->repaint();
                                                   });
    return box;
}

Events::EventHook* createComponentEventHook (juce::Component& component)
{
    return Events::createHookFor (component);
}

juce::TextButton* createCommandToggleButton (juce::ApplicationCommandManager& commands,
                                             vantor::Layout::Section& root, const juce::String& path,
                                             const juce::String& text, const juce::String& tooltip,
                                             const juce::String& layerName, juce::CommandID commandId,
                                             const LayerButtonRegistration& registerLayerButton)
{
    auto* section = root.findSection (path);
    if (section == nullptr)
        return nullptr;

    auto button = std::make_unique<juce::TextButton> (text);
    // Passing false keeps the command manager from generating a tooltip that would replace the one
    // set next.
    button->setCommandToTrigger (&commands, commandId, false);
    button->setTooltip (tooltip);
    // A layer button is registered only when a registration function was given.
    if (layerName != "NONE" && registerLayerButton)
        registerLayerButton (*button, layerName);

    vantor::ComponentOwnedObjectDeleteHelper<ButtonTextOnStateChangeSetter>::create (
        *button, std::make_unique<ButtonTextOnStateChangeSetter> (*button, text, text, &commands), false);

    auto* result = button.get();
    // The section takes ownership; the returned pointer refers to the button it now holds.
    section->addComponent (button.release(), true)->setWidth (20);
    return result;
}

void bindLayerVisibility (LayeredTimeLineView& view, LayeredTimeLineView::LayerBaseView& layer,
                          const ValueTreeProperty& place)
{
    // The view is held through a SafePointer, so a change arriving after the view is deleted is
    // ignored.
    juce::Component::SafePointer<LayeredTimeLineView> weakView (&view);
    // The name is copied as a string, so the callback finds the layer by name without keeping a
    // reference to the layer.
    const auto layerName = layer.getName().toString();
    auto listener = std::make_unique<ValueTreePropertyListener> (
        place,
        [weakView, layerName] (const ValueTreeProperty&, const juce::var& value)
        {
            if (weakView != nullptr)
                weakView->setLayerVisible (layerName, static_cast<bool> (value));
        });
    vantor::ComponentOwnedObjectDeleteHelper<ValueTreePropertyListener>::create (layer, std::move (listener),
                                                                                 false);
}
