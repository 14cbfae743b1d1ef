// The dynamics follower (block-rate envelope of the input level and the working values it
// moves) and the modulation (block-rate sine, random targets, the five targets).
#include <gtest/gtest.h>

#include <cmath>

#include "support/ChainRig.h"

using namespace chainrig;

namespace
{
// A processor prepared at `rate` with block values for blocks of `n` samples whose two
// channel energies give the stated RMS level (0 means a silent block).
struct DynamicsFixture
{
    // Settings are applied before prepareToPlay, at a prepared block size of 4096, which is as
    // large as the largest block used below.
    DynamicsFixture (double rateToUse, std::initializer_list<Setting> settings) : rate (rateToUse)
    {
        apply (processor, settings);
        processor.prepareToPlay (rate, 4096);
    }

    BlockValues blockAt (int n, float rms) const
    {
        BlockValues block;
        block.numSamples = n;
        // Each channel's energy is the sum of squares over n samples, so n * rms²; e.g. n 512 at
        // rms 0.5 gives 128. The 1e-12 keeps a silent block's energy strictly positive.
        const double energy = 1.0e-12 + (double) n * (double) rms * (double) rms;
        block.leftEnergy = block.rightEnergy = energy;
        // Every block in this file uses the same fixed position, so the offsets are the same for
        // each case.
        block.blockOffsets = Processor::computePositionOffsets (0.0f, 0.35f, 0.0f);
        return block;
    }

    // Runs one block through followDynamics and returns the envelope after it; repeated calls
    // carry the envelope from block to block.
    float follow (int n, float rms)
    {
        auto block = blockAt (n, rms);
        Probe::followDynamics (processor, block);
        return Probe::dynamicsEnvelope (processor);
    }

    Processor processor;
    double rate;
};

// Converts dB to linear amplitude, e.g. -27 dB gives about 0.0447 and -12 dB about 0.251.
float gainForDb (float db) { return std::pow (10.0f, db / 20.0f); }
} // namespace

TEST (Dynamics, TargetFollowsTheLevelBetweenMinus42AndMinus12dB)
{
    // From a zero envelope one rising block moves 28 % of the way to the target.
    struct Case { float levelDb, sensitivity, target; };
    // The target maps level linearly from 0 at -42 dB to 1 at -12 dB, is clamped outside that
    // range, and is scaled by sensitivity. So -27 dB, halfway, gives 0.5, and 0.25 at sensitivity
    // 0.5. A sensitivity of 0 gives 0 even at full level.
    const Case cases[] {
        { -80.0f, 1.0f, 0.0f }, { -42.0f, 1.0f, 0.0f }, { -27.0f, 1.0f, 0.5f },
        { -12.0f, 1.0f, 1.0f }, { 0.0f, 1.0f, 1.0f }, { -27.0f, 0.5f, 0.25f }, { 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.levelDb << " dB, sensitivity " << c.sensitivity);
        DynamicsFixture f (48000.0, { { "sensitivity", c.sensitivity } });
        // The envelope starts at zero, so after one block it equals 0.28 times the target.
        EXPECT_NEAR (f.follow (512, gainForDb (c.levelDb)), 0.28f * c.target, 1.0e-5f);
    }
}

TEST (Dynamics, RisesBy28PercentOfTheGapPerBlockAtAnyBlockSize)
{
    // Block sizes from one sample to the full prepared size must all give the same 0.28 step, so
    // the rise coefficient does not scale with N.
    for (int n : { 1, 17, 512, 4096 })
    {
        SCOPED_TRACE (n);
        DynamicsFixture f (48000.0, { { "sensitivity", 1.0f } });
        Probe::dynamicsEnvelope (f.processor) = 0.2f;
        // An rms of 0.5 is about -6 dB, above -12, so the target is 1. From 0.2 the first block
        // gives 0.2 + 0.8 * 0.28 = 0.424, and the second 0.424 + 0.576 * 0.28 = 0.58528.
        EXPECT_FLOAT_EQ (f.follow (n, 0.5f), 0.2f + (1.0f - 0.2f) * 0.28f);
        EXPECT_FLOAT_EQ (f.follow (n, 0.5f), 0.424f + (1.0f - 0.424f) * 0.28f);
    }
}

