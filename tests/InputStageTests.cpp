// The input stage (energies, quiet and mono tests, dry and direct copies, peak, activity
// counters), the bypass path of the block frame, and the input-activity level.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "support/ActivityClock.h"
#include "support/ChainRig.h"

using namespace chainrig;

namespace
{
constexpr double rate = 48000.0;
// Block size given to prepareToPlay; the copy test checks the dry and direct buffers stay in the
// memory reserved for it, and the bypass test also runs a block three times this long.
constexpr int preparedSize = 512;

// Fixture whose processor is prepared at 48 kHz for blocks of up to 512 samples before each test.
struct InputStage : ::testing::Test
{
    InputStage() { processor.prepareToPlay (rate, preparedSize); }

    // Runs only the energy measurement on one buffer; numSamples is set first so the returned
    // BlockValues carries the block length next to the energies and flags.
    BlockValues measure (const Buffer& input)
    {
        BlockValues block;
        block.numSamples = input.getNumSamples();
        Probe::measureInputEnergies (processor, input, block);
        return block;
    }

    Processor processor;
};

// The energies as the stage defines them: single-precision squares summed in double.
struct Energies
{
    // Left and right start at a floor of 1e-12 and side at 0, so an all-zero block still gives
    // nonzero channel energies; the NaN and cleared-buffer checks expect exactly these floors.
    double left = 1.0e-12, right = 1.0e-12, side = 0.0;
};

Energies referenceEnergies (const Buffer& b)
{
    Energies e;

    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        // The side here is l - r without halving, and each square is rounded to float before the
        // cast, because the test compares with EXPECT_EQ and any other order or precision would
        // break bit equality.
        const float l = b.getSample (0, i), r = b.getSample (1, i), d = l - r;
        e.left += (double) (l * l);
        e.right += (double) (r * r);
        e.side += (double) (d * d);
    }

    return e;
}
} // namespace

