// The saved state: JUCE's binary XML block holding the parameter tree, one line of XML.
#include "PluginProcessor.h"

void KestrovaleAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void KestrovaleAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Anything unacceptable is ignored silently; the state and the undo history stay as they were.
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    apvts.replaceState (juce::ValueTree::fromXml (*xml)); // also clears the undo history
}
