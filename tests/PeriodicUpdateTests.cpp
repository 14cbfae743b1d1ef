// The editor's periodic update: animation phase, copy notice, level meters, the buttons
// that mirror parameters, and the effective positions handed to the knobs.
#include <gtest/gtest.h>

#include "processor/Parameters.h"
#include "support/ActivityClock.h"
#include "support/EditorRig.h"
#include "support/ProcessorProbe.h"

#include <cmath>
#include <set>

namespace
{
using ProcessorProbe = KestrovaleProcessorProbe;

// Fixture that drives the editor's periodic update by hand and reads the meters, buttons and knob
// properties that the update writes.
struct PeriodicUpdateTest : testsupport::EditorRig
{
    // Calls timerCallback directly, so each call is exactly one periodic update and no running
    // timer is needed.
    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            editor->timerCallback();
    }

    // Input activity: 1 while signal is arriving; `silentSeconds` of silent input fade it
    // (0.36 s gives 0.5); without any signal since construction it is 0.
    void setActivity (bool signalArriving, double silentSeconds = 0.0)
    {
        // Setting lastSignalTimeMs to 0 stands for "no signal since construction", which makes the
        // activity 0 whatever the silent count is.
        if (signalArriving)
            testsupport::holdActivityClock (processor);
        else
            ProcessorProbe::lastSignalTimeMs (processor) = 0;

        // Converts seconds to samples at the processor's own rate, rounded; at 48000 Hz, 0.36 s
        // would be 17280 samples.
        ProcessorProbe::silentSampleCount (processor) = (juce::int64) std::lround (silentSeconds * ProcessorProbe::sampleRate (processor));
    }

    juce::Slider& knobSlider (const char* paramId) { return Probe::knobSlider (*editor, paramId); }

    // Null when the knob carries no effective position, so callers can tell "no property" apart
    // from a value of 0.
    const juce::var* effectivePosition (const char* paramId)
    {
        return knobSlider (paramId).getProperties().getVarPointer (KestrovaleLookAndFeel::effectivePositionProperty());
    }

    // Records a failure when the property is missing or not a double, then returns -1 instead of
    // dereferencing null, so the test fails without crashing.
    double effectivePositionValue (const char* paramId)
    {
        const auto* position = effectivePosition (paramId);
        EXPECT_NE (position, nullptr) << paramId;
        EXPECT_TRUE (position == nullptr || position->isDouble()) << paramId;
        return position != nullptr ? (double) *position : -1.0;
    }
};
} // namespace

//==============================================================================
TEST_F (PeriodicUpdateTest, AnimationPhaseWrapsOnTheTwoHundredAndTwentyFifthTick)
{
    // A reference, so writing it resets the editor's own phase.
    auto& phase = Probe::animationPhase (*editor);
    EXPECT_NEAR (phase, 0.028f, 1.0e-6f);   // the constructor's tick
    // Starting from 0 makes the phase after n ticks exactly n times 0.028 until it wraps.
    phase = 0.0f;

    float largest = 0.0f;

    // 224 steps reach 6.272, still below 2π (about 6.2832), so no wrap happens in this loop.
    for (int i = 1; i <= 224; ++i)
    {
        tick();
        largest = std::max (largest, phase);
    }

    EXPECT_NEAR (phase, 224 * 0.028f, 1.0e-4f);
    // The 225th step reaches 6.300; subtracting 2π leaves about 0.0168, which shows the wrap
    // subtracts rather than resetting to 0.
    tick();
    EXPECT_NEAR (phase, 0.0168f, 1.0e-4f);
    // The phase never reaches 2π, so the wrap happens on the very step that would cross it.
    EXPECT_LT (largest, juce::MathConstants<float>::twoPi);
}

