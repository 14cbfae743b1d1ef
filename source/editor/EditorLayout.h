#pragma once

#include <juce_graphics/juce_graphics.h>

#include "KnobTables.h"

#include <array>

// Geometry of the editor in design units: a fixed 1536 x 1024 space, the size of the
// background picture. Every control rectangle, view rectangle and picture patch the editor
// uses lives here, once; the editor scales it to its current size, and the artwork
// generator draws the faceplate (captions, frames, panels) around the same numbers.
//
// Knob and toggle rows are indexed like the editor's `knobs` and `toggles` vectors (the
// order of KnobTables.h).
namespace EditorLayout
{
    constexpr int designWidth = 1536;
    constexpr int designHeight = 1024;

    // A rectangle in design units (left, top, width, height).
    struct DesignRect
    {
        int x, y, w, h;

        constexpr int right() const noexcept   { return x + w; }
        constexpr int bottom() const noexcept  { return y + h; }
        constexpr DesignRect movedTo (int newX) const noexcept { return { newX, y, w, h }; }
        constexpr DesignRect translated (int dx, int dy) const noexcept { return { x + dx, y + dy, w, h }; }

        juce::Rectangle<int> toRectangle() const noexcept { return { x, y, w, h }; }
        juce::Rectangle<float> toFloat() const noexcept { return toRectangle().toFloat(); }
    };

    //==============================================================================
    // Design space to pixels. sx and sy are single precision; each of left, top, width and
    // height is scaled on its own and truncated toward zero, so a view's drawing and its
    // pointer mapping share one pixel rectangle.
    struct Scale
    {
        float sx, sy;

        static Scale forSize (int width, int height) noexcept
        {
            return { (float) width / (float) designWidth, (float) height / (float) designHeight };
        }

        juce::Rectangle<int> toPixels (DesignRect r) const noexcept
        {
            return { (int) ((float) r.x * sx), (int) ((float) r.y * sy),
                     (int) ((float) r.w * sx), (int) ((float) r.h * sy) };
        }
    };

    //==============================================================================
    // Knobs
    enum class KnobPlacement
    {
        rotaryByCentre,    // a, b = centre; c, d = width, height
        rotaryByRect,      // a, b, c, d = left, top, width, height
        linearByRect,      // a, b, c, d = left, top, width, height (horizontal slider)
        hidden             // no control of its own on screen
    };

    struct KnobPlace
    {
        KnobPlacement placement;
        int a, b, c, d;

        constexpr bool isHidden() const noexcept       { return placement == KnobPlacement::hidden; }
        constexpr bool isLinear() const noexcept       { return placement == KnobPlacement::linearByRect; }
        constexpr bool isPlacedByCentre() const noexcept { return placement == KnobPlacement::rotaryByCentre; }

        // The knob's bounds in design units (hidden knobs: an empty rectangle at the origin).
        juce::Rectangle<float> designBounds() const noexcept
        {
            switch (placement)
            {
                case KnobPlacement::rotaryByCentre:
                    return { (float) a - (float) c * 0.5f, (float) b - (float) d * 0.5f, (float) c, (float) d };
                case KnobPlacement::rotaryByRect:
                case KnobPlacement::linearByRect:
                    return { (float) a, (float) b, (float) c, (float) d };
                case KnobPlacement::hidden:
                    break;
            }
            return {};
        }

        // Pixel bounds at the given scale: a centred knob takes its half size off before
        // scaling, a rectangle is scaled corner and size on their own.
        juce::Rectangle<int> pixelBounds (Scale s) const noexcept
        {
            if (placement == KnobPlacement::rotaryByCentre)
                return { (int) (((float) a - (float) c * 0.5f) * s.sx), (int) (((float) b - (float) d * 0.5f) * s.sy),
                         (int) ((float) c * s.sx), (int) ((float) d * s.sy) };

            return s.toPixels ({ a, b, c, d });
        }
    };

