#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>

// One of JUCE's parameters (float, bool or choice) behind a door that lets no value in that
// is not a finite number. A host or its automation can send NaN or an infinity (a broken
// curve, an uninitialised value); JUCE would store it, and from there it would reach the
// signal chain, the editor and the saved state. Such a value is ignored here: the
// parameter keeps its last value, exactly as if the call had never come. Everything else
// is the wrapped parameter's own: ID, name, range, steps, texts and stored value.
class FiniteParameter final : public juce::RangedAudioParameter
{
public:
    explicit FiniteParameter (std::unique_ptr<juce::RangedAudioParameter> parameterToWrap)
        : RangedAudioParameter (juce::ParameterID { parameterToWrap->paramID, parameterToWrap->getVersionHint() },
                                parameterToWrap->name,
                                juce::AudioProcessorParameterWithIDAttributes()
                                    .withLabel (parameterToWrap->label)
                                    .withCategory (parameterToWrap->category)
                                    .withMeta (parameterToWrap->isMetaParameter())
                                    .withAutomatable (parameterToWrap->isAutomatable())
                                    .withInverted (parameterToWrap->isOrientationInverted())),
          wrapped (std::move (parameterToWrap))
    {
    }

    // The JUCE parameter inside (its kind: AudioParameterFloat, Bool or Choice).
    const juce::RangedAudioParameter& getWrapped() const noexcept { return *wrapped; }

    void setValue (float newValue) override
    {
        if (std::isfinite (newValue))
            asParameter().setValue (newValue);
    }

    float getValue() const override { return asParameter().getValue(); }
    float getDefaultValue() const override { return asParameter().getDefaultValue(); }
    int getNumSteps() const override { return asParameter().getNumSteps(); }
    bool isDiscrete() const override { return asParameter().isDiscrete(); }
    bool isBoolean() const override { return asParameter().isBoolean(); }
    float getValueForText (const juce::String& text) const override { return asParameter().getValueForText (text); }
    juce::StringArray getAllValueStrings() const override { return asParameter().getAllValueStrings(); }
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return wrapped->getNormalisableRange(); }

    // A value that is no number has no text of its own: the text is that of the value the
    // parameter keeps.
    juce::String getText (float normalised, int maximumLength) const override
    {
        return asParameter().getText (std::isfinite (normalised) ? normalised : getValue(), maximumLength);
    }

private:
    // JUCE's parameter classes keep these overrides private; through their base they are public.
    juce::AudioProcessorParameter& asParameter() const noexcept { return *wrapped; }

    const std::unique_ptr<juce::RangedAudioParameter> wrapped;
};
