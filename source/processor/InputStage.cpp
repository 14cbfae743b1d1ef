// Input stage: energies and the quiet/mono tests, the dry and direct copies, the input
// peak and the activity counters, and the activity level the editor reads.
#include "PluginProcessor.h"

// UNFINISHED: the input stage is still a placeholder.
void KestrovaleAudioProcessor::measureInputEnergies (const juce::AudioBuffer<float>&, BlockValues&) {}

void KestrovaleAudioProcessor::copyInput (const juce::AudioBuffer<float>& buffer)
{
    dryBuffer.makeCopyOf (buffer, true);
    directBuffer.makeCopyOf (buffer, true);
}

float KestrovaleAudioProcessor::trackInputActivity (const juce::AudioBuffer<float>& buffer)
{
    const float peak = buffer.getMagnitude (0, buffer.getNumSamples());
    inputPeak.store (peak);
    return peak;
}

float KestrovaleAudioProcessor::getInputActivity() const { return 0.0f; }
