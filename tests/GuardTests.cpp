// The Guard: detection (automatic from the analysis, or fixed), the per-block smoothing of
// its amount, the band edges, and the reduction of the side signal inside the band.
#include "support/OutputStageSupport.h"

using namespace outputstage;

namespace
{
constexpr double rate = 48000.0;

// Strongest settings: the target is detection x 0.82.
void setFullCorrection (Processor& p, float speed = 1.0f)
{
    setPlainValue (p, "guardCorrection", 1.0f);
    setPlainValue (p, "monoPriority", 1.0f);
    setPlainValue (p, "maxRotation", 90.0f);
    setPlainValue (p, "guardSpeed", speed);
}

float rms (const float* values, int n)
{
    double sum = 0.0;

    for (int i = 0; i < n; ++i)
        sum += (double) values[i] * values[i];

    return (float) std::sqrt (sum / juce::jmax (n, 1));
}

// Side signal (L - R) / 2 of the host buffer.
Signal sideOf (const juce::AudioBuffer<float>& b)
{
    Signal side ((size_t) b.getNumSamples());

    for (int i = 0; i < b.getNumSamples(); ++i)
        side[(size_t) i] = (b.getSample (0, i) - b.getSample (1, i)) * 0.5f;

    return side;
}

// Runs `blocks` blocks of anti-phase noise (L = n, R = -n) through wet sum and Guard and
// returns the side RMS of the Guard's output over the last block, relative to its input.
float sideRatioAfter (StageFixture& f, const Signal& noise, int blockSize, int blocks)
{
    float ratio = 1.0f;

    for (int b = 0; b < blocks; ++b)
    {
        const auto l = slice (noise, b * blockSize, blockSize);
        f.loadDirect (l, scaled (l, -1.0f));
        f.wetSum();
        const float before = rms (sideOf (f.host).data(), blockSize);
        f.guard();
        ratio = rms (sideOf (f.host).data(), blockSize) / before;
    }

    return ratio;
}
} // namespace

// One sample of pure side signal through the two one-pole low-passes leaves each state at
// its coefficient 1 - exp(-2 pi f / rate): the band edges, read back.
TEST (Guard, BandEdgesFollowGuardLowGuardHighAndProtectLows)
{
    struct Case { float low, high; bool protect; double rate; float expectedLow, expectedHigh; };

    for (const auto& c : { Case { 100.0f, 5000.0f, true, 48000.0, 150.0f, 5000.0f },
                           Case { 100.0f, 5000.0f, false, 48000.0, 100.0f, 5000.0f },
                           Case { 400.0f, 16000.0f, true, 48000.0, 400.0f, 16000.0f },
                           Case { 20.0f, 22000.0f, false, 22050.0, 20.0f, 22000.0f },
                           Case { 1000.0f, 2000.0f, true, 192000.0, 1000.0f, 2000.0f } })
    {
        SCOPED_TRACE (testing::Message() << c.low << " " << c.high << " " << c.protect << " " << c.rate);
        StageFixture f (c.rate, 16);
        setPlainValue (f.processor, "guardLow", c.low);
        setPlainValue (f.processor, "guardHigh", c.high);
        setPlainValue (f.processor, "protectLows", c.protect ? 1.0f : 0.0f);

        const Signal one { 1.0f }, minusOne { -1.0f };
        f.loadDirect (one, minusOne);
        f.wetSum();
        f.guard();

        const auto coefficient = [&c] (float hz) { return 1.0 - std::exp (-juce::MathConstants<double>::twoPi * hz / c.rate); };
        const auto* state = Probe::guardBandState (f.processor);
        EXPECT_NEAR (state[0], coefficient (c.expectedLow), 2.0e-6);
        EXPECT_NEAR (state[1], coefficient (c.expectedHigh), 2.0e-6);
    }
}

