// The saved state: JUCE's binary XML block holding the parameter tree, one line of XML.
#include "PluginProcessor.h"
#include "Parameters.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// The first four bytes of every block, "VC2!" (JUCE's copyXmlToBinary writes them).
constexpr juce::uint32 stateBlockMagic = 0x21324356;
constexpr int headerSize = 8; // magic and length

// Deepest element nesting a block's text may have. A saved state nests two levels (the
// root and its PARAM elements); the limit leaves room for hand-written extras, and stops
// text nested deep enough to exhaust the stack of JUCE's recursive XML parser (which
// happens somewhere between ten and a hundred thousand levels) before it gets there.
constexpr int deepestNesting = 16;

// True when the text (up to `length` bytes or a zero byte) opens no more than `limit`
// elements inside one another. Comments, CDATA sections, processing instructions,
// declarations and quoted attribute values are stepped over as JUCE's parser steps over
// them, so nothing inside them counts; the parser stops at the first error, so text that
// is not well-formed can only count more levels than it gets, never fewer.
bool nestsWithin (const char* text, int length, int limit)
{
    const char* const end = text + ::strnlen (text, (size_t) length);

    const auto startsWith = [end] (const char* p, const char* prefix)
    {
        const auto n = std::strlen (prefix);
        return (size_t) (end - p) >= n && std::memcmp (p, prefix, n) == 0;
    };

    const auto skipPast = [end, &startsWith] (const char* p, const char* terminator)
    {
        for (; p < end; ++p)
            if (startsWith (p, terminator))
                return p + std::strlen (terminator);

        return end;
    };

    int depth = 0;

    for (const char* p = text; p < end;)
    {
        if (*p != '<')
            ++p;
        else if (startsWith (p, "<!--"))
            p = skipPast (p + 4, "-->");
        else if (startsWith (p, "<![CDATA["))
            p = skipPast (p + 9, "]]>");
        else if (startsWith (p, "<?"))
            p = skipPast (p + 2, "?>");
        else if (startsWith (p, "<!"))
            p = skipPast (p + 2, ">");
        else if (startsWith (p, "</"))
        {
            depth = juce::jmax (0, depth - 1);
            p = skipPast (p + 2, ">");
        }
        else
        {
            // A start tag: its name and attributes up to the '>' outside quotes.
            char quote = 0;
            bool empty = false;

            for (++p; p < end; ++p)
            {
                if (quote != 0)
                {
                    if (*p == quote)
                        quote = 0;
                }
                else if (*p == '"' || *p == '\'')
                {
                    quote = *p;
                }
                else if (*p == '>')
                {
                    empty = p[-1] == '/';
                    ++p;
                    break;
                }
            }

            if (! empty && ++depth > limit)
                return false;
        }
    }

    return true;
}

// The XML of a state block, as JUCE's getXmlFromBinary reads it, but refused before any
// parsing when its text nests too deep; nullptr for a block that is not acceptable.
std::unique_ptr<juce::XmlElement> stateXml (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != stateBlockMagic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + headerSize;
    const int textSize = juce::jmin (sizeInBytes - headerSize, length);

    if (! nestsWithin (text, textSize, deepestNesting))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, textSize));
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
        auto* parameter = apvts.getParameter (spec.id);
        float value = 0.0f;

        if (bindings[row].child < 0)
        {
            value = apvts.getRawParameterValue (spec.id)->load();
            state.appendChild (juce::ValueTree ("PARAM", { { "id", spec.id }, { "value", value } }), nullptr);
        }
        else if (auto element = children[(size_t) bindings[row].child]; hasUsableValue (element))
        {
            value = (float) element.getProperty ("value");
        }
        else
        {
            // The default as apvts gives it (a fresh processor holds the same).
            value = parameter->convertFrom0to1 (parameter->getDefaultValue());
            element.setProperty ("value", value, nullptr);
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
    const auto xml = stateXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    bindEveryParameter (state, apvts);

    apvts.replaceState (state); // also clears the undo history

    // apvts writes a changed value into its tree through the undo manager, as an edit: on
    // its timer or at the next save. The exact values go in now, and the history is
    // emptied after them, so that a load never leaves anything to undo.
    apvts.copyState();
    undoManager.clearUndoHistory();
}
