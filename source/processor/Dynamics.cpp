// Dynamics follower: a louder input brings the source forward.
#include "PluginProcessor.h"

// UNFINISHED: placeholder.
void KestrovaleAudioProcessor::followDynamics (BlockValues&) {}
