/*
 * Holds, as constant data, the parameter ID, caption and colour of each knob, and the parameter ID
 * and caption of each toggle. A row's index is shared with the editor's control vectors and with
 * the layout rectangles. Inserting, removing or reordering a row therefore moves every later
 * control to another rectangle unless the layout moves with it. Because the tables are constexpr,
 * they cannot change at run time.
 */
#pragma once

#include "SectionColours.h"

#include <array>
#include <cstdint>

// The knobs and toggles of the editor: one row per control, in the order the editor
// creates them (row = index into its `knobs` and `toggles` vectors). Where each control
// sits is in EditorLayout.h, under the same index.
namespace KnobTables
{
    struct KnobRow
    {
        // Used as a parameter ID. knobValueText picks a unit by exact, case-sensitive match, and
        // an ID in no format group, such as "mix", shows as a percentage: 0.5 gives "50%".
        const char* paramId;
        // Captions repeat (three rows say "LEVEL"), so only paramId tells rows apart.
        const char* caption;
        // Passed as addKnob's colour, it becomes the slider's rotary fill colour, which the
        // shape-drawn knob uses for its pointer tip.
        std::uint32_t colour;   // ARGB
    };

    struct ToggleRow
    {
        const char* paramId;
        const char* caption;
    };

    // Both counts size the std::array types below. A list longer than its count does not compile,
    // while a shorter one leaves the trailing rows value-initialised with null pointers.
    constexpr int numKnobs = 43;
    constexpr int numToggles = 5;

    using namespace SectionColours;

    constexpr std::array<KnobRow, numKnobs> knobRows {{
        { "x",                "PAN X",             cyan },
        { "y",                "DEPTH Y",           cyan },
        { "z",                "ELEVATION / AIR Z", cyan },
        { "directLevel",      "LEVEL",             cyan },
        { "transients",       "TRANSIENTS",        cyan },
        { "directHpf",        "HPF",               cyan },
        { "directLpf",        "LPF",               cyan },
        { "saturation",       "SATURATION",        cyan },
        { "earlyLevel",       "LEVEL",             orange },
        { "earlyPredelay",    "PRE-DELAY",         orange },
        { "earlySize",        "EARLY SIZE",        orange },
        { "earlyWidth",       "WIDTH",             orange },
        { "earlySkew",        "SKEW",              orange },
        { "tailLevel",        "LEVEL",             purple },
        { "decay",            "DECAY",             purple },
        { "tailWidth",        "WIDTH",             purple },
        { "diffusion",        "DIFFUSION",         purple },
        { "density",          "DENSITY",           purple },
        { "air",              "AIR / HF",          gold },
        { "tilt",             "TILT",              gold },
        { "spectralHpf",      "HPF",               gold },
        { "spectralLpf",      "LPF",               gold },
        { "modRate",          "TIME",              cornflowerBlue },
        { "modAmount",        "AMOUNT",            cornflowerBlue },
        { "random",           "ANALOG / RANDOM",   cornflowerBlue },
        { "timeOffset",       "L/R TIME",          cornflowerBlue },
        { "phaseOffset",      "PHASE",             cornflowerBlue },
        { "depthToReverb",    "DEPTH > REVERB",    green },
        { "depthToLpf",       "DEPTH > LPF",       green },
        { "depthToLevel",     "DEPTH > LEVEL",     green },
        { "sensitivity",      "SENSITIVITY",       green },
        { "release",          "RELEASE",           green },
        { "roomSize",         "SIZE",              cornflowerBlue },
        { "character",        "CHARACTER",         cornflowerBlue },
        { "globalPredelay",   "GLOBAL PRE-DELAY",  cornflowerBlue },
        { "globalDecay",      "GLOBAL DECAY",      cornflowerBlue },
        { "guardSensitivity", "DETECT",            cyan },
        { "guardCorrection",  "CORRECTION",        cyan },
        { "maxRotation",      "MAX ROTATION",      cyan },
        { "guardSpeed",       "SPEED",             cyan },
        { "monoPriority",     "MONO PRIORITY",     cyan },
        { "mix",              "MIX",               cyan },
        { "output",           "GAIN",              cyan },
    }};

    constexpr std::array<ToggleRow, numToggles> toggleRows {{
        { "mono",         "MONO CHECK" },
        { "guardAuto",    "AUTO" },
        { "guardFreeze",  "FREEZE" },
        { "protectLows",  "PROTECT LOWS" },
        { "preDelayLink", "LINK" },
    }};
}
