#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

// Block gain ramps from the previous block's gain to the new one. Two gains within one
// float epsilon (relative) of each other count as one constant gain, and a constant gain
// within one epsilon of unity leaves the samples alone; any other pair is a linear ramp
// (AudioBuffer::applyGainRamp: the start gain on the first sample, stepping by
// (endGain - startGain) / numSamples). The JUCE 7 buffer compares its gains exactly, so the
// tolerance is tested here first.
inline bool gainsNearlyEqual (float a, float b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const float difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

inline void applyBlockGainRamp (juce::AudioBuffer<float>& buffer, int channel, int numSamples,
                                float startGain, float endGain) noexcept
{
    if (! gainsNearlyEqual (startGain, endGain))
        buffer.applyGainRamp (channel, 0, numSamples, startGain, endGain);
    else if (! gainsNearlyEqual (startGain, 1.0f))
        buffer.applyGain (channel, 0, numSamples, startGain);
}