    constexpr KnobPlace byCentre (int cx, int cy, int w, int h) { return { KnobPlacement::rotaryByCentre, cx, cy, w, h }; }
    constexpr KnobPlace byRect (int x, int y, int w, int h)     { return { KnobPlacement::rotaryByRect, x, y, w, h }; }
    constexpr KnobPlace linear (int x, int y, int w, int h)     { return { KnobPlacement::linearByRect, x, y, w, h }; }
    constexpr KnobPlace hiddenKnob()                            { return { KnobPlacement::hidden, 0, 0, 0, 0 }; }

    constexpr int numKnobs = KnobTables::numKnobs;

    constexpr std::array<KnobPlace, numKnobs> knobPlaces {{
        byCentre (178, 217, 58, 50),     //  0 x
        byCentre (178, 299, 58, 50),     //  1 y
        byCentre (178, 377, 58, 50),     //  2 z
        byCentre (86, 509, 54, 54),      //  3 directLevel
        byCentre (178, 509, 54, 54),     //  4 transients
        byCentre (273, 509, 54, 54),     //  5 directHpf
        byCentre (86, 597, 54, 54),      //  6 directLpf
        byCentre (178, 597, 54, 54),     //  7 saturation
        byCentre (378, 509, 54, 54),     //  8 earlyLevel
        byCentre (466, 509, 54, 54),     //  9 earlyPredelay
        byCentre (560, 509, 54, 54),     // 10 earlySize
        byCentre (378, 597, 54, 54),     // 11 earlyWidth
        byCentre (466, 597, 54, 54),     // 12 earlySkew
        byCentre (667, 509, 54, 54),     // 13 tailLevel
        byRect (722, 482, 54, 54),       // 14 decay
        byCentre (667, 597, 54, 54),     // 15 tailWidth
        byCentre (749, 597, 54, 54),     // 16 diffusion
        hiddenKnob(),                    // 17 density (set through the density strip)
        byRect (915, 482, 54, 54),       // 18 air
        byRect (1004, 482, 54, 54),      // 19 tilt
        byRect (915, 570, 54, 54),       // 20 spectralHpf
        byRect (1092, 482, 54, 54),      // 21 spectralLpf
        byRect (1201, 494, 54, 54),      // 22 modRate
        byCentre (1317, 521, 54, 54),    // 23 modAmount
        linear (1205, 589, 112, 30),     // 24 random
        linear (58, 721, 112, 30),       // 25 timeOffset
        linear (204, 721, 120, 30),      // 26 phaseOffset
        byCentre (414, 737, 54, 54),     // 27 depthToReverb
        byCentre (508, 737, 54, 54),     // 28 depthToLpf
        byCentre (599, 737, 54, 54),     // 29 depthToLevel
        byCentre (414, 826, 54, 54),     // 30 sensitivity
        byCentre (500, 826, 54, 54),     // 31 release
        byCentre (688, 805, 54, 54),     // 32 roomSize
        byCentre (761, 805, 54, 54),     // 33 character
        byCentre (863, 731, 54, 54),     // 34 globalPredelay
        byCentre (862, 817, 54, 54),     // 35 globalDecay
        byCentre (969, 805, 54, 54),     // 36 guardSensitivity
        byCentre (1116, 805, 54, 54),    // 37 guardCorrection
        byCentre (1176, 805, 54, 54),    // 38 maxRotation
        byCentre (1237, 805, 54, 54),    // 39 guardSpeed
        hiddenKnob(),                    // 40 monoPriority (monoPrioritySlider is its control)
        byRect (1374, 287, 54, 52),      // 41 mix
        byRect (1373, 366, 54, 52),      // 42 output
    }};

    //==============================================================================
    // Toggles, in the order of the toggle table.
    constexpr int numToggles = KnobTables::numToggles;

    constexpr std::array<DesignRect, numToggles> toggleRects {{
        { 59, 813, 70, 31 },      // 0 mono
        { 1403, 776, 71, 19 },    // 1 guardAuto
        { 1403, 814, 71, 19 },    // 2 guardFreeze
        { 1347, 775, 31, 22 },    // 3 protectLows
        { 813, 487, 59, 24 },     // 4 preDelayLink
    }};