// The amount closes (0.12 x speed + 0.002) of its gap once per block, whatever the block's
// length; with guardAuto off the detection is 0.68 whatever the risk.
TEST (Guard, FixedDetectionSmoothsPerBlockAndIgnoresTheRisk)
{
    struct Case { float speed; int blockSize; float risk; };

    for (const auto& c : { Case { 0.0f, 1, 0.0f }, Case { 1.0f, 1, 0.9f }, Case { 0.4f, 4096, 0.0f }, Case { 1.0f, 512, 0.3f } })
    {
        SCOPED_TRACE (testing::Message() << "speed " << c.speed << " block " << c.blockSize << " risk " << c.risk);
        StageFixture f (rate, c.blockSize);
        setFullCorrection (f.processor, c.speed);
        setPlainValue (f.processor, "guardAuto", 0.0f);
        Probe::guardRisk (f.processor).store (c.risk);

        const float target = 0.68f * 0.82f;
        const float step = 0.12f * f.processor.readParameter ("guardSpeed") + 0.002f;
        float expected = 0.0f;

        for (int block = 0; block < 3; ++block)
        {
            const auto zero = silence (c.blockSize);
            f.loadDirect (zero, zero);
            f.guard();
            expected += (target - expected) * step;
            EXPECT_NEAR (Probe::guardAmount (f.processor), expected, 1.0e-6f);
        }
    }
}

TEST (Guard, FixedDetectionReducesTheSideSignalInTheBand)
{
    StageFixture f (rate, 512);
    setFullCorrection (f.processor);
    setPlainValue (f.processor, "guardAuto", 0.0f);

    const auto noise = bandNoise (512 * 40, rate, 1000.0f, 3000.0f, 0.5f, 3);
    const float ratio = sideRatioAfter (f, noise, 512, 40);

    // Amount 0.68 x 0.82 = 0.56, reached to within 0.878^40 at full speed: the in-band side
    // loses about half.
    EXPECT_NEAR (Probe::guardAmount (f.processor), 0.68f * 0.82f * (1.0f - std::pow (1.0f - 0.122f, 40.0f)), 1.0e-5f);
    EXPECT_LT (ratio, 0.6f);
    EXPECT_GT (ratio, 0.4f);
}

TEST (Guard, AutomaticDetectionReducesAntiPhaseSideAfterAFewFrames)
{
    StageFixture f (rate, 512);
    setFullCorrection (f.processor);
    setPlainValue (f.processor, "guardAuto", 1.0f);

    const auto noise = bandNoise (512 * 48, rate, 1000.0f, 3000.0f, 0.5f, 4);

    // Nothing happens before the first analysis: the risk is still 0.
    EXPECT_NEAR (sideRatioAfter (f, noise, 512, 3), 1.0f, 1.0e-5f);
    EXPECT_EQ (Probe::guardAmount (f.processor), 0.0f);

    // Twelve frames later the detector is high and the in-band side much reduced.
    const float ratio = sideRatioAfter (f, slice (noise, 3 * 512, 45 * 512), 512, 45);
    EXPECT_GT (Probe::guardRisk (f.processor).load(), 0.7f);
    EXPECT_LT (ratio, 0.45f);
}

// The block that completes a frame already uses the new risk.
TEST (Guard, TheBlockThatCompletesAFrameUsesItsNewRisk)
{
    StageFixture f (rate, 512);
    setFullCorrection (f.processor, 0.5f);
    const float step = 0.12f * f.processor.readParameter ("guardSpeed") + 0.002f;
    const float sensitivity = f.processor.readParameter ("guardSensitivity");
    const auto noise = bandNoise (2048, rate, 1000.0f, 3000.0f, 0.5f, 6);

    for (int block = 0; block < 4; ++block)
    {
        const auto l = slice (noise, block * 512, 512);
        f.loadDirect (l, scaled (l, -1.0f));
        f.wetSum();
        f.guard();
    }

    const float risk = Probe::guardRisk (f.processor).load();
    ASSERT_GT (risk, 0.5f);
    const float detection = juce::jlimit (0.0f, 1.0f, (0.75f * sensitivity + 0.55f) * risk);
    EXPECT_NEAR (Probe::guardAmount (f.processor), detection * 0.82f * step, 1.0e-6f);
}

