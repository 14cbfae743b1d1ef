#pragma once

// A reference reverb loaded through JUCE's LV2 hosting, behind a small C interface.
//
// The library holds its own copy of JUCE's modules, compiled with LV2 hosting on, and
// exports nothing but these functions: the benchmark program, which links the effect's
// JUCE (without plug-in hosting), can load it and keep both copies apart.

#if defined(__GNUC__)
 #define KESTROVALE_LV2HOST_API extern "C" __attribute__ ((visibility ("default")))
#else
 #define KESTROVALE_LV2HOST_API extern "C"
#endif

struct KestrovaleLv2Reverb;

// Instantiates the plug-in with this URI at its default settings and prepares it for the
// rate and largest block. Returns null and writes a message into errorText (when given)
// when the plug-in cannot be found or instantiated. Call from one thread only.
KESTROVALE_LV2HOST_API KestrovaleLv2Reverb* kestrovaleLv2ReverbCreate (const char* pluginUri,
                                                                      double sampleRate,
                                                                      int maximumBlockSize,
                                                                      char* errorText,
                                                                      int errorTextSize);

// Processes numSamples (at most the prepared maximum) of numChannels channels in place.
KESTROVALE_LV2HOST_API void kestrovaleLv2ReverbProcess (KestrovaleLv2Reverb* reverb,
                                                        float* const* channels,
                                                        int numChannels,
                                                        int numSamples);

// The plug-in's own name, as its description gives it (valid while the reverb lives).
KESTROVALE_LV2HOST_API const char* kestrovaleLv2ReverbName (const KestrovaleLv2Reverb* reverb);

KESTROVALE_LV2HOST_API void kestrovaleLv2ReverbDestroy (KestrovaleLv2Reverb* reverb);
