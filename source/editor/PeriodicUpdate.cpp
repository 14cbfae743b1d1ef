// The editor's 33 ms heartbeat: animation, copy notice, meters, button states and texts,
// effective knob positions, repaint.
#include "PluginEditor.h"

#include "processor/Parameters.h"

#include <cmath>
#include <optional>

namespace
{
constexpr float animationStep = 0.028f;   // radians per tick

// Level meters: the peak shown on a -48..0 dB scale, rising at once and falling by a
// fixed factor per tick.
constexpr float meterFloorDb = -48.0f;
constexpr float meterFallFactor = 0.89f;

// The direct low-pass knob shows its cutoff on a logarithmic scale from 800 Hz to 22 kHz.
constexpr float directLpfShownLowHz = 800.0f;
constexpr float directLpfShownHighHz = 22000.0f;
constexpr float directLpfShownRatio = directLpfShownHighHz / directLpfShownLowHz;   // 27.5
constexpr float dbPerOctave = 12.0f;   // the air and tilt terms move the cutoff an octave per 12 dB

// Where a peak reading puts a meter this tick.
float nextMeterLevel (float shownLevel, float activity, float peak)
{
    const float v = activity * peak;
    float d = v > 0.0f ? 20.0f * std::log10 (v) : meterFloorDb;
    d = juce::jmax (d, meterFloorDb);

    float n = (d - meterFloorDb) / -meterFloorDb;
    n = juce::jlimit (0.0f, 1.0f, n);

    return n > shownLevel ? n : shownLevel * meterFallFactor;
}

// The value the signal chain really uses for a knob's parameter: the knob's own plain
// value combined with what the position adds to it.
struct Plain
{
    const KestrovaleAudioProcessor& processor;
    float operator() (const char* id) const { return processor.readParameter (id); }
};

struct EffectiveValueRow
{
    const char* paramId;
    float (*value) (const Plain& plain, const PositionOffsets& o);
};

const EffectiveValueRow effectiveValueRows[] {
    { "directLevel",   [] (const Plain& p, const PositionOffsets& o) { return p ("directLevel") + o.directLevelDb; } },
    { "transients",    [] (const Plain& p, const PositionOffsets& o) { return p ("transients") + o.transientsOffset; } },
    { "directHpf",     [] (const Plain& p, const PositionOffsets& o) { return juce::jmax (p ("directHpf"), o.directHpfMinHz); } },
    { "earlyLevel",    [] (const Plain& p, const PositionOffsets& o) { return p ("earlyLevel") + o.earlyLevelDb; } },
    { "earlyPredelay", [] (const Plain& p, const PositionOffsets& o) { return p ("earlyPredelay") + o.earlyPredelayMs + p ("globalPredelay"); } },
    { "earlySize",     [] (const Plain& p, const PositionOffsets& o) { return p ("earlySize") * o.earlySizeScale; } },
    { "earlyWidth",    [] (const Plain& p, const PositionOffsets& o) { return p ("earlyWidth") + o.earlyWidthOffset; } },
    { "earlySkew",     [] (const Plain& p, const PositionOffsets& o) { return p ("earlySkew") + o.earlySkewOffset; } },
    { "tailLevel",     [] (const Plain& p, const PositionOffsets& o) { return p ("tailLevel") + o.tailLevelDb; } },
    { "decay",         [] (const Plain& p, const PositionOffsets& o) { return (p ("decay") - 2.0f) * 0.35f + p ("globalDecay") * o.decayScale; } },
    { "tailWidth",     [] (const Plain& p, const PositionOffsets& o) { return p ("tailWidth") + o.tailWidthOffset; } },
    { "diffusion",     [] (const Plain& p, const PositionOffsets& o) { return p ("diffusion") + o.diffusionOffset; } },
    { "density",       [] (const Plain& p, const PositionOffsets& o) { return p ("density") + o.densityOffset; } },
    { "air",           [] (const Plain& p, const PositionOffsets& o) { return p ("air") + o.airDb; } },
    { "tilt",          [] (const Plain& p, const PositionOffsets& o) { return p ("tilt") + o.tiltDb; } },
    { "spectralLpf",   [] (const Plain& p, const PositionOffsets& o) { return juce::jmin (o.lpfLimitHz, p ("spectralLpf")); } },
    { "timeOffset",    [] (const Plain& p, const PositionOffsets& o) { return p ("timeOffset") + o.timeOffsetMs; } },
    { "phaseOffset",   [] (const Plain& p, const PositionOffsets& o) { return p ("phaseOffset") + o.phaseOffsetDegrees; } },
};

constexpr const char* directLpfId = "directLpf";

// Logarithmic place of the direct low-pass cutoff between 800 Hz and 22 kHz.
float directLpfPosition (const Plain& p, const PositionOffsets& o)
{
    const float exponent = (p ("air") + o.airDb + o.tiltDb + p ("tilt")) / dbPerOctave + p (directLpfId);
    float cutoff = o.directLpfHz * std::pow (2.0f, exponent);
    cutoff = cutoff < directLpfShownLowHz ? directLpfShownLowHz : juce::jmin (cutoff, directLpfShownHighHz);

    const float position = std::log (cutoff / directLpfShownLowHz) / std::log (directLpfShownRatio);
    return juce::jlimit (0.0f, 1.0f, position);
}
} // namespace

