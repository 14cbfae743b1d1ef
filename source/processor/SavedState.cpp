// The saved state: JUCE's binary XML block holding the parameter tree, one line of XML.
#include "PluginProcessor.h"

namespace
{
bool mentionsParameter (const juce::ValueTree& state, const juce::String& id)
{
    for (const auto& child : state)
        if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
            return true;

    return false;
}
} // namespace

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

    auto state = juce::ValueTree::fromXml (*xml);

    // A parameter the block does not mention keeps its current value: it gets an element
    // holding that value, appended after the block's own (the tree would otherwise hand
    // it back its default when the element is created).
    for (auto* parameter : getParameters())
    {
        const auto& id = static_cast<juce::RangedAudioParameter*> (parameter)->paramID;

        if (! mentionsParameter (state, id))
            state.appendChild (juce::ValueTree ("PARAM", { { "id", id },
                                                           { "value", apvts.getRawParameterValue (id)->load() } }),
                               nullptr);
    }

    apvts.replaceState (state); // also clears the undo history
}
