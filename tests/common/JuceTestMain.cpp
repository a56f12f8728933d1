#include "common/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <dlfcn.h>

namespace
{
// A bare virtual display (xvfb-run, no window manager) lacks the window-manager atoms that the
// framework looks up without creating and then uses unchecked when it makes a window, which ends
// the process with an X error. Creating them first, on a connection of our own, avoids that; the
// connection stays open until the framework has shut down, because a server whose last client
// leaves resets itself and forgets its atoms.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;
        library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        using OpenDisplay = void* (*)(const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto open = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
        auto intern = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
        if (open == nullptr || intern == nullptr || (display = open (nullptr)) == nullptr)
            return;
        for (auto* name :
             {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
            intern (display, name, 0);
    }

    ~WindowManagerAtoms()
    {
        using CloseDisplay = int (*) (void*);
        if (display != nullptr)
            if (auto close = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay")))
                close (display);
    }

private:
    void* library = nullptr; // stays loaded, as the framework's own copy does
    void* display = nullptr;
};
} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The framework keeps its X display connection until the process ends; what the X libraries
// allocated for it is not ours to report.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\nleak:libxcb.so\n";
}
#endif

// GoogleTest main for tests that use JUCE: keeps the message manager alive for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const WindowManagerAtoms atoms;

    // Made before the framework starts, so nothing of it ever reads the real home.
    const testsupport::TemporaryHome home ("kestra-test-home");

    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return RUN_ALL_TESTS();
}
