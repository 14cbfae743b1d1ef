// The tests' virtual display runs no window manager, so nothing has registered the
// window-manager atoms on it. Both JUCE copies in this process (the host's and the
// plug-in's) look those atoms up without creating them and use them unchecked when a window
// goes on the desktop; the X server answers with a BadAtom error, which ends the process.
// This registers them before the first test, on a connection kept open for the whole run
// (with no client left, the X server resets and forgets its atoms).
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

class WindowManagerAtoms final : public testing::Environment
{
public:
    void SetUp() override
    {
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

[[maybe_unused]] const auto* const registered = testing::AddGlobalTestEnvironment (new WindowManagerAtoms);
} // namespace
