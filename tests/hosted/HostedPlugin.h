/*
 * Finds the built VST3 bundle on disk, lists the plugin descriptions that JUCE's VST3 format reads
 * from it, and creates a hosted instance from the first one. createInstance calls findTypes, which
 * calls bundlePath. expectedParameterNames gives the display names in the order the instance must
 * list them.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The built bundle, loaded through JUCE's VST3 hosting as a DAW loads it.
namespace hosted
{
// The bundle folder around the built binary (<bundle>.vst3/Contents/<arch>/<name>.so).
inline juce::String bundlePath()
{
    // Three steps up from the binary go from <arch> to Contents to the .vst3 folder, which is what
    // the format scans.
    return juce::File (KESTROVALE_VST3_BINARY).getParentDirectory().getParentDirectory()
                                               .getParentDirectory().getFullPathName();
}

inline juce::OwnedArray<juce::PluginDescription> findTypes()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // types stays empty when the format finds no plugin class in the bundle.
    format.findAllTypesForFile (types, bundlePath());
    return types;
}

inline std::unique_ptr<juce::AudioPluginInstance> createInstance (double rate = 48000.0, int block = 512)
{
    const auto types = findTypes();

    // With no description there is no instance, so callers get a null pointer and must check for
    // it.
    if (types.isEmpty())
        return {};

    juce::VST3PluginFormat format;
    juce::String error;
    // Only the first description is used. A non-empty error fails the test, but the instance,
    // possibly null, is still returned.
    auto instance = format.createInstanceFromDescription (*types[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// Host order of the parameters' display names, as a host lists them.
inline juce::StringArray expectedParameterNames()
{
    // The tests compare these by index. Bypass sits at 51 and Output at 53.
    return { "Pan X", "Depth Y", "Elevation Air Z", "Direct Level Offset", "Transient Offset", "Direct HPF",
             "Direct LPF Offset", "Saturation", "Early Level Offset", "Early Pre-delay Offset", "Early Size",
             "Early Width", "Early Skew Offset", "Early Reflection Pattern", "Tail Level Offset", "Decay",
             "Tail Width", "Diffusion", "Density", "Tail Pre-delay Link", "Air Offset", "Tilt", "Spectral HPF",
             "Spectral LPF", "Mod Time", "Mod Amount", "Analog Random", "Modulation Target", "LR Time Offset",
             "Phase Rotation", "Mono Check", "Depth to Reverb", "Depth to LPF", "Depth to Level",
             "Dynamics Sensitivity", "Dynamics Release", "Global Size", "Character", "Space Type",
             "Global Pre-delay", "Global Decay", "Guard Detect", "Guard Range Low", "Guard Range High",
             "Guard Correction", "Maximum Rotation", "Guard Speed", "Mono Priority", "Protect Lows",
             "Guard Auto", "Guard Freeze", "Bypass", "Mix", "Output" };
}
} // namespace hosted
