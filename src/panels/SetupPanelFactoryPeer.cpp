/*
 * Gives each SetupPanelFactory builder an overload that takes the editor window. Each overload
 * turns the window into a SetupPanelContext with getContext and forwards to the matching context
 * overload. The context always carries the window's processor, UI tree, overlay placer and colour
 * theme manager, with no device manager and the window itself as peer.
 */
#include "panels/SetupPanelFactory.h"

#include "editor/Peer.h"
#include "toolkit/OnePageSectionComponent.h"
#include "toolkit/Section.h"

// The editor's own overloads: everything a page reaches, it reaches through the window.
SetupPanelContext SetupPanelFactory::getContext (Peer& editor)
{
    // The plug-in's window holds no audio device manager, so the device rows stay away.
    return {editor.getPluginProcessor(),
            editor.getUiTree(),
            &editor.getOverlayPlacer(),
            &editor.getColorThemeManager(),
            nullptr,
            &editor};
}

std::unique_ptr<juce::Component> SetupPanelFactory::makePanel (Peer& editor)
{
    // The new panel is returned as a plain Component for the window's panel maker.
    return create (editor);
}

std::unique_ptr<OnePageSectionComponent> SetupPanelFactory::create (Peer& editor)
{
    // A fresh context is built on each call, so the panel gets the window's current tree and
    // managers.
    return create (getContext (editor));
}

void SetupPanelFactory::fill (OnePageSectionComponent& panel, Peer& editor)
{
    // The rebuilt pages receive the same context fields as a newly created panel.
    fill (panel, getContext (editor));
}

std::unique_ptr<vantor::Layout::Section>
SetupPanelFactory::createAudioPageContent (OnePageSectionComponent& panel, Peer& editor)
{
    return createAudioPageContent (panel, getContext (editor));
}

std::unique_ptr<vantor::Layout::Section>
SetupPanelFactory::createLookPageContent (OnePageSectionComponent& panel, Peer& editor)
{
    return createLookPageContent (panel, getContext (editor));
}

std::unique_ptr<vantor::Layout::Section>
SetupPanelFactory::createHistoryPageContent (OnePageSectionComponent& panel, Peer& editor)
{
    return createHistoryPageContent (panel, getContext (editor));
}
