// The 48-band analysis: window, display spectra, band level, cancellation risk, phase
// correlation, guardRisk and guardFreeze. The frames are written straight into the
// analysis history, so nothing upstream shapes what the analysis sees.
#include <set>

#include "support/OutputStageSupport.h"

using namespace outputstage;

namespace
{
// Every copy into the history takes exactly this many samples, so each Signal handed to the
// fixture must hold at least frameSize samples.
constexpr int frameSize = Processor::fftSize;
constexpr int bands = Processor::numBands;

// Each fixture owns one prepared Processor; tests that compare two setups build two fixtures so
// that their smoothed per-band state stays apart.
struct AnalysisFixture
{
    Processor processor;

    // prepareToPlay sets the rate that the bin-to-band assignment uses; the block size plays no
    // part here because frames never pass through processBlock.
    explicit AnalysisFixture (double rate) { processor.prepareToPlay (rate, 512); }

    // Each call is one analysis step, so every smoothed value moves exactly one step toward its
    // new target per call.
    void analyse (const Signal& left, const Signal& right, const Signal& direct, const Signal& early, const Signal& tail)
    {
        auto& rows = Probe::analysisHistory (processor);
        // frames[] holds one pointer per history row in row order (left, right, direct, early,
        // tail), so HistoryRow::count must be five.
        const Signal* frames[] { &left, &right, &direct, &early, &tail };

        // Each row's first frameSize samples are overwritten, so no earlier frame leaks into this
        // one.
        for (int row = 0; row < HistoryRow::count; ++row)
            std::copy (frames[row]->begin(), frames[row]->begin() + frameSize, rows[row].begin());

        // Runs the analysis on exactly the rows just written.
        Probe::analyseSpectrum (processor);
    }

    // Repeating the same pair lets smoothed values approach their targets; after 40 frames a
    // correlation reaches 1 - 0.62^40 of its target, practically all of it.
    void analyseStereo (const Signal& left, const Signal& right, int frames = 1)
    {
        const auto zero = silence (frameSize);

        for (int i = 0; i < frames; ++i)
            analyse (left, right, zero, zero, zero);
    }

    // guardRisk is read through load(), an atomic that the tests read as a single value.
    float guardRisk() { return Probe::guardRisk (processor).load(); }
};

// Pairing L with -L gives full anti-phase in every bin.
Signal negated (const Signal& s) { return scaled (s, -1.0f); }

// A band correlation after `frames` frames of the same target from 0: it closes 38 % of
// the gap per frame.
float correlationAfter (int frames, float target) { return target * (1.0f - std::pow (0.62f, (float) frames)); }

// Lower and upper edge of a band, Hz.
float bandLowHz (int b) { return 20.0f * std::pow (1000.0f, (float) b / bands); }
// Bands grow geometrically from 20 Hz to 20 kHz. Band b starts at 20·1000^(b/48) Hz; band 31, for
// example, runs from about 1732 Hz to 2000 Hz.
float bandHighHz (int b) { return bandLowHz (b + 1); }

// Rebuilds the bin mapping independently: it starts from all bands and removes each band that at
// least one bin from 1 to frameSize/2 - 1 falls into.
std::set<int> emptyBands (double rate)
{
    std::set<int> result;

    for (int b = 0; b < bands; ++b)
        result.insert (b);

    // Bin 0 (DC) is skipped, so it never fills a band.
    for (int k = 1; k < frameSize / 2; ++k)
    {
        // At 48 kHz, bin 1 lies at 23.4375 Hz.
        const double f = rate * k / frameSize;

        if (f >= 20.0 && f <= 20000.0)
            result.erase (juce::jlimit (0, bands - 1, (int) (std::log (f / 20.0) / std::log (1000.0) * bands)));
    }

    return result;
}
} // namespace

