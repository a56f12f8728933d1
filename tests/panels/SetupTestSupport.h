/*
 * Supports the setup-page tests with a window component that owns a real processor, a "UI" value
 * tree and an overlay placer drawing over the window itself. context() hands these to the panel
 * factory, and the lookup helpers find the topmost warning dialog that is not being dismissed,
 * then one of its buttons by text or by the Escape shortcut. componentAt casts a section's
 * component to the wanted type, giving null for a null section or a mismatched type.
 */
#pragma once

#include "panels/SetupPanelFactory.h"

#include "processor/PluginProcessor.h"
#include "toolkit/HideableDialogPanel.h"
#include "toolkit/InternalDialog.h"
#include "toolkit/OverlayPlacer.h"
#include "toolkit/Section.h"

// A stand-in window for the setup pages: a real processor, a "UI" tree and overlays over itself.
struct SetupWindow : juce::Component
{
    // The size gives the overlays an area to be placed in.
    SetupWindow() { setSize (800, 600); }
    // Overlays are removed while the window and its members are still whole, before member
    // destruction begins.
    ~SetupWindow() override { placer.removeAllOverlays(); }

    // Only processor, tree and placer are filled in; the last three fields are left null.
    SetupPanelContext context() { return {processor, uiTree, &placer, nullptr, nullptr, nullptr}; }

    // The warning on top, or null.
    HideableDialogPanel* warning()
    {
        const auto& overlays = placer.getOverlays();
        // Walks the overlays from the back, the most recently added first, skipping containers
        // that are dismissing; the first live one decides, so if it is not a HideableDialogPanel
        // the result is null even when an older overlay is one.
        for (auto it = overlays.rbegin(); it != overlays.rend(); ++it)
            if (auto* c = (*it)->container.get(); c != nullptr && !c->isDismissing())
                return dynamic_cast<HideableDialogPanel*> (c->getContent());
        return nullptr;
    }

    // The warning's button with that text, or null.
    juce::TextButton* warningButton (const juce::String& text)
    {
        auto* panel = warning();
        auto* dialog =
            panel != nullptr ? dynamic_cast<Dialog::InternalDialog*> (panel->content.get()) : nullptr;
        if (dialog == nullptr)
            return nullptr;
        // With duplicate texts the first matching button wins.
        for (auto* b : dialog->buttons)
            if (b->getButtonText() == text)
                return b;
        return nullptr;
    }

    // The warning's button that Escape presses, or null.
    juce::TextButton* escapeButton()
    {
        auto* panel = warning();
        auto* dialog =
            panel != nullptr ? dynamic_cast<Dialog::InternalDialog*> (panel->content.get()) : nullptr;
        if (dialog == nullptr)
            return nullptr;
        // Picks the first button registered for the Escape key press.
        for (auto* b : dialog->buttons)
            if (b->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)))
                return b;
        return nullptr;
    }

    Audio::PluginProcessor processor;
    juce::ValueTree uiTree{"UI"};
    // The placer is declared last, so it is destroyed first, after the destructor body has already
    // removed its overlays.
    vantor::OverlayPlacer placer{*this};
};

template <typename T> T* componentAt (vantor::Layout::Section* section)
{
    return section != nullptr ? dynamic_cast<T*> (section->getComponent()) : nullptr;
}
