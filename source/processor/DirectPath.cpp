// Direct path: transient shaper, filters, elevation, saturation, fold, offset, rotation, pan.
#include "PluginProcessor.h"

// UNFINISHED: placeholder.
void KestrovaleAudioProcessor::processDirectPath (BlockValues&) {}
