#pragma once

#include <atomic>

namespace testsupport
{
// JUCE assertions fail the running test, except while one of these is alive (for input
// that is meant to be hostile, where JUCE itself asserts before rejecting it).
struct ScopedAllowAssertions
{
    ScopedAllowAssertions();
    ~ScopedAllowAssertions();
};

bool assertionsAllowed();
} // namespace testsupport