    //==============================================================================
    // Buttons, preset box and the Guard's horizontal sliders.
    constexpr int numModTargetButtons = 5;
    constexpr DesignRect firstModTargetButton { 1395, 487, 67, 21 };
    constexpr int modTargetButtonPitch = 22;

    // Button i of the modulation-target column; its top is the whole number 487 + 22 i.
    constexpr DesignRect modTargetButton (int i) noexcept
    {
        return firstModTargetButton.translated (0, modTargetButtonPitch * i);
    }

    constexpr DesignRect presetBox        { 582, 27, 292, 54 };
    constexpr DesignRect presetPrevButton { 878, 38, 31, 32 };
    constexpr DesignRect presetNextButton { 914, 38, 31, 32 };
    constexpr DesignRect abButton         { 999, 36, 79, 36 };
    constexpr DesignRect copyButton       { 1098, 36, 80, 36 };
    constexpr DesignRect bypassButton     { 1198, 36, 81, 36 };
    constexpr DesignRect undoButton       { 1401, 36, 52, 36 };
    constexpr DesignRect manualButton     { 1403, 795, 71, 19 };
    constexpr DesignRect erPatternButton  { 526, 551, 78, 20 };
    constexpr DesignRect spacePrevButton  { 665, 711, 31, 25 };
    constexpr DesignRect spaceNextButton  { 763, 711, 31, 25 };

    constexpr DesignRect guardLowSlider     { 1003, 795, 34, 23 };
    constexpr DesignRect guardHighSlider    { 1051, 795, 34, 23 };
    constexpr DesignRect monoPrioritySlider { 1305, 822, 75, 12 };

    //==============================================================================
    // Views the editor paints itself.

    // Position views; pointer drags inside them set the position.
    constexpr DesignRect xyPad     { 438, 132, 418, 224 };
    constexpr DesignRect sideView  { 974, 132, 305, 121 };
    constexpr DesignRect frontView { 974, 300, 305, 100 };

    // The ER pattern view, the density strip and the depth EQ curve share one row.
    constexpr int sectionViewTop = 574;
    constexpr int sectionViewHeight = 62;
    constexpr DesignRect erPatternView { 526, sectionViewTop, 78, sectionViewHeight };
    constexpr DesignRect densityStrip  { 803, sectionViewTop, 69, sectionViewHeight };
    constexpr DesignRect depthEqCurve  { 1007, sectionViewTop, 142, sectionViewHeight };

    constexpr DesignRect sensitivityCurve { 541, 789, 92, 65 };
    constexpr DesignRect spaceTypeBox     { 698, 713, 65, 22 };

    // Title plate; a mouse release on it opens the About box.
    constexpr DesignRect titleBox { 1303, 969, 186, 44 };

    // Measurement displays. The band panel shares the spectrum panel's left edge.
    constexpr DesignRect spectrumPanel  { 968, 680, 412, 72 };
    constexpr DesignRect bandPanel      { spectrumPanel.x, 875, 390, 77 };
    constexpr DesignRect correlationBar { 194, 817, 105, 23 };
    constexpr DesignRect inputMeter     { 1367, 151, 13, 101 };
    constexpr DesignRect outputMeter    = inputMeter.movedTo (1428);

    //==============================================================================
    // Label patches: the background carries static value captions under the time-offset
    // and phase-offset sliders; the editor covers each caption with the strip of picture
    // directly below it. Destination in design units; the source is the same rectangle
    // moved down by labelPatchDrop, in picture pixels.
    constexpr int labelPatchDrop = 19;

    constexpr std::array<DesignRect, 2> labelPatchCaptions {{
        { 78, 750, 74, 19 },      // under timeOffset
        { 244, 750, 61, 19 },     // under phaseOffset
    }};

    constexpr DesignRect labelPatchSource (int i) noexcept
    {
        return labelPatchCaptions[(size_t) i].translated (0, labelPatchDrop);
    }
}
