// The direct path on its own: the input stage's copy of the input goes in, directBuffer
// comes out; no dynamics or modulation terms unless a test adds them.
#include <gtest/gtest.h>

#include <cmath>

#include "support/ChainRig.h"

using namespace chainrig;

namespace
{
struct DirectRig
{
    DirectRig (double rateToUse, int blockSizeToUse, std::initializer_list<Setting> settings = {})
        : rate (rateToUse), blockSize (blockSizeToUse)
    {
        apply (processor, settings);
        processor.prepareToPlay (rate, blockSize);
    }

    // Runs `input` through the input stage's copy and the direct path, block by block,
    // and returns what the path left in directBuffer.
    Buffer run (const Buffer& input)
    {
        Buffer out (2, input.getNumSamples());

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, input.getNumSamples() - start);
            const auto piece = slice (input, start, n);

            BlockValues block;
            block.numSamples = n;
            Probe::measureInputEnergies (processor, piece, block);
            Probe::copyInput (processor, piece);
            block.blockOffsets = Processor::computePositionOffsets (processor.readParameter ("x"),
                                                                    processor.readParameter ("y"),
                                                                    processor.readParameter ("z"));
            block.directDb = block.blockOffsets.directLevelDb;
            block.lpfBaseHz = block.blockOffsets.directLpfHz;

            if (adjust)
                adjust (block);

            Probe::processDirectPath (processor, block);

            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, Probe::directBuffer (processor), ch, 0, n);
        }

        return out;
    }

    Buffer runSilence (int numSamples)
    {
        return run (makeBuffer (numSamples, [] (int, int) { return 0.0f; }));
    }

    Processor processor;
    double rate;
    int blockSize;
    std::function<void (BlockValues&)> adjust; // changes the block values before the path runs
};

Buffer bothChannels (const Buffer& source, int sourceChannel)
{
    return makeBuffer (source.getNumSamples(), [&] (int, int i) { return source.getSample (sourceChannel, i); });
}

// The all-pass (a + 1/z) / (1 + a/z) over one channel of `b`, from a cleared state.
std::vector<float> allpass (const Buffer& b, int ch, float a)
{
    std::vector<float> y;
    float x1 = 0.0f, y1 = 0.0f;

    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const float x = b.getSample (ch, i);
        y.push_back (a * x + x1 - a * y1);
        x1 = x;
        y1 = y.back();
    }

    return y;
}

// `out` is `ref` with channel `rotatedCh` all-passed and the other channel untouched.
void expectRotated (const Buffer& out, const Buffer& ref, int rotatedCh, float a, float tolerance)
{
    const auto expected = allpass (ref, rotatedCh, a);

    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        ASSERT_EQ (out.getSample (1 - rotatedCh, i), ref.getSample (1 - rotatedCh, i)) << i;
        ASSERT_NEAR (out.getSample (rotatedCh, i), expected[(size_t) i], tolerance) << i;
    }
}
} // namespace

