#pragma once

#include <juce_graphics/juce_graphics.h>

// The control pictures: the knob picture and the sprite sheet with the brass knob and the
// button plates.
namespace ControlArt
{
    // 1254 x 1254 RGBA: a knob centred with its pointer straight up, in a transparent margin.
    juce::Image renderPotImage();

    // 1536 x 1024 RGBA: the brass knob and the six button plates, the rest transparent.
    juce::Image renderSpriteSheet();

    // Colours of one knob finish, from the cap's centre to its rim.
    struct KnobFinish
    {
        juce::Colour capCentre, capMiddle, capRim, capEdge, pointer;
    };

    const KnobFinish& potFinish();
    const KnobFinish& brassFinish();

    // Draws a knob filling the circle of the given radius about centre, pointer straight up.
    // Everything but the pointer is round, so the knob turns cleanly about its centre.
    void drawKnob (juce::Graphics& g, juce::Point<float> centre, float radius, const KnobFinish& finish);
}