TEST (Dynamics, FallsWithTheReleaseTimeConstant)
{
    // Fall factor per block: 1 - exp(-N / (rate * tau)), tau = max(release / 1000, 0.02) s.
    struct Case { double rate; int n; float releaseMs; double tau; };
    const Case cases[] {
        { 48000.0, 512, 300.0f, 0.3 },   // about 0.0349 per block
        { 48000.0, 512, 20.0f, 0.02 },
        { 44100.0, 64, 2000.0f, 2.0 },
        { 96000.0, 4096, 300.0f, 0.3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, N " << c.n << ", release " << c.releaseMs);
        DynamicsFixture f (c.rate, { { "release", c.releaseMs }, { "sensitivity", 1.0f } });
        Probe::dynamicsEnvelope (f.processor) = 1.0f;
        // Worked case at 48 kHz, N 512, tau 0.3: 512 / 14400 ≈ 0.0356, so the factor is about
        // 0.0349. With a 20 ms release, tau 0.02 gives 512 / 960 ≈ 0.533 and a factor of about
        // 0.413.
        const double factor = 1.0 - std::exp (-c.n / (c.rate * c.tau));
        // A silent block has target 0, so from 1 the envelope falls to 1 - factor.
        EXPECT_NEAR (f.follow (c.n, 0.0f), 1.0 - factor, 2.0e-6);
    }

    // This checks the 0.0349 figure directly for the 300 ms release at 48 kHz. Sensitivity is left
    // unset because a silent block's target is 0 anyway.
    DynamicsFixture f (48000.0, { { "release", 300.0f } });
    Probe::dynamicsEnvelope (f.processor) = 1.0f;
    EXPECT_NEAR (1.0f - f.follow (512, 0.0f), 0.0349f, 0.0001f);
}

TEST (Dynamics, TheEnvelopeMovesTheWorkingValues)
{
    DynamicsFixture f (48000.0, { { "depthToLevel", 0.8f }, { "depthToLpf", 0.5f }, { "depthToReverb", 0.7f } });

    // With a zero envelope the working values are the position's own.
    auto block = f.blockAt (512, 0.0f);
    // A zero envelope on a silent block stays zero, so the working values must equal the offsets
    // exactly, with no rounding allowed.
    Probe::dynamicsEnvelope (f.processor) = 0.0f;
    Probe::followDynamics (f.processor, block);
    const auto& o = block.blockOffsets;
    EXPECT_EQ (block.directDb, o.directLevelDb);
    EXPECT_EQ (block.lpfBaseHz, o.directLpfHz);
    EXPECT_EQ (block.earlyDb, o.earlyLevelDb);
    EXPECT_EQ (block.tailDb, o.tailLevelDb);

    // Sensitivity is changed after prepareToPlay, and the next followDynamics call reads the new
    // value.
    setPlainValue (f.processor, "sensitivity", 1.0f);
    block = f.blockAt (512, 1.0f);
    // An rms of 1.0 is 0 dB, so the target is 1, and the envelope goes from 0.75 to 0.75 + 0.25 *
    // 0.28 = 0.82.
    Probe::dynamicsEnvelope (f.processor) = 0.75f;
    Probe::followDynamics (f.processor, block);
    const float env = Probe::dynamicsEnvelope (f.processor);
    EXPECT_FLOAT_EQ (env, 0.82f);
    // Each depth scales a fixed span times the envelope. Direct rises by up to 3 dB (0.8 * 0.82 *
    // 3 = 1.968 dB here), the LPF base rises by up to 1.2 octaves, early falls by up to 1.5 dB and
    // tail falls by up to 2.5 dB.
    EXPECT_FLOAT_EQ (block.directDb, o.directLevelDb + 0.8f * env * 3.0f);
    EXPECT_FLOAT_EQ (block.lpfBaseHz, o.directLpfHz * std::pow (2.0f, 0.5f * env * 1.2f));
    EXPECT_FLOAT_EQ (block.earlyDb, o.earlyLevelDb - 0.7f * env * 1.5f);
    EXPECT_FLOAT_EQ (block.tailDb, o.tailLevelDb - 0.7f * env * 2.5f);
}

// ---- Modulation ---------------------------------------------------------------------------

namespace
{
struct ModulationFixture
{
    ModulationFixture (double rateToUse, std::initializer_list<Setting> settings) : rate (rateToUse)
    {
        apply (processor, settings);
        processor.prepareToPlay (rate, 4096);
        // The random generator is seeded after prepareToPlay, so the draws match a juce::Random
        // seeded with 1234 one for one.
        Probe::modRandom (processor).setSeed (1234);
    }

    // The working dB values start at 1, 2 and 3, so any change made by the modulation shows as a
    // departure from them.
    BlockValues advance (int n)
    {
        BlockValues block;
        block.numSamples = n;
        block.blockOffsets = Processor::computePositionOffsets (0.0f, 0.35f, 0.0f);
        block.directDb = 1.0f;
        block.earlyDb = 2.0f;
        block.tailDb = 3.0f;
        Probe::advanceModulation (processor, block);
        return block;
    }

    Processor processor;
    double rate;
};
} // namespace

TEST (Modulation, PhaseAdvancesByTheBlockDurationAndWraps)
{
    ModulationFixture f (48000.0, { { "modRate", 5.0f } });

    float expected = 0.0f;

    // At 5 Hz each 4096-sample block advances the phase by 5 * 2π * 4096 / 48000 ≈ 2.681 rad, so
    // it wraps about every second or third block across the 200 blocks.
    for (int block = 0; block < 200; ++block)
    {
        f.advance (4096);
        // The expected phase is wrapped with fmod each block, and the assertions hold the
        // processor's phase to that value and to the range [0, 2π).
        expected = std::fmod (expected + 5.0f * 6.2831855f * 4096.0f / 48000.0f, 6.2831855f);
        ASSERT_FLOAT_EQ (Probe::modPhase (f.processor), expected) << block;
        ASSERT_GE (Probe::modPhase (f.processor), 0.0f);
        ASSERT_LT (Probe::modPhase (f.processor), 6.2831855f);
    }
}

TEST (Modulation, RandomTargetsAreDrawnAtTheRateDependentSpacing)
{
    // Samples between draws: rate / max(2 * modRate, 0.05), truncated. A parameter holds its
    // value only to float rounding, so the spacing may come out one sample shorter.
    struct Case { double rate; float modRate; int spacing; int n; };
    const Case cases[] {
        { 48000.0, 5.0f, 4800, 512 },
        { 48000.0, 5.0f, 4800, 4800 },
        { 48000.0, 0.02f, 959999, 4096 }, // 20 s apart (0.05f in double is a little above 0.05)
        { 48000.0, 0.25f, 96000, 4096 },
        { 22050.0, 5.0f, 2205, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, modRate " << c.modRate << ", N " << c.n);
        ModulationFixture f (c.rate, { { "modRate", c.modRate } });
        juce::Random reference (1234);

        // Blocks between draws is the spacing divided by n, rounded up. So 4800 / 512 gives 10,
        // 4800 / 4800 gives 1, 96000 / 4096 gives 24 and 2205 / 1 gives 2205.
        const int blocksPerDraw = (c.spacing + c.n - 1) / c.n;
        // This runs through the draw in the first block plus exactly two more, so exactly three
        // draws are expected.
        const int blocks = 2 * blocksPerDraw + 1;
        int lastCountdown = Probe::modRandomCountdown (f.processor);
        std::vector<int> drawBlocks;

        for (int block = 0; block < blocks; ++block)
        {
            f.advance (c.n);
            const int countdown = Probe::modRandomCountdown (f.processor);

            // Without a draw the countdown falls by exactly n. A countdown that fell by less than
            // n was reset by a draw inside this block.
            if (countdown > lastCountdown - c.n)
            {
                drawBlocks.push_back (block);
                // After a draw the countdown is the spacing less the block length, within one
                // sample of float rounding.
                ASSERT_NEAR (countdown, c.spacing - c.n, 1);
                // Each target maps nextFloat's [0, 1) to [-1, 1), and is compared exactly against
                // the reference generator on the same seed, draw for draw.
                ASSERT_EQ (Probe::modRandomTarget (f.processor), 2.0f * reference.nextFloat() - 1.0f);
            }

            lastCountdown = countdown;
        }

        ASSERT_EQ (drawBlocks.size(), 3u);
        EXPECT_EQ (drawBlocks[0], 0); // the first block after construction draws
        EXPECT_EQ (drawBlocks[1], blocksPerDraw);
        EXPECT_EQ (drawBlocks[2], 2 * blocksPerDraw);
    }
}

TEST (Modulation, ValueBlendsSineAndSmoothedRandom)
{
    struct Case { float random, amount; };

    for (const auto& c : { Case { 0.0f, 1.0f }, Case { 1.0f, 0.5f }, Case { 0.3f, 0.8f } })
    {
        SCOPED_TRACE (testing::Message() << "random " << c.random << ", amount " << c.amount);
        ModulationFixture f (48000.0, { { "modRate", 1.3f }, { "random", c.random }, { "modAmount", c.amount } });
        // The random state is set directly, and the large countdown ensures no draw happens in
        // this block.
        Probe::modRandomSmoothed (f.processor) = 0.4f;
        Probe::modRandomTarget (f.processor) = -0.6f;
        Probe::modRandomCountdown (f.processor) = 1000000;

        const auto block = f.advance (1000);
        // Smoothing moves 3.5 % of the gap per block, even for a 1000-sample block: 0.4 - 1.0 *
        // 0.035 = 0.365.
        const float smoothed = 0.4f + (-0.6f - 0.4f) * 0.035f;
        EXPECT_FLOAT_EQ (Probe::modRandomSmoothed (f.processor), smoothed);
        // Reading the stored parameter back, rather than using the case value, keeps any float
        // rounding in the parameter out of the comparison.
        const float random = f.processor.readParameter ("random");
        // value = (random * smoothed + (1 - random) * sin(phase)) * amount, using the phase after
        // this block's advance.
        const float expected = (random * smoothed + (1.0f - random) * std::sin (Probe::modPhase (f.processor)))
                               * f.processor.readParameter ("modAmount");
        EXPECT_FLOAT_EQ (block.modValue, expected);
    }
}

TEST (Modulation, EachTargetMovesItsWorkingValues)
{
    // m = 0.5 exactly: the pure smoothed random value, held at 0.5, at full amount.
    const auto run = [] (int target, float pan)
    {
        ModulationFixture f (48000.0, { { "modTarget", (float) target }, { "random", 1.0f }, { "modAmount", 1.0f } });
        // Target and smoothed value are both 0.5, so smoothing holds at 0.5. With random 1 there
        // is no sine part and amount 1 leaves m = 0.5.
        Probe::modRandomSmoothed (f.processor) = Probe::modRandomTarget (f.processor) = 0.5f;
        Probe::modRandomCountdown (f.processor) = 1000000;

        BlockValues block;
        block.numSamples = 256;
        block.blockOffsets = Processor::computePositionOffsets (0.0f, 0.35f, 0.0f);
        // Pan is overridden after computing the offsets, so one case can push it past the clamp.
        block.blockOffsets.pan = pan;
        block.directDb = 1.0f;
        block.earlyDb = 2.0f;
        block.tailDb = 3.0f;
        // The copy taken before the call lets the pre-delay shift be checked relative to its
        // starting value.
        const auto before = block;
        Probe::advanceModulation (f.processor, block);
        EXPECT_EQ (block.modValue, 0.5f);
        return std::make_pair (before, block);
    };

    struct Case { int target; float pan, expectedPan, directDb, earlyDb, predelayShift, tailDb, tailMod; };
    // At m = 0.5 the spans are: pan +0.32 m, so +0.16, with 0.9 + 0.16 clamped to 1; level +4 m
    // dB, so 1 → 3; ER +1.2 m dB, so 2 → 2.6, and +0.8 m ms, so a 0.4 ms shift; tail +0.65 m dB,
    // so 3 → 3.325, with tailMod 0.5.
    const Case cases[] {
        { 0, 0.2f, 0.2f, 1.0f, 2.0f, 0.0f, 3.0f, 0.0f },                  // NONE
        { 1, 0.2f, 0.2f + 0.16f, 1.0f, 2.0f, 0.0f, 3.0f, 0.0f },          // PAN
        { 1, 0.9f, 1.0f, 1.0f, 2.0f, 0.0f, 3.0f, 0.0f },                  // PAN, clamped to 1 rather than 1.06
        { 2, 0.2f, 0.2f, 3.0f, 2.0f, 0.0f, 3.0f, 0.0f },                  // LEVEL: +4 m dB
        { 3, 0.2f, 0.2f, 1.0f, 2.6f, 0.4f, 3.0f, 0.0f },                  // ER: +1.2 m dB, +0.8 m ms
        { 4, 0.2f, 0.2f, 1.0f, 2.0f, 0.0f, 3.325f, 0.5f },                // TAIL: +0.65 m dB, tailMod m
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "target " << c.target << ", pan " << c.pan);
        const auto [before, after] = run (c.target, c.pan);
        EXPECT_FLOAT_EQ (after.blockOffsets.pan, c.expectedPan);
        EXPECT_FLOAT_EQ (after.directDb, c.directDb);
        EXPECT_FLOAT_EQ (after.earlyDb, c.earlyDb);
        EXPECT_FLOAT_EQ (after.blockOffsets.earlyPredelayMs, before.blockOffsets.earlyPredelayMs + c.predelayShift);
        EXPECT_FLOAT_EQ (after.tailDb, c.tailDb);
        EXPECT_EQ (after.tailMod, c.tailMod);
    }
}

TEST (Modulation, TargetNoneStillAdvancesPhaseAndRandomState)
{
    // Target NONE must still run the oscillator and random state, so switching to another target
    // later continues from a moving state.
    ModulationFixture f (48000.0, { { "modTarget", 0.0f }, { "modRate", 2.0f }, { "modAmount", 1.0f } });

    const auto first = f.advance (512);
    const float phase = Probe::modPhase (f.processor);
    const float target = Probe::modRandomTarget (f.processor);
    const float smoothed = Probe::modRandomSmoothed (f.processor);
    const int countdown = Probe::modRandomCountdown (f.processor);
    EXPECT_NE (phase, 0.0f);
    // The first block after construction draws, so the target is no longer zero.
    EXPECT_NE (target, 0.0f);
    // From zero, one block of smoothing moves 3.5 % of the way to the new target.
    EXPECT_FLOAT_EQ (smoothed, target * 0.035f);
    // At 2 Hz the spacing is 48000 / (2 * 2) = 12000, so the countdown is 11488, within one
    // sample.
    EXPECT_NEAR (countdown, 48000 / 4 - 512, 1); // 2 Hz: a draw every quarter second

    const auto second = f.advance (512);
    // The rate is read back from the parameter so that the float it holds is the one used in the
    // expected phase step.
    EXPECT_FLOAT_EQ (Probe::modPhase (f.processor), phase + f.processor.readParameter ("modRate") * 6.2831855f * 512.0f / 48000.0f);
    EXPECT_FLOAT_EQ (Probe::modRandomSmoothed (f.processor), smoothed + (target - smoothed) * 0.035f);
    // No draw happens in the second block, so the countdown falls by exactly 512.
    EXPECT_EQ (Probe::modRandomCountdown (f.processor), countdown - 512);
    EXPECT_NE (second.modValue, first.modValue);

    // Nothing but the modulation value itself changes.
    const auto untouched = Processor::computePositionOffsets (0.0f, 0.35f, 0.0f);
    EXPECT_EQ (second.blockOffsets.pan, untouched.pan);
    EXPECT_EQ (second.blockOffsets.earlyPredelayMs, untouched.earlyPredelayMs);
    EXPECT_EQ (second.directDb, 1.0f);
    EXPECT_EQ (second.earlyDb, 2.0f);
    EXPECT_EQ (second.tailDb, 3.0f);
    EXPECT_EQ (second.tailMod, 0.0f);
}
