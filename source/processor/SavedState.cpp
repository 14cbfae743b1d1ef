// The saved state: JUCE's binary XML block holding the parameter tree, one line of XML.
#include "PluginProcessor.h"
#include "Parameters.h"
#include "StateText.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
// The first four bytes of every block, "VC2!" (JUCE's copyXmlToBinary writes them).
constexpr juce::uint32 stateBlockMagic = 0x21324356;
constexpr int headerSize = 8; // magic and length

// The tree of a state block's text, read as JUCE's getXmlFromBinary finds the text, but by
// StateText's reader; an invalid tree for a block that is not acceptable.
juce::ValueTree stateTree (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != stateBlockMagic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + headerSize;
    return StateText::read (text, (size_t) juce::jmin (sizeInBytes - headerSize, length));
}

// A usable value text: a decimal number and nothing else (blanks around it aside) whose
// value as a float is finite. "nan", "inf", "1e999" or "abc" are not.
bool isFiniteNumber (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();

    if (p.isEmpty())
        return false;

    const auto value = (float) juce::CharacterFunctions::readDoubleValue (p);
    return std::isfinite (value) && p.findEndOfWhitespace().isEmpty();
}

// Row of the parameter table that an element's "id" names, or -1.
int parameterRow (const juce::ValueTree& element)
{
    const auto* spec = Parameters::find (element.getProperty ("id").toString().toRawUTF8());
    return spec != nullptr ? (int) (spec - Parameters::table) : -1;
}

bool hasUsableValue (const juce::ValueTree& element)
{
    return element.hasProperty ("value") && isFiniteNumber (element.getProperty ("value").toString());
}

// Makes a loaded tree bind every parameter to exactly one PARAM element holding a finite
// value.
//
// apvts binds a parameter to the last child that carries its ID, whatever the child's
// type, and gives it its default when that child has no value; such a default is never
// written back into the tree, so the next saved block would hold a PARAM with no value.
// So here:
// - of several PARAM elements with one ID, the last counts (as apvts takes it) and the
//   others go;
// - one followed by an element of another type with the same ID moves to the end, where
//   apvts binds to it;
// - a value text that is not a finite number counts as none, and an element without a
//   value is given the parameter's default;
// - a parameter the tree does not name keeps its current value, in an element appended
//   after the tree's own (the tree would otherwise hand it back its default).
// Elements of unknown IDs stay as they are; a block this processor saved comes through
// unchanged.
void bindEveryParameter (juce::ValueTree& state, juce::AudioProcessorValueTreeState& apvts)
{
    struct Binding
    {
        int child = -1;        // index of the PARAM element that counts
        bool shadowed = false; // an element of another type after it carries the same ID
    };

    std::array<Binding, Parameters::count> bindings;
    std::vector<juce::ValueTree> children (state.begin(), state.end());

    for (int i = (int) children.size(); --i >= 0;)
    {
        const auto row = parameterRow (children[(size_t) i]);

        if (row >= 0 && bindings[(size_t) row].child < 0)
        {
            if (children[(size_t) i].hasType ("PARAM"))
                bindings[(size_t) row].child = i;
            else
                bindings[(size_t) row].shadowed = true;
        }
    }

    // The children again, in order, without the PARAM elements that do not count; those
    // that would be shadowed go last. Rebuilt rather than removed one by one, which takes
    // quadratic time on a block that repeats one element many times.
    state.removeAllChildren (nullptr);
    std::vector<juce::ValueTree> movedToEnd;

    for (int i = 0; i < (int) children.size(); ++i)
    {
        auto& child = children[(size_t) i];
        const auto row = child.hasType ("PARAM") ? parameterRow (child) : -1;

        if (row < 0)
            state.appendChild (child, nullptr);
        else if (bindings[(size_t) row].child != i)
            continue;
        else if (bindings[(size_t) row].shadowed)
            movedToEnd.push_back (child);
        else
            state.appendChild (child, nullptr);
    }

    for (auto& child : movedToEnd)
        state.appendChild (child, nullptr);

    for (size_t row = 0; row < bindings.size(); ++row)
    {
        const auto& spec = Parameters::table[row];

        if (bindings[row].child < 0)
        {
            const float value = apvts.getRawParameterValue (spec.id)->load();
            state.appendChild (juce::ValueTree ("PARAM", { { "id", spec.id }, { "value", value } }), nullptr);
        }
        else if (auto element = children[(size_t) bindings[row].child]; ! hasUsableValue (element))
        {
            // The default as apvts gives it (a fresh processor holds the same).
            const auto* parameter = apvts.getParameter (spec.id);
            element.setProperty ("value", parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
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
    auto state = stateTree (data, sizeInBytes);

    if (! state.isValid() || ! state.getType().toString().equalsIgnoreCase (stateType))
        return;

    bindEveryParameter (state, apvts);

    // Binding may add elements and values; the tree must stay within the text's bounds, so that
    // the blocks saved from it load again.
    if (! StateText::fitsBounds (state))
        return;

    apvts.replaceState (state); // also clears the undo history

    // apvts writes a changed value into its tree through the undo manager, as an edit: on
    // its timer or at the next save. The exact values go in now, and the history is
    // emptied after them, so that a load never leaves anything to undo.
    //
    // Both touch the undo manager, which apvts's timer also does, on the message thread,
    // holding apvts's lock; so both happen under that lock too. The lock is apvts's own
    // and private: copyState writes the values under it, and replacing the state with the
    // very tree it already holds changes nothing (the tree is not redirected, no parameter
    // rebinds) but clears the history under it.
    apvts.copyState();
    apvts.replaceState (apvts.state);
}
