// Guard: narrows the stereo side signal in a chosen band when mono cancellation threatens,
// by an amount driven by the analysis's risk (automatic) or a fixed detection level.
#include "PluginProcessor.h"
#include "OnePole.h"

namespace
{
constexpr float minimumCorrection = 0.00001f; // at or below: the Guard does nothing at all
constexpr float fixedDetection = 0.68f;       // detection with guardAuto off
constexpr float protectedLowEdgeHz = 150.0f;  // lowest lower edge with protectLows on
constexpr float minimumBandwidthHz = 80.0f;   // the upper edge stays this far above the lower
constexpr float fullRotationDegrees = 90.0f;
constexpr float amountScale = 0.82f;
} // namespace

void KestrovaleAudioProcessor::applyGuard (juce::AudioBuffer<float>& buffer, const BlockValues& block)
{
    const float correction = readParameter ("guardCorrection");

    if (correction <= minimumCorrection)
        return;

    // Detection and the target amount, smoothed once per block.
    const float detection = readParameter ("guardAuto") > 0.5f
                                ? juce::jlimit (0.0f, 1.0f, (0.75f * readParameter ("guardSensitivity") + 0.55f) * guardRisk.load())
                                : fixedDetection;

    const float target = detection * correction * readParameter ("monoPriority")
                         * (readParameter ("maxRotation") / fullRotationDegrees) * amountScale;

    guardAmount += (target - guardAmount) * (0.12f * readParameter ("guardSpeed") + 0.002f);

    // The band: the side signal between two one-pole low-passes.
    const float guardLow = readParameter ("guardLow");
    const float lowEdge = readParameter ("protectLows") > 0.5f ? juce::jmax (guardLow, protectedLowEdgeHz) : guardLow;
    const float highEdge = juce::jmax (readParameter ("guardHigh"), lowEdge + minimumBandwidthHz);

    const float rate = (float) sampleRate;
    const float lowCoefficient = onePoleCoefficient (lowEdge, rate);
    const float highCoefficient = onePoleCoefficient (highEdge, rate);

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    // The states live in locals through the loop: kept in registers, not reloaded after
    // every store to the buffer.
    float lowState = guardBandState[0], highState = guardBandState[1];
    const float amount = guardAmount;

    for (int i = 0; i < block.numSamples; ++i)
    {
        const float mid = (right[i] + left[i]) * 0.5f;
        float side = (left[i] - right[i]) * 0.5f;

        lowState += (side - lowState) * lowCoefficient;
        highState += (side - highState) * highCoefficient;

        const float band = highState - lowState;
        side = side - amount * band;

        left[i] = side + mid;
        right[i] = mid - side;
    }

    guardBandState[0] = lowState;
    guardBandState[1] = highState;
    releaseStuckState (guardBandState[0], lowCoefficient);
    releaseStuckState (guardBandState[1], highCoefficient);

    // The low-passes never recover from a value that is not a number: start them afresh.
    if (! std::isfinite (guardBandState[0]) || ! std::isfinite (guardBandState[1]))
        guardBandState[0] = guardBandState[1] = 0.0f;
}
