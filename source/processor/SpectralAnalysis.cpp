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
constexpr float decadeSpan = 1000.0f; // highestHz / lowestHz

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

    // 1. Window each frame, clear the transform's upper half, transform in place.
    const int windowLength = juce::jmin (hannWindow.size(), fftSize);

    for (auto& row : analysisHistory)
    {
        juce::FloatVectorOperations::multiply (row.data(), hannWindow.getRawDataPointer(), windowLength);
        std::fill (row.begin() + fftSize, row.end(), 0.0f);
        analysisFft.performRealOnlyForwardTransform (row.data(), true);
    }

    const auto& left = analysisHistory[HistoryRow::wetLeft];
    const auto& right = analysisHistory[HistoryRow::wetRight];

    // 2. Reference peak over every bin.
    float peak = divisionGuard;

    for (int k = 1; k <= lastBin; ++k)
    {
        const float aL = std::abs (binOf (left, k));
        const float aR = std::abs (binOf (right, k));
        peak = juce::jmax (peak, std::sqrt (aL * aL + aR * aR));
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

    // 5. Bins into bands.
    const float rate = (float) sampleRate;
    const float logSpan = std::log (decadeSpan);

    for (int k = 1; k <= lastBin; ++k)
    {
        const float frequency = rate * (float) k * (1.0f / (float) fftSize);

        if (frequency < lowestHz || frequency > highestHz)
            continue;

        const int band = juce::jlimit (0, bandCount - 1,
                                       (int) (std::log (frequency / lowestHz) / logSpan * (float) bandCount));

        const auto binL = binOf (left, k);
        const auto binR = binOf (right, k);
        const float aL = std::abs (binL);
        const float aR = std::abs (binR);
        const float magnitude = std::sqrt (aL * aL + aR * aR);
        const float aD = std::abs (binOf (analysisHistory[HistoryRow::directMid], k));
        const float aE = std::abs (binOf (analysisHistory[HistoryRow::earlyMid], k));
        const float aT = std::abs (binOf (analysisHistory[HistoryRow::tailMid], k));
        const float aSum = std::abs (binL + binR);

        ++binCount[band];
        energy[DisplayRow::direct][band] += (double) (aD * aD);
        energy[DisplayRow::early][band] += (double) (aE * aE);
        energy[DisplayRow::tail][band] += (double) (aT * aT);
        energy[DisplayRow::output][band] += (double) ((aL * aL + aR * aR) / 2.0f);
        energy[DisplayRow::outputMid][band] += (double) (aSum * aSum / 4.0f);

        const float levelDb = ratioToDb (magnitude / peak, weightFloorDb);
        const float levelWeight = juce::jlimit (0.0f, 1.0f, (levelDb + weightZeroBelowDb) / weightRangeDb);

        magnitudeSum[band] += magnitude;

        const float cancellation = juce::jlimit (0.0f, 1.0f, 1.0f - aSum / (aL + aR + divisionGuard));
        float risk = juce::jlimit (0.0f, 1.0f, (cancellation - threshold) / (1.0f - threshold));

        if (frequency < guardLow || frequency > guardHigh)
            risk = 0.0f;

        if (protectLows && frequency < protectedBelowHz)
            risk *= protectedRiskScale;

        const float balance = 2.0f * juce::jmin (aL, aR) / (aL + aR + divisionGuard);
        riskSum[band] += risk * balance * levelWeight * magnitude;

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

        for (int b = 0; b < bandCount; ++b)
        {
            float sum = 0.0f;

            for (int j = -smoothingReach; j <= smoothingReach; ++j)
                sum += bandSmoothing.weights[j + smoothingReach] * bandRms[s][juce::jlimit (0, bandCount - 1, b + j)];

            smoothed[s][b] = sum / bandSmoothing.weightSum;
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
