#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

// The text of a saved state block. It comes from outside (a host's project, a state file), so
// one non-recursive parser (expat) both checks it and builds the tree from it, within bounds
// that keep every load, and every save after it, to a moment.
//
// The bounds hold for the text and for the tree a load leaves, and JUCE's writer turns any
// tree within them into a text within them that reads back to the same tree: so every block
// the processor saves loads again. The processor's own block holds 55 elements two levels
// deep, two attributes an element, 108 in all, names of at most 16 bytes, values of at most
// about 20, some 2.6 KB of text.
namespace StateText
{
// Deepest element nesting, the root counting as level 1. JUCE's tree and XML code recurses
// once a level.
constexpr int deepestNesting = 16;

// Elements in all, the root included.
constexpr int mostElements = 1024;

// Attributes of one element: JUCE looks each one up among its element's others, so an
// element's cost grows with the square of their number.
constexpr int mostAttributesOfAnElement = 32;

// Bytes of UTF-8 in one element or attribute name.
constexpr int longestName = 64;

// Bytes of UTF-8 in every name and attribute value together, a value counting as at least
// valueAllowance bytes: so an attribute counts at least 1 + valueAllowance, which bounds how
// many there are. The allowance is more than any number the processor writes as a
// parameter's value, so a tree whose parameters come to other values counts the same.
constexpr int mostContent = 32768;
constexpr int valueAllowance = 32;

// Bytes of the text, as far as it reaches (the block's length field, or a zero byte): the
// longest text JUCE's single-line writer makes from a tree within the bounds above. That is
// the declaration and a space; per element "<", ">", "</" and ">" around its name, which is
// written twice; and at most 6 bytes for each byte of content, as a '"' in a value becomes
// "&quot;" (an attribute's " ", '="' and '"' fit in that too, its name having a byte or more).
constexpr std::size_t declarationAndSpace = sizeof ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ") - 1;
constexpr std::size_t longestText = declarationAndSpace + 5 * (std::size_t) mostElements + 6 * (std::size_t) mostContent;

// The tree of the document element of `text` (read up to `numBytes` or a zero byte,
// whichever comes first), or an invalid tree. The text is refused unless it is well-formed
// XML 1.0 in UTF-8 (whatever its declaration says), declares no document type (so nothing but
// the five predefined entities and character references can appear, and nothing expands), and
// stays within the bounds above. Character data, comments and processing instructions are
// dropped: a value tree holds none.
juce::ValueTree read (const char* text, std::size_t numBytes);

// True when a tree stays within the bounds above (as one read from a text does).
bool fitsBounds (const juce::ValueTree& tree);
} // namespace StateText
