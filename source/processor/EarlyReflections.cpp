// Early reflections: the direct signal is written into a circular half-second line and
// read back by 24 taps. Each tap has its own time, jitter, gain, sign and channel
// crossing; the taps are cross-fed between the channels, skewed left/right, summed,
// damped by a one-pole low-pass per channel and brought to the early level with a ramp.
#include "PluginProcessor.h"
#include "EarlyReflectionTaps.h"
#include "OnePole.h"
#include "Parameters.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
constexpr int numPatterns = (int) std::size (Parameters::erPatternChoices);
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

// How one tap's value enters the two sums: cross-fed between the channels, weighted by
// the tap's gain and sign, and skewed left/right, in this order of operations.
// A factor of exactly 1 (the sign of most taps; the skew of both sides while there is no
// skew) changes nothing, so the block path may leave it out.
struct TapMix
{
    float directShare, crossFeed, skewLeft, skewRight;

    template <bool withSign = true, bool withSkew = true>
    float left (const TapConstants& tap, float a, float b) const noexcept
    {
        return weigh<withSign, withSkew> (tap, directShare * a + crossFeed * b, skewLeft);
    }

    template <bool withSign = true, bool withSkew = true>
    float right (const TapConstants& tap, float a, float b) const noexcept
    {
        return weigh<withSign, withSkew> (tap, directShare * b + crossFeed * a, skewRight);
    }

    bool skewed() const noexcept { return skewLeft != 1.0f || skewRight != 1.0f; }

private:
    template <bool withSign, bool withSkew>
    static float weigh (const TapConstants& tap, float crossFed, float skew) noexcept
    {
        float value = crossFed * tap.gain;

        if constexpr (withSign)
            value *= tap.sign;

        if constexpr (withSkew)
            value *= skew;

        return value;
    }
};

// A tap's delay split into whole samples (its age) and the fraction towards the next older one.
struct TapRead
{
    int age;
    float fraction;
};

// Slots of the circular line (0 <= slot < length): the one `age` samples before `slot`
// (0 < age < length), and the one after `slot`.
inline int slotBefore (int slot, int age, int length) noexcept
{
    const int before = slot - age;
    return before < 0 ? before + length : before;
}

inline int nextSlot (int slot, int length) noexcept
{
    return slot + 1 == length ? 0 : slot + 1;
}

// Adds one tap, read at a fixed delay, to the sums of every sample of the block (sums[0]
// left, sums[1] right). The block's samples are in the line already, the first of them at
// firstWrite; sample i reads the slots age and age + 1 before its own. The slots run on
// contiguously except where they pass the end of the line.
template <bool withSign, bool withSkew>
void addTapOverBlock (TapConstants tap, TapRead read, TapMix mix, const float* const line[2],
                      int lineLength, int firstWrite, int numSamples, float* const sums[2]) noexcept
{
    const float* const fromA = line[tap.crossed];     // the channel that counts as A
    const float* const fromB = line[1 - tap.crossed];
    float* const left = sums[0];
    float* const right = sums[1];
    const float f = read.fraction;

    auto addOne = [&] (int i, int slotA, int slotB)
    {
        const float a = fromA[slotA] + f * (fromA[slotB] - fromA[slotA]);
        const float b = fromB[slotA] + f * (fromB[slotB] - fromB[slotA]);
        left[i] += mix.template left<withSign, withSkew> (tap, a, b);
        right[i] += mix.template right<withSign, withSkew> (tap, a, b);
    };

    int slot = slotBefore (firstWrite, read.age, lineLength);

    for (int i = 0; i < numSamples;)
    {
        if (slot == 0)
        {
            addOne (i++, 0, lineLength - 1); // the older neighbour is at the far end
            slot = 1;
            continue;
        }

        // Slots slot .. lineLength - 1, and their older neighbours one below.
        const int run = std::min (numSamples - i, lineLength - slot);

        for (int j = 0; j < run; ++j)
            addOne (i + j, slot + j, slot + j - 1);

        i += run;
        slot = nextSlot (slot + run - 1, lineLength);
    }
}

