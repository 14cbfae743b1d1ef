#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The text of a saved state block. It comes from outside (a host's project, a state file),
// so it is read by a second, non-recursive parser (expat) before JUCE's recursive one sees it.
namespace StateText
{
// Deepest element nesting a state's text may have, the root counting as level 1. A saved
// state nests two levels (the root and its PARAM elements); the limit leaves room for
// hand-written extras, and stops text nested deep enough to exhaust the stack of JUCE's
// recursive XML parser (which happens somewhere between ten and a hundred thousand levels)
// long before it gets there.
constexpr int deepestNesting = 16;

// The document element of `text` as juce::parseXML reads it, or nullptr. The text is
// refused unparsed unless it is well-formed XML 1.0 (as UTF-8, whatever its declaration
// says), declares no document type (so nothing but the five predefined entities and
// character references can appear, and nothing expands) and nests no element deeper than
// deepestNesting. On such text JUCE's parser builds the same elements, so its recursion is
// as shallow.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
} // namespace StateText
