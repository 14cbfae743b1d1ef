#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "BenchmarkCases.h"

namespace bench
{
// A fixed stereo input (the same seed every run) of numFrames samples at the rate.
juce::AudioBuffer<float> makeInput (InputKind kind, double sampleRate, int numFrames);
} // namespace bench
