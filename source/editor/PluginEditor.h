#pragma once

#include "processor/PluginProcessor.h"

// UNFINISHED: a minimal editor until the real one lands.
class KestrovaleAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit KestrovaleAudioProcessorEditor (KestrovaleAudioProcessor& p)
        : juce::AudioProcessorEditor (p), audioProcessor (p)
    {
        setSize (1536, 1024);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff080807)); }

    KestrovaleAudioProcessor& audioProcessor;
};
