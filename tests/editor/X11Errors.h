#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>
#endif

namespace morvane_test
{
// Dialogs are top-level windows, so they open an X window even as children of an editor that is on no
// screen. A bare virtual display has no window manager, so some of the window-manager atoms JUCE sets
// are missing, and Xlib's default handler ends the program on the resulting BadAtom. JUCE installs a
// handler that ignores such errors only for its own applications; a host does the same for its plug-ins.
// This stands in for the host's handler, reaching Xlib the way JUCE does, through the loaded library.
inline void tolerateX11Errors()
{
#if JUCE_LINUX || JUCE_BSD
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    static const bool installed = []
    {
        auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
        if (library == nullptr)
            return false;
        auto* setHandler = reinterpret_cast<SetHandler> (dlsym (library, "XSetErrorHandler"));
        if (setHandler == nullptr)
            return false;
        setHandler ([] (void*, void*) { return 0; });
        return true;
    }();
    (void) installed;
#endif
    // Windows and macOS have no X server and nothing of the kind to stand in for.
}

// Without a reachable X display JUCE cannot create a top-level window at all (it crashes trying), so tests
// that open dialogs skip themselves there; the test scripts run them on a virtual display.
inline bool canOpenWindows()
{
    tolerateX11Errors();
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace morvane_test
