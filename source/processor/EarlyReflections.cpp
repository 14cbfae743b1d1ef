// Early reflections: the direct signal is written into a circular half-second line and
// read back by 24 taps. Each tap has its own time, jitter, gain, sign and channel
// crossing; the taps are cross-fed between the channels, skewed left/right, summed,
// damped by a one-pole low-pass per channel and brought to the early level with a ramp.
#include "PluginProcessor.h"
#include "EarlyReflectionTaps.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int numPatterns = 4;          // erPattern: STUDIO, ROOM, HALL, CHAMBER
constexpr float invertedTapSign = -0.72f;

// What a tap does apart from its delay's time scale: fixed by the tap number t and the
// reflection pattern p, so it is worked out once per block.
struct TapConstants
{
    float timeMs;  // base time from the table
    float jitter;  // per-pattern stretch of the time: 0.946 .. 1.054 in steps of 0.018
    float gain;    // falls with the tap number: 0.105 for the first tap
    float sign;    // every fifth tap (offset by the pattern) is inverted and softened
    int crossed;   // 1: the tap reads the line's channels swapped
};

using TapSet = std::array<TapConstants, numEarlyTaps>;

TapSet makeTapSet (int pattern) noexcept
{
    TapSet taps {};

    for (int t = 0; t < numEarlyTaps; ++t)
    {
        auto& tap = taps[(size_t) t];
        tap.timeMs = earlyTapTimesMs[(size_t) t];
        tap.jitter = 1.0f + 0.018f * (float) ((((pattern + 3) * t) % 7) - 3);
        tap.gain = 0.105f / (1.0f + 0.105f * (float) t);
        tap.sign = (pattern + t) % 5 == 0 ? invertedTapSign : 1.0f;
        tap.crossed = (pattern + t) % 2;
    }

    return taps;
}
} // namespace

void KestrovaleAudioProcessor::processEarlyReflections (const BlockValues& block)
{
    earlyBuffer.clear();

    const int numSamples = block.numSamples;
    const auto& offsets = block.blockOffsets;
    const float rate = (float) sampleRate;

    // Block values, worked out once before the sample loop.
    const float sizeFactor = readParameter ("earlySize") * offsets.earlySizeScale;
    const float width = juce::jlimit (0.0f, 2.0f, readParameter ("earlyWidth") + offsets.earlyWidthOffset);
    const float skew = juce::jlimit (-1.0f, 1.0f, offsets.earlySkewOffset + readParameter ("earlySkew"));
    const float earlyPredelay = readParameter ("earlyPredelay");
    const float globalPredelay = readParameter ("globalPredelay");
    const float predelayTargetMs = std::max (offsets.earlyPredelayMs + earlyPredelay + globalPredelay, 0.0f);

    // The pattern number picks the tap constants; the clamp only guards the channel
    // index against values the choice parameter cannot hold.
    const int pattern = juce::jlimit (0, numPatterns - 1, juce::roundToInt (readParameter ("erPattern")));
    const int space = juce::roundToInt (readParameter ("spaceType"));
    const float patternFactor = 1.0f + 0.075f * (float) pattern + 0.035f * (float) space;

    const float roomSize = readParameter ("roomSize");
    const float scaleTarget = (2.8f * roomSize + 2.8f) * sizeFactor * patternFactor;

    earlyPredelaySmoother.setTargetValue (predelayTargetMs);
    earlyScaleSmoother.setTargetValue (scaleTarget);

    const float character = readParameter ("character");
    const float dampingHz = juce::jlimit (1800.0f, 18000.0f,
                                          std::min (1.25f * offsets.lpfLimitHz, 17000.0f)
                                              - 1800.0f * roomSize - 1400.0f * character);
    const float dampingCoefficient = 1.0f - std::exp (-juce::MathConstants<float>::twoPi * dampingHz / rate);

    const float crossFeed = juce::jlimit (0.0f, 0.72f, 0.24f * width + 0.16f);
    const float directShare = 1.0f - crossFeed;
    const float skewLeft = 1.0f - 0.28f * skew;
    const float skewRight = 1.0f + 0.28f * skew;

    const float earlyGain = juce::Decibels::decibelsToGain (readParameter ("earlyLevel") + block.earlyDb);

    const TapSet taps = makeTapSet (pattern);

    // The line: the newest sample sits at earlyWritePos. A tap is at least one sample old
    // (never the sample written in the same step) and at most L - 2, so its older
    // neighbour never lands on the write slot.
    const int lineLength = earlyLine.getNumSamples();
    const float longestDelay = (float) (lineLength - 2);
    float* const line[2] { earlyLine.getWritePointer (0), earlyLine.getWritePointer (1) };
    const float* const direct[2] { directBuffer.getReadPointer (0), directBuffer.getReadPointer (1) };
    float* const out[2] { earlyBuffer.getWritePointer (0), earlyBuffer.getWritePointer (1) };

    for (int i = 0; i < numSamples; ++i)
    {
        const float predelayMs = earlyPredelaySmoother.getNextValue();
        const float scale = earlyScaleSmoother.getNextValue();

        const int w = earlyWritePos;
        line[0][w] = direct[0][i];
        line[1][w] = direct[1][i];

        float leftSum = 0.0f, rightSum = 0.0f;

        for (const auto& tap : taps)
        {
            const float delay = juce::jlimit (1.0f, longestDelay,
                                              (predelayMs + scale * tap.timeMs * tap.jitter) * rate * 0.001f);
            const int k = (int) delay;
            const float fraction = delay - (float) k;
            const int slotA = (lineLength - k + w) % lineLength;
            const int slotB = (lineLength - k - 1 + w) % lineLength;

            const float fromLeft = line[0][slotA] + fraction * (line[0][slotB] - line[0][slotA]);
            const float fromRight = line[1][slotA] + fraction * (line[1][slotB] - line[1][slotA]);
            const float a = tap.crossed != 0 ? fromRight : fromLeft;
            const float b = tap.crossed != 0 ? fromLeft : fromRight;

            leftSum += (directShare * a + crossFeed * b) * tap.gain * tap.sign * skewLeft;
            rightSum += (directShare * b + crossFeed * a) * tap.gain * tap.sign * skewRight;
        }

        earlyDampState[0] += (leftSum - earlyDampState[0]) * dampingCoefficient;
        earlyDampState[1] += (rightSum - earlyDampState[1]) * dampingCoefficient;
        out[0][i] = earlyDampState[0];
        out[1][i] = earlyDampState[1];

        earlyWritePos = (earlyWritePos + 1) % lineLength;
    }

    earlyBuffer.applyGainRamp (0, numSamples, lastEarlyGain, earlyGain);
    lastEarlyGain = earlyGain;
}
