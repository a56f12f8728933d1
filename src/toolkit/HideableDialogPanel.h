#pragma once

#include "toolkit/CallbackEntry.h"
#include "toolkit/InternalDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

// A panel with a header (a title and a close button, or an icon) above its content. Closing runs
// the hide callbacks; whoever shows the panel decides there what closing means.
struct HideableDialogPanel : juce::Component
{
    struct Header
    {
        std::string title;
        std::unique_ptr<juce::DrawableButton> icon;
        bool closable = true;
    };

    HideableDialogPanel (std::unique_ptr<Header> header, std::unique_ptr<juce::Component> content);
    HideableDialogPanel (std::string title, std::unique_ptr<juce::Component> content);

    // A panel with the warning icon whose buttons close it (asynchronously) after their action.
    static std::unique_ptr<HideableDialogPanel> createWarning (DialogContent content);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Runs the hide callbacks that are still alive, in order.
    void notifyClose();

    std::vector<CallbackEntry<void()>> hideCallbacks;
    std::unique_ptr<Header> header;
    juce::Label titleLabel;
    juce::DrawableButton closeButton{"Close", juce::DrawableButton::ImageOnButtonBackground};
    std::unique_ptr<juce::Component> content;
};