void addTapOverBlock (const TapConstants& tap, TapRead read, const TapMix& mix, const float* const line[2],
                      int lineLength, int firstWrite, int numSamples, float* const sums[2]) noexcept
{
    const bool withSign = tap.sign != 1.0f;
    const auto add = withSign ? (mix.skewed() ? addTapOverBlock<true, true> : addTapOverBlock<true, false>)
                              : (mix.skewed() ? addTapOverBlock<false, true> : addTapOverBlock<false, false>);
    add (tap, read, mix, line, lineLength, firstWrite, numSamples, sums);
}
} // namespace

void KestrovaleAudioProcessor::processEarlyReflections (const BlockValues& block)
{
    const int numSamples = block.numSamples;
    earlyBuffer.clear (0, numSamples);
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
    const float dampingCoefficient = onePoleCoefficient (dampingHz, rate);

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

    const TapMix mix { directShare, crossFeed, skewLeft, skewRight };

    auto tapDelay = [&] (const TapConstants& tap, float predelayMs, float scale)
    {
        return juce::jlimit (1.0f, longestDelay, (predelayMs + scale * tap.timeMs * tap.jitter) * rate * 0.001f);
    };

    // While neither smoother glides, every sample of the block has the same tap delays: they
    // are worked out once, the block is written into the line, and each tap is read over
    // the whole block. This needs every tap to be older than the block is long, so that no
    // read meets a slot this block has just overwritten.
    const bool settled = ! earlyPredelaySmoother.isSmoothing() && ! earlyScaleSmoother.isSmoothing();
    std::array<TapRead, numEarlyTaps> reads {};
    int oldestTap = 0;

    if (settled)
    {
        const float predelayMs = earlyPredelaySmoother.getTargetValue();
        const float scale = earlyScaleSmoother.getTargetValue();

        for (size_t t = 0; t < reads.size(); ++t)
        {
            const float delay = tapDelay (taps[t], predelayMs, scale);
            reads[t].age = (int) delay;
            reads[t].fraction = delay - (float) reads[t].age;
            oldestTap = std::max (oldestTap, reads[t].age);
        }
    }

    if (settled && oldestTap < lineLength - numSamples)
    {
        const int firstWrite = earlyWritePos;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0, w = firstWrite; i < numSamples; ++i, w = nextSlot (w, lineLength))
                line[ch][w] = direct[ch][i];

        // earlyBuffer, cleared above, collects the sums tap after tap, in tap order.
        for (size_t t = 0; t < reads.size(); ++t)
            addTapOverBlock (taps[t], reads[t], mix, line, lineLength, firstWrite, numSamples, out);

        float damped[2] { earlyDampState[0], earlyDampState[1] };

        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                damped[ch] += (out[ch][i] - damped[ch]) * dampingCoefficient;
                out[ch][i] = damped[ch];
            }

        earlyDampState[0] = damped[0];
        earlyDampState[1] = damped[1];

        earlyWritePos = (firstWrite + numSamples) % lineLength;
    }
    else
    {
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
                const float delay = tapDelay (tap, predelayMs, scale);
                const int k = (int) delay;
                const float fraction = delay - (float) k;
                const int slotA = slotBefore (w, k, lineLength);
                const int slotB = slotBefore (slotA, 1, lineLength);

                const float fromLeft = line[0][slotA] + fraction * (line[0][slotB] - line[0][slotA]);
                const float fromRight = line[1][slotA] + fraction * (line[1][slotB] - line[1][slotA]);
                const float a = tap.crossed != 0 ? fromRight : fromLeft;
                const float b = tap.crossed != 0 ? fromLeft : fromRight;

                leftSum += mix.left (tap, a, b);
                rightSum += mix.right (tap, a, b);
            }

            earlyDampState[0] += (leftSum - earlyDampState[0]) * dampingCoefficient;
            earlyDampState[1] += (rightSum - earlyDampState[1]) * dampingCoefficient;
            out[0][i] = earlyDampState[0];
            out[1][i] = earlyDampState[1];

            earlyWritePos = nextSlot (earlyWritePos, lineLength);
        }
    }

    for (auto& state : earlyDampState)
        releaseStuckState (state, dampingCoefficient);

    earlyBuffer.applyGainRamp (0, numSamples, lastEarlyGain, earlyGain);
    lastEarlyGain = earlyGain;
}
