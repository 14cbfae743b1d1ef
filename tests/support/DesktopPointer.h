#pragma once

// The editor in a window of its own on the display, worked by a mouse whose events reach the
// window's peer as the windowing system hands them over: the peer routes each one to the
// control under the pointer, which reacts as it does for a person. Between events the message
// thread runs in real time, so JUCE's timers (apvts's write-back among them) fire when they
// are due, neither sooner nor later.
#include <gtest/gtest.h>

#include "editor/PluginEditor.h"
#include "support/MessagePump.h"

#include <algorithm>

namespace testsupport
{
class DesktopPointer
{
public:
    // Puts the editor on the display; it comes off again when this goes.
    explicit DesktopPointer (juce::Component& windowContent) : window (windowContent)
    {
        // The display's own pointer goes to its far corner, out of the window: the display
        // tells a window the pointer entered or left it whenever another window (of any test
        // program sharing the display) appears or goes over the pointer, and such an event,
        // with no button held, would end a press of this pointer half-way.
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        const auto corner = screen.getBottomRight() - juce::Point<int> (1, 1);
        juce::Desktop::setMousePosition (corner);

        window.setTopLeftPosition (0, 0);
        window.addToDesktop (0);
        window.setVisible (true);
        dispatchPendingMessages();

        if (window.getScreenBounds().contains (corner))
            ADD_FAILURE() << "the display is too small to keep its pointer out of the window";
    }

    ~DesktopPointer()
    {
        // Any button still held goes up, where the pointer is.
        if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            send (lastPosition, 0);

        window.removeFromDesktop();
    }

    DesktopPointer (const DesktopPointer&) = delete;
    DesktopPointer& operator= (const DesktopPointer&) = delete;

    // The centre of a control, in the window's coordinates.
    juce::Point<float> centreOf (juce::Component& control) const
    {
        return window.getLocalPoint (&control, control.getLocalBounds().getCentre()).toFloat();
    }

    // The pointer moves onto the point, is pressed and released there. Buttons act on the release.
    void click (juce::Point<float> at)
    {
        beginGesture();
        clickHere (at);
    }

    void click (juce::Component& control) { click (centreOf (control)); }

    // Two clicks at one point, as quickly as a person double-clicks.
    void doubleClick (juce::Component& control)
    {
        const auto at = centreOf (control);
        beginGesture();
        clickHere (at);
        wait (doubleClickGapMs);
        clickHere (at);
    }

    // A press at `from`, the pointer carried to `to` in a few moves at a hand's pace, and the
    // release there.
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        beginGesture();
        send (from, 0);
        send (from, juce::ModifierKeys::leftButtonModifier);

        for (int step = 1; step <= dragSteps; ++step)
        {
            wait (dragStepGapMs);
            send (from + (to - from) * ((float) step / (float) dragSteps), juce::ModifierKeys::leftButtonModifier);
        }

        send (to, 0);
    }

    // A drag from a control's centre by `offset` (a knob turns up as the pointer goes up).
    void dragFromCentre (juce::Component& control, juce::Point<float> offset)
    {
        const auto from = centreOf (control);
        drag (from, from + offset);
    }

private:
    static constexpr int clickHoldMs = 40;
    static constexpr int doubleClickGapMs = 60;
    static constexpr int dragSteps = 4;
    static constexpr int dragStepGapMs = 16; // a move every display frame

    // The windowing system stamps each event with the time the person made it, however long
    // the program then takes to handle it. A gesture starts now (never before the last one
    // ended) and its events follow one another at the person's pace, the message thread
    // running in between.
    void beginGesture() { eventTime = std::max (eventTime, juce::Time::currentTimeMillis()); }

    void wait (int milliseconds)
    {
        runMessageThreadFor (milliseconds);
        eventTime += milliseconds;
    }

    // The release follows the press as the person makes it, but reaches the program with it,
    // as it does when the program was busy in between. A button judges its release by where
    // the display's own pointer is whenever it gains the keyboard focus, and the focus moves
    // between the test programs sharing the display at their every click.
    void clickHere (juce::Point<float> at)
    {
        send (at, 0);
        send (at, juce::ModifierKeys::leftButtonModifier);
        eventTime += clickHoldMs;
        send (at, 0);
    }

    // As the display's event handler does: the held buttons become the current modifiers, and
    // the peer gets the event with its time.
    void send (juce::Point<float> at, int buttons)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr) << "the window is not on the display";

        const auto modifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons);
        juce::ModifierKeys::currentModifiers = modifiers;
        lastPosition = at;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, modifiers,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                eventTime);
    }

    juce::Component& window;
    juce::Point<float> lastPosition;
    juce::int64 eventTime = 0;
};
} // namespace testsupport
