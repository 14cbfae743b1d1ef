// Modulation: a block-rate sine blended with a smoothed random value.
#include "PluginProcessor.h"

// UNFINISHED: placeholder.
void KestrovaleAudioProcessor::advanceModulation (BlockValues&) {}
