#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// A slider that never keeps a value that is not a finite number. A host can send a
// parameter NaN: the parameter ignores it, but JUCE's slider attachment passes the host's
// value on to its slider all the same, and a slider holding NaN posts its value to itself
// for ever (NaN never equals itself), keeping the message thread busy. This one goes back
// to the last finite value it had, which is its parameter's value, before anything else
// sees the NaN.
class FiniteSlider final : public juce::Slider
{
public:
    using juce::Slider::Slider;

    void valueChanged() override
    {
        if (std::isfinite (getValue()))
            lastFiniteValue = getValue();
        else
            setValue (lastFiniteValue, juce::dontSendNotification);
    }

private:
    double lastFiniteValue = getValue();
};
