#pragma once

#include <juce_core/juce_core.h>

// The analysis window: 2048 weights of the symmetric Hann window.
juce::Array<float> buildHannWindow();
