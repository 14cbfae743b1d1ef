#pragma once

#include <array>

// The built-in presets, in the order of the preset box (item ID = row + 1). Loading one
// sets every parameter to its default, then the row's values in the row's order.
namespace Presets
{
    struct PresetValue
    {
        const char* paramId;
        float value;   // plain value
    };

    constexpr int maxValuesPerPreset = 4;

    struct Preset
    {
        const char* name;
        int numValues;
        std::array<PresetValue, maxValuesPerPreset> values;
    };

    constexpr int numPresets = 5;

    constexpr std::array<Preset, numPresets> presets {{
        { "DEFAULT PRESET", 3, {{ { "y", 0.35f }, { "roomSize", 0.65f }, { "globalDecay", 2.2f }, {} }} },
        { "INTIMATE VOICE", 4, {{ { "y", 0.12f }, { "roomSize", 0.28f }, { "globalDecay", 0.8f }, { "earlyLevel", -4.0f } }} },
        { "FAR HALL",       4, {{ { "y", 0.82f }, { "roomSize", 0.88f }, { "globalDecay", 4.8f }, { "earlyWidth", 1.25f } }} },
        { "WIDE STAGE",     4, {{ { "y", 0.32f }, { "x", -0.35f }, { "earlyWidth", 1.65f }, { "tailWidth", 1.55f } }} },
        { "MONO SAFE",      4, {{ { "y", 0.28f }, { "earlyWidth", 0.55f }, { "tailWidth", 0.5f }, { "guardCorrection", 0.9f } }} },
    }};

    // Item ID of the preset box for a row of the table, and back.
    constexpr int itemIdForRow (int row) noexcept { return row + 1; }
    constexpr int rowForItemId (int itemId) noexcept { return itemId - 1; }
}
