#pragma once

// The input activity's wall-clock fade, seen from tests that cannot stop the clock. A test
// either holds that fade at 1 for as long as it runs, or reads the activity with the clock
// read before and after, so that its checks hold however slowly or quickly the machine
// gets through the steps in between.
#include <gtest/gtest.h>

#include "support/ProcessorProbe.h"

#include <limits>

namespace testsupport
{
// A last signal that never lies in the past: the clock fade stays at 1 however long the
// test runs, and only the silent-sample count moves the activity.
inline void holdActivityClock (KestrovaleAudioProcessor& processor)
{
    KestrovaleProcessorProbe::lastSignalTimeMs (processor).store (std::numeric_limits<juce::int64>::max());
}

// One reading of getInputActivity, and the wall-clock span in which it was taken: from
// just before the step that led up to it until just after the read.
struct ClockedActivity
{
    float activity = 0.0f;
    juce::int64 startMs = 0, endMs = 0;

    // The clock fade falls linearly by 1 over 520 ms, so it loses at most this much while
    // the span runs.
    float largestClockFall() const
    {
        constexpr double clockFadeLengthMs = 520.0;
        return (float) ((double) (endMs - startMs) / clockFadeLengthMs);
    }
};

// Runs `step` (given the start time in milliseconds), then reads the activity.
template <typename Step>
ClockedActivity readActivityAfter (const KestrovaleAudioProcessor& processor, Step&& step)
{
    ClockedActivity reading;
    reading.startMs = juce::Time::currentTimeMillis();
    step (reading.startMs);
    reading.activity = processor.getInputActivity();
    reading.endMs = juce::Time::currentTimeMillis();
    return reading;
}

// The reading lies between `expected` (the activity at the start of the span) and what the
// clock fade can have taken from it by the end of the span.
inline testing::AssertionResult activityFellAtMostWithTheClock (const ClockedActivity& reading, float expected)
{
    constexpr float rounding = 1.0e-6f;
    const float lowest = expected - reading.largestClockFall() - rounding;

    if (reading.activity <= expected + rounding && reading.activity >= lowest)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "activity " << reading.activity << ", expected " << expected
                                       << " falling to no less than " << lowest << " over the "
                                       << (reading.endMs - reading.startMs) << " ms the reading took";
}
} // namespace testsupport
