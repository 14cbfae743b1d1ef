#pragma once

#include "ArtworkFonts.h"
#include "FaceplatePlan.h"

// The background picture: the faceplate with its section panels, captions, view frames and
// the room drawings the position views show through.
namespace Faceplate
{
    // 1536 x 1024, opaque.
    juce::Image renderBackground (const FaceplatePlan::Plan& plan, const ArtworkFonts& fonts);

    // The background with the knobs drawn from the knob picture and every control rectangle
    // of the layout outlined, for checking placements at a glance.
    juce::Image renderPreview (const juce::Image& background, const juce::Image& potImage, const FaceplatePlan::Plan& plan);

    // Raw 8-bit RGB, rows top to bottom, 3 bytes a pixel (red, green, blue), no header.
    juce::MemoryBlock toRawRgb (const juce::Image& image);
}
