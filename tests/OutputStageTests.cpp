// The end of the chain: wet sum, correlation meter, analysis history and the analysis
// placed at the sample that completes a frame, mono check, mix, output gain, output peak.
#include "support/OutputStageSupport.h"

using namespace outputstage;

namespace
{
// The expected analysis counts further down hold only if this is 2048: 4096 samples give two
// frames, 2148 give one and 2047 none.
constexpr int frameSize = Processor::fftSize;

// Plain chain settings under which the output is the wet sum itself.
void setPlainOutput (Processor& p)
{
    // With no guard correction, no mono fold, full wet mix and 0 dB output, each output sample
    // equals the wet sum unchanged.
    setPlainValue (p, "guardCorrection", 0.0f);
    setPlainValue (p, "mono", 0.0f);
    setPlainValue (p, "mix", 1.0f);
    setPlainValue (p, "output", 0.0f);
}

// The buffer length is taken from l alone, so r must hold at least as many samples.
juce::AudioBuffer<float> stereo (const Signal& l, const Signal& r)
{
    juce::AudioBuffer<float> buffer (2, (int) l.size());
    std::copy (l.begin(), l.end(), buffer.getWritePointer (0));
    std::copy (r.begin(), r.end(), buffer.getWritePointer (1));
    return buffer;
}

void process (Processor& p, juce::AudioBuffer<float>& buffer)
{
    // A fresh empty MIDI buffer per call; the processor is only driven with audio here.
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

// Block correlation of the meter: sums of single-precision products in double.
double blockCorrelation (const float* l, const float* r, int n)
{
    // The 1e-9 seeds in the two energy sums keep a silent block from dividing by zero. They also
    // keep identical channels just below a correlation of 1, which the settling test depends on.
    double lr = 0.0, ll = 1.0e-9, rr = 1.0e-9;

    for (int i = 0; i < n; ++i)
    {
        // Each product is formed in float and only then widened, so the sums round the same way as
        // single-precision products would.
        lr += (double) (l[i] * r[i]);
        ll += (double) (l[i] * l[i]);
        rr += (double) (r[i] * r[i]);
    }

    return lr / std::sqrt (ll * rr);
}
} // namespace

// ---- Wet sum ---------------------------------------------------------------------------

TEST (OutputStage, WetSumIsDirectPlusEarlyPlusTail)
{
    struct Case { double rate; int blockSize; };

    // 480 is included so a block size that is not a power of two is covered at a third sample
    // rate.
    for (const auto& c : { Case { 44100.0, 64 }, Case { 48000.0, 512 }, Case { 96000.0, 480 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.blockSize);
        Processor p;
        setPlainOutput (p);
        p.prepareToPlay (c.rate, c.blockSize);

        for (int block = 0; block < 6; ++block)
        {
            // Seeds differ per block and per channel, so the two channels are uncorrelated and no
            // block repeats.
            auto buffer = stereo (whiteNoise (c.blockSize, 0.4f, 100 + block), whiteNoise (c.blockSize, 0.4f, 200 + block));
            process (p, buffer);

            for (int ch = 0; ch < 2; ++ch)
            {
                const float* direct = Probe::directBuffer (p).getReadPointer (ch);
                const float* early = Probe::earlyBuffer (p).getReadPointer (ch);
                const float* tail = Probe::tailBuffer (p).getReadPointer (ch);
                const float* out = buffer.getReadPointer (ch);

                // Exact equality: the grouping (direct + early) + tail must match the processor's,
                // since float addition in another order can round differently.
                for (int i = 0; i < c.blockSize; ++i)
                    ASSERT_EQ (out[i], (direct[i] + early[i]) + tail[i]) << "channel " << ch << " sample " << i;
            }
        }
    }
}

// ---- Correlation meter -----------------------------------------------------------------

TEST (OutputStage, CorrelationMeterSettlesJustInsidePlusAndMinusOne)
{
    StageFixture f (48000.0, 512);
    // Quiet enough that the 1e-9 terms show in single precision.
    const auto n = whiteNoise (512, 0.001f, 5);
    // Correlating the signal with itself shows how far the 1e-9 seeds pull a perfect correlation
    // below 1 at this quiet level.
    const double expected = blockCorrelation (n.data(), n.data(), 512);
    ASSERT_LT (expected, 1.0 - 1.0e-6);

    struct Case { float sign; double settlesAt; };

    // An inverted right channel gives the same magnitude with the sign flipped.
    for (const auto& c : { Case { -1.0f, -expected }, Case { 1.0f, expected } })
    {
        SCOPED_TRACE (c.sign);

        // At 8 % smoothing per block, 300 blocks leave 0.92^300 (about 1e-11) of the starting
        // value, far inside the 1e-6 tolerance.
        for (int block = 0; block < 300; ++block)
        {
            f.loadDirect (n, scaled (n, c.sign));
            f.wetSum();
        }

        const float meter = f.processor.outputCorrelation.load();
        // The published meter and the internal smoothed value must be the same number, not just
        // close.
        EXPECT_EQ (meter, Probe::smoothedCorrelation (f.processor));
        EXPECT_NEAR (meter, c.settlesAt, 1.0e-6);
        EXPECT_LT (std::abs (meter), 1.0f);
    }
}

TEST (OutputStage, CorrelationMeterMovesEightPercentTowardZeroOnSilence)
{
    StageFixture f (48000.0, 256);
    const auto zero = silence (256);
    f.loadDirect (zero, zero);
    f.wetSum();
    // On silence the products are all zero, so the block correlation is 0. From its starting value
    // of 1 the meter moves to 0.92, then to 0.92 × 0.92 = 0.8464.
    EXPECT_FLOAT_EQ (f.processor.outputCorrelation.load(), 1.0f + (0.0f - 1.0f) * 0.08f);
    f.wetSum();
    EXPECT_FLOAT_EQ (f.processor.outputCorrelation.load(), 0.92f + (0.0f - 0.92f) * 0.08f);
}

// A wet sum too loud for its squares says nothing about correlation: the meter holds.
TEST (OutputStage, CorrelationMeterHoldsOnABlockThatOverflows)
{
    StageFixture f (48000.0, 256);
    const auto l = whiteNoise (256, 0.5f, 7), r = whiteNoise (256, 0.5f, 8);
    f.loadDirect (l, r);
    f.wetSum();
    const float meter = f.processor.outputCorrelation.load();

    // At 0.5 × 1e30 the squared samples exceed the float range, so the block is skipped and the
    // meter keeps its previous value.
    f.loadDirect (scaled (l, 1.0e30f), scaled (r, 1.0e30f));
    f.wetSum();
    EXPECT_EQ (f.processor.outputCorrelation.load(), meter);

    f.loadDirect (l, l);
    f.wetSum();
    // The next ordinary block is smoothed from the held value, not from the overflowing one.
    EXPECT_FLOAT_EQ (f.processor.outputCorrelation.load(), meter + ((float) blockCorrelation (l.data(), l.data(), 256) - meter) * 0.08f);
}

TEST (OutputStage, BypassHoldsTheCorrelationMeterAndTheHistory)
{
    Processor p;
    // Three 300-sample blocks give 900 samples, too few to complete a frame, so the write position
    // is plainly 900.
    p.prepareToPlay (48000.0, 300);

    for (int block = 0; block < 3; ++block)
    {
        auto buffer = stereo (whiteNoise (300, 0.5f, block), whiteNoise (300, 0.5f, 50 + block));
        process (p, buffer);
    }

    const float meter = p.outputCorrelation.load();
    const float smoothed = Probe::smoothedCorrelation (p);
    const int position = Probe::historyWritePos (p);
    ASSERT_NE (meter, 1.0f);
    ASSERT_EQ (position, 900);

    // After bypass is set, the anti-phase input would drive the meter towards -1 if it were still
    // measured.
    setPlainValue (p, "bypass", 1.0f);

    for (int block = 0; block < 10; ++block)
    {
        const auto l = whiteNoise (300, 0.5f, 70 + block), r = scaled (l, -1.0f);
        auto buffer = stereo (l, r);
        process (p, buffer);
        // The meter must stay bit-identical to its value from before bypass for every one of the
        // ten blocks.
        EXPECT_EQ (p.outputCorrelation.load(), meter);
    }

    EXPECT_EQ (Probe::smoothedCorrelation (p), smoothed);
    EXPECT_EQ (Probe::historyWritePos (p), position);
}

// ---- Analysis history ------------------------------------------------------------------

TEST (OutputStage, HistoryHoldsTheWetSumAndTheThreeMids)
{
    StageFixture f (48000.0, 512);
    const int n = 300;
    Signal s[6];

    for (int i = 0; i < 6; ++i)
        s[i] = whiteNoise (n, 0.5f, 400 + i);

    for (int block = 0; block < 2; ++block)
    {
        // The first six signals are the direct, early and tail left/right pairs, as the wet sums
        // rebuilt in the next test show.
        f.load (s[0], s[1], s[2], s[3], s[4], s[5], s[1], s[0]);
        f.wetSum();

        const auto& rows = Probe::analysisHistory (f.processor);
        // Two 300-sample blocks stay within one frame, so block b occupies history positions b ×
        // 300 to b × 300 + 299.
        const int start = block * n;

        for (int i = 0; i < n; ++i)
        {
            const auto at = (size_t) (start + i);
            ASSERT_EQ (rows[HistoryRow::wetLeft][at], f.host.getSample (0, i));
            ASSERT_EQ (rows[HistoryRow::wetRight][at], f.host.getSample (1, i));
            // Each mid row holds (left + right) × 0.5 of its stage, computed in that order.
            ASSERT_EQ (rows[HistoryRow::directMid][at], (s[0][(size_t) i] + s[1][(size_t) i]) * 0.5f);
            ASSERT_EQ (rows[HistoryRow::earlyMid][at], (s[2][(size_t) i] + s[3][(size_t) i]) * 0.5f);
            ASSERT_EQ (rows[HistoryRow::tailMid][at], (s[4][(size_t) i] + s[5][(size_t) i]) * 0.5f);
        }

        EXPECT_EQ (Probe::historyWritePos (f.processor), start + n);
    }
}

// The analyses run at the exact samples that complete frames: a second processor, given
// the same frames directly, must end with bit-identical display data.
TEST (OutputStage, AnalysisRunsAtTheSampleThatCompletesEachFrame)
{
    struct Case { std::vector<int> blocks; int analyses; };

    for (const auto& c : { Case { { 4096 }, 2 },
                           Case { { 1000, 4096 }, 2 },
                           Case { { 1500, 548, 100 }, 1 },
                           Case { { 512, 512, 512, 511 }, 0 },
                           Case { { 2047, 1, 2047, 1 }, 2 } })
    {
        SCOPED_TRACE (testing::PrintToString (c.blocks));
        // A block size of 4096 lets the single 4096-sample case go through in one call.
        StageFixture f (48000.0, 4096);
        // Rebuilds every history row as one continuous stream, so that each completed frame can be
        // sliced out afterwards.
        std::vector<Signal> stream (HistoryRow::count);
        int total = 0;

        for (size_t b = 0; b < c.blocks.size(); ++b)
        {
            const int n = c.blocks[b];
            Signal s[6];

            // Seeds depend on both block and row, and levels rise by row, so no two rows or blocks
            // share samples.
            for (int i = 0; i < 6; ++i)
                s[i] = whiteNoise (n, 0.3f + 0.1f * (float) i, 1000 + (juce::int64) (10 * b) + i);

            f.load (s[0], s[1], s[2], s[3], s[4], s[5], s[0], s[0]);
            f.wetSum();

            for (int i = 0; i < n; ++i)
            {
                const auto k = (size_t) i;
                // Same grouping as the processor's wet sum, so the rebuilt stream is bit-exact.
                stream[HistoryRow::wetLeft].push_back ((s[0][k] + s[2][k]) + s[4][k]);
                stream[HistoryRow::wetRight].push_back ((s[1][k] + s[3][k]) + s[5][k]);
                stream[HistoryRow::directMid].push_back ((s[0][k] + s[1][k]) * 0.5f);
                stream[HistoryRow::earlyMid].push_back ((s[2][k] + s[3][k]) * 0.5f);
                stream[HistoryRow::tailMid].push_back ((s[4][k] + s[5][k]) * 0.5f);
            }

            total += n;
        }

        ASSERT_EQ (total / frameSize, c.analyses);
        // Once a frame completes, the write position wraps. Only the remainder of the last
        // unfinished frame remains, e.g. 2148 samples leave position 100.
        EXPECT_EQ (Probe::historyWritePos (f.processor), total % frameSize);

        // The reference never sees blocks. Each completed frame is copied straight into its
        // history and analysed once, so any analysis run at a different sample would change the
        // display data.
        Processor reference;
        reference.prepareToPlay (48000.0, 512);

        for (int frame = 0; frame < c.analyses; ++frame)
        {
            auto& rows = Probe::analysisHistory (reference);

            for (int row = 0; row < HistoryRow::count; ++row)
                std::copy_n (stream[(size_t) row].begin() + frame * frameSize, frameSize, rows[row].begin());

            Probe::analyseSpectrum (reference);
        }

        auto& p = f.processor;
        // memcmp demands bit-identical arrays, including the float padding and any NaN patterns.
        EXPECT_EQ (std::memcmp (p.displaySpectra, reference.displaySpectra, sizeof (p.displaySpectra)), 0);
        EXPECT_EQ (std::memcmp (p.bandRisk, reference.bandRisk, sizeof (p.bandRisk)), 0);
        EXPECT_EQ (std::memcmp (p.bandLevel, reference.bandLevel, sizeof (p.bandLevel)), 0);
        EXPECT_EQ (std::memcmp (p.bandCorrelation, reference.bandCorrelation, sizeof (p.bandCorrelation)), 0);
        EXPECT_EQ (Probe::guardRisk (p).load(), Probe::guardRisk (reference).load());
        // Guards against both processors trivially matching with untouched data: a band level
        // above zero appears only when an analysis ran.
        EXPECT_EQ (c.analyses > 0, p.bandLevel[30] > 0.0f);

        // The frame in progress starts with the samples after the last completed frame.
        const auto& rows = Probe::analysisHistory (p);

        // After the wrap, the history starts over with the samples that followed the last
        // completed frame.
        for (int i = 0; i < total % frameSize; ++i)
            ASSERT_EQ (rows[HistoryRow::wetLeft][(size_t) i], stream[HistoryRow::wetLeft][(size_t) (c.analyses * frameSize + i)]) << i;
    }
}

// ---- Mono check, mix and output gain -----------------------------------------------------

TEST (OutputStage, MonoCheckMixAndGainFollowTheFormula)
{
    struct Case { bool mono; float mix, outputDb; };
    const int n = 200;
    const auto wetL = whiteNoise (n, 0.5f, 1), wetR = whiteNoise (n, 0.5f, 2);
    const auto dryL = whiteNoise (n, 0.5f, 3), dryR = whiteNoise (n, 0.5f, 4);

    for (const auto& c : { Case { false, 1.0f, 0.0f }, Case { true, 1.0f, 0.0f }, Case { true, 0.5f, 0.0f },
                           Case { false, 0.25f, -6.0f }, Case { true, 0.7f, 6.0f }, Case { false, 0.0f, -24.0f },
                           Case { true, 0.0f, 12.0f } })
    {
        SCOPED_TRACE (testing::Message() << "mono " << c.mono << " mix " << c.mix << " output " << c.outputDb);
        StageFixture f (48000.0, n);
        setPlainValue (f.processor, "mono", c.mono ? 1.0f : 0.0f);
        setPlainValue (f.processor, "mix", c.mix);
        setPlainValue (f.processor, "output", c.outputDb);
        // The expected values use the parameter values the processor reads back, not the requested
        // ones.
        const float mix = f.processor.readParameter ("mix");
        const float gain = juce::Decibels::decibelsToGain (f.processor.readParameter ("output"));

        // Early and tail are silent and the dry pair is supplied. The wet signal is then written
        // straight into the host buffer, so output() runs only the final stage.
        f.load (dryL, dryR, silence (n), silence (n), silence (n), silence (n), dryL, dryR);
        std::copy (wetL.begin(), wetL.end(), f.host.getWritePointer (0));
        std::copy (wetR.begin(), wetR.end(), f.host.getWritePointer (1));
        f.output();

        float peak = 0.0f;

        for (int i = 0; i < n; ++i)
        {
            const auto k = (size_t) i;
            // The mono fold adds right before left and halves the sum; the test keeps that order
            // so the values compare exactly.
            const float wetMono = (wetR[k] + wetL[k]) * 0.5f;
            const float l = c.mono ? wetMono : wetL[k];
            const float r = c.mono ? wetMono : wetR[k];
            // The dry and processed pairs are cross-faded by mix, then scaled by the output gain.
            const float expectedL = (dryL[k] * (1.0f - mix) + mix * l) * gain;
            const float expectedR = (dryR[k] * (1.0f - mix) + mix * r) * gain;
            ASSERT_FLOAT_EQ (f.host.getSample (0, i), expectedL) << i;
            ASSERT_FLOAT_EQ (f.host.getSample (1, i), expectedR) << i;
            peak = juce::jmax (peak, std::abs (f.host.getSample (0, i)), std::abs (f.host.getSample (1, i)));
        }

        // The peak is the largest absolute sample over both channels after gain, and it must match
        // exactly.
        EXPECT_EQ (f.processor.outputPeak.load(), peak);
    }
}

// Mix 0: the output is the dry input times the gain, while the meter, the history and the
// analysis keep following the processed signal.
TEST (OutputStage, MixZeroOutputsDryTimesGainWhileMetersFollowTheWetSum)
{
    Processor p;
    p.prepareToPlay (48000.0, 512);
    setPlainValue (p, "mix", 0.0f);
    setPlainValue (p, "output", -6.0f);
    setPlainValue (p, "guardCorrection", 0.0f);
    const float gain = juce::Decibels::decibelsToGain (p.readParameter ("output"));

    // 1 is the meter's starting value, as the silence test above shows.
    float smoothed = 1.0f;

    for (int block = 0; block < 5; ++block)
    {
        const auto l = whiteNoise (512, 0.5f, 60 + block), r = whiteNoise (512, 0.5f, 90 + block);
        auto buffer = stereo (l, r);
        process (p, buffer);

        float peak = 0.0f;

        for (int i = 0; i < 512; ++i)
        {
            // With mix 0 the output is exactly dry × gain, with no trace of the wet signal.
            ASSERT_EQ (buffer.getSample (0, i), l[(size_t) i] * gain);
            ASSERT_EQ (buffer.getSample (1, i), r[(size_t) i] * gain);
            peak = juce::jmax (peak, std::abs (buffer.getSample (0, i)), std::abs (buffer.getSample (1, i)));
        }

        EXPECT_EQ (p.outputPeak.load(), peak);

        // What the meter and the history saw: the wet sum.
        juce::AudioBuffer<float> wet (2, 512);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                wet.setSample (ch, i, (Probe::directBuffer (p).getSample (ch, i) + Probe::earlyBuffer (p).getSample (ch, i))
                                          + Probe::tailBuffer (p).getSample (ch, i));

        const float c = (float) blockCorrelation (wet.getReadPointer (0), wet.getReadPointer (1), 512);
        // Mirrors the meter's 8 % step towards each block's wet-sum correlation.
        smoothed += (c - smoothed) * 0.08f;
        EXPECT_FLOAT_EQ (p.outputCorrelation.load(), smoothed);

        // Only blocks that leave the first frame unfinished are checked at linear history
        // positions.
        if (block < 3)
        {
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (Probe::analysisHistory (p)[HistoryRow::wetLeft][(size_t) (block * 512 + i)], wet.getSample (0, i));
        }
    }

    // Five 512-sample blocks make 2560 samples, enough to complete a frame.
    EXPECT_GT (p.bandLevel[30], 0.0f); // an analysis ran on the processed signal
}

// ---- Output peak -------------------------------------------------------------------------

TEST (OutputStage, OutputPeakCoversExactlyTheBlock)
{
    Processor p;
    p.prepareToPlay (48000.0, 256);
    setPlainValue (p, "mix", 0.0f);
    setPlainValue (p, "output", 0.0f);

    // The host hands a 100-sample view into larger channel memory; the samples around it
    // are louder than anything inside.
    std::vector<float> left (300, 0.0f), right (300, 0.0f);
    // The louder samples sit just outside the view on both sides, so any read past its edges would
    // show up as a peak of 0.9.
    left[99] = right[200] = 0.9f;
    left[100] = -0.25f;  // first sample of the view
    right[199] = 0.5f;   // last sample of the view, right channel
    float* channels[] { left.data(), right.data() };
    // The view covers indices 100 to 199 of each channel array.
    juce::AudioBuffer<float> view (channels, 2, 100, 100);

    process (p, view);
    EXPECT_EQ (p.outputPeak.load(), 0.5f);
    // Samples outside the view must come back untouched.
    EXPECT_EQ (left[99], 0.9f);
    EXPECT_EQ (right[200], 0.9f);

    // After mix and gain: 6 dB more.
    setPlainValue (p, "output", 6.0f);
    // With the 0.5 gone, the view's peak is the -0.25 at its first sample, raised by the output
    // gain.
    right[199] = 0.0f;
    process (p, view);
    EXPECT_FLOAT_EQ (p.outputPeak.load(), 0.25f * juce::Decibels::decibelsToGain (p.readParameter ("output")));

    // An empty block has no peak.
    StageFixture f (48000.0, 64);
    f.processor.outputPeak.store (0.7f);
    const Signal none;
    // Empty signals make a zero-length block, which resets the peak to 0 instead of keeping the
    // stored 0.7.
    f.load (none, none, none, none, none, none, none, none);
    f.output();
    EXPECT_EQ (f.processor.outputPeak.load(), 0.0f);
}
