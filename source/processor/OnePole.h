#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// Coefficient of a one-pole low-pass at frequencyHz: the share of the gap to its input the
// state closes per sample.
inline float onePoleCoefficient (float frequencyHz, float rate)
{
    return 1.0f - std::exp (-juce::MathConstants<float>::twoPi * frequencyHz / rate);
}

// With silent input the state falls by its own share per sample; under flush-to-zero that
// share becomes 0 before the state does, and the state would stay just above zero (about
// 1e-38) for ever, keeping the output of its stage from ever becoming exact zeros. A state
// that a step with silent input no longer moves is set to zero. Only such a state is
// touched, and it lies so far below any signal that the output is the same bit for bit
// while anything sounds.
inline void releaseStuckState (float& state, float coefficient)
{
    if (state + (0.0f - state) * coefficient == state)
        state = 0.0f;
}
