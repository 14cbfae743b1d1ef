// The saved state's text: read by expat into a value tree, within the bounds of StateText.h.
#include "StateText.h"

#include <expat.h>

#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

namespace
{
// What a text or a tree holds, counted against the bounds as it is met, element by element.
class Tally
{
public:
    // False once the element, at this depth (the root at 1) and with this many attributes,
    // takes a bound past its limit.
    bool addElement (size_t nameBytes, int depth, int numAttributes)
    {
        return depth <= StateText::deepestNesting
            && ++elements <= StateText::mostElements
            && numAttributes <= StateText::mostAttributesOfAnElement
            && addName (nameBytes);
    }

    bool addAttribute (size_t nameBytes, size_t valueBytes)
    {
        return addName (nameBytes) && addContent (juce::jmax (valueBytes, (size_t) StateText::valueAllowance));
    }

private:
    bool addName (size_t bytes)
    {
        return bytes <= (size_t) StateText::longestName && addContent (bytes);
    }

    bool addContent (size_t bytes)
    {
        content += bytes;
        return content <= (size_t) StateText::mostContent;
    }

    int elements = 0;
    size_t content = 0; // bytes, a value counting at least valueAllowance
};

// The reader's state between expat's calls; the handlers stop the parser at the first refusal.
struct Reader
{
    XML_Parser parser = nullptr;
    Tally tally;
    juce::ValueTree root;
    juce::ValueTree current; // the innermost element open, invalid before the root and after it
    int depth = 0;
};

void refuse (Reader& reader)
{
    XML_StopParser (reader.parser, XML_FALSE);
}

// expat hands names and values over as UTF-8 with a zero byte at the end.
juce::String fromUtf8 (const XML_Char* text, size_t numBytes)
{
    return juce::String::fromUTF8 (text, (int) numBytes);
}

void startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto& reader = *static_cast<Reader*> (userData);

    int numAttributes = 0;

    while (attributes[2 * numAttributes] != nullptr)
        ++numAttributes;

    const auto nameBytes = std::strlen (name);

    if (! reader.tally.addElement (nameBytes, ++reader.depth, numAttributes))
        return refuse (reader);

    // Every name expat reads (XML 1.0 before its fifth edition) is one that JUCE's writer takes
    // as it is (the fifth edition's): no JUCE assertion, and the same name when read again.
    juce::ValueTree element { juce::Identifier (fromUtf8 (name, nameBytes)) };

    for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
    {
        const auto attributeNameBytes = std::strlen (attribute[0]);
        const auto valueBytes = std::strlen (attribute[1]);

        if (! reader.tally.addAttribute (attributeNameBytes, valueBytes))
            return refuse (reader);

        element.setProperty (juce::Identifier (fromUtf8 (attribute[0], attributeNameBytes)),
                             fromUtf8 (attribute[1], valueBytes), nullptr);
    }

    if (reader.current.isValid())
        reader.current.appendChild (element, nullptr);
    else
        reader.root = element;

    reader.current = element;
}

void endElement (void* userData, const XML_Char*)
{
    auto& reader = *static_cast<Reader*> (userData);
    --reader.depth;
    reader.current = reader.current.getParent();
}

// Called at "<!DOCTYPE name", before anything of the declaration's subsets is read.
void startDocumentType (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    refuse (*static_cast<Reader*> (userData));
}

// Counts an element, at this depth, and everything inside it: false at the first bound passed.
bool fits (Tally& tally, const juce::ValueTree& element, int depth)
{
    if (! tally.addElement (element.getType().toString().getNumBytesAsUTF8(), depth, element.getNumProperties()))
        return false;

    for (int i = 0; i < element.getNumProperties(); ++i)
    {
        const auto name = element.getPropertyName (i);

        if (! tally.addAttribute (name.toString().getNumBytesAsUTF8(), element[name].toString().getNumBytesAsUTF8()))
            return false;
    }

    for (const auto& child : element)
        if (! fits (tally, child, depth + 1))
            return false;

    return true;
}
} // namespace

juce::ValueTree StateText::read (const char* text, size_t numBytes)
{
    // Where the text ends, looked for no further than one byte past the longest allowed.
    static_assert (longestText < (size_t) std::numeric_limits<int>::max());
    const auto reach = juce::jmin (numBytes, longestText + 1);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, reach));
    numBytes = zero != nullptr ? (size_t) (zero - text) : reach;

    if (numBytes > longestText)
        return {};

    // The encoding given here overrides any the text declares.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)> parser (
        XML_ParserCreate ("UTF-8"), &XML_ParserFree);

    if (parser == nullptr)
        return {};

    Reader reader;
    reader.parser = parser.get();

    XML_SetUserData (parser.get(), &reader);
    XML_SetElementHandler (parser.get(), startElement, endElement);
    XML_SetStartDoctypeDeclHandler (parser.get(), startDocumentType);
    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    if (XML_Parse (parser.get(), text, (int) numBytes, XML_TRUE) != XML_STATUS_OK)
        return {};

    return reader.root;
}

bool StateText::fitsBounds (const juce::ValueTree& tree)
{
    Tally tally;
    return tree.isValid() && fits (tally, tree, 1);
}