TEST_F (PeriodicUpdateTest, CopiedNoticeLastsTwentyThreeTicksAndRestartsOnASecondCopy)
{
    auto& copyButton = Probe::copyButton (*editor);
    Probe::copyToOtherSlot (*editor);
    // The countdown starts at 24: ticks 1 to 23 keep "COPIED", and the 24th tick brings it to 0
    // and restores "COPY".
    EXPECT_EQ (Probe::copiedCountdown (*editor), 24);

    for (int i = 1; i <= 23; ++i)
    {
        tick();
        ASSERT_EQ (copyButton.getButtonText(), "COPIED") << "tick " << i;
    }

    tick();
    EXPECT_EQ (copyButton.getButtonText(), "COPY");
    EXPECT_EQ (Probe::copiedCountdown (*editor), 0);

    // An idle countdown stays idle and leaves the text alone.
    tick (3);
    EXPECT_EQ (Probe::copiedCountdown (*editor), 0);
    EXPECT_EQ (copyButton.getButtonText(), "COPY");

    // A second copy in the middle of the notice starts the 24 ticks again.
    Probe::copyToOtherSlot (*editor);
    // After 10 ticks the countdown is 14; the second copy sets it back to 24, so the text lasts
    // another 23 ticks from here.
    tick (10);
    Probe::copyToOtherSlot (*editor);
    tick (23);
    EXPECT_EQ (copyButton.getButtonText(), "COPIED");
    tick();
    EXPECT_EQ (copyButton.getButtonText(), "COPY");
}

