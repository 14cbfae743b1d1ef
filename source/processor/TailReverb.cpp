// Tail: pre-delay, reverb and low-pass.
#include "PluginProcessor.h"

// UNFINISHED: placeholder.
void KestrovaleAudioProcessor::processTail (const BlockValues& block)
{
    tailBuffer.clear (0, block.numSamples);
}
