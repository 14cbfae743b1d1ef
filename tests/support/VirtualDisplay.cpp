// The tests' virtual display runs no window manager, so nothing has registered the
// window-manager atoms on it. JUCE (each copy of it in the process: in the hosted tests the
// host's and the plug-in's) looks those atoms up without creating them and uses them
// unchecked when a window goes on the desktop; the X server answers with a BadAtom error,
// which ends the process.
// This registers them before the first test, on a connection kept open for the whole run
// (with no client left, the X server resets and forgets its atoms).
//
// It also stands in for the host's X error handler. JUCE installs one of its own only in a
// standalone application; inside a host it leaves that to the host, and with none Xlib's
// default ends the process at the first error. Tests running side by side share the display,
// so a window of another test program can go between two requests that name it (JUCE asks
// whether the window holding the input focus is one of its own): the X server answers
// BadWindow, which a host, like JUCE's standalone application, ignores.
//
// No JUCE in this file: Xlib's macros clash with JUCE's names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
// Every atom JUCE only looks up, never creates.
constexpr const char* windowManagerAtoms[] {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
    "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
    "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "KWM_WIN_DECORATION", "_WIN_HINTS",
};

int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}

class VirtualDisplay final : public testing::Environment
{
public:
    void SetUp() override
    {
        XSetErrorHandler (ignoreError);

        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return; // no display at all: the tests that need one fail on their own

        for (const auto* name : windowManagerAtoms)
            XInternAtom (display, name, False);

        XSync (display, False);
    }

    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay (display);

        display = nullptr;
    }

private:
    Display* display = nullptr;
};

[[maybe_unused]] const auto* const registered = testing::AddGlobalTestEnvironment (new VirtualDisplay);
} // namespace
