// Mono check, dry/wet mix, output gain and output peak: the end of every processed block.
#include "PluginProcessor.h"

void KestrovaleAudioProcessor::processOutputStage (juce::AudioBuffer<float>& buffer, const BlockValues& block)
{
    const int numSamples = block.numSamples;
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    // Mono check on the processed signal only; the dry signal keeps its stereo image.
    if (readParameter ("mono") > 0.5f)
    {
        for (int i = 0; i < numSamples; ++i)
            left[i] = right[i] = (right[i] + left[i]) * 0.5f;
    }

    // Mix and gain hold for the whole block, without a ramp.
    const float gain = juce::Decibels::decibelsToGain (readParameter ("output"));
    const float mix = readParameter ("mix");
    const float dryShare = 1.0f - mix;

    for (int ch = 0; ch < 2; ++ch)
    {
        const float* dry = dryBuffer.getReadPointer (ch);
        float* wet = buffer.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
            wet[i] = (dry[i] * dryShare + mix * wet[i]) * gain;
    }

    outputPeak.store (buffer.getMagnitude (0, numSamples));
}