TEST (DirectPath, NearlyMonoInputFoldsToBothChannels)
{
    const auto stereo = noise (2048, 0.5f, 21);
    const auto zero = [] (int, int) { return 0.0f; };
    const auto leftOnly = makeBuffer (2048, [&] (int ch, int i) { return ch == 0 ? stereo.getSample (0, i) : zero (ch, i); });
    const auto rightOnly = makeBuffer (2048, [&] (int ch, int i) { return ch == 1 ? stereo.getSample (1, i) : zero (ch, i); });

    // A silent channel takes the other one's processed signal: the same as sending that
    // signal on both channels.
    struct Case { const char* name; const Buffer& input; Buffer sameAs; };
    const Case cases[] { { "left only", leftOnly, bothChannels (stereo, 0) }, { "right only", rightOnly, bothChannels (stereo, 1) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DirectRig folded (48000.0, 512), reference (48000.0, 512);
        const auto out = folded.run (c.input);
        EXPECT_TRUE (sameBits (out, reference.run (c.sameAs)));
        EXPECT_GT (out.getMagnitude (1, 0, 2048), 0.01f);
    }

    // Nearly identical channels (difference 100 dB down) both carry the average.
    const auto nearlyMono = makeBuffer (2048, [&] (int ch, int i)
                                        { return stereo.getSample (0, i) + (ch == 1 ? 1.0e-5f * stereo.getSample (1, i) : 0.0f); });
    DirectRig averaged (48000.0, 512), reference (48000.0, 512);
    const auto out = averaged.run (nearlyMono);
    const auto ref = reference.run (bothChannels (stereo, 0));

    for (int i = 0; i < 2048; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;
        ASSERT_NEAR (out.getSample (0, i), ref.getSample (0, i), 1.0e-5f) << i;
    }

    // A real stereo input is left as it is.
    DirectRig wide (48000.0, 512);
    const auto stereoOut = wide.run (stereo);
    EXPECT_GT (std::abs (stereoOut.getSample (0, 1000) - stereoOut.getSample (1, 1000)), 1.0e-3f);
}

TEST (DirectPath, PanGainsKeepTheMonoSumFromCentreToEitherSide)
{
    // y = 0: the direct level offset is 0 dB, so the gains are the pan law alone.
    // The mono sum L + R is the same at the centre and at the two extremes.
    struct Case { float pan, left, right; bool sumAsCentre; };
    const Case cases[] {
        { -1.0f, 1.4142135f, 0.0f, true },
        { 0.0f, 0.70710677f, 0.70710677f, true },
        { 1.0f, 1.4142135f * std::cos (juce::MathConstants<float>::halfPi), 1.4142135f, true },
        { 0.5f, 1.2071068f * 0.38268343f, 1.2071068f * 0.9238795f, false },
    };

    const auto input = noise (1024, 0.5f, 3);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pan);
        DirectRig rig (48000.0, 512, { { "y", 0.0f } });
        rig.adjust = [&] (BlockValues& b) { b.blockOffsets.pan = c.pan; };
        rig.run (input);

        const auto* gains = Probe::lastPanGains (rig.processor);
        EXPECT_FLOAT_EQ (gains[0], c.left);
        EXPECT_FLOAT_EQ (gains[1], c.right);

        if (c.sumAsCentre)
        {
            EXPECT_NEAR (gains[0] + gains[1], 1.4142135f, 1.0e-6f);
        }
    }

    // Exactly silent on the far side, and the left gain at pan 1 is single-precision cos(pi/2).
    DirectRig left (48000.0, 512, { { "y", 0.0f } });
    left.adjust = [] (BlockValues& b) { b.blockOffsets.pan = -1.0f; };
    left.run (input);
    EXPECT_EQ (Probe::lastPanGains (left.processor)[1], 0.0f);
    EXPECT_EQ (left.run (input).getMagnitude (1, 0, 1024), 0.0f);

    DirectRig right (48000.0, 512, { { "y", 0.0f } });
    right.adjust = [] (BlockValues& b) { b.blockOffsets.pan = 1.0f; };
    right.run (input);
    EXPECT_LT (Probe::lastPanGains (right.processor)[0], 0.0f);
    EXPECT_GT (Probe::lastPanGains (right.processor)[0], -1.0e-7f);
}

