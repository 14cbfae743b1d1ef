#pragma once

#include <juce_events/juce_events.h>

#include <functional>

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

// Runs the message thread (timers, queued messages, the display's events) for `milliseconds`
// of real time, or until done() holds; 0 delivers only what is already queued.
inline void runMessageThreadFor (int milliseconds, const std::function<bool()>& done = {})
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    for (;;)
    {
        dispatchPendingMessages();

        if ((done && done()) || juce::Time::getMillisecondCounterHiRes() >= end)
            return;

        juce::Thread::sleep (1);
    }
}
} // namespace testsupport
