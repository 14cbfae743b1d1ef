#pragma once

// Assertions inside the loaded plug-in fail the running test (PluginAssertions.cpp); the
// failure's text starts with this, followed by the plug-in's line.
namespace hosted
{
inline constexpr char pluginAssertionFailure[] = "The plug-in asserted: ";
} // namespace hosted