TEST (SpectralAnalysis, HannWindowHasZeroEndsAndIsSymmetric)
{
    const auto window = buildHannWindow();
    ASSERT_EQ (window.size(), frameSize);

    EXPECT_EQ (window[0], 0.0f);
    EXPECT_EQ (window[frameSize - 1], 0.0f);

    for (int i = 0; i < frameSize; ++i)
    {
        EXPECT_NEAR (window[i], window[frameSize - 1 - i], 1.0e-6f) << i;
        // The symmetric form divides by frameSize - 1, so both ends come out exactly zero.
        EXPECT_NEAR (window[i], 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (frameSize - 1)), 1.0e-6) << i;
    }

    // Denominator 2047, not 2048: the two middle weights are equal and just below 1.
    EXPECT_NEAR (window[1023], window[1024], 1.0e-6f);
    // The peak falls between samples 1023 and 1024, so neither weight reaches 1.
    EXPECT_GT (window[1023], 0.99999f);

    Processor processor;
    // The processor's stored window must equal the free function's, element by element.
    EXPECT_EQ (Probe::hannWindow (processor), window);
}

// The bin-to-band table at the two usual rates, and identical channels.
TEST (SpectralAnalysis, IdenticalChannelsGiveNoRiskAndFullCorrelationInBandsWithBins)
{
    // noBins lists the low bands that are narrower than the bin spacing, so no bin lands in them
    // at that rate.
    struct Case { double rate; std::set<int> noBins; };

    for (const auto& c : { Case { 48000.0, { 0, 2, 3, 4, 6, 7, 9, 11 } },
                           Case { 44100.0, { 1, 2, 3, 4, 6, 7, 9, 13 } } })
    {
        SCOPED_TRACE (c.rate);
        // Checks the expectation table against the helper before the processor is judged against
        // it.
        ASSERT_EQ (emptyBands (c.rate), c.noBins); // the test's own table agrees

        AnalysisFixture f (c.rate);
        const auto noise = whiteNoise (frameSize, 0.5f, 11);
        // Identical channels contain no anti-phase, so every band risk must be exactly 0, not
        // merely small.
        f.analyseStereo (noise, noise, 40);

        for (int b = 0; b < bands; ++b)
        {
            SCOPED_TRACE (b);
            EXPECT_EQ (f.processor.bandRisk[b], 0.0f);

            if (c.noBins.count (b) != 0)
            {
                // A band without bins must read exactly 0, not a NaN from dividing over no bins.
                EXPECT_EQ (f.processor.bandLevel[b], 0.0f);
                EXPECT_EQ (f.processor.bandCorrelation[b], 0.0f);
                // Its display value comes from the neighbours through the smoothing.
                EXPECT_GT (f.processor.displaySpectra[DisplayRow::output][b], 0.0f);
            }
            else
            {
                EXPECT_GT (f.processor.bandLevel[b], 0.0f);
                EXPECT_NEAR (f.processor.bandCorrelation[b], correlationAfter (40, 1.0f), 1.0e-4f);
            }
        }

        // With every band risk at 0, guardRisk is exactly 0 as well.
        EXPECT_EQ (f.guardRisk(), 0.0f);
    }
}

TEST (SpectralAnalysis, AntiPhaseNoiseInsideTheGuardRangeGivesHighRiskAndNegativeCorrelation)
{
    AnalysisFixture f (48000.0);
    const auto noise = bandNoise (frameSize, 48000.0, 1000.0f, 4000.0f, 0.5f, 5);
    f.analyseStereo (noise, negated (noise), 12);

    float largest = 0.0f;

    for (int b = 0; b < bands; ++b)
    {
        largest = juce::jmax (largest, f.processor.bandRisk[b]);

        // Only bands lying wholly within 1.1 to 3.6 kHz are checked, which leaves a margin inside
        // the 1 to 4 kHz noise band.
        if (bandLowHz (b) >= 1100.0f && bandHighHz (b) <= 3600.0f)
        {
            SCOPED_TRACE (b);
            EXPECT_GT (f.processor.bandRisk[b], 0.7f);
            EXPECT_NEAR (f.processor.bandCorrelation[b], correlationAfter (12, -1.0f), 1.0e-4f);
            EXPECT_GT (f.processor.bandLevel[b], 0.8f);
        }
    }

    EXPECT_GT (largest, 0.7f);
    // guardRisk must equal the largest band risk bit for bit, so it is taken as a maximum over the
    // bands.
    EXPECT_EQ (f.guardRisk(), largest);
}

