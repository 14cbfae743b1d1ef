// Mono check, dry/wet mix, output gain and output peak.
#include "PluginProcessor.h"

// UNFINISHED: placeholder.
void KestrovaleAudioProcessor::processOutputStage (juce::AudioBuffer<float>& buffer, const BlockValues& block)
{
    outputPeak.store (buffer.getMagnitude (0, block.numSamples));
}
