// resized: every child control from its design rectangle in EditorLayout.h, scaled to the
// editor's size with each coordinate truncated on its own.
#include "PluginEditor.h"

// Places every child control from the layout tables. The guard matters because the loops below
// index knobs and toggles by EditorLayout's counts, so a call before both vectors are full would
// read past their ends.
void KestrovaleAudioProcessorEditor::resized()
{
    // Construction sets the size limits before the controls exist.
    if ((int) knobs.size() < EditorLayout::numKnobs || (int) toggles.size() < EditorLayout::numToggles)
        return;

    // Built the same way paint builds its scale, so the controls sit over the sections that paint
    // draws.
    const auto scale = Scale::forSize (getWidth(), getHeight());

    // addKnob made each caption label visible; every layout pass hides all of them again.
    for (auto& knob : knobs)
        knob->label.setVisible (false);

    // Rotary knobs drop the text box that addKnob gave them (62 by 15, below), so the whole
    // rectangle goes to the knob.
    auto placeRotaryKnob = [] (juce::Slider& slider, juce::Rectangle<int> bounds)
    {
        slider.setVisible (true);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setBounds (bounds);
    };

    // Unlike the rotary case, this leaves the text box style as it is.
    auto placeLinearKnob = [] (juce::Slider& slider, juce::Rectangle<int> bounds)
    {
        slider.setVisible (true);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setBounds (bounds);
    };

    // knobPlaces[i] belongs to knobs[i], so the layout table must follow the order in which the
    // knobs were created.
    for (size_t i = 0; i < (size_t) EditorLayout::numKnobs; ++i)
    {
        const auto& place = EditorLayout::knobPlaces[i];
        auto& slider = knobs[i]->slider;

        // A hidden place only hides its slider. Both place functions set the slider visible again,
        // so a place that stops being hidden shows its knob on the next layout.
        if (place.isHidden())
            slider.setVisible (false);
        else if (place.isLinear())
            placeLinearKnob (slider, place.pixelBounds (scale));
        else
            placeRotaryKnob (slider, place.pixelBounds (scale));
    }

    // The linear knobs lose their text box only once all knobs are placed.
    for (size_t i = 0; i < (size_t) EditorLayout::numKnobs; ++i)
        if (EditorLayout::knobPlaces[i].isLinear())
            knobs[i]->slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    for (size_t i = 0; i < (size_t) EditorLayout::numToggles; ++i)
        toggles[i]->button.setBounds (scale.toPixels (EditorLayout::toggleRects[i]));

    for (int i = 0; i < EditorLayout::numModTargetButtons; ++i)
        modTargetButtons[(size_t) i].setBounds (scale.toPixels (EditorLayout::modTargetButton (i)));

    presetBox.setBounds (scale.toPixels (EditorLayout::presetBox));
    presetPrevButton.setBounds (scale.toPixels (EditorLayout::presetPrevButton));
    presetNextButton.setBounds (scale.toPixels (EditorLayout::presetNextButton));
    abButton.setBounds (scale.toPixels (EditorLayout::abButton));
    copyButton.setBounds (scale.toPixels (EditorLayout::copyButton));
    bypassButton.setBounds (scale.toPixels (EditorLayout::bypassButton));
    undoButton.setBounds (scale.toPixels (EditorLayout::undoButton));
    manualButton.setBounds (scale.toPixels (EditorLayout::manualButton));
    erPatternButton.setBounds (scale.toPixels (EditorLayout::erPatternButton));
    spacePrevButton.setBounds (scale.toPixels (EditorLayout::spacePrevButton));
    spaceNextButton.setBounds (scale.toPixels (EditorLayout::spaceNextButton));

    guardLowSlider.setBounds (scale.toPixels (EditorLayout::guardLowSlider));
    guardHighSlider.setBounds (scale.toPixels (EditorLayout::guardHighSlider));
    monoPrioritySlider.setBounds (scale.toPixels (EditorLayout::monoPrioritySlider));
}