TEST (DirectPath, PanAndLevelRampFromThePreviousBlock)
{
    const auto input = noise (512, 0.5f, 4);
    DirectRig centre (48000.0, 512, { { "y", 0.0f } });
    DirectRig hardLeft (48000.0, 512, { { "y", 0.0f }, { "directLevel", 6.0f } });
    hardLeft.adjust = [] (BlockValues& b) { b.blockOffsets.pan = -1.0f; };

    // The centre keeps its starting gains (1/sqrt 2 each), so its block is the unpanned
    // signal times a constant; the other glides to its new gains across the block.
    const auto c = centre.run (input);
    const auto l = hardLeft.run (input);
    const float level = juce::Decibels::decibelsToGain (6.0f);
    const float start = 0.70710677f;

    for (int k : { 0, 1, 128, 256, 511 })
    {
        SCOPED_TRACE (k);
        const float t = (float) k / 512.0f;
        const float unpannedL = c.getSample (0, k) / start, unpannedR = c.getSample (1, k) / start;
        EXPECT_NEAR (l.getSample (0, k), unpannedL * (start + t * (level * 1.4142135f - start)), 2.0e-5f);
        EXPECT_NEAR (l.getSample (1, k), unpannedR * (start + t * (0.0f - start)), 2.0e-5f);
    }

    EXPECT_FLOAT_EQ (Probe::lastPanGains (hardLeft.processor)[0], level * 1.4142135f);
}

