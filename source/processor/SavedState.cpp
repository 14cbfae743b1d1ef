// The saved state: JUCE's binary XML block holding the parameter tree, one line of XML.
#include "PluginProcessor.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
bool mentionsParameter (const juce::ValueTree& state, const juce::String& id)
{
    for (const auto& child : state)
        if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
            return true;

    return false;
}

// JUCE rebinds a parameter to a loaded value through its normalised form and back, and on
// a skewed range that round trip can land a step or two of float precision away from the
// value stored (earlySize's default 1.0 comes back as 1.0000001). Every value this
// processor writes is the plain value of some normalised one; this finds that one near
// the first guess and sets it, so a block loads to exactly its values and saves to the
// same bytes again. A value no normalised one reaches (text written by hand) keeps what
// JUCE made of it.
void restoreExactValue (juce::AudioProcessorValueTreeState& apvts, juce::AudioParameterFloat& parameter, float wanted)
{
    if (apvts.getRawParameterValue (parameter.paramID)->load() == wanted)
        return;

    // What apvts reads after the parameter was set to normalised n.
    const auto readBack = [&parameter] (float n)
    {
        return parameter.convertFrom0to1 (parameter.convertTo0to1 (parameter.convertFrom0to1 (n)));
    };

    constexpr int stepsEachWay = 8;
    const float guess = parameter.convertTo0to1 (wanted);

    for (int step = 0; step <= stepsEachWay; ++step)
        for (const float towards : { 2.0f, -1.0f })
        {
            float n = guess;

            for (int i = 0; i < step; ++i)
                n = std::nextafter (n, towards);

            if (n >= 0.0f && n <= 1.0f && readBack (n) == wanted)
            {
                parameter.setValueNotifyingHost (n);
                return;
            }
        }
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

    // The value each float parameter is to take, read from the element apvts binds it to.
    std::vector<std::pair<juce::AudioParameterFloat*, float>> loadedValues;

    for (auto* parameter : getParameters())
        if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (parameter))
        {
            const auto element = state.getChildWithProperty ("id", floatParameter->paramID);

            if (element.hasProperty ("value"))
                loadedValues.emplace_back (floatParameter, (float) element.getProperty ("value"));
        }

    apvts.replaceState (state); // also clears the undo history

    for (const auto& [parameter, value] : loadedValues)
        restoreExactValue (apvts, *parameter, value);
}
