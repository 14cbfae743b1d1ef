// prepareToPlay: sizes, ramp lengths, seeds, what a second preparation keeps, and rates the
// chain cannot run at.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/ActivityClock.h"
#include "support/ChainRig.h"
#include "support/ProcessorProbe.h"
#include "support/ParameterSetting.h"

namespace
{
using Probe = KestrovaleProcessorProbe;

// Samples a linear smoother takes to reach a new target.
int rampLength (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoother)
{
    // The smoother is taken by value, so stepping it here leaves the processor's copy untouched;
    // raising the target by 1 starts a ramp whatever the current value is.
    smoother.setTargetValue (smoother.getTargetValue() + 1.0f);
    int steps = 0;

    // Counts getNextValue calls until the ramp ends, which equals the step count the smoother was
    // reset with.
    while (smoother.isSmoothing())
    {
        smoother.getNextValue();
        ++steps;
    }

    return steps;
}
} // namespace

TEST (Preparation, RampLengthsAndLineSizesPerRate)
{
    // The time-offset lines hold 1 ms: 256 samples up to 256 kHz, more above.
    struct Case { double rate; int ramps[6]; int halfSecond, offsetLine; };
    // Each ramp is a fixed time times the rate with the fraction dropped: 75 ms gives 3600 at 48
    // kHz and 3307 at 44.1 kHz (3307.5), 85 ms gives 4080, 35 ms 1680, 120 ms 5760. halfSecond is
    // rate / 2. At 384 kHz 1 ms is 384 samples and the offset line holds 385.
    const Case cases[] {
        { 44100.0, { 3307, 3307, 3748, 1543, 5292, 5292 }, 22050, 256 },
        { 48000.0, { 3600, 3600, 4080, 1680, 5760, 5760 }, 24000, 256 },
        { 384000.0, { 28800, 28800, 32640, 13440, 46080, 46080 }, 192000, 385 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        KestrovaleAudioProcessor p;
        p.prepareToPlay (c.rate, 512);

        EXPECT_EQ (rampLength (Probe::earlyPredelaySmoother (p)), c.ramps[0]);
        EXPECT_EQ (rampLength (Probe::earlyScaleSmoother (p)), c.ramps[1]);
        EXPECT_EQ (rampLength (Probe::tailPredelaySmoother (p)), c.ramps[2]);
        EXPECT_EQ (rampLength (Probe::timeOffsetSmoother (p)), c.ramps[3]);
        EXPECT_EQ (rampLength (Probe::roomSizeSmoother (p)), c.ramps[4]);
        EXPECT_EQ (rampLength (Probe::dampingSmoother (p)), c.ramps[5]);

        // The early line is a plain two-channel buffer holding half a second.
        EXPECT_EQ (Probe::earlyLine (p).getNumChannels(), 2);
        EXPECT_EQ (Probe::earlyLine (p).getNumSamples(), c.halfSecond);

        for (int ch = 0; ch < 2; ++ch)
        {
            // Both channels of the tail pre-delay get the same half-second maximum.
            EXPECT_EQ (Probe::tailPredelay (p)[(size_t) ch].getMaximumDelayInSamples(), c.halfSecond);
            EXPECT_EQ (Probe::timeOffsetDelay (p)[(size_t) ch].getMaximumDelayInSamples(), c.offsetLine);
        }

        EXPECT_DOUBLE_EQ (Probe::sampleRate (p), c.rate);

        // Every analysis history row is resized to historySize and zeroed.
        for (auto& row : Probe::analysisHistory (p))
        {
            ASSERT_EQ (row.size(), (size_t) KestrovaleAudioProcessor::historySize);
            EXPECT_TRUE (std::all_of (row.begin(), row.end(), [] (float v) { return v == 0.0f; }));
        }
    }
}

TEST (Preparation, SeedsFromDefaultParameters)
{
    KestrovaleAudioProcessor p;
    // The preparation runs inside readActivityAfter, so the activity reading taken afterwards can
    // be checked against the activity clock; the lambda ignores the value it is passed.
    const auto activity = testsupport::readActivityAfter (p, [&] (juce::int64) { p.prepareToPlay (48000.0, 512); });

    // isSmoothing false shows the seed is set directly rather than ramped to.
    EXPECT_NEAR (Probe::earlyPredelaySmoother (p).getCurrentValue(), 41.739f, 1e-3f);
    EXPECT_FALSE (Probe::earlyPredelaySmoother (p).isSmoothing());
    EXPECT_NEAR (Probe::earlyScaleSmoother (p).getCurrentValue(), 4.5401f, 1e-4f);
    // The tail pre-delay is held in samples: 41.739 ms at 48 kHz is 41.739 × 48 ≈ 2003.5.
    EXPECT_NEAR (Probe::tailPredelaySmoother (p).getCurrentValue(), 2003.5f, 0.05f);
    // The default x is 0, so there is no time offset to seed.
    EXPECT_EQ (Probe::timeOffsetSmoother (p).getCurrentValue(), 0.0f);
    EXPECT_EQ (Probe::roomSizeSmoother (p).getCurrentValue(), 0.5f);
    EXPECT_EQ (Probe::dampingSmoother (p).getCurrentValue(), 0.5f);
    EXPECT_NEAR (Probe::lastEarlyGain (p), 0.15055f, 1e-5f);
    EXPECT_NEAR (Probe::lastTailGain (p), 0.080546f, 1e-6f);
    EXPECT_EQ (Probe::saturationMakeup (p), 1.0f);

    // The activity clock starts with the preparation, so the activity reads 1 straight after
    // it, less only what the clock fade takes while the preparation runs.
    EXPECT_TRUE (testsupport::activityFellAtMostWithTheClock (activity, 1.0f));
}

TEST (Preparation, SeedsFollowTheParameters)
{
    KestrovaleAudioProcessor p;
    auto set = [&p] (const char* id, float value) { testsupport::setPlainValue (p, id, value); };

    // A pre-delay sum below zero is held at zero; the offset follows x.
    set ("earlyPredelay", -20.0f);
    set ("globalPredelay", 0.0f);
    set ("y", 1.0f);
    set ("x", 1.0f);
    // With y 1 and x 1 the far offset is 0.22 ms, held in samples: 48000 × 0.22 × 0.001 = 10.56.
    p.prepareToPlay (48000.0, 64);

    // Both pre-delay seeds are held at zero, the tail one as well as the early one.
    EXPECT_EQ (Probe::earlyPredelaySmoother (p).getCurrentValue(), 0.0f);
    EXPECT_EQ (Probe::tailPredelaySmoother (p).getCurrentValue(), 0.0f);
    EXPECT_NEAR (Probe::timeOffsetSmoother (p).getCurrentValue(), 48000.0f * 0.22f * 0.001f, 1e-3f);
}

TEST (Preparation, SecondPreparationClearsLinesButKeepsPanAndModulation)
{
    KestrovaleAudioProcessor p;
    p.prepareToPlay (48000.0, 256);

    // Every piece of state is put away from its prepared value, so the checks below show which
    // parts a second preparation resets and which it keeps.
    Probe::earlyLine (p).setSample (1, 100, 0.5f);
    Probe::earlyWritePos (p) = 77;
    Probe::dynamicsEnvelope (p) = 0.7f;
    Probe::rotatedChannel (p) = 1;
    Probe::lastPanGains (p)[0] = 0.2f;
    Probe::lastPanGains (p)[1] = 0.9f;
    Probe::modPhase (p) = 1.25f;
    Probe::modRandomTarget (p) = -0.5f;
    Probe::modRandomCountdown (p) = 321;
    Probe::historyWritePos (p) = 1000;
    Probe::silentSampleCount (p) = 999999;
    Probe::lastSignalTimeMs (p) = 0;
    Probe::tailPredelay (p)[0].pushSample (0, 1.0f);

    const auto activity = testsupport::readActivityAfter (p, [&] (juce::int64) { p.prepareToPlay (48000.0, 256); });

    // A magnitude of 0 over the whole first channel shows every sample was cleared, including the
    // one set at index 100.
    EXPECT_EQ (Probe::earlyLine (p).getMagnitude (0, Probe::earlyLine (p).getNumSamples()), 0.0f);
    EXPECT_EQ (Probe::earlyWritePos (p), 0);
    EXPECT_EQ (Probe::dynamicsEnvelope (p), 0.0f);
    EXPECT_EQ (Probe::rotatedChannel (p), -1);
    EXPECT_EQ (Probe::silentSampleCount (p).load(), 0);
    // Had the line not been reset, the 1.0 pushed earlier would still be readable here.
    EXPECT_EQ (Probe::tailPredelay (p)[0].popSample (0, 1.0f, false), 0.0f);

    // The pan gains, modulation phase and random state and the history write position are kept
    // across preparations.
    EXPECT_EQ (Probe::lastPanGains (p)[0], 0.2f);
    EXPECT_EQ (Probe::lastPanGains (p)[1], 0.9f);
    EXPECT_EQ (Probe::modPhase (p), 1.25f);
    EXPECT_EQ (Probe::modRandomTarget (p), -0.5f);
    EXPECT_EQ (Probe::modRandomCountdown (p), 321);
    EXPECT_EQ (Probe::historyWritePos (p), 1000);
    EXPECT_TRUE (testsupport::activityFellAtMostWithTheClock (activity, 1.0f));
}

TEST (Preparation, BlockBuffersFollowTheMaximumBlockSize)
{
    KestrovaleAudioProcessor p;

    // The sizes grow and then shrink, so the buffers must follow a smaller maximum as well as a
    // larger one.
    for (int size : { 128, 4096, 32 })
    {
        p.prepareToPlay (44100.0, size);

        for (auto* buffer : { &Probe::dryBuffer (p), &Probe::directBuffer (p),
                              &Probe::earlyBuffer (p), &Probe::tailBuffer (p) })
        {
            EXPECT_EQ (buffer->getNumChannels(), 2);
            EXPECT_EQ (buffer->getNumSamples(), size);
        }
    }

    // Same sizes again: the early line keeps its memory.
    p.prepareToPlay (44100.0, 32);
    // Equal read pointers show the early line was not reallocated when the rate and block size
    // repeat.
    const float* before = Probe::earlyLine (p).getReadPointer (0);
    p.prepareToPlay (44100.0, 32);
    EXPECT_EQ (Probe::earlyLine (p).getReadPointer (0), before);
}

TEST (Preparation, RatesTheChainCannotRunAtLeaveTheEffectUnpreparedUntilAUsableOne)
{
    // Zero, negative, no number, infinite, just outside the usable range and absurdly high:
    // the effect stays as before its first preparation (audio passes untouched, nothing is
    // sized for that rate, the rate is not taken), whether or not an earlier preparation
    // sized it; the next preparation at a usable rate works as ever.
    using P = KestrovaleAudioProcessor;
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // nextafter gives the nearest doubles just outside the usable range at each end.
    const double unusable[] { 0.0, -48000.0, std::nan (""), infinity, -infinity, 100.0,
                              std::nextafter (P::lowestSampleRate, 0.0), std::nextafter (P::highestSampleRate, infinity),
                              1.0e12, std::numeric_limits<double>::max() };

    // One input block is reused for every case, so a bit-identical output means the effect left
    // the audio untouched.
    const auto input = chainrig::noise (256, 0.8f, 5);
    juce::MidiBuffer midi;

    for (const bool preparedBefore : { false, true })
        for (const double rate : unusable)
        {
            SCOPED_TRACE (juce::String (rate) + (preparedBefore ? " Hz after 48 kHz" : " Hz first"));
            P p;

            if (preparedBefore)
                p.prepareToPlay (48000.0, 256);

            // Captured before the rejected preparation; in the first pass these are the values
            // from before any preparation.
            const double rateBefore = Probe::sampleRate (p);
            const int lineBefore = Probe::earlyLine (p).getNumSamples();
            const int buffersBefore = Probe::tailBuffer (p).getNumSamples();

            p.prepareToPlay (rate, 256);
            EXPECT_EQ (Probe::sampleRate (p), rateBefore);
            EXPECT_EQ (Probe::earlyLine (p).getNumSamples(), lineBefore);
            EXPECT_EQ (Probe::tailBuffer (p).getNumSamples(), buffersBefore);

            auto audio = input;
            p.processBlock (audio, midi);
            EXPECT_TRUE (chainrig::sameBits (audio, input));

            // The rejected rate must not block recovery: 44.1 kHz sizes the early line to half a
            // second, 22050 samples.
            p.prepareToPlay (44100.0, 256);
            EXPECT_EQ (Probe::earlyLine (p).getNumSamples(), 22050);
            audio = input;
            p.processBlock (audio, midi);
            // Once prepared, the effect changes the audio and leaves it non-silent.
            EXPECT_FALSE (chainrig::sameBits (audio, input));
            EXPECT_GT (audio.getMagnitude (0, 256), 0.0f);
        }
}
