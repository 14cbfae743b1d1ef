#pragma once

#include <cstdint>

// The section colours of the user interface (ARGB). Knobs carry their section's colour,
// and the views and the faceplate use the same ones.
namespace SectionColours
{
    constexpr std::uint32_t cyan           = 0xff00cbf2;  // position, direct sound, Guard, mix and output
    constexpr std::uint32_t orange         = 0xffff7a18;  // early reflections
    constexpr std::uint32_t purple         = 0xff944be8;  // tail
    constexpr std::uint32_t gold           = 0xffffd700;  // spectral shaping (juce::Colours::gold)
    constexpr std::uint32_t green          = 0xff4bd662;  // dynamics
    constexpr std::uint32_t cornflowerBlue = 0xff6495ed;  // modulation, micro timing, global space (juce::Colours::cornflowerblue)

    constexpr std::uint32_t frame          = 0xff080807;  // the editor's frame
}