TEST (SpectralAnalysis, RiskOnlyInsideTheGuardRange)
{
    AnalysisFixture f (48000.0);
    setPlainValue (f.processor, "guardLow", 500.0f);
    setPlainValue (f.processor, "guardHigh", 4000.0f);
    // The limits are read back from the parameters rather than reused as 500 and 4000, so the
    // comparisons use whatever values the parameters hold.
    const float low = f.processor.readParameter ("guardLow");
    const float high = f.processor.readParameter ("guardHigh");

    const auto noise = whiteNoise (frameSize, 0.5f, 3);
    f.analyseStereo (noise, negated (noise), 6);

    for (int b = 0; b < bands; ++b)
    {
        SCOPED_TRACE (b);

        // A band lying wholly outside the guard range carries no risk; bands straddling an edge
        // are checked neither way.
        if (bandHighHz (b) < low || bandLowHz (b) > high)
        {
            EXPECT_EQ (f.processor.bandRisk[b], 0.0f);
        }
        else if (bandLowHz (b) > low && bandHighHz (b) < high)
        {
            EXPECT_GT (f.processor.bandRisk[b], 0.3f);
        }

        // Correlation is tracked in every band that has bins, whether or not it lies inside the
        // guard range.
        if (emptyBands (48000.0).count (b) == 0)
        {
            EXPECT_NEAR (f.processor.bandCorrelation[b], correlationAfter (6, -1.0f), 1.0e-4f);
        }
    }
}

// With R = -g L in every bin the cancellation, the threshold and the balance are the same
// in every bin, so a band's risk is (risk x balance) times what pure anti-phase gives.
TEST (SpectralAnalysis, PartialCancellationScalesRiskByThresholdAndBalance)
{
    struct Case { float g, sensitivity; };
    const auto noise = whiteNoise (frameSize, 0.5f, 21);

    AnalysisFixture reference (48000.0);
    // Uses one frame, like each case below, so both sides sit after the same single smoothing
    // step.
    reference.analyseStereo (noise, negated (noise));

    for (const auto& c : { Case { 0.5f, 0.0f }, Case { 0.5f, 1.0f }, Case { 0.2f, 0.0f }, Case { 0.2f, 1.0f }, Case { 0.5f, 0.6f } })
    {
        SCOPED_TRACE (testing::Message() << "g " << c.g << " sensitivity " << c.sensitivity);
        AnalysisFixture f (48000.0);
        setPlainValue (f.processor, "guardSensitivity", c.sensitivity);
        f.analyseStereo (noise, scaled (noise, -c.g));

        // Example with g = 0.5 at sensitivity 0: cancellation 0.667, threshold 0.48, risk
        // (0.667-0.48)/0.52 = 0.359, balance 0.667, so the band risk is about 0.239 of the
        // reference. With g = 0.2 the cancellation of 0.333 is below 0.48, so the risk is 0.
        const double cancellation = 1.0 - (1.0 - c.g) / (1.0 + c.g);
        const double threshold = 0.48 - 0.4 * c.sensitivity;
        const double risk = juce::jlimit (0.0, 1.0, (cancellation - threshold) / (1.0 - threshold));
        const double balance = 2.0 * c.g / (1.0 + c.g);

        for (int b = 0; b < bands; ++b)
        {
            if (bandLowHz (b) > 200.0f && bandHighHz (b) < 15000.0f)
            {
                EXPECT_NEAR (f.processor.bandRisk[b], reference.processor.bandRisk[b] * risk * balance, 2.0e-4) << b;
            }
        }
    }
}

