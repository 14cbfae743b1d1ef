#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// The saved-state texts the benchmark loads: the processor's own block and the costliest
// texts of each shape that the bounds of a state's text allow (or, where the parser must read
// a whole text before it can refuse it, the longest such text).
namespace bench
{
struct StateCase
{
    std::string name;
    juce::MemoryBlock block;     // a whole state block, as a host hands it over
    bool meantToLoad = true;     // false for a text made to be refused
};

// The first is the processor's own block, named ownStateCase.
constexpr const char* ownStateCase = "own";
std::vector<StateCase> stateCases();

// A block of other values, loaded before each measured load so that every load changes them.
juce::MemoryBlock otherStateBlock();
} // namespace bench
