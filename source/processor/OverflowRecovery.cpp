// Overflow recovery, the end of every processed block. Input near the largest float
// overflows sums in the chain (a gain above 1, two channels added) and leaves infinities
// or NaN in the block and in the states that filters, lines and the reverb carry from
// block to block. One test per block looks for them in the output: a block that holds one
// goes out as silence, and the chain's signal state starts afresh as after preparation, so
// that no stage keeps the overflow. Finite blocks pass untouched.
#include "PluginProcessor.h"

#include <cmath>
#include <limits>

namespace
{
// No early exit and no branch in the loop: it runs at the speed of a copy.
bool allFinite (const float* samples, int numSamples) noexcept
{
    bool finite = true;

    for (int i = 0; i < numSamples; ++i)
        finite &= std::abs (samples[i]) <= std::numeric_limits<float>::max(); // false for NaN

    return finite;
}
} // namespace

void KestrovaleAudioProcessor::recoverFromOverflow (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();

    if (allFinite (buffer.getReadPointer (0), numSamples) && allFinite (buffer.getReadPointer (1), numSamples))
        return;

    clearSignalState();
    buffer.clear();
    outputPeak.store (0.0f);
}
