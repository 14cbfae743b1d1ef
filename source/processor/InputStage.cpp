// Input stage: energies and the quiet/mono tests, the dry and direct copies, the input
// peak and the activity counters, and the activity level the editor reads.
//
// A host can hand us a NaN or an infinity (a broken upstream plug-in, an uninitialised
// buffer). One such sample must not poison the filters, lines and reverb for ever, so the
// chain treats every non-finite input sample as silence: the energies count it as 0, the
// dry and direct copies hold 0 in its place and the peak ignores it. The host buffer
// itself is left alone here, so a bypassed block still leaves bit-identical.
#include "PluginProcessor.h"

#include <cmath>

namespace
{
// Input channels the chain works on: left and right.
constexpr int numChainChannels = 2;

// A peak above this counts as signal for the activity level.
constexpr float silenceThreshold = 1.0e-5f;

// Floor of the two channel energies, which keeps the quiet and mono tests defined on silence.
constexpr double energyFloor = 1.0e-12;

// Energy ratios of the quiet and mono tests: a channel is quiet below -50 dB of the other;
// the input is mono-like when its difference lies more than 70 dB below the total.
constexpr double quietRatio = 1.0e-5;
constexpr double monoRatio = 1.0e-7;

// Activity fades: silent input counted in samples, and wall-clock time since the last
// block with signal (which also covers processing having stopped).
constexpr float silentFadeStartSeconds = 0.12f;
constexpr float silentFadeLengthSeconds = 0.48f;
constexpr float clockFadeStartMs = 180.0f;
constexpr float clockFadeLengthMs = 520.0f;

inline float finiteOrSilence (float sample) noexcept
{
    return std::isfinite (sample) ? sample : 0.0f;
}
} // namespace

void KestrovaleAudioProcessor::measureInputEnergies (const juce::AudioBuffer<float>& buffer, BlockValues& block)
{
    double left = energyFloor, right = energyFloor, side = 0.0;

    if (! buffer.hasBeenCleared())
    {
        const auto* inL = buffer.getReadPointer (0);
        const auto* inR = buffer.getReadPointer (1);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float l = finiteOrSilence (inL[i]);
            const float r = finiteOrSilence (inR[i]);
            const float difference = l - r;
            left += (double) (l * l);
            right += (double) (r * r);
            side += (double) (difference * difference);
        }
    }

    block.leftEnergy = left;
    block.rightEnergy = right;
    block.sideEnergy = side;
    block.rightQuiet = left * quietRatio > right;
    block.leftQuiet = right * quietRatio > left;
    block.monoLike = (left + right) * monoRatio > side || block.rightQuiet || block.leftQuiet;
}

void KestrovaleAudioProcessor::copyInput (const juce::AudioBuffer<float>& buffer)
{
    // Both copies take the block's length and reuse the memory prepareToPlay gave them.
    const int numSamples = buffer.getNumSamples();
    dryBuffer.setSize (numChainChannels, numSamples, false, false, true);
    directBuffer.setSize (numChainChannels, numSamples, false, false, true);

    if (buffer.hasBeenCleared())
    {
        dryBuffer.clear();
        directBuffer.clear();
        return;
    }

    for (int ch = 0; ch < numChainChannels; ++ch)
    {
        const auto* in = buffer.getReadPointer (ch);
        auto* dry = dryBuffer.getWritePointer (ch);
        auto* direct = directBuffer.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
            dry[i] = direct[i] = finiteOrSilence (in[i]);
    }
}

float KestrovaleAudioProcessor::trackInputActivity (const juce::AudioBuffer<float>& buffer)
{
    // The dry copy is the input with non-finite samples silenced, so its magnitude is the
    // input's peak ignoring them.
    const int numSamples = buffer.getNumSamples();
    const float peak = dryBuffer.getMagnitude (0, numSamples);
    inputPeak.store (peak);

    if (peak > silenceThreshold)
    {
        lastSignalTimeMs.store (juce::Time::currentTimeMillis());
        silentSampleCount.store (0);
    }
    else
    {
        silentSampleCount.fetch_add (numSamples);
    }

    return peak;
}

float KestrovaleAudioProcessor::getInputActivity() const
{
    const juce::int64 lastSignal = lastSignalTimeMs.load();
    const juce::int64 elapsedMs = juce::jmax ((juce::int64) 0, juce::Time::currentTimeMillis() - lastSignal);
    const float clockActivity = 1.0f - juce::jlimit (0.0f, 1.0f, ((float) elapsedMs - clockFadeStartMs) / clockFadeLengthMs);

    const float silentSeconds = (float) silentSampleCount.load() / (float) juce::jmax (sampleRate, 1.0);
    const float countActivity = 1.0f - juce::jlimit (0.0f, 1.0f, (silentSeconds - silentFadeStartSeconds) / silentFadeLengthSeconds);

    return juce::jmin (countActivity, clockActivity);
}
