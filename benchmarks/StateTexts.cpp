#include "StateTexts.h"

#include <functional>

#include "processor/PluginProcessor.h"
#include "processor/StateText.h"

namespace bench
{
namespace
{
constexpr juce::uint32 seedOfOwnBlock = 0x71;
constexpr juce::uint32 seedOfOtherBlock = 0x17;

// A state block saved by a processor whose parameters took random values (fixed seed).
juce::MemoryBlock savedBlock (juce::uint32 seed)
{
    KestrovaleAudioProcessor processor;
    juce::Random random ((juce::int64) seed);

    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The processor's own block: its parameters at random values (fixed seed).
const juce::MemoryBlock& ownBlock()
{
    static const auto block = savedBlock (seedOfOwnBlock);
    return block;
}

// A block in the saved format around a text: the magic number as the processor writes it,
// the text's length, the text and a zero byte.
juce::MemoryBlock blockAround (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.write (ownBlock().getData(), 4);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The own block's 54 PARAM elements, as the processor writes them.
const juce::String& ownParameters()
{
    static const auto parameters = []
    {
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (ownBlock().getData()) + 8,
                                                  (int) ownBlock().getSize() - 9);
        return text.substring (text.indexOf ("<PARAM"), text.lastIndexOf ("</"));
    }();

    return parameters;
}

// The root around the own parameters and `extra`.
juce::String stateWith (const juce::String& extra)
{
    return "<KESTROVALE_STATE>" + ownParameters() + extra + "</KESTROVALE_STATE>";
}

// The text of the largest count that the reader still takes, for a shape that grows with its
// count: the costliest text of that shape within the bounds.
juce::String largestAccepted (const std::function<juce::String (int)>& shape)
{
    const auto reads = [&] (int count)
    {
        const auto text = shape (count);
        return StateText::read (text.toRawUTF8(), text.getNumBytesAsUTF8()).isValid();
    };

    int low = 0, high = 1;

    while (reads (high))
        low = high, high *= 2;

    while (high - low > 1)
    {
        const int middle = (low + high) / 2;
        (reads (middle) ? low : high) = middle;
    }

    return shape (low);
}

// The i-th of the shortest distinct names: one character, then two, then three.
juce::String shortName (int i)
{
    static const juce::String first ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_");
    static const juce::String next (first + "0123456789-.");
    int length = 1;

    for (int count = first.length(); i >= count; count *= next.length())
        i -= count, ++length;

    juce::String name;

    for (; length > 1; --length, i /= next.length())
        name = juce::String::charToString (next[i % next.length()]) + name;

    return juce::String::charToString (first[i]) + name;
}

// `count` attributes of distinct names with empty values, as many to an element as one may hold.
juce::String distinctAttributes (int count)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < count; ++i)
    {
        if (i % StateText::mostAttributesOfAnElement == 0)
            out << (i > 0 ? "/><N" : "<N");

        out << " " << shortName (i) << "=\"\"";
    }

    if (count > 0)
        out << "/>";

    return out.toString();
}

// One start tag of attributes with distinct names, making the text as long as one may be.
juce::String oneLongTag()
{
    const juce::String head (stateWith ({}).upToLastOccurrenceOf ("</", false, false) + "<N");
    const juce::String tail ("/></KESTROVALE_STATE>");
    const auto room = StateText::longestText - tail.getNumBytesAsUTF8();

    juce::MemoryOutputStream out;
    out << head;

    for (int i = 0;; ++i)
    {
        const auto attribute = " " + shortName (i) + "=\"\"";

        if (out.getDataSize() + attribute.getNumBytesAsUTF8() > room)
            break;

        out << attribute;
    }

    out.writeRepeatedByte (' ', room - out.getDataSize());
    out << tail;
    return out.toString();
}
} // namespace

std::vector<StateCase> stateCases()
{
    return {
        { ownStateCase, ownBlock() },
        // One attribute of character references, as long as the content allows.
        { "references", blockAround (largestAccepted ([] (int n) { return stateWith ("<N v=\"" + juce::String::repeatedString ("&#65;", n) + "\"/>"); })) },
        // The same with quotes, which the next save writes six bytes each: its longest text.
        { "quotes", blockAround (largestAccepted ([] (int n) { return stateWith ("<N v=\"" + juce::String::repeatedString ("&#34;", n) + "\"/>"); })) },
        // Attributes of distinct names, as many to an element and in all as the bounds allow.
        { "attributes", blockAround (largestAccepted ([] (int n) { return stateWith (distinctAttributes (n)); })) },
        // One start tag of distinct attributes as long as a text may be: refused, but read whole.
        { "long-tag", blockAround (oneLongTag()), false },
        // Empty elements, as many as the bounds allow.
        { "elements", blockAround (largestAccepted ([] (int n) { return stateWith (juce::String::repeatedString ("<a/>", n)); })) },
        // PARAM elements of unknown IDs, as many as the bounds allow.
        { "unknown-params", blockAround (largestAccepted ([] (int n)
          {
              juce::MemoryOutputStream out;

              for (int i = 0; i < n; ++i)
                  out << "<PARAM id=\"unknown" << i << "\" value=\"0.5\"/>";

              return stateWith (out.toString());
          })) },
        // Character references in content (dropped), up to the longest text.
        { "longest-text", blockAround (largestAccepted ([] (int n) { return stateWith (juce::String::repeatedString ("&#65;", n)); })) },
    };
}

juce::MemoryBlock otherStateBlock()
{
    return savedBlock (seedOfOtherBlock);
}
} // namespace bench