TEST (DirectPath, TimeOffsetDelaysOneChannelOnceTheRampHasSettled)
{
    struct Case { double rate; float x, timeOffset; int delayedChannel, delaySamples; };
    const Case cases[] {
        { 48000.0, 1.0f, 1.0f, 0, 48 },  // limited to 1 ms: 48 samples, left delayed
        { 96000.0, 1.0f, 1.0f, 0, 96 },
        { 48000.0, -1.0f, -1.0f, 1, 48 }, // negative: the right channel waits
        { 48000.0, 0.0f, 0.5f, 0, 24 },
        { 384000.0, 1.0f, 1.0f, 0, 384 },   // beyond 256 samples: the line is sized for it
        { 384000.0, -1.0f, -1.0f, 1, 384 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, x " << c.x << ", offset " << c.timeOffset);
        DirectRig rig (c.rate, 512, { { "x", c.x }, { "y", 0.0f }, { "timeOffset", c.timeOffset } });
        rig.adjust = [] (BlockValues& b)
        {
            b.blockOffsets.pan = 0.0f;                // keep both channels audible
            b.blockOffsets.phaseOffsetDegrees = 0.0f; // and unrotated
        };
        rig.runSilence ((int) c.rate / 10);

        const auto impulse = makeBuffer (512, [] (int, int i) { return i == 0 ? 1.0f : 0.0f; });
        const auto out = rig.run (impulse);
        const int delayed = c.delayedChannel, other = 1 - c.delayedChannel;

        for (int i = 0; i < c.delaySamples; ++i)
            ASSERT_EQ (out.getSample (delayed, i), 0.0f) << i;

        EXPECT_GT (std::abs (out.getSample (other, 0)), 0.01f); // the undelayed channel answers at once

        for (int i = 0; i + c.delaySamples < 512; ++i)
            ASSERT_NEAR (out.getSample (delayed, i + c.delaySamples), out.getSample (other, i), 1.0e-5f) << i;
    }
}

TEST (DirectPath, TimeOffsetGlidesOver35ms)
{
    // Seeded by preparation at the position's own offset (0.36 ms at x = 1, y = 0), the
    // smoother then ramps to the 1 ms target in 1680 samples at 48 kHz.
    DirectRig rig (48000.0, 512, { { "x", 1.0f }, { "y", 0.0f }, { "timeOffset", 1.0f } });
    auto& smoother = Probe::timeOffsetSmoother (rig.processor);
    const float seed = smoother.getCurrentValue();
    EXPECT_NEAR (seed, 48000.0f * 0.36f * 0.001f, 1.0e-4f);

    rig.runSilence (512);
    EXPECT_NEAR (smoother.getTargetValue(), 48.0f, 1.0e-4f);
    EXPECT_NEAR (smoother.getCurrentValue(), seed + (48.0f - seed) * 512.0f / 1680.0f, 1.0e-3f);

    rig.runSilence (1167);
    EXPECT_TRUE (smoother.isSmoothing());
    rig.runSilence (1);
    EXPECT_FALSE (smoother.isSmoothing());
    EXPECT_EQ (smoother.getCurrentValue(), smoother.getTargetValue());
}

TEST (DirectPath, PhaseRotationTakesTheChannelOfTheAngleSign)
{
    const auto input = noise (1536, 0.5f, 8);
    DirectRig rotated (48000.0, 512, { { "y", 0.0f }, { "phaseOffset", 45.0f } });
    DirectRig plain (48000.0, 512, { { "y", 0.0f }, { "phaseOffset", 0.0f } });

    // Positive: the right channel, k = 45/180, a = 0.6.
    const auto first = slice (input, 0, 512);
    expectRotated (rotated.run (first), plain.run (first), 1, 0.6f, 1.0e-6f);
    EXPECT_EQ (Probe::rotatedChannel (rotated.processor), 1);
    EXPECT_EQ (Probe::rotatedChannel (plain.processor), -1);

    // A change of sign moves the rotation to the left and starts it from a cleared state.
    setPlainValue (rotated.processor, "phaseOffset", -90.0f);
    const auto second = slice (input, 512, 512);
    expectRotated (rotated.run (second), plain.run (second), 0, 1.0f / 3.0f, 1.0e-6f);
    EXPECT_EQ (Probe::rotatedChannel (rotated.processor), 0);
    EXPECT_EQ (Probe::allpassX1 (rotated.processor)[1], 0.0f);
    EXPECT_EQ (Probe::allpassY1 (rotated.processor)[1], 0.0f);

    // Within +-0.01 degrees: no rotation, states held at 0.
    setPlainValue (rotated.processor, "phaseOffset", 0.005f);
    const auto third = slice (input, 1024, 512);
    EXPECT_TRUE (sameBits (rotated.run (third), plain.run (third)));
    EXPECT_EQ (Probe::rotatedChannel (rotated.processor), -1);
    EXPECT_EQ (Probe::allpassX1 (rotated.processor)[0], 0.0f);
    EXPECT_EQ (Probe::allpassY1 (rotated.processor)[0], 0.0f);
}

TEST (DirectPath, RotationAngleIncludesThePositionAndIsLimitedTo90Degrees)
{
    // x = 1 at y = 0 adds 7 degrees; the sum is limited to +-90 (a = 1/3 at the limit).
    struct Case { float phaseOffset; int channel; float a; };
    const Case cases[] { { 90.0f, 1, 1.0f / 3.0f }, { -7.0f, -1, 0.0f }, { -37.0f, 0, (1.0f - 30.0f / 180.0f) / (1.0f + 30.0f / 180.0f) } };

    const auto input = noise (512, 0.5f, 9);
    const auto centred = [] (BlockValues& b) { b.blockOffsets.pan = 0.0f; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.phaseOffset);
        DirectRig rotated (48000.0, 512, { { "x", 1.0f }, { "y", 0.0f }, { "phaseOffset", c.phaseOffset } });
        DirectRig plain (48000.0, 512, { { "x", 1.0f }, { "y", 0.0f }, { "phaseOffset", -7.0f } });
        rotated.adjust = plain.adjust = centred;
        const auto out = rotated.run (input), ref = plain.run (input);
        EXPECT_EQ (Probe::rotatedChannel (rotated.processor), c.channel);
        EXPECT_EQ (Probe::rotatedChannel (plain.processor), -1);

        if (c.channel < 0)
        {
            EXPECT_TRUE (sameBits (out, ref));
        }
        else
        {
            expectRotated (out, ref, c.channel, c.a, 1.0e-5f);
        }
    }
}

