// The 48-band analysis of the direct, early, tail and output signals: display spectra,
// per-band output level, mono-cancellation risk and phase correlation, and guardRisk.
#include "PluginProcessor.h"

#include <complex>

namespace
{
using Processor = KestrovaleAudioProcessor;

constexpr int bandCount = Processor::numBands;
constexpr int spectraCount = Processor::numDisplaySpectra;
constexpr int lastBin = Processor::fftSize / 2 - 1; // bins 1..1023 are read

// 48 logarithmic bands over three decades.
constexpr float lowestHz = 20.0f;
constexpr float highestHz = 20000.0f;
constexpr float decadeSpan = highestHz / lowestHz;

// Level weight: bins within 15 dB of the reference peak weigh 1, 58 dB below it 0.
constexpr float weightFloorDb = -80.0f;
constexpr float weightZeroBelowDb = 58.0f;
constexpr float weightRangeDb = 43.0f;

// Risk threshold on the cancellation: 0.48 at sensitivity 0 down to 0.08 at 1.
constexpr float thresholdAtZero = 0.48f;
constexpr float thresholdAtOne = 0.08f;

constexpr float protectedBelowHz = 120.0f;
constexpr float protectedRiskScale = 0.12f;
constexpr float divisionGuard = 1.0e-9f;

// Display spectra: shape over 54 dB, loudness against the loudest row over 48 dB.
constexpr float shapeRangeDb = 54.0f;
constexpr float rowRangeDb = 48.0f;
constexpr float levelRangeDb = 72.0f;

// Per-frame smoothing of the display values.
struct Glide { float rising, falling; };
constexpr Glide spectrumGlide { 0.46f, 0.18f };
constexpr Glide riskGlide { 0.62f, 0.11f };
constexpr Glide levelGlide { 0.72f, 0.16f };
constexpr float correlationGlide = 0.38f;

// Smoothing across bands: 19 Gaussian taps exp(-j^2 / 32), end bands repeated.
constexpr int smoothingReach = 9;
constexpr int smoothingTaps = 2 * smoothingReach + 1;

struct BandSmoothing
{
    float weights[smoothingTaps];
    float weightSum = 0.0f;

    BandSmoothing()
    {
        for (int j = -smoothingReach; j <= smoothingReach; ++j)
        {
            weights[j + smoothingReach] = std::exp ((float) (j * j) * -0.5f * 0.0625f);
            weightSum += weights[j + smoothingReach];
        }
    }
};

const BandSmoothing bandSmoothing;

float glide (float current, float target, Glide rates)
{
    return current + (target - current) * (target > current ? rates.rising : rates.falling);
}

// 20 log10 (ratio), not below floorDb; a ratio of 0 gives the floor.
float ratioToDb (float ratio, float floorDb)
{
    return ratio > 0.0f ? juce::jmax (20.0f * std::log10 (ratio), floorDb) : floorDb;
}

// Centre frequency of transform bin k (Hz) at the given rate.
float binFrequency (float rate, int k)
{
    return rate * (float) k * (1.0f / (float) Processor::fftSize);
}

// A quotient of sums that overflowed carries no information; it must not stay in a
// smoothed value for good.
float finiteOrZero (float value)
{
    return std::isfinite (value) ? value : 0.0f;
}

std::complex<float> binOf (const std::vector<float>& spectrum, int k)
{
    return { spectrum[(size_t) (2 * k)], spectrum[(size_t) (2 * k + 1)] };
}

// abs of a complex value, as std::abs gives it: the C library's hypotf forms the sum of
// squares in double and rounds its root to float, which is done here without the call
// (thousands of them per frame). Values std::abs treats specially (infinities, NaN,
// overflow) still go through it.
float magnitudeOf (std::complex<float> value)
{
    const double re = value.real(), im = value.imag();
    const float magnitude = (float) std::sqrt (re * re + im * im);
    return std::isfinite (magnitude) ? magnitude : std::abs (value);
}

// The real transform of a 2048-sample frame through a complex transform of half its length.
// The frame's even and odd samples, read as the real and imaginary parts of 1024 complex
// values (which is how the floats lie in memory), go through analysisFft into the row's
// upper half; one pass then splits that into the frame's bins, with the twiddles
// e^(-2 pi i k / 2048). It gives the values of the 2048-point real transform (no scaling)
// for half the work of transforming the frame as 2048 complex values with zero
// imaginary parts.
constexpr int halfFrame = Processor::fftSize / 2;

struct RealSplitTwiddles
{
    float re[halfFrame], im[halfFrame];