TEST (SpectralAnalysis, ProtectLowsScalesRiskBelow120HzBy0_12)
{
    // The noise sits at 40 to 100 Hz; guardLow drops to 20 Hz so that these bands lie inside the
    // guard range for both processors.
    const auto noise = bandNoise (frameSize, 48000.0, 40.0f, 100.0f, 0.5f, 8, 12);
    AnalysisFixture on (48000.0), off (48000.0);

    for (auto* f : { &on, &off })
        setPlainValue (f->processor, "guardLow", 20.0f);

    setPlainValue (on.processor, "protectLows", 1.0f);
    setPlainValue (off.processor, "protectLows", 0.0f);
    on.analyseStereo (noise, negated (noise), 5);
    off.analyseStereo (noise, negated (noise), 5);

    int checked = 0;

    for (int b = 0; b < bands; ++b)
    {
        if (bandHighHz (b) < 120.0f && off.processor.bandRisk[b] > 0.0f)
        {
            // Only the protectLows setting differs between the two processors, so the ratio
            // isolates its factor.
            EXPECT_NEAR (on.processor.bandRisk[b] / off.processor.bandRisk[b], 0.12f, 1.0e-4f) << b;
            ++checked;
        }
    }

    // Requires at least three checked bands so that the ratio loop cannot pass without checking
    // anything.
    EXPECT_GE (checked, 3);
    EXPECT_GT (off.guardRisk(), 0.5f);
    EXPECT_LT (on.guardRisk(), off.guardRisk());
}

// Level weight: 0 from 58 dB below the reference peak, 1 within 15 dB of it. A loud
// in-phase tone sets the peak; a quiet anti-phase tone (both on bin centres, so the quiet
// one lies in bins k - 1, k, k + 1 at -6, 0, -6 dB of its level) carries the risk.
TEST (SpectralAnalysis, RiskIsWeightedByLevelBelowTheReferencePeak)
{
    // Bin 200 is 4687.5 Hz at 48 kHz; bins 199 to 201 all map to band 37 (about 4.6 to 5.3 kHz).
    constexpr int loudBin = 20, quietBin = 200, quietBand = 37;
    const auto tone = [] (int bin, float amplitude)
    {
        Signal s ((size_t) frameSize);

        for (int n = 0; n < frameSize; ++n)
            s[(size_t) n] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * bin * n / frameSize);

        return s;
    };

    // Linear from 0 at -58 dB to 1 at -15 dB; for example, -50 dB gives 8/43 ≈ 0.186.
    const auto weight = [] (float db) { return juce::jlimit (0.0f, 1.0f, (db + 58.0f) / 43.0f); };

    for (float belowDb : { 50.0f, 57.0f, 60.0f, 80.0f })
    {
        SCOPED_TRACE (belowDb);
        const auto loud = tone (loudBin, 0.5f);
        const auto quiet = tone (quietBin, 0.5f * std::pow (10.0f, -belowDb / 20.0f));
        Signal left (loud), right (loud);

        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] += quiet[i];
            right[i] -= quiet[i];
        }

        AnalysisFixture f (48000.0);
        f.analyseStereo (left, right);

        // Magnitude-weighted mean of the three bins' weights, after one rising step.
        const float target = (weight (-belowDb) + weight (-belowDb - 6.02f)) / 2.0f;
        // The centre bin weighs 1 and each side bin 0.5, so (w0 + 0.5·w1 + 0.5·w1)/2 = (w0 +
        // w1)/2. At 50 dB that is (0.186 + 0.046)/2 ≈ 0.116, times 0.62 ≈ 0.072. At 60 and 80 dB
        // both weights are 0, so the risk must be 0.
        EXPECT_NEAR (f.processor.bandRisk[quietBand], 0.62f * target, 2.0e-3f);

        for (int b = 0; b < bands; ++b)
        {
            if (b != quietBand)
            {
                // The loud in-phase tone at bin 20 adds no risk in its own band.
                EXPECT_EQ (f.processor.bandRisk[b], 0.0f) << b;
            }
        }
    }
}

