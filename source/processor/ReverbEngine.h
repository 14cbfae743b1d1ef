#pragma once

#include <limits>

// What the tail's engine, juce::Reverb, is made of: the numbers its own code uses, which the
// chain relies on where it bounds the sample rate and where it ends a tail in exact silence.
namespace ReverbEngine
{
// Its line lengths are given in samples at this rate and scaled by (int) rate / 44100, in
// int arithmetic.
constexpr int referenceRate = 44100;

// Its longest line: the right channel's last comb (1617 samples and a stereo spread of 23).
constexpr int longestCombSamples = 1617 + 23;

// Its shortest line: the left channel's last all-pass.
constexpr int shortestAllPassSamples = 225;

// Lowest rate at which its shortest line is at least one sample long; below it the line
// has no length, and running it divides by zero.
constexpr double lowestRate = (referenceRate + shortestAllPassSamples - 1) / shortestAllPassSamples;

// Highest rate at which the length of its longest line, rate x 1640, still fits an int;
// above it the length overflows and the line is sized from garbage.
constexpr double highestRate = std::numeric_limits<int>::max() / longestCombSamples;

// The loop gain of every comb: room size x 0.28 + 0.7.
constexpr float feedbackPerRoomSize = 0.28f, feedbackOffset = 0.7f;

// It glides to new settings over this time.
constexpr double glideSeconds = 0.01;

// Its loops round every value they store to a grid: they add 0.1 and take it away again
// (their guard against denormals), which leaves multiples of the step of floats near 0.1.
constexpr float loopGrid = 0x1p-27f;

// It feeds its loops the sum of its two input channels scaled by this gain.
constexpr float inputGain = 0.015f;

// Input samples no larger than this never reach empty loops: the scaled sum of both
// channels stays within a quarter of a grid step (half a step less room for the rounding
// of the sum), and the loops round it away, so the engine's output stays exact zeros.
constexpr float largestLostInput = loopGrid / 4.0f / (2.0f * inputGain);
} // namespace ReverbEngine