//==============================================================================
TEST_F (PeriodicUpdateTest, MetersShowPeakTimesActivityOnAMinus48To0DbScale)
{
    // A level is (dB + 48) / 48 held to 0..1, where dB is 20·log10(peak × activity); for example
    // -24 dB gives 24 / 48 = 0.5.
    struct Case { const char* what; bool signal; double silentSeconds; float inputPeak, outputPeak, input, output; };
    const float minus24Db = std::pow (10.0f, -24.0f / 20.0f);
    const float minus12Db = std::pow (10.0f, -12.0f / 20.0f);
    const float minus48Db = std::pow (10.0f, -48.0f / 20.0f);

    // A peak of 2.0 is about +6 dB and is held at 1. A peak of 1e-6 is -120 dB and is held at 0.
    // Half activity on 0 dB gives about -6.02 dB, or 0.875.
    const Case cases[] {
        { "0 dB, -24 dB",            true,  0.0,  1.0f,      minus24Db, 1.0f,  0.5f },
        { "-12 dB, over full scale", true,  0.0,  minus12Db, 2.0f,      0.75f, 1.0f },
        { "-48 dB, silence",         true,  0.0,  minus48Db, 0.0f,      0.0f,  0.0f },
        { "far below -48 dB",        true,  0.0,  1.0e-6f,   1.0e-9f,   0.0f,  0.0f },
        { "half activity",           true,  0.36, 1.0f,      minus24Db, (float) ((20.0 * std::log10 (0.5) + 48.0) / 48.0),
                                                                        (float) ((20.0 * std::log10 (0.5 * std::pow (10.0, -24.0 / 20.0)) + 48.0) / 48.0) },
        { "no activity",             false, 0.0,  1.0f,      1.0f,      0.0f,  0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // With both meters at 0, a reading below the shown level falls to 0 × 0.89 = 0, and a
        // higher reading is taken as it is, so each case checks the reading alone.
        Probe::inputMeterLevel (*editor) = 0.0f;
        Probe::outputMeterLevel (*editor) = 0.0f;
        setActivity (c.signal, c.silentSeconds);
        processor.inputPeak = c.inputPeak;
        processor.outputPeak = c.outputPeak;

        tick();
        EXPECT_NEAR (Probe::inputMeterLevel (*editor), c.input, 1.0e-5f);
        EXPECT_NEAR (Probe::outputMeterLevel (*editor), c.output, 1.0e-5f);
    }
}

// Each tick without a higher reading multiplies the shown level by 0.89.
TEST_F (PeriodicUpdateTest, MetersFallByPointEightNinePerTickWithoutActivity)
{
    auto& input = Probe::inputMeterLevel (*editor);
    auto& output = Probe::outputMeterLevel (*editor);
    input = 1.0f;
    output = 1.0f;
    setActivity (false);
    // Activity is 0 here, so peak × activity is 0 and only the fall acts.
    processor.inputPeak = 1.0f;   // a peak without activity counts for nothing
    processor.outputPeak = 0.0f;

    float expected = 1.0f;

    for (int i = 1; i <= 40; ++i)
    {
        tick();
        expected *= 0.89f;
        ASSERT_NEAR (input, expected, 1.0e-6f) << "tick " << i;
        ASSERT_NEAR (output, expected, 1.0e-6f) << "tick " << i;

        // 0.89^39 is about 0.0106, still above 0.01; 0.89^40 is about 0.0095, so the meter first
        // drops below 0.01 on tick 40.
        if (i == 39)
        {
            EXPECT_GT (input, 0.01f);
        }
    }

    EXPECT_LT (input, 0.01f);
    EXPECT_LT (output, 0.01f);
}

TEST_F (PeriodicUpdateTest, AReadingEqualToTheShownLevelDoesNotHoldIt)
{
    auto& input = Probe::inputMeterLevel (*editor);
    // Activity is held at 1, so a 0 dB peak reads 1.0.
    setActivity (true);
    processor.inputPeak = 1.0f;

    input = 1.0f;
    tick();
    // Only a reading strictly above the shown level replaces it; an equal reading lets it fall to
    // 0.89.
    EXPECT_FLOAT_EQ (input, 0.89f);
    tick();
    // The same reading is now above 0.89, so the meter jumps back to 1.0.
    EXPECT_FLOAT_EQ (input, 1.0f);

    // A lower reading lets it fall, not jump down to the reading.
    processor.inputPeak = std::pow (10.0f, -24.0f / 20.0f);
    tick();
    // A -24 dB reading (0.5) is below 1.0, so the meter falls one step instead.
    EXPECT_FLOAT_EQ (input, 0.89f);
}

//==============================================================================
TEST_F (PeriodicUpdateTest, OnlyTheCurrentModulationTargetIsLit)
{
    auto& buttons = Probe::modTargetButtons (*editor);

    // The targets come in mixed order, so each tick must both light the new button and clear the
    // one lit before.
    for (int target : { 2, 0, 4, 1, 3 })
    {
        SCOPED_TRACE (target);
        setPlain ("modTarget", (float) target);
        tick();

        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (buttons[(size_t) i].getToggleState(), i == target) << buttons[(size_t) i].getButtonText();
    }

    setPlain ("modTarget", 2.0f);
    tick();
    EXPECT_EQ (buttons[2].getButtonText(), "LEVEL");
}

TEST_F (PeriodicUpdateTest, ManualButtonLightsWhileTheGuardIsNotAutomatic)
{
    auto& manual = Probe::manualButton (*editor);

    // The manual button is lit exactly when guardAuto is 0.
    EXPECT_FALSE (manual.getToggleState());   // guardAuto defaults to on
    setPlain ("guardAuto", 0.0f);
    tick();
    EXPECT_TRUE (manual.getToggleState());
    setPlain ("guardAuto", 1.0f);
    tick();
    EXPECT_FALSE (manual.getToggleState());
}

TEST_F (PeriodicUpdateTest, PatternButtonNamesTheCurrentPattern)
{
    auto& button = Probe::erPatternButton (*editor);

    // The constructor's tick already replaced "ER PATTERN" (default pattern 1).
    EXPECT_EQ (button.getButtonText(), "ROOM");

    // Indexed by the plain erPattern value; the default pattern 1 gives "ROOM".
    const char* names[] { "STUDIO", "ROOM", "HALL", "CHAMBER" };

    for (int pattern : { 3, 0, 2, 1 })
    {
        setPlain ("erPattern", (float) pattern);
        tick();
        EXPECT_EQ (button.getButtonText(), names[pattern]);
    }
}

//==============================================================================
TEST_F (PeriodicUpdateTest, OnlyKnobsWithAnEffectiveValueCarryAPosition)
{
    const std::set<juce::String> withEffectiveValue {
        "directLevel", "transients", "directHpf", "directLpf", "earlyLevel", "earlyPredelay", "earlySize",
        "earlyWidth", "earlySkew", "tailLevel", "decay", "tailWidth", "diffusion", "density", "air", "tilt",
        "spectralLpf", "timeOffset", "phaseOffset" };

    // A stale property on a knob without an effective value is taken away.
    knobSlider ("mix").getProperties().set (KestrovaleLookAndFeel::effectivePositionProperty(), 0.5);
    // This tick must remove the stale value set on "mix", which is not in the set.
    tick();

    for (auto& knob : Probe::knobs (*editor))
    {
        SCOPED_TRACE (knob->paramId);
        const auto* position = knob->slider.getProperties().getVarPointer (KestrovaleLookAndFeel::effectivePositionProperty());

        if (withEffectiveValue.count (knob->paramId) == 0)
        {
            EXPECT_EQ (position, nullptr);
            continue;
        }

        ASSERT_NE (position, nullptr);
        EXPECT_TRUE (position->isDouble());
        // The effective position is normalised to 0..1 over the knob's own range.
        EXPECT_GE ((double) *position, 0.0);
        EXPECT_LE ((double) *position, 1.0);
    }

    // The property is all the tick changes: the knobs' own values stay.
    EXPECT_FLOAT_EQ ((float) knobSlider ("earlyPredelay").getValue(), value ("earlyPredelay"));
}

TEST_F (PeriodicUpdateTest, EffectivePositionsAddThePositionOffsets)
{
    // Default position (x 0, y 0.35, z 0): earlyPredelayMs about 21.739, earlyLevelDb about
    // -16.447, decayScale about 0.98702, directHpfMinHz about 38.375; sideways fields 0.
    auto rangeOf = [this] (const char* id) { return processor.apvts.getParameter (id)->getNormalisableRange(); };

    struct Case { const char* id; double expected; };
    // Pre-delay adds the knob value and the offsets, then maps the -20..80 range by adding 20 and
    // dividing by 100. Level maps -18..12 by adding 18 and dividing by 30.
    const Case atDefaults[] {
        { "earlyPredelay", (0.0 + 21.739 + 20.0 + 20.0) / 100.0 },                  // range -20..80
        { "earlyLevel",    (0.0 - 16.447 + 18.0) / 30.0 },                           // range -18..12
        { "directHpf",     rangeOf ("directHpf").convertTo0to1 (38.375f) },          // larger than 30
        { "decay",         rangeOf ("decay").convertTo0to1 (2.2f * 0.98702f) },
        { "timeOffset",    0.5 },
        { "spectralLpf",   rangeOf ("spectralLpf").convertTo0to1 (14495.0f) },       // the position's limit
    };

    // The tolerance covers the offsets being quoted to about five digits.
    for (const auto& c : atDefaults)
        EXPECT_NEAR (effectivePositionValue (c.id), c.expected, 2.0e-4) << c.id;

    // Sideways, the time offset moves with x.
    setPlain ("x", 1.0f);
    setPlain ("y", 0.0f);
    tick();
    EXPECT_NEAR (effectivePositionValue ("timeOffset"), (0.36 + 1.0) / 2.0, 1.0e-5);
    EXPECT_NEAR (effectivePositionValue ("earlySkew"), (0.68 + 1.0) / 2.0, 1.0e-5);
}

TEST_F (PeriodicUpdateTest, EffectiveValuesBeyondTheRangeShowAtTheEndOfTheTravel)
{
    struct Setting { const char* id; float value; };
    struct Case { const char* what; std::vector<Setting> settings; const char* knob; double expected; };

    // Each case pushes the effective value past its range, so the position must come out exactly 0
    // or 1.
    const Case cases[] {
        { "direct level far below",   { { "y", 1.0f }, { "directLevel", -24.0f } },         "directLevel",   0.0 },
        { "transients above one",     { { "y", 0.0f }, { "transients", 1.0f } },            "transients",    1.0 },
        { "pre-delay far above",      { { "earlyPredelay", 80.0f }, { "globalPredelay", 150.0f } }, "earlyPredelay", 1.0 },
        { "width above two",          { { "y", 1.0f }, { "x", 1.0f }, { "earlyWidth", 2.0f } }, "earlyWidth",  1.0 },
        { "air below -12 dB",         { { "y", 1.0f }, { "z", -1.0f }, { "air", -12.0f } }, "air",           0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        for (const auto& s : c.settings)
            setPlain (s.id, s.value);

        tick();
        EXPECT_DOUBLE_EQ (effectivePositionValue (c.knob), c.expected);

        // Each setting goes back to its default so that it does not carry into the next case.
        for (const auto& s : c.settings)
            setPlain (s.id, Parameters::find (s.id)->defaultValue);
    }
}

TEST_F (PeriodicUpdateTest, DirectLowPassShowsItsCutoffBetween800HzAnd22kHzLogarithmically)
{
    // At 800 Hz or below: 0; at 22 kHz or above: 1.
    setPlain ("y", 1.0f);
    setPlain ("z", -1.0f);
    setPlain ("air", -12.0f);
    setPlain ("tilt", -6.0f);
    setPlain ("directLpf", -0.75f);
    tick();
    EXPECT_DOUBLE_EQ (effectivePositionValue ("directLpf"), 0.0);

    // Every contribution is at its highest, so the cutoff is at or above 22 kHz and the position
    // is exactly 1.
    setPlain ("y", 0.0f);
    setPlain ("z", 1.0f);
    setPlain ("air", 12.0f);
    setPlain ("tilt", 6.0f);
    setPlain ("directLpf", 0.75f);
    tick();
    EXPECT_DOUBLE_EQ (effectivePositionValue ("directLpf"), 1.0);

    // 800 Hz times the square root of 27.5 (about 4195 Hz) lies halfway: the knob's own
    // offset is chosen to put the cutoff there from the default position with air at -12 dB.
    setPlain ("y", 0.35f);
    setPlain ("z", 0.0f);
    setPlain ("air", -12.0f);
    setPlain ("tilt", 0.0f);
    // Offsets for the current x, y and z, used to work out the knob setting that lands on the
    // halfway cutoff.
    const auto o = KestrovaleAudioProcessor::computePositionOffsets (value ("x"), value ("y"), value ("z"));
    // 22000 / 800 is 27.5, so on the logarithmic scale the midpoint is 800·√27.5, about 4195 Hz.
    const double halfwayHz = 800.0 * std::sqrt (27.5);
    // The knob's octaves are what remains after the offset cutoff and the summed air and tilt dB,
    // with each 12 dB worth one octave.
    const double octaves = std::log2 (halfwayHz / o.directLpfHz) - (value ("air") + o.airDb + o.tiltDb + value ("tilt")) / 12.0;
    // The needed setting must fit within the knob's ±0.75-octave range, or the halfway check could
    // not be reached.
    ASSERT_GT (octaves, -0.75);
    ASSERT_LT (octaves, 0.75);
    setPlain ("directLpf", (float) octaves);
    tick();
    EXPECT_NEAR (effectivePositionValue ("directLpf"), 0.5, 1.0e-4);

    // A quarter octave up moves it by log(2^0.25) / log(27.5) of the travel.
    setPlain ("directLpf", (float) octaves + 0.25f);
    tick();
    // A quarter octave multiplies the cutoff by 2^0.25, which moves the position by 0.25·ln2 /
    // ln27.5, about 0.0523.
    EXPECT_NEAR (effectivePositionValue ("directLpf"), 0.5 + 0.25 * std::log (2.0) / std::log (27.5), 1.0e-4);
}
