// The block frame: the chain of stages, in order, for every block the host sends.
#include "PluginProcessor.h"

void KestrovaleAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Stereo only; a call without both channels (some hosts flush parameters that way)
    // and any call while unprepared (before the first preparation, or after one at a rate
    // the chain cannot run at) leave the buffer alone.
    if (buffer.getNumChannels() < 2 || preparedBlockSize <= 0)
        return;

    const int total = buffer.getNumSamples();

    if (total <= preparedBlockSize)
    {
        processPiece (buffer);
        return;
    }

    // Longer than announced: run the chain on pieces the buffers were sized for. The
    // meters then report the whole block.
    float inputMax = 0.0f, outputMax = 0.0f;

    for (int start = 0; start < total; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), 2, start,
                                        juce::jmin (preparedBlockSize, total - start));
        processPiece (piece);
        inputMax = juce::jmax (inputMax, inputPeak.load());
        outputMax = juce::jmax (outputMax, outputPeak.load());
    }

    inputPeak.store (inputMax);
    outputPeak.store (outputMax);
}

void KestrovaleAudioProcessor::processPiece (juce::AudioBuffer<float>& buffer)
{
    BlockValues block;
    block.numSamples = buffer.getNumSamples();

    measureInputEnergies (buffer, block);
    copyInput (buffer);
    const float peak = trackInputActivity (buffer);

    if (readParameter ("bypass") > 0.5f)
    {
        outputPeak.store (peak);
        return;
    }

    const float z = readParameter ("z");
    const float y = readParameter ("y");
    const float x = readParameter ("x");
    block.blockOffsets = computePositionOffsets (x, y, z);

    followDynamics (block);
    advanceModulation (block);
    processDirectPath (block);
    processEarlyReflections (block);
    processTail (block);
    processWetSum (buffer, block);
    applyGuard (buffer, block);
    processOutputStage (buffer, block);
    recoverFromOverflow (buffer);
}
