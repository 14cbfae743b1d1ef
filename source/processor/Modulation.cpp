// Modulation: a block-rate sine blended with a smoothed random value, applied to one
// target (pan, direct level, early reflections or tail).
#include "PluginProcessor.h"

#include <cmath>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// A new random target about twice per sine period, never more than 1 / slowestDrawRate apart.
constexpr float drawsPerCycle = 2.0f;
constexpr float slowestDrawRate = 0.05f;

// Share of the gap to the random target the smoothed value closes per block.
constexpr float randomSmoothing = 0.035f;

// Choices of `modTarget`, in the order of the parameter's texts.
enum ModTarget { none = 0, pan = 1, level = 2, early = 3, tail = 4 };

// Depth of each target at m = 1.
constexpr float panDepth = 0.32f;
constexpr float levelDepthDb = 4.0f;
constexpr float earlyLevelDepthDb = 1.2f;
constexpr float earlyPredelayDepthMs = 0.8f;
constexpr float tailLevelDepthDb = 0.65f;
} // namespace

void KestrovaleAudioProcessor::advanceModulation (BlockValues& block)
{
    const int numSamples = block.numSamples;
    const float rate = readParameter ("modRate");

    modPhase = std::fmod (modPhase + rate * twoPi * (float) numSamples / (float) sampleRate, twoPi);

    if (modRandomCountdown <= 0)
    {
        modRandomTarget = 2.0f * modRandom.nextFloat() - 1.0f;
        modRandomCountdown = juce::jmax (1, (int) (sampleRate / (double) juce::jmax (drawsPerCycle * rate, slowestDrawRate)));
    }

    modRandomCountdown -= numSamples;
    modRandomSmoothed += (modRandomTarget - modRandomSmoothed) * randomSmoothing;

    const float randomShare = readParameter ("random");
    const float m = (randomShare * modRandomSmoothed + (1.0f - randomShare) * std::sin (modPhase)) * readParameter ("modAmount");
    block.modValue = m;
    block.tailMod = 0.0f;

    switch (juce::roundToInt (readParameter ("modTarget")))
    {
        case pan:
            block.blockOffsets.pan = juce::jlimit (-1.0f, 1.0f, block.blockOffsets.pan + panDepth * m);
            break;
        case level:
            block.directDb += levelDepthDb * m;
            break;
        case early:
            block.earlyDb += earlyLevelDepthDb * m;
            block.blockOffsets.earlyPredelayMs += earlyPredelayDepthMs * m;
            break;
        case tail:
            block.tailDb += tailLevelDepthDb * m;
            block.tailMod = m;
            break;
        case none:
        default:
            break;
    }
}
