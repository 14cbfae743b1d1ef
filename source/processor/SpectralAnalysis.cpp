// The 48-band analysis of the direct, early, tail and output signals.
#include "PluginProcessor.h"

// UNFINISHED: placeholder.
juce::Array<float> buildHannWindow()
{
    juce::Array<float> window;
    window.resize (KestrovaleAudioProcessor::fftSize);
    return window;
}

void KestrovaleAudioProcessor::analyseSpectrum() {}
