#pragma once

#include <atomic>

namespace testsupport
{
// JUCE assertions fail the running test, except while one of these is alive (for input
// that is meant to be hostile, where JUCE itself asserts before rejecting it). In the
// hosted tests this holds for the loaded plug-in's assertions too.
struct ScopedAllowAssertions
{
    ScopedAllowAssertions();
    ~ScopedAllowAssertions();
};

bool assertionsAllowed();

// How JUCE begins the line it logs for an assertion.
inline constexpr char assertionLineStart[] = "JUCE Assertion failure";
} // namespace testsupport
