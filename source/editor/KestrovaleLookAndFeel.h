#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look-and-feel: knobs, text buttons, toggles and the preset box drawn from
// the two compiled-in pictures (each with its own fallback when its picture is missing),
// horizontal sliders drawn from shapes. Everything else is LookAndFeel_V4's.
class KestrovaleLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KestrovaleLookAndFeel() = default;
    ~KestrovaleLookAndFeel() override = default;

    // ButtonDrawing.cpp
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    // KnobDrawing.cpp
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    // The slider property through which the editor hands a knob its effective position
    // (a number in 0..1 on the slider's normalised scale); absent when there is none.
    static const juce::Identifier& effectivePositionProperty();

    // The position a knob is drawn at: the effective position clamped to 0..1 when the
    // slider carries one, otherwise the slider's own.
    static float drawnPosition (const juce::Slider&, float sliderPosProportional);

    // The text a toggle shows: some captions stand for their state ("ON" / "OFF").
    static juce::String toggleText (const juce::ToggleButton&, bool withSheet);

    // Both null until the editor hands them over; drawing falls back without them.
    juce::Image controlAssets;   // sprite sheet, 1536 x 1024
    juce::Image potImage;        // knob picture, 1254 x 1254

private:
    void drawPlate (juce::Graphics&, juce::Button&, bool lit, bool down) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrovaleLookAndFeel)
};