    RealSplitTwiddles()
    {
        for (int k = 0; k < halfFrame; ++k)
        {
            const double angle = -juce::MathConstants<double>::twoPi * k / Processor::fftSize;
            re[k] = (float) std::cos (angle);
            im[k] = (float) std::sin (angle);
        }
    }
};

const RealSplitTwiddles realSplitTwiddles;

void transformRealFrame (const juce::dsp::FFT& halfLengthFft, std::vector<float>& row)
{
    jassert (halfLengthFft.getSize() == halfFrame && (int) row.size() >= 2 * Processor::fftSize);

    using Complex = std::complex<float>;
    const auto* packed = reinterpret_cast<const Complex*> (row.data());
    auto* const halves = reinterpret_cast<Complex*> (row.data() + Processor::fftSize);
    halfLengthFft.perform (packed, halves, false);

    // Bin k from halves k and 1024 - k: the even samples' spectrum E and the odd samples'
    // spectrum O, then X = E + w O. Written over the packed frame, which is used up.
    float* const bins = row.data();

    for (int k = 1; k <= lastBin; ++k)
    {
        const Complex z = halves[k];
        const Complex mirrored = std::conj (halves[halfFrame - k]);
        const float evenRe = 0.5f * (z.real() + mirrored.real()), evenIm = 0.5f * (z.imag() + mirrored.imag());
        const float oddRe = 0.5f * (z.imag() - mirrored.imag()), oddIm = -0.5f * (z.real() - mirrored.real());
        const float wRe = realSplitTwiddles.re[k], wIm = realSplitTwiddles.im[k];
        bins[2 * k] = evenRe + (wRe * oddRe - wIm * oddIm);
        bins[2 * k + 1] = evenIm + (wRe * oddIm + wIm * oddRe);
    }
}
} // namespace

juce::Array<float> buildHannWindow()
{
    constexpr int size = Processor::fftSize;

    juce::Array<float> window;
    window.resize (size);

    for (int i = 0; i < size; ++i)
    {
        const float angle = (float) (2 * i) * juce::MathConstants<float>::pi / (float) (size - 1);
        const float cosine = std::cos (angle);
        window.set (i, (float) (0.5 - 0.5 * (double) cosine));
    }

    return window;
}

