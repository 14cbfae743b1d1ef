// Wet sum of direct, early and tail; the correlation meter; the analysis history.
#include "PluginProcessor.h"

// UNFINISHED: placeholder.
void KestrovaleAudioProcessor::processWetSum (juce::AudioBuffer<float>& buffer, const BlockValues& block)
{
    buffer.clear();

    for (auto* source : { &directBuffer, &earlyBuffer, &tailBuffer })
        for (int ch = 0; ch < 2; ++ch)
            buffer.addFrom (ch, 0, *source, ch, 0, block.numSamples);
}
