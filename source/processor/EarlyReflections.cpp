// Early reflections: 24 taps read from a circular line.
#include "PluginProcessor.h"

// UNFINISHED: placeholder.
void KestrovaleAudioProcessor::processEarlyReflections (const BlockValues& block)
{
    earlyBuffer.clear (0, block.numSamples);
}
