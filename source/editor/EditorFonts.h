#pragma once

#include <juce_graphics/juce_graphics.h>

// Every text the editor draws itself uses the default typeface, plain, at a height in
// pixels; this is the one place that makes such a font.
inline juce::Font plainFont (float height)
{
    return juce::Font (height, juce::Font::plain);
}