// A tone on a bin centre lights one band; its neighbours show the 19-tap Gaussian
// smoothing, each value 0.46 x sqrt of its place within the 54 dB shape range.
TEST (SpectralAnalysis, DisplayShapeOfAToneFollowsTheBandSmoothing)
{
    // 78 × 23.4375 Hz = 1828 Hz, inside band 31 (1732 to 2000 Hz).
    constexpr int bin = 78, toneBand = 31; // 1828 Hz: bins 77..79 all in band 31
    Signal direct ((size_t) frameSize);

    for (int n = 0; n < frameSize; ++n)
        direct[(size_t) n] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * bin * n / frameSize);

    AnalysisFixture f (48000.0);
    const auto zero = silence (frameSize);
    // Only the direct row carries signal, so it is the loudest row and its shape is scaled to the
    // full 0.46.
    f.analyse (zero, zero, direct, zero, zero);

    for (int offset = -6; offset <= 6; ++offset)
    {
        // Example: at offset 4 the Gaussian is e^-0.5, which is -4.34 dB, so the expected value is
        // 0.46·sqrt(49.66/54) ≈ 0.441.
        const double shapeDb = 20.0 * std::log10 (std::exp (-offset * offset / 32.0));
        const double expected = 0.46 * std::sqrt ((shapeDb + 54.0) / 54.0);
        EXPECT_NEAR (f.processor.displaySpectra[DisplayRow::direct][toneBand + offset], expected, 1.0e-3) << offset;
    }
}

// Samples too large for the transform's squares must not leave NaN behind either.
TEST (SpectralAnalysis, AnOverflowingFrameLeavesEveryValueFinite)
{
    AnalysisFixture f (48000.0);
    // At 1e30 the squared magnitudes exceed the float range.
    const auto huge = whiteNoise (frameSize, 1.0e30f, 43);
    f.analyse (huge, scaled (huge, -0.5f), huge, huge, huge);
    const auto noise = whiteNoise (frameSize, 0.5f, 47);
    // A normal frame afterwards shows that no non-finite value stays in the smoothed state carried
    // from frame to frame.
    f.analyse (noise, negated (noise), noise, noise, noise);

    auto& p = f.processor;
    EXPECT_TRUE (allFinite (&p.displaySpectra[0][0], 5 * bands));
    EXPECT_TRUE (allFinite (p.bandRisk, bands));
    EXPECT_TRUE (allFinite (p.bandLevel, bands));
    EXPECT_TRUE (allFinite (p.bandCorrelation, bands));
    EXPECT_TRUE (std::isfinite (f.guardRisk()));
    EXPECT_GT (f.guardRisk(), 0.0f);
}

TEST (SpectralAnalysis, PartsMoreThan58DbBelowThePeakCarryNoRisk)
{
    // A loud in-phase low band and, 70 dB down, an anti-phase high band.
    const auto loud = bandNoise (frameSize, 48000.0, 300.0f, 600.0f, 0.5f, 1);
    // 3.1623e-4 is -70 dB, well past the 58 dB cutoff of the level weight.
    const auto quiet = bandNoise (frameSize, 48000.0, 4000.0f, 8000.0f, 0.5f * 3.1623e-4f, 2);
    Signal left (loud), right (loud);

    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] += quiet[i];
        right[i] -= quiet[i];
    }

    AnalysisFixture f (48000.0);
    f.analyseStereo (left, right, 5);

    for (int b = 0; b < bands; ++b)
        EXPECT_EQ (f.processor.bandRisk[b], 0.0f) << b;

    // The quiet band still shows its anti-phase and its level.
    const int quietBand = 40; // 5.6 .. 6.5 kHz
    // Correlation and level are not level-weighted, so the quiet band still shows both.
    EXPECT_LT (f.processor.bandCorrelation[quietBand], -0.9f);
    EXPECT_GT (f.processor.bandLevel[quietBand], 0.0f);
}