TEST_F (InputStage, QuietAndMonoTestsFollowTheEnergies)
{
    constexpr int n = 256;
    // Two independent noise buffers, seeds 1 and 2; `other` reads channel 1 of the second, so it
    // is uncorrelated with `left`.
    const auto a = noise (n, 0.5f, 1), b = noise (n, 0.5f, 2);
    const auto left = [&] (int i) { return a.getSample (0, i); };
    const auto other = [&] (int i) { return b.getSample (1, i); };

    struct Case
    {
        const char* name;
        std::function<float (int)> l, r;
        bool rightQuiet, leftQuiet, monoLike;
    };

    // Rows read as name, left, right, rightQuiet, leftQuiet, monoLike. Amplitude 1e-3 is -60 dB,
    // an energy ratio of 1e-6, and marks the channel quiet; 1e-2, -40 dB, does not. Right at half
    // of left gives a difference energy of 0.25 of left, which is not mono-like, while a
    // difference 100 dB down is.
    const Case cases[] {
        { "silence", [] (int) { return 0.0f; }, [] (int) { return 0.0f; }, false, false, true },
        { "left only", left, [] (int) { return 0.0f; }, true, false, true },
        { "right only", [] (int) { return 0.0f; }, left, false, true, true },
        { "identical", left, left, false, false, true },
        { "right at half of left", left, [&] (int i) { return 0.5f * left (i); }, false, false, false },
        { "right 60 dB down", left, [&] (int i) { return 1.0e-3f * other (i); }, true, false, true },
        { "right 40 dB down", left, [&] (int i) { return 1.0e-2f * other (i); }, false, false, false },
        { "difference 100 dB down", left, [&] (int i) { return left (i) + 1.0e-5f * other (i); }, false, false, true },
        { "independent", left, other, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = makeBuffer (n, [&] (int ch, int i) { return ch == 0 ? c.l (i) : c.r (i); });
        const auto block = measure (input);
        const auto expected = referenceEnergies (input);

        // Exact double equality: the stage must sum the same float squares in the same order as
        // referenceEnergies.
        EXPECT_EQ (block.leftEnergy, expected.left);
        EXPECT_EQ (block.rightEnergy, expected.right);
        EXPECT_EQ (block.sideEnergy, expected.side);
        EXPECT_EQ (block.rightQuiet, c.rightQuiet);
        EXPECT_EQ (block.leftQuiet, c.leftQuiet);
        EXPECT_EQ (block.monoLike, c.monoLike);
    }
}

TEST_F (InputStage, NonFiniteSamplesCountAsSilence)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    auto input = noise (128, 0.25f, 11);
    auto sanitised = input;
    // Both channels are poisoned at index 20, so a sample whose two sides are non-finite is
    // covered as well as one-sided ones.
    const struct { int ch, index; float value; } poisoned[] { { 0, 5, nan }, { 1, 9, inf }, { 0, 20, -inf }, { 1, 20, nan } };

    for (const auto& s : poisoned)
    {
        input.setSample (s.ch, s.index, s.value);
        sanitised.setSample (s.ch, s.index, 0.0f);
    }

    // Copy kept to prove later that measuring, copying and activity tracking write nothing back
    // into the host buffer.
    const auto untouched = input;

    const auto block = measure (input);
    const auto expected = referenceEnergies (sanitised);
    EXPECT_EQ (block.leftEnergy, expected.left);
    EXPECT_EQ (block.rightEnergy, expected.right);
    EXPECT_EQ (block.sideEnergy, expected.side);
    // With the bad samples zeroed the two channels are still independent noise, so the block must
    // not count as mono-like.
    EXPECT_FALSE (block.monoLike);

    Probe::copyInput (processor, input);
    // sameBits against the zeroed copy: every non-finite sample must become exactly 0.0f in both
    // the dry and direct copies, and all others must pass bit for bit.
    EXPECT_TRUE (sameBits (Probe::dryBuffer (processor), sanitised));
    EXPECT_TRUE (sameBits (Probe::directBuffer (processor), sanitised));

    // getMagnitude over all channels gives the largest absolute finite sample; the returned
    // activity peak and the stored inputPeak must both equal it.
    EXPECT_EQ (Probe::trackInputActivity (processor, input), sanitised.getMagnitude (0, 128));
    EXPECT_EQ (processor.inputPeak.load(), sanitised.getMagnitude (0, 128));

    // The host's buffer itself is left exactly as it came.
    EXPECT_TRUE (sameBits (input, untouched));

    // A block of nothing but NaN is silence: floor energies, zero copies, zero peak.
    const auto allNan = makeBuffer (64, [] (int, int) { return nan; });
    // Cleared first so the count after the all-NaN block is exactly its 64 samples, showing NaN
    // samples are counted as silent.
    Probe::silentSampleCount (processor).store (0);
    const auto silentBlock = measure (allNan);
    EXPECT_EQ (silentBlock.leftEnergy, 1.0e-12);
    EXPECT_EQ (silentBlock.sideEnergy, 0.0);
    Probe::copyInput (processor, allNan);
    EXPECT_EQ (Probe::dryBuffer (processor).getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (Probe::trackInputActivity (processor, allNan), 0.0f);
    EXPECT_EQ (Probe::silentSampleCount (processor).load(), 64);
}

TEST_F (InputStage, CopiesTakeTheBlockLengthInPreparedMemory)
{
    auto& dry = Probe::dryBuffer (processor);
    auto& direct = Probe::directBuffer (processor);
    // Pointers taken before any copy; each later block must reuse the same memory, so a copy may
    // change the length but never reallocate.
    const float* dryMemory = dry.getReadPointer (0);
    const float* directMemory = direct.getReadPointer (0);

    // Lengths shrink and grow out of order, including 0 and the prepared maximum, so resizing in
    // both directions is covered.
    for (int n : { 100, 1, preparedSize, 0, 17 })
    {
        SCOPED_TRACE (n);
        const auto input = noise (n, 0.5f, n + 1);
        Probe::copyInput (processor, input);

        EXPECT_EQ (dry.getNumSamples(), n);
        EXPECT_EQ (direct.getNumSamples(), n);
        EXPECT_EQ (dry.getReadPointer (0), dryMemory);
        EXPECT_EQ (direct.getReadPointer (0), directMemory);
        EXPECT_TRUE (sameBits (dry, input));
        EXPECT_TRUE (sameBits (direct, input));
    }

    // A host buffer flagged as cleared gives cleared copies, whatever they held before.
    Buffer cleared (2, 64);
    // The last loop block held 17 noise samples, so zero copies at 64 samples can only come from
    // honouring the clear.
    cleared.clear();
    Probe::copyInput (processor, cleared);
    EXPECT_EQ (dry.getNumSamples(), 64);
    EXPECT_EQ (dry.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (direct.getMagnitude (0, 64), 0.0f);

    BlockValues block;
    Probe::measureInputEnergies (processor, cleared, block);
    EXPECT_EQ (block.leftEnergy, 1.0e-12);
    // A cleared buffer measures like the silence row: floor energies and mono-like.
    EXPECT_TRUE (block.monoLike);
}

// ---- Bypass -------------------------------------------------------------------------------

namespace
{
// Everything a bypassed block must leave alone, captured before it.
struct FrozenState
{
    // Snapshot of every piece of running state the chain would advance; each value is copied at
    // construction so later changes show as mismatches.
    explicit FrozenState (Processor& p)
        : correlation (p.outputCorrelation.load()),
          smoothedCorrelation (Probe::smoothedCorrelation (p)),
          historyWritePos (Probe::historyWritePos (p)),
          envelope (Probe::dynamicsEnvelope (p)),
          phase (Probe::modPhase (p)),
          countdown (Probe::modRandomCountdown (p)),
          timeOffset (Probe::timeOffsetSmoother (p).getCurrentValue()),
          earlyGain (Probe::lastEarlyGain (p)),
          panLeft (Probe::lastPanGains (p)[0])
    {
        // The per-band and display arrays are copied raw so expectUnchanged can compare them
        // bitwise with memcmp.
        std::memcpy (risk, p.bandRisk, sizeof (risk));
        std::memcpy (level, p.bandLevel, sizeof (level));
        std::memcpy (bandCorrelation, p.bandCorrelation, sizeof (bandCorrelation));
        std::memcpy (spectra, p.displaySpectra, sizeof (spectra));
    }

    // All comparisons are exact: a bypassed block must not touch this state at all, not merely
    // keep it close.
    void expectUnchanged (Processor& p) const
    {
        EXPECT_EQ (p.outputCorrelation.load(), correlation);
        EXPECT_EQ (Probe::smoothedCorrelation (p), smoothedCorrelation);
        EXPECT_EQ (Probe::historyWritePos (p), historyWritePos);
        EXPECT_EQ (Probe::dynamicsEnvelope (p), envelope);
        EXPECT_EQ (Probe::modPhase (p), phase);
        EXPECT_EQ (Probe::modRandomCountdown (p), countdown);
        EXPECT_EQ (Probe::timeOffsetSmoother (p).getCurrentValue(), timeOffset);
        EXPECT_EQ (Probe::lastEarlyGain (p), earlyGain);
        EXPECT_EQ (Probe::lastPanGains (p)[0], panLeft);
        EXPECT_EQ (std::memcmp (risk, p.bandRisk, sizeof (risk)), 0);
        EXPECT_EQ (std::memcmp (level, p.bandLevel, sizeof (level)), 0);
        EXPECT_EQ (std::memcmp (bandCorrelation, p.bandCorrelation, sizeof (bandCorrelation)), 0);
        EXPECT_EQ (std::memcmp (spectra, p.displaySpectra, sizeof (spectra)), 0);
    }

    float correlation, smoothedCorrelation;
    int historyWritePos;
    float envelope, phase;
    int countdown;
    float timeOffset, earlyGain, panLeft;
    float risk[Processor::numBands], level[Processor::numBands], bandCorrelation[Processor::numBands];
    float spectra[Processor::numDisplaySpectra][Processor::numBands];
};
} // namespace

TEST_F (InputStage, BypassLeavesTheBufferBitIdenticalAndTheMetersStill)
{
    setPlainValue (processor, "bypass", 1.0f);

    // Values a running chain would hold, so that any change would show.
    processor.outputCorrelation.store (0.25f);
    Probe::smoothedCorrelation (processor) = 0.3f;
    Probe::historyWritePos (processor) = 100;
    Probe::dynamicsEnvelope (processor) = 0.6f;
    Probe::modPhase (processor) = 1.0f;
    Probe::modRandomCountdown (processor) = 999;
    // The smoother now has a pending ramp, so any call that advanced it during bypass would change
    // its current value.
    Probe::timeOffsetSmoother (processor).setTargetValue (10.0f); // a ramp is pending
    processor.bandRisk[3] = 0.5f;
    processor.bandLevel[4] = 0.6f;
    processor.bandCorrelation[5] = -0.7f;
    processor.displaySpectra[2][7] = 0.4f;
    const FrozenState frozen (processor);

    // Block sizes up to the prepared maximum and one three times longer.
    for (int n : { 1, 17, 64, preparedSize, 3 * preparedSize })
    {
        SCOPED_TRACE (n);
        auto buffer = noise (n, 0.8f, n);
        // One NaN in the middle of channel 0; sameBits rather than value comparison is needed
        // because NaN never equals itself.
        buffer.setSample (0, n / 2, std::numeric_limits<float>::quiet_NaN());
        const auto input = buffer;
        auto finite = input;
        finite.setSample (0, n / 2, 0.0f);

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        EXPECT_TRUE (sameBits (buffer, input));
        // The meter peak ignores the NaN, so it matches the buffer with that sample zeroed, and
        // the output peak reports the same value.
        EXPECT_EQ (processor.inputPeak.load(), finite.getMagnitude (0, n));
        EXPECT_EQ (processor.outputPeak.load(), processor.inputPeak.load());
        frozen.expectUnchanged (processor);
    }
}

TEST_F (InputStage, BypassStillTracksTheActivity)
{
    setPlainValue (processor, "bypass", 1.0f);
    juce::MidiBuffer midi;

    auto silent = makeBuffer (256, [] (int, int) { return 0.0f; });
    processor.processBlock (silent, midi);
    processor.processBlock (silent, midi);
    // Two silent blocks of 256 samples add up to 512 even while bypassed.
    EXPECT_EQ (Probe::silentSampleCount (processor).load(), 512);

    // Zeroed so that a later stored time can only come from the signal block read between startMs
    // and endMs.
    Probe::lastSignalTimeMs (processor).store (0);
    auto signal = noise (256, 0.5f, 3);
    const auto reading = testsupport::readActivityAfter (processor, [&] (juce::int64) { processor.processBlock (signal, midi); });
    EXPECT_EQ (Probe::silentSampleCount (processor).load(), 0);
    EXPECT_GE (Probe::lastSignalTimeMs (processor).load(), reading.startMs);
    EXPECT_LE (Probe::lastSignalTimeMs (processor).load(), reading.endMs);
    EXPECT_TRUE (testsupport::activityFellAtMostWithTheClock (reading, 1.0f));
}

// ---- Activity -----------------------------------------------------------------------------

TEST (InputActivity, FallsWithSilentSamplesCountedInSeconds)
{
    struct Case { double sampleRate; double silentSeconds; float expected; };
    // The rows fit a fall from 1 at 0.12 s to 0 at 0.6 s: 0.48 s gives 1 - 0.36 / 0.48 = 0.25. The
    // 96 kHz row shows the count is turned into seconds with the sample rate, as 34560 samples are
    // still 0.36 s.
    const Case cases[] {
        { 48000.0, 0.0, 1.0f }, { 48000.0, 0.12, 1.0f }, { 48000.0, 0.36, 0.5f },
        { 48000.0, 0.6, 0.0f }, { 48000.0, 5.0, 0.0f }, { 96000.0, 0.36, 0.5f }, { 44100.0, 0.48, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, " << c.silentSeconds << " s");
        Processor p;
        p.prepareToPlay (c.sampleRate, 512);
        testsupport::holdActivityClock (p);
        // Seconds are turned into a sample count, e.g. 0.48 x 44100 = 21168.
        Probe::silentSampleCount (p).store (juce::roundToInt (c.silentSeconds * c.sampleRate));
        EXPECT_NEAR (p.getInputActivity(), c.expected, 1.0e-6f);
    }
}

TEST (InputActivity, SilentBlocksGrowTheCountToHalfActivityAt360ms)
{
    Processor p;
    p.prepareToPlay (48000.0, 480);
    testsupport::holdActivityClock (p); // only the silent samples count here
    EXPECT_FLOAT_EQ (p.getInputActivity(), 1.0f);

    juce::MidiBuffer midi;

    // 36 blocks of 480 samples at 48 kHz are 17280 samples, 0.36 s, which gives half activity in
    // the table above.
    for (int block = 0; block < 36; ++block)
    {
        auto silent = makeBuffer (480, [] (int, int) { return 0.0f; });
        p.processBlock (silent, midi);
        ASSERT_EQ (Probe::silentSampleCount (p).load(), 480 * (block + 1));
    }

    EXPECT_NEAR (p.getInputActivity(), 0.5f, 1.0e-6f);

    // A block with signal starts both fades again from full activity.
    auto signal = noise (480, 0.5f, 5);
    const auto reading = testsupport::readActivityAfter (p, [&] (juce::int64) { p.processBlock (signal, midi); });
    EXPECT_EQ (Probe::silentSampleCount (p).load(), 0);
    EXPECT_TRUE (testsupport::activityFellAtMostWithTheClock (reading, 1.0f));
}

TEST (InputActivity, FallsWithTheTimeSinceTheLastSignal)
{
    Processor p;
    p.prepareToPlay (48000.0, 512);

    // Milliseconds since the last signal when the reading starts; the clock runs on while
    // it is taken.
    struct Case { juce::int64 agoMs; float expected; };
    // A negative age puts the last signal in the future and must still read full activity.
    const Case cases[] { { -1000, 1.0f }, { 0, 1.0f }, { 100, 1.0f }, { 440, 0.5f }, { 700, 0.0f }, { 60000, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.agoMs);
        const auto reading = testsupport::readActivityAfter (p, [&] (juce::int64 nowMs)
        {
            Probe::lastSignalTimeMs (p).store (nowMs - c.agoMs);
        });
        // The check allows the reading to be lower than expected only by as much as the clock
        // moved while it was taken.
        EXPECT_TRUE (testsupport::activityFellAtMostWithTheClock (reading, c.expected));
    }
}

TEST (InputActivity, APeakOfExactly1e5CountsAsSilent)
{
    Processor p;
    p.prepareToPlay (48000.0, 64);
    setPlainValue (p, "bypass", 1.0f);
    juce::MidiBuffer midi;

    const auto blockWithPeak = [] (float peak)
    {
        auto b = makeBuffer (64, [] (int, int) { return 0.0f; });
        // One sample on channel 1 sets the block peak; the sign shows the magnitude is what
        // counts.
        b.setSample (1, 10, peak);
        return b;
    };

    // Sentinel time that must survive the three silent blocks, proving none of them counted as
    // signal.
    constexpr juce::int64 sentinelTime = 12345;
    Probe::lastSignalTimeMs (p).store (sentinelTime);
    Probe::silentSampleCount (p).store (100);

    for (float peak : { 1.0e-5f, -1.0e-5f, 1.0e-6f })
    {
        auto b = blockWithPeak (peak);
        p.processBlock (b, midi);
    }

    // Each silent block adds its length to the preset 100: 100 + 3 x 64 = 292.
    EXPECT_EQ (Probe::silentSampleCount (p).load(), 100 + 3 * 64);
    EXPECT_EQ (Probe::lastSignalTimeMs (p).load(), sentinelTime);

    const auto before = juce::Time::currentTimeMillis();
    // The next float above 1e-5, negated, is the smallest magnitude counted as signal: it resets
    // the silent count and stamps the current time.
    auto b = blockWithPeak (-std::nextafter (1.0e-5f, 1.0f));
    p.processBlock (b, midi);
    EXPECT_EQ (Probe::silentSampleCount (p).load(), 0);
    EXPECT_GE (Probe::lastSignalTimeMs (p).load(), before);
}