TEST (DirectPath, CutoffsStayInsideTheFilterRangeAtEveryRate)
{
    // Wide open: every term pushes the low-pass up to its 22 kHz limits.
    const std::initializer_list<Setting> open { { "y", 0.0f }, { "z", 1.0f }, { "air", 12.0f }, { "tilt", 6.0f },
                                                { "directLpf", 0.75f }, { "spectralLpf", 22000.0f } };

    struct Case { double rate; float lowPass, bandA, bandB; };
    const Case cases[] {
        { 22050.0, (float) (22050.0 * 0.49), 0.42f * 22050.0f, 7200.0f },
        { 44100.0, (float) (44100.0 * 0.49), 9500.0f, 7200.0f },
        { 48000.0, 22000.0f, 9500.0f, 7200.0f },
        { 96000.0, 22000.0f, 9500.0f, 7200.0f },
        { 192000.0, 22000.0f, 9500.0f, 7200.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        DirectRig rig (c.rate, 256, open);
        const auto out = rig.run (noise (1024, 1.0f, 5));
        EXPECT_TRUE (allFinite (out));

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto i = (size_t) ch;
            EXPECT_FLOAT_EQ (Probe::directLowPass (rig.processor)[i].getCutoffFrequency(), c.lowPass);
            EXPECT_FLOAT_EQ (Probe::elevationBandA (rig.processor)[i].getCutoffFrequency(), c.bandA);
            EXPECT_FLOAT_EQ (Probe::elevationBandB (rig.processor)[i].getCutoffFrequency(), c.bandB);
        }
    }

    // Low elevation at 22.05 kHz: the upper band's centre is held below the rate too.
    DirectRig low (22050.0, 256, { { "z", -1.0f } });
    low.run (noise (256, 1.0f, 6));
    EXPECT_FLOAT_EQ (Probe::elevationBandA (low.processor)[0].getCutoffFrequency(), 5500.0f);
    EXPECT_FLOAT_EQ (Probe::elevationBandB (low.processor)[0].getCutoffFrequency(), 0.42f * 22050.0f);
}

