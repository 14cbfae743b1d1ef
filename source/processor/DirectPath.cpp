// Direct path: transient shaper, filters, elevation, saturation, fold, offset, rotation, pan.
// Works in place on directBuffer, which the input stage filled with the block's input; the
// early reflections and the tail are fed from the result.
#include "PluginProcessor.h"

#include "FilterLimits.h"
#include "GainRamp.h"

#include <algorithm>
#include <cmath>

namespace
{
// ---- Filters ---------------------------------------------------------------------------
// The direct low-pass never closes below this.
constexpr float lowestLowPassHz = 800.0f;
// `air` and `tilt` move the low-pass by one octave per this many dB.
constexpr float dbPerOctave = 12.0f;
// No cutoff or centre the path sets reaches 0, whatever the parameters.
constexpr float lowestCutoffHz = 1.0f;

// Elevation bands: centres over z = -1..1, never above this share of the sample rate.
constexpr float bandAFromHz = 5500.0f, bandASpanHz = 4000.0f;
constexpr float bandBFromHz = 10500.0f, bandBSpanHz = 3300.0f;
constexpr float bandCentreLimit = 0.42f;
// Mix of the two bands into the low-pass output, per unit of z.
constexpr float bandAGain = 0.15f, bandBGain = 0.1f;

// ---- Transient shaper ------------------------------------------------------------------
// Envelope time constants (s) and the smoothing time of the gain.
constexpr double fastAttackSeconds = 0.0015, fastReleaseSeconds = 0.028;
constexpr double slowAttackSeconds = 0.018, slowReleaseSeconds = 0.095;
constexpr double gainSmoothingSeconds = 0.006;
constexpr float amountLimit = 0.9f;
constexpr float leadFloor = 1.0e-7f;     // keeps the lead ratio defined on silence
constexpr float transientRangeDb = 4.5f; // gain in dB per unit of lead x amount

// ---- Saturation and its make-up ------------------------------------------------------------
constexpr float saturationOnAbove = 1.0e-5f;
constexpr float driveRange = 4.0f;
constexpr float blendRange = 0.62f;
constexpr double energyFloor = 1.0e-12;
constexpr float lowestMakeup = 0.72f, highestMakeup = 1.35f;
constexpr float makeupStep = 0.14f; // share of the gap closed per block

// ---- Time offset, rotation, pan ------------------------------------------------------------
constexpr float msToSeconds = 0.001f;
constexpr float largestRotationDegrees = 90.0f;
constexpr float smallestRotationDegrees = 0.01f;
constexpr float halfTurnDegrees = 180.0f;
constexpr float largestAllpassK = 0.5f;
constexpr float panCompensation = juce::MathConstants<float>::sqrt2 - 1.0f; // both sides sum like the centre

// Feedback coefficient of a one-pole smoother with the given time constant.
inline float poleFor (double seconds, double sampleRate)
{
    return std::exp (-1.0f / (float) (seconds * sampleRate));
}

inline void setCutoff (juce::dsp::StateVariableTPTFilter<float>& filter, float hz, double sampleRate)
{
    filter.setCutoffFrequency (juce::jmax (lowestCutoffHz, limitBelowNyquist (hz, sampleRate)));
}

// Transient shaper coefficients and state of one channel.
struct TransientShaper
{
    float fastAttack, fastRelease, slowAttack, slowRelease, gainStep, amount;

    float process (float v, float& fastEnv, float& slowEnv, float& gain) const
    {
        const float a = std::abs (v);
        const float cf = a > fastEnv ? fastAttack : fastRelease;
        const float cs = a > slowEnv ? slowAttack : slowRelease;
        fastEnv = cf * fastEnv + (1.0f - cf) * a;
        slowEnv = cs * slowEnv + (1.0f - cs) * a;
        const float t = juce::jlimit (0.0f, 1.0f, (fastEnv - slowEnv) / (slowEnv + leadFloor));
        const float gainDb = t * amount * transientRangeDb;
        // 0 dB is a gain of exactly 1: no power needed while the fast envelope trails.
        const float targetGain = gainDb == 0.0f ? 1.0f : juce::Decibels::decibelsToGain (gainDb);
        gain += (targetGain - gain) * gainStep;
        return gain * v;
    }
};

// First-order all-pass (a + z^-1) / (1 + a z^-1) over one channel, in place.
inline void rotatePhase (float* samples, int numSamples, float a, float& x1, float& y1)
{
    float lastIn = x1, lastOut = y1; // locals: kept in registers through the loop

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        const float y = a * x + lastIn - a * lastOut;
        lastIn = x;
        lastOut = y;
        samples[i] = y;
    }

    x1 = lastIn;
    y1 = lastOut;
}

