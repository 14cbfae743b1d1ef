#pragma once

#include <juce_core/juce_core.h>

// Highest cutoff or centre frequency a state-variable filter of the chain is given: just
// under half the sample rate, so the filters stay valid at low rates (22.05 kHz, 44.1 kHz).
// At 48 kHz and above every frequency the chain computes already lies below this limit.
inline float limitBelowNyquist (float frequencyHz, double sampleRate)
{
    return juce::jmin (frequencyHz, (float) (sampleRate * 0.49));
}