TEST (DirectPath, LowPassFloorAndHighPassChoice)
{
    struct Case { const char* name; std::initializer_list<Setting> settings; float lowPass, highPass; };
    const Case cases[] {
        { "everything closed", { { "y", 1.0f }, { "z", -1.0f }, { "air", -12.0f }, { "tilt", -6.0f }, { "directLpf", -0.75f },
                                 { "directHpf", 20.0f }, { "spectralHpf", 20.0f } }, 800.0f, 58.0f },
        { "direct high-pass wins", { { "y", 0.0f }, { "directHpf", 1200.0f }, { "spectralHpf", 30.0f }, { "spectralLpf", 3000.0f } },
          3000.0f, 1200.0f },
        { "spectral high-pass wins", { { "y", 0.0f }, { "directHpf", 20.0f }, { "spectralHpf", 1000.0f } }, 20000.0f, 1000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DirectRig rig (48000.0, 256, c.settings);
        rig.run (noise (256, 0.5f, 7));
        EXPECT_NEAR (Probe::directLowPass (rig.processor)[1].getCutoffFrequency(), c.lowPass, c.lowPass * 1.0e-5f);
        EXPECT_NEAR (Probe::directHighPass (rig.processor)[1].getCutoffFrequency(), c.highPass, c.highPass * 1.0e-5f);
    }
}

TEST (DirectPath, TransientShaperLiftsOrSoftensOnsetsAndSettlesToUnity)
{
    struct Case { float transients; bool lifts; };

    for (const auto& c : { Case { 1.0f, true }, Case { -1.0f, false } })
    {
        SCOPED_TRACE (c.transients);
        DirectRig rig (48000.0, 32, { { "y", 0.0f }, { "transients", c.transients } });
        rig.runSilence (480);

        // A step from silence to a steady level: the fast envelope leads at the onset.
        float lowest = 1.0f, highest = 1.0f;
        const auto step = makeBuffer (32, [] (int, int) { return 0.5f; });

        for (int block = 0; block < 40; ++block)
        {
            rig.run (step);
            lowest = juce::jmin (lowest, Probe::transientGain (rig.processor)[0]);
            highest = juce::jmax (highest, Probe::transientGain (rig.processor)[0]);
        }

        // The amount is clamped to +-0.9, so the gain stays within +-4.05 dB.
        if (c.lifts)
        {
            EXPECT_GT (highest, 1.1f);
            EXPECT_LE (highest, juce::Decibels::decibelsToGain (4.05f));
            EXPECT_EQ (lowest, 1.0f);
        }
        else
        {
            EXPECT_LT (lowest, 0.9f);
            EXPECT_GE (lowest, juce::Decibels::decibelsToGain (-4.05f));
            EXPECT_EQ (highest, 1.0f);
        }

        // Once the level is steady the two envelopes meet and the gain returns to 1.
        for (int block = 0; block < 1500; ++block)
            rig.run (step);

        EXPECT_NEAR (Probe::transientGain (rig.processor)[0], 1.0f, 1.0e-3f);
        EXPECT_NEAR (Probe::transientFastEnv (rig.processor)[0], Probe::transientSlowEnv (rig.processor)[0], 1.0e-4f);
    }
}

TEST (DirectPath, SaturationMakeupClosesFourteenPercentOfTheGapPerBlock)
{
    const auto loud = makeBuffer (512, [] (int ch, int i) { return 0.9f * std::sin (0.05f * (float) (i + 7 * ch)); });

    // Off: a make-up left from earlier saturation glides back to 1, and the samples pass unshaped.
    DirectRig off (48000.0, 512, { { "saturation", 0.0f } });
    DirectRig reference (48000.0, 512, { { "saturation", 0.0f } });
    Probe::saturationMakeup (off.processor) = 0.8f;
    const auto glided = off.run (loud);
    EXPECT_FLOAT_EQ (Probe::saturationMakeup (off.processor), 0.8f + 0.2f * 0.14f);
    off.run (loud);
    EXPECT_FLOAT_EQ (Probe::saturationMakeup (off.processor), 0.828f + 0.172f * 0.14f);

    // The glide is the only difference from a path that was never saturated.
    const auto plain = reference.run (loud);
    EXPECT_NEAR (glided.getSample (0, 0), plain.getSample (0, 0) * 0.8f, 1.0e-6f);
    EXPECT_NEAR (glided.getSample (0, 511), plain.getSample (0, 511) * (0.8f + 0.028f * 511.0f / 512.0f), 1.0e-5f);

    // Full saturation compresses the peaks, so the make-up rises, but never past 1.35.
    DirectRig on (48000.0, 512, { { "saturation", 1.0f } });
    on.run (loud);
    const float firstStep = Probe::saturationMakeup (on.processor);
    EXPECT_GT (firstStep, 1.0f);
    EXPECT_LE (firstStep, 1.0f + 0.35f * 0.14f);

    for (int block = 0; block < 100; ++block)
        on.run (loud);

    EXPECT_GT (Probe::saturationMakeup (on.processor), firstStep);
    EXPECT_LE (Probe::saturationMakeup (on.processor), 1.35f);
}

TEST (DirectPath, GainsWithinAFloatStepOfUnityLeaveTheSamplesAlone)
{
    // Saturation off with the make-up one float step below 1: 14% of that gap is less than
    // half a step, so the make-up stays where it is, and a gain that close to unity counts
    // as unity: the block is bit-identical to one that never had a make-up.
    const float justBelowUnity = std::nextafter (1.0f, 0.0f);
    const auto input = noise (1024, 0.5f, 11);
    DirectRig nearUnity (48000.0, 512), unity (48000.0, 512);
    Probe::saturationMakeup (nearUnity.processor) = justBelowUnity;

    EXPECT_TRUE (sameBits (nearUnity.run (input), unity.run (input)));
    EXPECT_EQ (Probe::saturationMakeup (nearUnity.processor), justBelowUnity);
}