TEST (SpectralAnalysis, GuardFreezeHoldsRiskLevelCorrelationAndGuardRiskWhileSpectraMove)
{
    AnalysisFixture f (48000.0);
    const auto noise = bandNoise (frameSize, 48000.0, 800.0f, 5000.0f, 0.5f, 4);
    f.analyseStereo (noise, negated (noise), 8);
    ASSERT_GT (f.guardRisk(), 0.5f);

    auto& p = f.processor;
    std::vector<float> risk (p.bandRisk, p.bandRisk + bands);
    std::vector<float> level (p.bandLevel, p.bandLevel + bands);
    std::vector<float> correlation (p.bandCorrelation, p.bandCorrelation + bands);
    const float heldGuardRisk = f.guardRisk();
    const float midRowBefore = *std::max_element (p.displaySpectra[DisplayRow::outputMid], p.displaySpectra[DisplayRow::outputMid] + bands);

    setPlainValue (p, "guardFreeze", 1.0f);
    const auto other = whiteNoise (frameSize, 0.3f, 9);
    // In-phase noise would otherwise drive risk toward 0 and correlation toward +1.
    f.analyseStereo (other, other, 4);

    EXPECT_EQ (std::vector<float> (p.bandRisk, p.bandRisk + bands), risk);
    EXPECT_EQ (std::vector<float> (p.bandLevel, p.bandLevel + bands), level);
    EXPECT_EQ (std::vector<float> (p.bandCorrelation, p.bandCorrelation + bands), correlation);
    EXPECT_EQ (f.guardRisk(), heldGuardRisk);

    // The anti-phase signal had no mid; the in-phase one lights the mid row.
    EXPECT_EQ (midRowBefore, 0.0f);
    // The display spectra keep updating while risk, level and correlation stay frozen.
    EXPECT_GT (*std::max_element (p.displaySpectra[DisplayRow::outputMid], p.displaySpectra[DisplayRow::outputMid] + bands), 0.5f);

    // Switching it off resumes from the frozen values.
    setPlainValue (p, "guardFreeze", 0.0f);
    f.analyseStereo (other, other);
    float expected = 0.0f;

    // In-phase noise gives every band a risk target of 0, so each band falls 11 % of its value in
    // one frame; a held 0.8 becomes 0.712, and guardRisk is the largest of these.
    for (float r : risk)
        expected = juce::jmax (expected, r + (0.0f - r) * 0.11f);

    EXPECT_FLOAT_EQ (f.guardRisk(), expected);
}

// Each row shows its shape against its own maximum and its loudness against the loudest
// row: a row 20 dB below the loudest peaks at 0.3 + 0.7 x 28/48 of full height.
TEST (SpectralAnalysis, DisplayRowsScaleAgainstTheLoudestRow)
{
    AnalysisFixture f (48000.0);
    const auto direct = whiteNoise (frameSize, 0.5f, 13);
    const auto zero = silence (frameSize);
    // The early row is the direct row scaled by 0.1, which is 20 dB down.
    f.analyse (zero, zero, direct, scaled (direct, 0.1f), zero);

    const auto rowPeak = [&f] (int row)
    {
        const float* values = f.processor.displaySpectra[row];
        return *std::max_element (values, values + bands);
    };

    EXPECT_FLOAT_EQ (rowPeak (DisplayRow::direct), 0.46f);
    // 0.3 + 0.7·28/48 ≈ 0.708, times 0.46 ≈ 0.326.
    EXPECT_NEAR (rowPeak (DisplayRow::early), 0.46f * (0.3f + 0.7f * 28.0f / 48.0f), 1.0e-4f);

    for (int row : { (int) DisplayRow::tail, (int) DisplayRow::output, (int) DisplayRow::outputMid })
        EXPECT_EQ (rowPeak (row), 0.0f) << row;

    // The early row has the direct row's shape.
    for (int b = 0; b < bands; ++b)
        EXPECT_NEAR (f.processor.displaySpectra[DisplayRow::early][b] / f.processor.displaySpectra[DisplayRow::direct][b],
                     rowPeak (DisplayRow::early) / rowPeak (DisplayRow::direct), 1.0e-3f) << b;
}

