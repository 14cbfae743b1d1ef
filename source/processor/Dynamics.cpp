// Dynamics follower: a louder input brings the source forward. A block-rate envelope of
// the input level raises the direct level and opens its low-pass, and lowers the early
// reflections and the tail, each by its depth parameter.
#include "PluginProcessor.h"

#include <cmath>

namespace
{
// Input level mapping: the envelope's target runs from 0 at floorDb to 1 at floorDb + spanDb.
constexpr float levelFloorDb = -60.0f;
constexpr float targetStartDb = -42.0f;
constexpr float targetSpanDb = 30.0f;

// A rising level closes this share of the gap once per block, whatever the block length.
constexpr float attackStep = 0.28f;

// Release time constant: the `release` parameter in ms, never shorter than this.
constexpr float msToSeconds = 0.001f;
constexpr float shortestReleaseSeconds = 0.02f;

// How far a full envelope moves each part of the sound.
constexpr float directLevelRangeDb = 3.0f;
constexpr float lowPassRangeOctaves = 1.2f;
constexpr float earlyLevelRangeDb = 1.5f;
constexpr float tailLevelRangeDb = 2.5f;
} // namespace

void KestrovaleAudioProcessor::followDynamics (BlockValues& block)
{
    const int numSamples = block.numSamples;
    const float rms = std::sqrt ((float) ((block.leftEnergy + block.rightEnergy) / (2.0 * (double) juce::jmax (numSamples, 1))));
    const float level = juce::Decibels::gainToDecibels (rms, levelFloorDb);
    const float target = juce::jlimit (0.0f, 1.0f, (level - targetStartDb) / targetSpanDb) * readParameter ("sensitivity");

    if (target > dynamicsEnvelope)
    {
        dynamicsEnvelope += (target - dynamicsEnvelope) * attackStep;
    }
    else
    {
        const float tau = juce::jmax (msToSeconds * readParameter ("release"), shortestReleaseSeconds);
        dynamicsEnvelope += (target - dynamicsEnvelope) * (1.0f - std::exp (-(float) numSamples / ((float) sampleRate * tau)));
    }

    const float env = dynamicsEnvelope;
    const auto& offsets = block.blockOffsets;
    block.directDb = offsets.directLevelDb + readParameter ("depthToLevel") * env * directLevelRangeDb;
    block.lpfBaseHz = offsets.directLpfHz * std::pow (2.0f, readParameter ("depthToLpf") * env * lowPassRangeOctaves);
    block.earlyDb = offsets.earlyLevelDb - readParameter ("depthToReverb") * env * earlyLevelRangeDb;
    block.tailDb = offsets.tailLevelDb - readParameter ("depthToReverb") * env * tailLevelRangeDb;
}
