#pragma once

// Key events sent to a native X11 window, for display tests of code that reads the keyboard
// state the windowing system keeps (a button's shortcut is taken from that state, not from the
// key event). Free of JUCE: X11's names clash with JUCE's.
namespace testgui
{
// Sends a key press or release of the X key symbol to the window, as a client of the display in
// DISPLAY. The window's owner handles it as a real key, whichever window has the focus. False
// when no display could be opened or the key has no key code.
bool sendNativeKey (unsigned long window, unsigned long keySymbol, bool press);

// The X key symbol of Escape.
constexpr unsigned long escapeKeySymbol = 0xff1b;
} // namespace testgui
