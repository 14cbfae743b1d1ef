#pragma once

#include <juce_events/juce_events.h>

// JUCE's own per-message dispatch (Linux run loop). Declared here because the public
// dispatch loops need JUCE_MODAL_LOOPS_PERMITTED, which the plug-in build switches off.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testsupport
{
// Delivers every message already waiting on the message thread's queue (asynchronous
// button clicks, combo-box change notifications, async updaters), then returns.
inline void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace testsupport
