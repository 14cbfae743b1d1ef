#pragma once

#include <juce_core/juce_core.h>

// Rows of analysisHistory: what the wet-sum stage stores and the analysis transforms.
namespace HistoryRow
{
enum : int { wetLeft, wetRight, directMid, earlyMid, tailMid, count };
}

// Rows of displaySpectra, as the analysis writes them and the editor draws them.
namespace DisplayRow
{
enum : int { direct, early, tail, output, outputMid, count };
}

// The analysis window: 2048 weights of the symmetric Hann window (denominator 2047, both
// end points 0, no normalisation).
juce::Array<float> buildHannWindow();
