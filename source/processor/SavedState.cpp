// The saved state: JUCE's binary XML block holding the parameter tree, one line of XML.
#include "PluginProcessor.h"
#include "Parameters.h"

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
void restoreExactValue (juce::AudioProcessorValueTreeState& apvts, juce::RangedAudioParameter& parameter, float wanted)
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
    const auto xml = stateXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);

    // A parameter's value text that is not a finite number counts as no value at all, so
    // the parameter takes its default. Elements of unknown IDs stay as they are.
    for (auto child : state)
        if (child.hasType ("PARAM") && Parameters::find (child.getProperty ("id").toString().toRawUTF8()) != nullptr
            && child.hasProperty ("value") && ! isFiniteNumber (child.getProperty ("value").toString()))
            child.removeProperty ("value", nullptr);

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
    std::vector<std::pair<juce::RangedAudioParameter*, float>> loadedValues;

    for (const auto& spec : Parameters::table)
        if (spec.kind == Parameters::Kind::floating)
        {
            const auto element = state.getChildWithProperty ("id", spec.id);

            if (element.hasProperty ("value"))
                loadedValues.emplace_back (apvts.getParameter (spec.id), (float) element.getProperty ("value"));
        }

    apvts.replaceState (state); // also clears the undo history

    for (const auto& [parameter, value] : loadedValues)
        restoreExactValue (apvts, *parameter, value);
}
