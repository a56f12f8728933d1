#include "NativeKeys.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace testgui
{
namespace
{
// The library is opened at run time, as the windowing code does: tests that never send a key
// need no display library.
struct Xlib
{
    Xlib()
    {
        library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (library, "XOpenDisplay"));
        keysymToKeycode = reinterpret_cast<decltype (keysymToKeycode)> (dlsym (library, "XKeysymToKeycode"));
        sendEvent = reinterpret_cast<decltype (sendEvent)> (dlsym (library, "XSendEvent"));
        sync = reinterpret_cast<decltype (sync)> (dlsym (library, "XSync"));
        if (openDisplay != nullptr)
            display = openDisplay (nullptr);
    }

    bool usable() const
    {
        return display != nullptr && keysymToKeycode != nullptr && sendEvent != nullptr && sync != nullptr;
    }

    void* library = nullptr;
    Display* (*openDisplay) (const char*) = nullptr;
    KeyCode (*keysymToKeycode) (Display*, KeySym) = nullptr;
    Status (*sendEvent) (Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    // Kept open for the program's life: the server drops events of a closed connection's queue.
    Display* display = nullptr;
};
} // namespace

bool sendNativeKey (unsigned long window, unsigned long keySymbol, bool press)
{
    static Xlib x;
    if (!x.usable())
        return false;
    const auto code = x.keysymToKeycode (x.display, keySymbol);
    if (code == 0)
        return false;

    XEvent event{};
    auto& key = event.xkey;
    key.type = press ? KeyPress : KeyRelease;
    key.display = x.display;
    key.window = window;
    key.root = DefaultRootWindow (x.display);
    key.subwindow = None;
    key.time = CurrentTime;
    key.x = key.y = 1;
    key.x_root = key.y_root = 1;
    key.state = 0;
    key.keycode = code;
    key.same_screen = True;
    const auto sent = x.sendEvent (x.display, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
    x.sync (x.display, False);
    return sent != 0;
}
} // namespace testgui