// With silent input the all-pass rings on at half the sample rate, falling by a factor a
// per sample. Just above the smallest rotation a is about 1e-4 below 1, and the ring takes
// seconds (at the lowest rates minutes) to reach the bottom of the float range, keeping the
// output from becoming exact zeros. Once its input is silent, its states lie within JUCE's
// snap threshold (the one at which the state-variable filters are snapped after every
// block) and the reverb, whose input it still reaches, has been cleared, nothing that it
// could still change sounds: its states are then set to zero.
inline bool isSilent (const float* samples, int numSamples)
{
    return std::all_of (samples, samples + numSamples, [] (float x) { return x == 0.0f; });
}

inline void snapRing (float& x1, float& y1)
{
    juce::dsp::util::snapToZero (x1);
    juce::dsp::util::snapToZero (y1);
}
} // namespace

void KestrovaleAudioProcessor::processDirectPath (BlockValues& block)
{
    const int numSamples = block.numSamples;
    const auto& offsets = block.blockOffsets;

    // ---- Block values ----------------------------------------------------------------------
    // One parameter read per statement, so the reads happen in this order.
    const float directLpf = readParameter ("directLpf");
    const float air = readParameter ("air");
    const float tilt = readParameter ("tilt");
    const float cutoff = block.lpfBaseHz * std::pow (2.0f, directLpf + (((air + offsets.airDb) + offsets.tiltDb) + tilt) / dbPerOctave);
    const float lowPassHz = cutoff < lowestLowPassHz ? lowestLowPassHz
                                                     : juce::jmin (cutoff, offsets.lpfLimitHz, readParameter ("spectralLpf"));
    const float spectralHpf = readParameter ("spectralHpf");
    const float directHpf = readParameter ("directHpf");
    const float highPassHz = juce::jmax (spectralHpf, directHpf, offsets.directHpfMinHz);

    const TransientShaper shaper {
        poleFor (fastAttackSeconds, sampleRate), poleFor (fastReleaseSeconds, sampleRate),
        poleFor (slowAttackSeconds, sampleRate), poleFor (slowReleaseSeconds, sampleRate),
        1.0f - poleFor (gainSmoothingSeconds, sampleRate),
        juce::jlimit (-amountLimit, amountLimit, offsets.transientsOffset + readParameter ("transients"))
    };

    const float z = readParameter ("z");
    const float bandCentreCeiling = bandCentreLimit * (float) sampleRate;
    const float bandAHz = juce::jmin (bandAFromHz + (z + 1.0f) * bandASpanHz / 2.0f, bandCentreCeiling);
    const float bandBHz = juce::jmin (bandBFromHz - (z + 1.0f) * bandBSpanHz / 2.0f, bandCentreCeiling);

    const float saturation = readParameter ("saturation");
    const bool saturating = saturation > saturationOnAbove;
    const float drive = 1.0f + driveRange * saturation;
    const float blend = blendRange * saturation;

    const float offsetMs = juce::jlimit (-largestTimeOffsetMs, largestTimeOffsetMs, offsets.timeOffsetMs + readParameter ("timeOffset"));
    timeOffsetSmoother.setTargetValue ((float) sampleRate * offsetMs * msToSeconds);

    // ---- Shaper, filters, elevation, saturation ------------------------------------------------
    for (size_t c = 0; c < 2; ++c)
    {
        setCutoff (directLowPass[c], lowPassHz, sampleRate);
        setCutoff (directHighPass[c], highPassHz, sampleRate);
        setCutoff (elevationBandA[c], bandAHz, sampleRate);
        setCutoff (elevationBandB[c], bandBHz, sampleRate);
    }

    // The shaper's envelopes and gains live in locals through the loops (kept in registers,
    // not reloaded after every store to the buffer) and are stored back afterwards.
    float fastEnv[2] { transientFastEnv[0], transientFastEnv[1] };
    float slowEnv[2] { transientSlowEnv[0], transientSlowEnv[1] };
    float gain[2] { transientGain[0], transientGain[1] };

    // Shaper, high-pass, low-pass and the two elevation bands, for one sample of one channel.
    auto shape = [&] (int ch, float v)
    {
        const auto c = (size_t) ch;
        const float x = shaper.process (v, fastEnv[ch], slowEnv[ch], gain[ch]);
        const float hp = directHighPass[c].processSample (0, x);
        const float lp = directLowPass[c].processSample (0, hp);
        const float bA = elevationBandA[c].processSample (0, lp);
        const float bB = elevationBandB[c].processSample (0, lp);
        return (bandAGain * bA - bandBGain * bB) * z + lp;
    };

    float* const samples[2] { directBuffer.getWritePointer (0), directBuffer.getWritePointer (1) };

    // The energies before and after the saturation set its make-up; without saturation
    // they are not needed.
    double preEnergy = energyFloor, postEnergy = energyFloor;

    if (saturating)
    {
        // The energies sum the left channel's samples, then the right's: channel by channel.
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const float y = shape (ch, samples[ch][i]);
                const float out = y + (std::tanh (drive * y) / drive - y) * blend;
                preEnergy += (double) (y * y);
                postEnergy += (double) (out * out);
                samples[ch][i] = out;
            }
        }
    }
    else
    {
        // The channels are independent: side by side, their filter chains overlap in the
        // processor instead of waiting on each other's results.
        for (int i = 0; i < numSamples; ++i)
        {
            samples[0][i] = shape (0, samples[0][i]);
            samples[1][i] = shape (1, samples[1][i]);
        }
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        transientFastEnv[ch] = fastEnv[ch];
        transientSlowEnv[ch] = slowEnv[ch];
        transientGain[ch] = gain[ch];
    }

    // Run sample by sample, the filters can keep states that underflow leaves stuck just
    // above zero for ever (a constant 1e-36 after the input stops). JUCE's own block
    // processing snaps them to zero after every block, and so does this.
    for (auto* filters : { &directHighPass, &directLowPass, &elevationBandA, &elevationBandB })
        for (auto& filter : *filters)
            filter.snapToZero();

    // ---- Saturation make-up --------------------------------------------------------------------
    // Samples beyond about 1e19 overflow their float squares. Energies that both overflowed
    // (or took in a sample that was no number) measure nothing: their ratio is NaN, and the
    // make-up then holds its value instead of taking the NaN up for good.
    const double energyRatio = preEnergy / postEnergy;
    const float makeupTarget = ! saturating ? 1.0f
                             : std::isnan (energyRatio) ? saturationMakeup
                                                        : juce::jlimit (lowestMakeup, highestMakeup, (float) std::sqrt (energyRatio));
    const float newMakeup = saturationMakeup + (makeupTarget - saturationMakeup) * makeupStep;
    for (int ch = 0; ch < 2; ++ch)
        applyBlockGainRamp (directBuffer, ch, numSamples, saturationMakeup, newMakeup);

    saturationMakeup = newMakeup;

    // ---- Mono fold and inter-channel time offset -----------------------------------------------
    float* const left = samples[0];
    float* const right = samples[1];

    // A positive offset delays the left channel, a negative one the right.
    const auto setOffsetDelays = [this] (float d)
    {
        timeOffsetDelay[0].setDelay (juce::jmax (d, 0.0f));
        timeOffsetDelay[1].setDelay (juce::jmax (-d, 0.0f));
    };

    // The offset moves one smoother step per sample while it glides; once it has arrived
    // every step gives the same value, so the lines are set once for the block.
    const bool offsetGliding = timeOffsetSmoother.isSmoothing();

    if (! offsetGliding && numSamples > 0)
        setOffsetDelays (timeOffsetSmoother.getNextValue());

    for (int i = 0; i < numSamples; ++i)
    {
        float l = left[i], r = right[i];

        if (block.monoLike)
        {
            if (block.rightQuiet)
                r = l;
            else if (block.leftQuiet)
                l = r;
            else
                l = r = (l + r) * 0.5f;
        }

        if (offsetGliding)
            setOffsetDelays (timeOffsetSmoother.getNextValue());

        timeOffsetDelay[0].pushSample (0, l);
        timeOffsetDelay[1].pushSample (0, r);
        left[i] = timeOffsetDelay[0].popSample (0);
        right[i] = timeOffsetDelay[1].popSample (0);
    }

    // ---- Phase rotation of one channel ---------------------------------------------------------
    const float angle = juce::jlimit (-largestRotationDegrees, largestRotationDegrees,
                                      readParameter ("phaseOffset") + offsets.phaseOffsetDegrees);

    if (std::abs (angle) > smallestRotationDegrees)
    {
        const int channel = angle > 0.0f ? 1 : 0;

        if (channel != rotatedChannel)
        {
            allpassX1[0] = allpassX1[1] = 0.0f;
            allpassY1[0] = allpassY1[1] = 0.0f;
            rotatedChannel = channel;
        }

        const float k = juce::jmin (std::abs (angle) / halfTurnDegrees, largestAllpassK);
        const float a = (1.0f - k) / (1.0f + k);
        const bool mayLetRingGo = reverbIsEmpty() && isSilent (samples[channel], numSamples);
        rotatePhase (samples[channel], numSamples, a, allpassX1[channel], allpassY1[channel]);

        if (mayLetRingGo)
            snapRing (allpassX1[channel], allpassY1[channel]);
    }
    else
    {
        allpassX1[0] = allpassX1[1] = 0.0f;
        allpassY1[0] = allpassY1[1] = 0.0f;
        rotatedChannel = -1;
    }

    // ---- Pan and level -------------------------------------------------------------------------
    const float p = juce::jlimit (-1.0f, 1.0f, offsets.pan);
    const float level = juce::Decibels::decibelsToGain (readParameter ("directLevel") + block.directDb);
    const float compensation = 1.0f + panCompensation * std::abs (p);
    const float theta = (p + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
    const float gains[2] { level * compensation * std::cos (theta), level * compensation * std::sin (theta) };

    for (int ch = 0; ch < 2; ++ch)
    {
        applyBlockGainRamp (directBuffer, ch, numSamples, lastPanGains[ch], gains[ch]);
        lastPanGains[ch] = gains[ch];
    }
}
