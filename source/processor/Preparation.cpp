// prepareToPlay: sizes every buffer and line for the rate and block size, clears the
// per-channel states and seeds the smoothers and level ramps from the current parameters.
// clearSignalState is the clearing alone, which the overflow recovery uses too.
#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>

void KestrovaleAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // Only rates from lowestSampleRate (196 Hz) to highestSampleRate (1,309,441 Hz): below
    // them the reverb's shortest line has no length, above them its longest one overflows.
    // Any other rate, NaN included, leaves the effect unprepared, as before its first
    // preparation: processBlock passes the audio through, and nothing is sized for that
    // rate. What an earlier preparation sized stays for the next one.
    if (! (newSampleRate >= lowestSampleRate && newSampleRate <= highestSampleRate))
    {
        preparedBlockSize = 0;
        return;
    }

    sampleRate = newSampleRate;
    const int maxBlock = juce::jmax (1, maximumExpectedSamplesPerBlock);
    preparedBlockSize = maxBlock;

    for (auto& row : analysisHistory)
        row.assign ((size_t) historySize, 0.0f);

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) maxBlock, 1 };

    for (auto* pair : { &directLowPass, &directHighPass, &tailLowPass, &elevationBandA, &elevationBandB })
        for (auto& filter : *pair)
            filter.prepare (spec);

    for (int ch = 0; ch < 2; ++ch)
    {
        directLowPass[(size_t) ch].setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        directHighPass[(size_t) ch].setType (juce::dsp::StateVariableTPTFilterType::highpass);
        tailLowPass[(size_t) ch].setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        elevationBandA[(size_t) ch].setType (juce::dsp::StateVariableTPTFilterType::bandpass);
        elevationBandA[(size_t) ch].setResonance (1.8f);
        elevationBandB[(size_t) ch].setType (juce::dsp::StateVariableTPTFilterType::bandpass);
        elevationBandB[(size_t) ch].setResonance (2.2f);
    }

    // 256 samples hold the largest time offset at every rate up to 256 kHz; above that the
    // lines grow with the rate, so that the offset is never cut short.
    const int offsetCapacity = std::max (256, (int) std::ceil (sampleRate * largestTimeOffsetMs * 0.001) + 1);

    for (auto& line : timeOffsetDelay)
    {
        line.setMaximumDelayInSamples (offsetCapacity);
        line.prepare (spec);
    }

    tailReverb.prepare (spec);

    const int halfSecond = (int) (sampleRate * 0.5);

    for (auto& line : tailPredelay)
    {
        line.setMaximumDelayInSamples (halfSecond);
        line.prepare (spec);
    }

    earlyLine.setSize (2, halfSecond);
    clearSignalState();

    lastSignalTimeMs.store (juce::Time::currentTimeMillis());
    silentSampleCount.store (0);

    for (auto* buffer : { &dryBuffer, &directBuffer, &earlyBuffer, &tailBuffer })
        buffer->setSize (2, maxBlock);

    const float z = readParameter ("z");
    const float y = readParameter ("y");
    const float x = readParameter ("x");
    const auto o = computePositionOffsets (x, y, z);

    const float globalPredelay = readParameter ("globalPredelay");
    const float earlyPredelay = readParameter ("earlyPredelay");
    const float predelayMs = std::max (0.0f, (earlyPredelay + o.earlyPredelayMs) + globalPredelay);

    const float earlySize = readParameter ("earlySize");
    const float roomSize = readParameter ("roomSize");
    const float earlyScale = ((roomSize * 2.8f + 2.8f) * earlySize) * o.earlySizeScale;

    const auto seed = [this] (Smoother& smoother, double rampSeconds, float value)
    {
        smoother.reset (sampleRate, rampSeconds);
        smoother.setCurrentAndTargetValue (value);
    };

    seed (earlyPredelaySmoother, 0.075, predelayMs);
    seed (earlyScaleSmoother, 0.075, earlyScale);
    seed (tailPredelaySmoother, 0.085, (float) sampleRate * predelayMs * 0.001f);
    seed (timeOffsetSmoother, 0.035, (float) sampleRate * o.timeOffsetMs * 0.001f);
    seed (roomSizeSmoother, 0.12, 0.5f);
    seed (dampingSmoother, 0.12, 0.5f);

    lastEarlyGain = juce::Decibels::decibelsToGain (readParameter ("earlyLevel") + o.earlyLevelDb);
    lastTailGain = juce::Decibels::decibelsToGain (readParameter ("tailLevel") + o.tailLevelDb);
}

void KestrovaleAudioProcessor::clearSignalState()
{
    for (auto* pair : { &directLowPass, &directHighPass, &tailLowPass, &elevationBandA, &elevationBandB })
        for (auto& filter : *pair)
            filter.reset();

    for (auto* lines : { &timeOffsetDelay, &tailPredelay })
        for (auto& line : *lines)
            line.reset();

    tailReverb.reset();
    reverbFallLeftDb = -1.0;
    earlyLine.clear();

    earlyWritePos = 0;
    earlyDampState[0] = earlyDampState[1] = 0.0f;
    transientFastEnv[0] = transientFastEnv[1] = 0.0f;
    transientSlowEnv[0] = transientSlowEnv[1] = 0.0f;
    transientGain[0] = transientGain[1] = 1.0f;
    dynamicsEnvelope = 0.0f;
    guardAmount = 0.0f;
    guardBandState[0] = guardBandState[1] = 0.0f;
    allpassX1[0] = allpassX1[1] = 0.0f;
    allpassY1[0] = allpassY1[1] = 0.0f;
    rotatedChannel = -1;
    saturationMakeup = 1.0f;
}
