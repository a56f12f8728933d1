/*
 * Drives real window events through an editor on the desktop to check that modal overlays from
 * OverlayPlacer capture mouse clicks but leave keys to shortcuts. The local Editor counts the
 * clicks and keys that reach it. It owns a LayoutRoot whose content holds a MainPanel section for
 * the placer. The escape test sends native key presses to the peer's window handle, then pumps the
 * message loop until the panel is deleted.
 */
#include "common/MessagePump.h"
#include "common/NativeKeys.h"
#include "common/SyntheticEvents.h"
#include "toolkit/HideableDialogPanel.h"
#include "toolkit/LayoutRoot.h"
#include "toolkit/OverlayPlacer.h"

#include <gtest/gtest.h>

namespace
{
struct Editor : juce::Component
{
    Editor()
    {
        // Padding of 100 on every side around a 300 by 200 section.
        root.getContentRoot()->setPadding (juce::BorderSize<int> (100));
        root.getContentRoot()->addSection ("MainPanel")->setSize (300, 200);
        setBounds (100, 100, 600, 400);
        // Being on the desktop gives the editor a peer; the native key test needs that peer's
        // window handle.
        addToDesktop (0);
        setVisible (true);
    }
    ~Editor() override { removeFromDesktop(); }
    void mouseUp (const juce::MouseEvent&) override { ++clicks; }
    bool keyPressed (const juce::KeyPress&) override
    {
        ++keys;
        return true;
    }
    int clicks = 0, keys = 0;
    vantor::Layout::LayoutRoot root{*this};
};
} // namespace

TEST (OverlayPlacer, ModalOverlaySwallowsClicksButLetsKeysThrough)
{
    Editor editor;
    vantor::OverlayPlacer placer (editor, &editor.root);
    ASSERT_TRUE (placer.addDialog (std::make_unique<HideableDialogPanel> ("Setup", nullptr), true));
    auto* container = placer.getOverlays().back()->container.get();
    EXPECT_EQ (editor.getComponentAt (5, 5), container); // the container takes the click, not the editor
    // Returning false lets the key pass on instead of the modal container consuming it.
    EXPECT_FALSE (container->keyPressed (juce::KeyPress ('r')));
    testgui::click (*container, {5.0f, 5.0f});
    EXPECT_EQ (editor.clicks, 0);
    // The click neither reaches the editor nor starts dismissing the dialog.
    EXPECT_FALSE (container->isDismissing());
}

TEST (HideableDialogPanel, EscapeFromTheKeyboardPressesItsShortcutButton)
{
    // A real key through the window: a button takes its shortcut from the keyboard state the
    // windowing system keeps, which an event handed to a component does not change.
    struct Case
    {
        const char* name;
        bool warning;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"close button", false, {"closed, panel alive"}},
        {"warning's escape button", true, {"cancel", "closed, panel alive"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Editor editor;
        vantor::OverlayPlacer placer (editor, &editor.root);
        std::vector<std::string> events;
        auto panel = c.warning ? HideableDialogPanel::createWarning (
                                     {"Attention", "Discard the changes?",
                                      {DialogButton ("Discard", [&] { events.push_back ("discard"); }),
                                       DialogButton ("Cancel", [&] { events.push_back ("cancel"); }, true)}})
                               : std::make_unique<HideableDialogPanel> ("Setup", nullptr);
        juce::Component::SafePointer<HideableDialogPanel> alive (panel.get());
        // Records whether the panel still existed when the close callback ran, which shows the
        // callback fires before the panel is deleted.
        const auto onClose = [&] { events.push_back (alive != nullptr ? "closed, panel alive" : "closed"); };
        ASSERT_TRUE (placer.addDialog (std::move (panel), true, onClose));
        ASSERT_TRUE (testgui::pumpUntil ([&] { return editor.getPeer() != nullptr && editor.isShowing(); }));
        // The peer's native handle goes through pointer_sized_int to become the unsigned long
        // window id that sendNativeKey takes.
        const auto window = (unsigned long)(juce::pointer_sized_int)editor.getPeer()->getNativeHandle();
        ASSERT_TRUE (testgui::sendNativeKey (window, testgui::escapeKeySymbol, true));
        ASSERT_TRUE (testgui::sendNativeKey (window, testgui::escapeKeySymbol, false));
        // The panel is deleted later through the message loop, so the test pumps until the weak
        // pointer clears.
        ASSERT_TRUE (testgui::pumpUntil ([&] { return alive == nullptr; }));
        EXPECT_EQ (events, c.expected);
        EXPECT_EQ (editor.keys, 0); // the shortcut took the key
    }
}