TEST (Guard, NoRotationOrNoPriorityGivesNoCorrection)
{
    for (const char* zeroed : { "maxRotation", "monoPriority" })
    {
        SCOPED_TRACE (zeroed);
        StageFixture f (rate, 512);
        setFullCorrection (f.processor);
        setPlainValue (f.processor, "guardAuto", 0.0f);
        setPlainValue (f.processor, zeroed, 0.0f);

        const auto noise = bandNoise (512 * 10, rate, 1000.0f, 3000.0f, 0.5f, 7);
        EXPECT_NEAR (sideRatioAfter (f, noise, 512, 10), 1.0f, 1.0e-5f);
        EXPECT_EQ (Probe::guardAmount (f.processor), 0.0f);
    }

    // From a running correction the amount glides back instead of dropping.
    StageFixture f (rate, 64);
    setFullCorrection (f.processor, 0.0f);
    setPlainValue (f.processor, "maxRotation", 0.0f);
    Probe::guardAmount (f.processor) = 0.5f;
    const auto zero = silence (64);
    f.loadDirect (zero, zero);
    f.guard();
    EXPECT_FLOAT_EQ (Probe::guardAmount (f.processor), 0.5f + (0.0f - 0.5f) * 0.002f);
}

TEST (Guard, NoCorrectionLeavesSignalAndStateUntouched)
{
    StageFixture f (rate, 256);
    setPlainValue (f.processor, "guardCorrection", 0.0f);
    Probe::guardAmount (f.processor) = 0.3f;
    Probe::guardBandState (f.processor)[0] = 0.1f;
    Probe::guardBandState (f.processor)[1] = -0.2f;

    const auto l = whiteNoise (256, 0.5f, 1), r = whiteNoise (256, 0.5f, 2);
    f.loadDirect (l, r);
    f.wetSum();
    juce::AudioBuffer<float> before (f.host);
    f.guard();

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (before.getReadPointer (ch), f.host.getReadPointer (ch), 256 * sizeof (float)), 0);

    EXPECT_EQ (Probe::guardAmount (f.processor), 0.3f);
    EXPECT_EQ (Probe::guardBandState (f.processor)[0], 0.1f);
    EXPECT_EQ (Probe::guardBandState (f.processor)[1], -0.2f);
}

// The Guard works on the side signal alone: a mono signal passes (to rounding).
TEST (Guard, MidSignalPassesUnchanged)
{
    StageFixture f (rate, 512);
    setFullCorrection (f.processor);
    setPlainValue (f.processor, "guardAuto", 0.0f);
    const auto noise = bandNoise (512 * 6, rate, 200.0f, 8000.0f, 0.5f, 9);

    for (int b = 0; b < 6; ++b)
    {
        const auto l = slice (noise, b * 512, 512);
        f.loadDirect (l, l);
        f.wetSum();
        f.guard();

        for (int i = 0; i < 512; ++i)
        {
            ASSERT_NEAR (f.host.getSample (0, i), l[(size_t) i], 1.0e-6f);
            ASSERT_EQ (f.host.getSample (0, i), f.host.getSample (1, i));
        }
    }

    EXPECT_GT (Probe::guardAmount (f.processor), 0.3f);
}

// A side signal beyond the float range leaves infinities in the low-passes; the block after
// it starts them afresh instead of carrying NaN on for ever.
TEST (Guard, RecoversFromAnOverflowingBlock)
{
    StageFixture f (rate, 256);
    setFullCorrection (f.processor);
    setPlainValue (f.processor, "guardAuto", 0.0f);

    const auto huge = scaled (whiteNoise (256, 1.0f, 1), 3.0e38f);
    f.loadDirect (huge, scaled (huge, -1.0f));
    f.wetSum();
    f.guard();

    const auto l = whiteNoise (256, 0.5f, 2), r = whiteNoise (256, 0.5f, 3);
    f.loadDirect (l, r);
    f.wetSum();
    f.guard();

    EXPECT_TRUE (allFinite (f.host.getReadPointer (0), 256));
    EXPECT_TRUE (allFinite (f.host.getReadPointer (1), 256));
    EXPECT_TRUE (allFinite (Probe::guardBandState (f.processor), 2));
    EXPECT_TRUE (std::isfinite (Probe::guardAmount (f.processor)));
}
