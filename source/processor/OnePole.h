#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// Coefficient of a one-pole low-pass at frequencyHz: the share of the gap to its input the
// state closes per sample.
inline float onePoleCoefficient (float frequencyHz, float rate)
{
    return 1.0f - std::exp (-juce::MathConstants<float>::twoPi * frequencyHz / rate);
}