TEST (SpectralAnalysis, SilenceLetsEveryValueFallAtItsOwnRate)
{
    AnalysisFixture f (48000.0);
    const auto noise = whiteNoise (frameSize, 0.5f, 17);
    f.analyse (noise, negated (noise), noise, noise, noise);

    auto& p = f.processor;
    float spectra[DisplayRow::count][bands], risk[bands], level[bands], correlation[bands];
    p.copyDisplaySpectra (spectra);
    p.copyBandRisk (risk);
    p.copyBandLevel (level);
    p.copyBandCorrelation (correlation);
    // Band 30 must start clearly negative so that the fall of correlation is measured from a value
    // other than 0.
    ASSERT_LT (correlation[30], -0.3f);

    const auto zero = silence (frameSize);
    // A fully silent frame sets every target to 0, so each value shrinks by its own rate: display
    // 18 %, risk 11 %, level 16 %, correlation 38 %.
    f.analyse (zero, zero, zero, zero, zero);

    for (int b = 0; b < bands; ++b)
    {
        SCOPED_TRACE (b);

        for (int row = 0; row < DisplayRow::count; ++row)
            EXPECT_FLOAT_EQ (p.displaySpectra[row][b], spectra[row][b] * (1.0f - 0.18f));

        EXPECT_FLOAT_EQ (p.bandRisk[b], risk[b] * (1.0f - 0.11f));
        EXPECT_FLOAT_EQ (p.bandLevel[b], level[b] * (1.0f - 0.16f));
        EXPECT_FLOAT_EQ (p.bandCorrelation[b], correlation[b] * (1.0f - 0.38f));
    }
}

TEST (SpectralAnalysis, NonFiniteSamplesInAFrameLeaveEveryValueFinite)
{
    AnalysisFixture f (48000.0);
    auto left = whiteNoise (frameSize, 0.5f, 23);
    auto right = whiteNoise (frameSize, 0.5f, 29);
    left[100] = std::numeric_limits<float>::quiet_NaN();
    right[700] = std::numeric_limits<float>::infinity();
    auto mid = left;
    // NaN, +inf and -inf are placed in different rows and at different positions.
    mid[5] = -std::numeric_limits<float>::infinity();

    f.analyse (left, right, mid, mid, mid);
    // A clean frame afterwards shows that nothing non-finite lingers in the smoothed state.
    f.analyseStereo (whiteNoise (frameSize, 0.5f, 31), whiteNoise (frameSize, 0.5f, 37));

    auto& p = f.processor;
    EXPECT_TRUE (allFinite (&p.displaySpectra[0][0], 5 * bands));
    EXPECT_TRUE (allFinite (p.bandRisk, bands));
    EXPECT_TRUE (allFinite (p.bandLevel, bands));
    EXPECT_TRUE (allFinite (p.bandCorrelation, bands));
    EXPECT_TRUE (std::isfinite (f.guardRisk()));
    // Band 30 still has level, so the bad samples did not simply zero every value.
    EXPECT_GT (p.bandLevel[30], 0.0f);
}

TEST (SpectralAnalysis, DisplayCopiesMatchTheArrays)
{
    AnalysisFixture f (48000.0);
    const auto noise = whiteNoise (frameSize, 0.5f, 41);
    // Each row gets a different scale, so every array holds distinct, non-zero values.
    f.analyse (noise, scaled (noise, -0.3f), noise, scaled (noise, 0.5f), scaled (noise, 0.2f));

    auto& p = f.processor;
    float spectra[Processor::numDisplaySpectra][bands], risk[bands], level[bands], correlation[bands];
    p.copyDisplaySpectra (spectra);
    p.copyBandRisk (risk);
    p.copyBandLevel (level);
    p.copyBandCorrelation (correlation);

    // A byte-for-byte match, which also requires displaySpectra to be one contiguous block of 5 ×
    // 48 floats.
    EXPECT_EQ (std::memcmp (spectra, p.displaySpectra, sizeof (spectra)), 0);
    EXPECT_EQ (std::memcmp (risk, p.bandRisk, sizeof (risk)), 0);
    EXPECT_EQ (std::memcmp (level, p.bandLevel, sizeof (level)), 0);
    EXPECT_EQ (std::memcmp (correlation, p.bandCorrelation, sizeof (correlation)), 0);
    // Requires some risk in band 35, so the copies are compared on data that is not all zero.
    EXPECT_GT (risk[35], 0.0f);
}
