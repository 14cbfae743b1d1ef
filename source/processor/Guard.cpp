// Guard: narrows the stereo side signal in a chosen band when mono cancellation threatens.
#include "PluginProcessor.h"

// UNFINISHED: placeholder.
void KestrovaleAudioProcessor::applyGuard (juce::AudioBuffer<float>&, const BlockValues&) {}
