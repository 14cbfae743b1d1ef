// The saved state's text: checked by expat, then parsed by JUCE.
#include "StateText.h"

#include <expat.h>

#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
// What the check has seen so far; the handlers stop the parser at the first refusal.
struct Check
{
    XML_Parser parser = nullptr;
    int depth = 0;
};

void refuse (Check& check)
{
    XML_StopParser (check.parser, XML_FALSE);
}

void startElement (void* userData, const XML_Char*, const XML_Char**)
{
    auto& check = *static_cast<Check*> (userData);

    if (++check.depth > StateText::deepestNesting)
        refuse (check);
}

void endElement (void* userData, const XML_Char*)
{
    --static_cast<Check*> (userData)->depth;
}

// Called at "<!DOCTYPE name", before anything of the declaration's subsets is read.
void startDocumentType (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    refuse (*static_cast<Check*> (userData));
}

// The whole text in one call: true when expat reads it to its end without an error or a
// refusal.
bool isAcceptable (const char* utf8, size_t numBytes)
{
    if (numBytes > (size_t) std::numeric_limits<int>::max())
        return false;

    // The encoding given here overrides the one the text declares, as JUCE reads every text
    // as UTF-8 too.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)> parser (
        XML_ParserCreate ("UTF-8"), &XML_ParserFree);

    if (parser == nullptr)
        return false;

    Check check;
    check.parser = parser.get();

    XML_SetUserData (parser.get(), &check);
    XML_SetElementHandler (parser.get(), startElement, endElement);
    XML_SetStartDoctypeDeclHandler (parser.get(), startDocumentType);
    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    return XML_Parse (parser.get(), utf8, (int) numBytes, XML_TRUE) == XML_STATUS_OK;
}
} // namespace

std::unique_ptr<juce::XmlElement> StateText::parse (const juce::String& text)
{
    // The very bytes JUCE's parser will read: the string's own UTF-8, up to its end.
    const char* const utf8 = text.toRawUTF8();

    if (! isAcceptable (utf8, std::strlen (utf8)))
        return {};

    return juce::parseXML (text);
}