void KestrovaleAudioProcessorEditor::timerCallback()
{
    // 1. Animation phase, kept in [0, 2 pi).
    animationPhase = std::fmod (animationPhase + animationStep, juce::MathConstants<float>::twoPi);

    // 2. Copy notice: the button's name is its idle text.
    if (copiedCountdown > 0)
    {
        --copiedCountdown;

        if (copiedCountdown == 0)
            copyButton.setButtonText (copyButton.getName());
    }

    // 3, 4. Meters, both scaled by the input activity.
    inputMeterLevel = nextMeterLevel (inputMeterLevel, audioProcessor.getInputActivity(), audioProcessor.inputPeak.load());
    outputMeterLevel = nextMeterLevel (outputMeterLevel, audioProcessor.getInputActivity(), audioProcessor.outputPeak.load());

    // 5. Exactly the current modulation target's button is lit.
    const int modTarget = juce::roundToInt (audioProcessor.readParameter ("modTarget"));

    for (int i = 0; i < (int) modTargetButtons.size(); ++i)
        modTargetButtons[(size_t) i].setToggleState (i == modTarget, juce::dontSendNotification);

    // 6. Manual lights while the automatic Guard is off; the pattern button names the pattern.
    manualButton.setToggleState (audioProcessor.readParameter ("guardAuto") < 0.5f, juce::dontSendNotification);

    const int lastPattern = Parameters::find ("erPattern")->numChoices - 1;
    const int pattern = juce::jlimit (0, lastPattern, juce::roundToInt (audioProcessor.readParameter ("erPattern")));
    const char* patternName = Parameters::erPatternChoices[pattern];

    // Compared first, so a steady pattern costs no new string every tick.
    if (erPatternButton.getButtonText() != patternName)
        erPatternButton.setButtonText (patternName);

    // 7. Effective positions.
    const Plain plain { audioProcessor };
    const auto& property = KestrovaleLookAndFeel::effectivePositionProperty();

    for (auto& knob : knobs)
    {
        const float x = plain ("x");
        const float y = plain ("y");
        const float z = plain ("z");
        const auto offsets = KestrovaleAudioProcessor::computePositionOffsets (x, y, z);
        std::optional<float> position;

        if (knob->paramId == directLpfId)
        {
            position = directLpfPosition (plain, offsets);
        }
        else
        {
            for (const auto& row : effectiveValueRows)
            {
                if (knob->paramId != row.paramId)
                    continue;

                if (auto* parameter = audioProcessor.apvts.getParameter (row.paramId))
                {
                    const auto& range = parameter->getNormalisableRange();
                    const float p = range.convertTo0to1 (range.snapToLegalValue (row.value (plain, offsets)));
                    position = juce::jlimit (0.0f, 1.0f, p);
                }

                break;
            }
        }

        auto& knobProperties = knob->slider.getProperties();

        if (position.has_value())
            knobProperties.set (property, (double) *position);
        else
            knobProperties.remove (property);
    }

    // 8. Everything, children included.
    repaint();
}