void KestrovaleAudioProcessor::analyseSpectrum()
{
    // The frames live in the prepared history; there is nothing to analyse before that.
    for (const auto& row : analysisHistory)
        if ((int) row.size() < historySize)
            return;

    // 1. Window each frame and transform it; its bins 1..1023 then lie in the row as
    //    interleaved complex values.
    const int windowLength = juce::jmin (hannWindow.size(), fftSize);

    for (auto& row : analysisHistory)
    {
        juce::FloatVectorOperations::multiply (row.data(), hannWindow.getRawDataPointer(), windowLength);
        transformRealFrame (analysisFft, row);
    }

    const auto& left = analysisHistory[HistoryRow::wetLeft];
    const auto& right = analysisHistory[HistoryRow::wetRight];

    // 2. Reference peak over every bin. The output magnitudes are kept for step 5.
    float peak = divisionGuard;
    float leftMagnitudes[lastBin + 1], rightMagnitudes[lastBin + 1], outputMagnitudes[lastBin + 1];

    for (int k = 1; k <= lastBin; ++k)
    {
        const float aL = magnitudeOf (binOf (left, k));
        const float aR = magnitudeOf (binOf (right, k));
        leftMagnitudes[k] = aL;
        rightMagnitudes[k] = aR;
        outputMagnitudes[k] = std::sqrt (aL * aL + aR * aR);
        peak = juce::jmax (peak, outputMagnitudes[k]);
    }

    // 3. Per-band accumulators.
    int binCount[bandCount] {};
    double energy[spectraCount][bandCount] {};
    float magnitudeSum[bandCount] {};
    float riskSum[bandCount] {};
    float correlationSum[bandCount] {};

    // 4. Guard range and risk threshold.
    const float guardLow = readParameter ("guardLow");
    const float guardHigh = readParameter ("guardHigh");
    const float guardSensitivity = readParameter ("guardSensitivity");
    const float threshold = thresholdAtZero - (thresholdAtZero - thresholdAtOne) * guardSensitivity;
    const bool protectLows = readParameter ("protectLows") > 0.5f;

    // 5. Bins into bands. The band of each bin depends on the rate alone: it is worked out
    //    again only when the rate has changed.
    const float rate = (float) sampleRate;

    if (binBandsRate != sampleRate)
    {
        const float logSpan = std::log (decadeSpan);

        for (int k = 1; k <= lastBin; ++k)
        {
            const float frequency = binFrequency (rate, k);
            binBands[(size_t) k] = (std::int8_t) (frequency < lowestHz || frequency > highestHz
                                                      ? -1
                                                      : juce::jlimit (0, bandCount - 1,
                                                                      (int) (std::log (frequency / lowestHz) / logSpan * (float) bandCount)));
        }

        binBandsRate = sampleRate;
    }

    for (int k = 1; k <= lastBin; ++k)
    {
        const int band = binBands[(size_t) k];

        if (band < 0)
            continue;

        const float frequency = binFrequency (rate, k);
        const auto binL = binOf (left, k);
        const auto binR = binOf (right, k);
        const float aL = leftMagnitudes[k];
        const float aR = rightMagnitudes[k];
        const float magnitude = outputMagnitudes[k];
        const float aD = magnitudeOf (binOf (analysisHistory[HistoryRow::directMid], k));
        const float aE = magnitudeOf (binOf (analysisHistory[HistoryRow::earlyMid], k));
        const float aT = magnitudeOf (binOf (analysisHistory[HistoryRow::tailMid], k));
        const float aSum = magnitudeOf (binL + binR);

        ++binCount[band];
        energy[DisplayRow::direct][band] += (double) (aD * aD);
        energy[DisplayRow::early][band] += (double) (aE * aE);
        energy[DisplayRow::tail][band] += (double) (aT * aT);
        energy[DisplayRow::output][band] += (double) ((aL * aL + aR * aR) / 2.0f);
        energy[DisplayRow::outputMid][band] += (double) (aSum * aSum / 4.0f);

        magnitudeSum[band] += magnitude;

        // Outside the Guard's range the risk is 0, and so it is where the cancellation
        // does not exceed the threshold (the clamp's lower limit): neither needs a division.
        float risk = 0.0f;

        if (! (frequency < guardLow || frequency > guardHigh))
        {
            const float cancellation = juce::jlimit (0.0f, 1.0f, 1.0f - aSum / (aL + aR + divisionGuard));
            const float excess = cancellation - threshold;

            if (! (excess <= 0.0f))
                risk = juce::jlimit (0.0f, 1.0f, excess / (1.0f - threshold));

            if (protectLows && frequency < protectedBelowHz)
                risk *= protectedRiskScale;
        }

        // A bin without risk adds exactly 0 (its other factors are finite), so its level
        // weight, a logarithm, is only worked out for bins that carry risk.
        if (risk != 0.0f || ! std::isfinite (magnitude))
        {
            const float levelDb = ratioToDb (magnitude / peak, weightFloorDb);
            const float levelWeight = juce::jlimit (0.0f, 1.0f, (levelDb + weightZeroBelowDb) / weightRangeDb);
            const float balance = 2.0f * juce::jmin (aL, aR) / (aL + aR + divisionGuard);
            riskSum[band] += risk * balance * levelWeight * magnitude;
        }

        float phase = 0.0f;

        if (aL * aR > divisionGuard)
            phase = juce::jlimit (-1.0f, 1.0f, (binL.real() * binR.real() + binL.imag() * binR.imag()) / (aL * aR));

        correlationSum[band] += phase * magnitude;
    }

    // 6. Band RMS per display row; a band without bins reads 0.
    float bandRms[spectraCount][bandCount];

    for (int s = 0; s < spectraCount; ++s)
        for (int b = 0; b < bandCount; ++b)
            bandRms[s][b] = std::sqrt ((float) (energy[s][b] / (double) juce::jmax (binCount[b], 1)));

    // 7. Smoothing across bands; row maxima and the overall maximum.
    float smoothed[spectraCount][bandCount];
    float rowMax[spectraCount];
    float overallMax = 1.0e-12f;

    for (int s = 0; s < spectraCount; ++s)
    {
        rowMax[s] = 0.0f;

        // The row with its end bands repeated, so that every band reads its neighbours
        // without a clamp; the taps are summed in the same order for all bands at once.
        float padded[bandCount + 2 * smoothingReach];

        for (int i = 0; i < bandCount + 2 * smoothingReach; ++i)
            padded[i] = bandRms[s][juce::jlimit (0, bandCount - 1, i - smoothingReach)];

        float sums[bandCount] {};

        for (int tap = 0; tap < smoothingTaps; ++tap)
            for (int b = 0; b < bandCount; ++b)
                sums[b] += bandSmoothing.weights[tap] * padded[b + tap];

        for (int b = 0; b < bandCount; ++b)
        {
            smoothed[s][b] = sums[b] / bandSmoothing.weightSum;
            rowMax[s] = juce::jmax (rowMax[s], smoothed[s][b]);
        }

        overallMax = juce::jmax (overallMax, rowMax[s]);
    }

    // 8. Level reference.
    float largestMagnitudeSum = magnitudeSum[0];

    for (float sum : magnitudeSum)
        largestMagnitudeSum = juce::jmax (largestMagnitudeSum, sum);

    // 9. From here on the display arrays change: the editor must not copy half of them.
    const juce::SpinLock::ScopedLockType lock (displayLock);

    // 10. Display spectra.
    for (int s = 0; s < spectraCount; ++s)
    {
        for (int b = 0; b < bandCount; ++b)
        {
            float target = 0.0f;

            if (overallMax > 1.0e-8f && rowMax[s] > 1.0e-10f)
            {
                const float shape = juce::jlimit (0.0f, 1.0f, (ratioToDb (smoothed[s][b] / rowMax[s], -shapeRangeDb) + shapeRangeDb) / shapeRangeDb);
                const float weight = juce::jlimit (0.0f, 1.0f, (ratioToDb (rowMax[s] / overallMax, -rowRangeDb) + rowRangeDb) / rowRangeDb);
                target = (0.7f * weight + 0.3f) * std::sqrt (shape);
            }

            displaySpectra[s][b] = glide (displaySpectra[s][b], target, spectrumGlide);
        }
    }

    // 11. Frozen: risk, level, correlation and guardRisk stand still.
    if (readParameter ("guardFreeze") > 0.5f)
        return;

    // 12. Band level, risk and correlation.
    float largestRisk = 0.0f;

    for (int b = 0; b < bandCount; ++b)
    {
        const float levelDb = ratioToDb (magnitudeSum[b] / (largestMagnitudeSum + divisionGuard), -levelRangeDb);
        const float levelTarget = juce::jlimit (0.0f, 1.0f, (levelDb + levelRangeDb) / levelRangeDb);

        float riskTarget = 0.0f, correlationTarget = 0.0f;

        if (magnitudeSum[b] > 1.0e-8f)
        {
            riskTarget = finiteOrZero (riskSum[b] / magnitudeSum[b]);
            correlationTarget = finiteOrZero (correlationSum[b] / magnitudeSum[b]);
        }

        bandRisk[b] = glide (bandRisk[b], riskTarget, riskGlide);
        bandLevel[b] = glide (bandLevel[b], levelTarget, levelGlide);
        bandCorrelation[b] += (correlationTarget - bandCorrelation[b]) * correlationGlide;

        largestRisk = juce::jmax (largestRisk, bandRisk[b]);
    }

    // 13. The automatic Guard's detector.
    guardRisk.store (largestRisk);
}
