#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "FiniteSlider.h"

// One knob of the editor: a slider with its (hidden) caption, bound to one parameter.
// Records are created once on the heap and never move; the attachment is the last field,
// so it lets go of the slider before the slider goes.
struct KnobControl
{
    juce::String paramId;
    FiniteSlider slider;
    juce::Label label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};

// One on/off toggle of the editor; its button text is the caption.
struct ToggleControl
{
    juce::ToggleButton button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
};

// The text a knob shows for a value (its popup bubble): the value in the parameter's own
// unit, chosen by parameter ID.
juce::String knobValueText (const juce::String& paramId, double value);
