#include "PluginEditor.h"

#include "EditorFonts.h"

namespace
{
// Knob colours besides the row colour (ARGB).
constexpr juce::uint32 knobOutlineColour = 0xff2f3539;
constexpr juce::uint32 knobTextColour = 0xffddcdb5;

// The text box a knob starts with; the layout takes it away again.
constexpr int knobTextBoxWidth = 62;
constexpr int knobTextBoxHeight = 15;

constexpr int popupHoverTimeoutMs = 2000;
constexpr float captionFontHeight = 10.0f;

// How a group of parameters writes its value.
enum class ValueFormat
{
    plain2,        // 2 decimals, no unit
    decibels,      // 1 decimal, " dB"
    frequency,     // " Hz", in kHz from 1000 on
    octaves,       // 2 decimals, " oct"
    milliseconds0, // 0 decimals, " ms"
    seconds,       // 2 decimals, " s"
    hertz2,        // 2 decimals, " Hz"
    milliseconds2, // 2 decimals, " ms"
    degrees,       // 0 decimals, degree sign
    percent        // times 100, 0 decimals, "%"
};

struct ValueFormatGroup
{
    ValueFormat format;
    juce::StringArray paramIds;
};

// First group holding the ID decides; every other ID is a percentage.
const ValueFormatGroup valueFormatGroups[] {
    { ValueFormat::plain2,        { "x", "y", "z", "earlySkew" } },
    { ValueFormat::decibels,      { "directLevel", "earlyLevel", "tailLevel", "air", "tilt", "output" } },
    { ValueFormat::frequency,     { "directHpf", "spectralHpf", "spectralLpf" } },
    { ValueFormat::octaves,       { "directLpf" } },
    { ValueFormat::milliseconds0, { "earlyPredelay", "globalPredelay", "release" } },
    { ValueFormat::seconds,       { "decay", "globalDecay" } },
    { ValueFormat::hertz2,        { "modRate" } },
    { ValueFormat::milliseconds2, { "timeOffset" } },
    { ValueFormat::degrees,       { "phaseOffset", "maxRotation" } },
    { ValueFormat::plain2,        { "earlySize", "roomSize", "character" } },
};

ValueFormat formatFor (const juce::String& paramId)
{
    for (const auto& group : valueFormatGroups)
        if (group.paramIds.contains (paramId))   // exact, case-sensitive
            return group.format;

    return ValueFormat::percent;
}

// n decimals: fixed notation for n > 0; for n = 0 the general format (six significant digits).
juce::String decimals (double value, int n)
{
    return juce::String (value, n);
}
} // namespace

juce::String knobValueText (const juce::String& paramId, double v)
{
    switch (formatFor (paramId))
    {
        case ValueFormat::plain2:        return decimals (v, 2);
        case ValueFormat::decibels:      return decimals (v, 1) + " dB";
        case ValueFormat::frequency:     return v >= 1000.0 ? decimals (v / 1000.0, 1) + "k" + " Hz"
                                                            : decimals (v, 0) + " Hz";
        case ValueFormat::octaves:       return decimals (v, 2) + " oct";
        case ValueFormat::milliseconds0: return decimals (v, 0) + " ms";
        case ValueFormat::seconds:       return decimals (v, 2) + " s";
        case ValueFormat::hertz2:        return decimals (v, 2) + " Hz";
        case ValueFormat::milliseconds2: return decimals (v, 2) + " ms";
        case ValueFormat::degrees:       return decimals (v, 0) + juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));
        case ValueFormat::percent:       return decimals (v * 100.0, 0) + "%";
    }

    return decimals (v * 100.0, 0) + "%";
}

void KestrovaleAudioProcessorEditor::addKnob (const char* paramId, const char* caption, juce::Colour colour)
{
    auto knob = std::make_unique<KnobControl>();
    knob->paramId = paramId;

    auto& slider = knob->slider;
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, knobTextBoxWidth, knobTextBoxHeight);
    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (knobOutlineColour));
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (knobTextColour));
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setPopupDisplayEnabled (true, true, nullptr, popupHoverTimeoutMs);

    auto& label = knob->label;
    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (plainFont (captionFontHeight));

    knob->attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        audioProcessor.apvts, knob->paramId, slider);

    // After the attachment, which installs the parameter's own text functions.
    slider.textFromValueFunction = [id = knob->paramId] (double value) { return knobValueText (id, value); };

    // The attachment begins a transaction at each drag start (a turn, a double-click reset, a
    // typed value); the drag's values go into it when it ends.
    slider.onDragEnd = [this] { commitPendingValues(); };

    addAndMakeVisible (slider);
    addAndMakeVisible (label);
    knobs.push_back (std::move (knob));
}

void KestrovaleAudioProcessorEditor::addToggle (const char* paramId, const char* caption)
{
    auto toggle = std::make_unique<ToggleControl>();
    toggle->button.setButtonText (caption);
    toggle->attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        audioProcessor.apvts, paramId, toggle->button);
    toggle->button.onClick = [this] { commitPendingValues(); };   // after the attachment's transaction

    addAndMakeVisible (toggle->button);
    toggles.push_back (std::move (toggle));
}
