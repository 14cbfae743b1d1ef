// Early reflections: where an impulse comes back, with which sign, gain and channel
// crossing; the delay clamps at both ends of the line; the level ramp; an empty block.
#include <gtest/gtest.h>

#include <cmath>

#include "processor/EarlyReflectionTaps.h"
#include "support/StageRig.h"

namespace
{
using namespace stagerig;

// Per pattern (STUDIO, ROOM, HALL, CHAMBER): the jitter step of tap t is cycle[t % 7] - 3
// (times 0.018), and the taps that come back inverted.
constexpr int jitterCycles[4][7] {
    { 0, 3, 6, 2, 5, 1, 4 },
    { 0, 4, 1, 5, 2, 6, 3 },
    { 0, 5, 3, 1, 6, 4, 2 },
    { 0, 6, 5, 4, 3, 2, 1 },
};

// Tap t is inverted where (pattern + t) % 5 == 0. ROOM has only four such taps below 24, so its
// row is padded with -1, which never matches a tap index.
constexpr int invertedTaps[4][5] {
    { 0, 5, 10, 15, 20 },
    { 4, 9, 14, 19, -1 },
    { 3, 8, 13, 18, 23 },
    { 2, 7, 12, 17, 22 },
};

bool isInverted (int pattern, int tap)
{
    // Linear search through the pattern's row of five entries.
    return std::find (std::begin (invertedTaps[pattern]), std::end (invertedTaps[pattern]), tap)
           != std::end (invertedTaps[pattern]);
}

// Even patterns swap the channels of the odd taps, odd patterns those of the even taps.
bool isCrossed (int pattern, int tap)
{
    // This is the same as (pattern + tap) being odd, which is the channel choice c = (P + t) % 2
    // used in the formula reference below.
    return (tap % 2 == 1) == (pattern % 2 == 0);
}

// Everything the reflections of one settled block depend on.
struct Pattern
{
    double rate;
    // Half a second of samples, e.g. 24000 at 48 kHz or 22050 at 44.1 kHz.
    int lineLength;
    int pattern;
    // Settled values of the pre-delay and time-scale smoothers, in ms and as a multiplier of the
    // tap times.
    float predelayMs, scale;
    // crossFeed is the share each output takes from the other input. The skews multiply the left
    // and right outputs.
    double crossFeed, skewLeft, skewRight;
    // The coefficient a in y += (x - y) * a, computed in double here, which is one reason the
    // comparisons allow about 2e-6.
    double damping; // one-pole coefficient
};

// Pattern from the processor's current parameters and the rig's position offsets,
// worked out independently of the stage.
Pattern patternFor (Rig& rig)
{
    const auto read = [&rig] (const char* id) { return rig.processor.readParameter (id); };
    const auto& o = rig.values.blockOffsets;
    const int pattern = juce::roundToInt (read ("erPattern"));
    const int space = juce::roundToInt (read ("spaceType"));
    const float roomSize = read ("roomSize");
    // Width is the parameter plus the position's offset, held to [0, 2].
    const double width = juce::jlimit (0.0, 2.0, (double) read ("earlyWidth") + o.earlyWidthOffset);
    const double skew = juce::jlimit (-1.0, 1.0, (double) o.earlySkewOffset + read ("earlySkew"));
    // The damping corner is capped at 17000 Hz and lowered by room size and character. For
    // example, a 20000 Hz limit with both at 0.5 gives 17000 - 900 - 700 = 15400 Hz.
    const double dampingHz = juce::jlimit (1800.0, 18000.0,
                                           std::min (1.25 * o.lpfLimitHz, 17000.0) - 1800.0 * roomSize
                                               - 1400.0 * read ("character"));
    Pattern p;
    p.rate = rig.rate;
    p.lineLength = (int) (rig.rate * 0.5);
    p.pattern = pattern;
    // Pre-delay never goes below 0 ms, so a -20 ms earlyPredelay with a smaller positive offset
    // lands at exactly 0.
    p.predelayMs = std::max (o.earlyPredelayMs + read ("earlyPredelay") + read ("globalPredelay"), 0.0f);
    // Example: roomSize 0.5 and an effective size of 1 give 4.2 for pattern 0 and space 0. Pattern
    // 3 in space 2 multiplies that by 1.295.
    p.scale = (2.8f * roomSize + 2.8f) * (read ("earlySize") * o.earlySizeScale)
              * (1.0f + 0.075f * (float) pattern + 0.035f * (float) space);
    // Within width's [0, 2] this runs from 0.16 to 0.64, so the 0.72 ceiling is not reached.
    p.crossFeed = juce::jlimit (0.0, 0.72, 0.24 * width + 0.16);
    // A skew of ±1 puts the channel gains between 0.72 and 1.28.
    p.skewLeft = 1.0 - 0.28 * skew;
    p.skewRight = 1.0 + 0.28 * skew;
    p.damping = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * dampingHz / rig.rate);
    return p;
}

// Delay of tap t in samples, limited to the line.
float tapDelay (const Pattern& p, int t)
{
    // cycle - 3 lies in -3..3, so the jitter lies between 0.946 and 1.054.
    const float jitter = 1.0f + 0.018f * (float) (jitterCycles[p.pattern][t % 7] - 3);
    const float delay = (p.predelayMs + p.scale * earlyTapTimesMs[(size_t) t] * jitter) * (float) p.rate * 0.001f;
    // At least one sample keeps a tap from reading the sample written in the same step. With at
    // most L - 2, both interpolation slots, k and k + 1 back, stay clear of the write slot.
    return juce::jlimit (1.0f, (float) (p.lineLength - 2), delay);
}

// The 24 reflections of a unit-gain stereo impulse (inLeft, inRight) at sample 0, before
// the damping: each tap lands on the two samples around its fractional delay.
Stereo undampedReflections (const Pattern& p, double inLeft, double inRight, int length)
{
    // Sums are kept in double so the reference adds no float rounding of its own.
    std::vector<double> sums[2] { std::vector<double> ((size_t) length), std::vector<double> ((size_t) length) };

    for (int t = 0; t < numEarlyTaps; ++t)
    {
        const float delay = tapDelay (p, t);
        const int k = (int) delay;
        // Linear interpolation splits the tap over two samples. A delay of 120.25 puts 0.75 on
        // sample 120 and 0.25 on sample 121.
        const double f = delay - (float) k;
        // Gain falls from 0.105 at tap 0 to about 0.031 at tap 23. Inverted taps take -0.72 of it,
        // e.g. the -0.0756 of STUDIO's tap 0.
        const double gain = 0.105 / (1.0 + 0.105 * t) * (isInverted (p.pattern, t) ? -0.72 : 1.0);
        // A crossed tap swaps which input leads the left output.
        const double a = isCrossed (p.pattern, t) ? inRight : inLeft;
        const double b = isCrossed (p.pattern, t) ? inLeft : inRight;
        const double tapOut[2] { ((1.0 - p.crossFeed) * a + p.crossFeed * b) * gain * p.skewLeft,
                                 ((1.0 - p.crossFeed) * b + p.crossFeed * a) * gain * p.skewRight };

        for (int ch = 0; ch < 2; ++ch)
        {
            // Tap contributions past the end of the window are dropped.
            if (k < length)
                sums[ch][(size_t) k] += (1.0 - f) * tapOut[ch];
            if (k + 1 < length)
                sums[ch][(size_t) k + 1] += f * tapOut[ch];
        }
    }

    Stereo out (length);

    for (int ch = 0; ch < 2; ++ch)
        std::copy (sums[ch].begin(), sums[ch].end(), out.channel (ch).begin());

    return out;
}

// One-pole lowpass per channel from a zero state, the same recurrence the stage applies to its tap
// sums.
Stereo damped (const Pattern& p, const Stereo& undamped)
{
    Stereo out (undamped.size());

    for (int ch = 0; ch < 2; ++ch)
    {
        double state = 0.0;

        for (int i = 0; i < undamped.size(); ++i)
            out.channel (ch)[(size_t) i] = (float) (state += (undamped.channel (ch)[(size_t) i] - state) * p.damping);
    }

    return out;
}

// The stage's output with the damping taken out again.
Stereo undamped (const Pattern& p, const Stereo& output)
{
    Stereo out (output.size());

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& y = output.channel (ch);

        for (int i = 0; i < output.size(); ++i)
        {
            const double previous = i > 0 ? y[(size_t) i - 1] : 0.0;
            // This inverts y[i] = y[i-1] + (x[i] - y[i-1]) * a to give x[i] = y[i-1] + (y[i] -
            // y[i-1]) / a. Dividing by a magnifies rounding, hence the 1e-6 thresholds on the
            // recovered signal.
            out.channel (ch)[(size_t) i] = (float) (previous + (y[(size_t) i] - previous) / p.damping);
        }
    }

    return out;
}

float peak (const std::vector<float>& v)
{
    float result = 0.0f;

    for (auto x : v)
        result = std::max (result, std::abs (x));

    return result;
}

int firstNonZero (const std::vector<float>& v, float threshold = 0.0f)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (std::abs (v[i]) > threshold)
            return (int) i;

    // Returns -1 when no sample exceeds the threshold.
    return -1;
}

void expectMatches (const Stereo& actual, const Stereo& expected, float tolerance)
{
    // A failed ASSERT here returns only from this helper, so the calling test still runs its later
    // checks.
    ASSERT_EQ (actual.size(), expected.size());

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < actual.size(); ++i)
            ASSERT_NEAR (actual.channel (ch)[(size_t) i], expected.channel (ch)[(size_t) i], tolerance)
                << "channel " << ch << ", sample " << i;
}
} // namespace

TEST (EarlyReflections, ImpulseReturnsAtTheTapDelaysWithTheirSignsAndGains)
{
    struct Case
    {
        const char* name;
        double rate;
        int pattern, space;
        float x, y;
        float earlyWidth, earlySkew, roomSize, earlySize, character;
        float firstTapGain; // gain times sign of tap 0
        bool firstTapCrossed;
    };

    // STUDIO's tap 0 is inverted and straight: 0.105 * -0.72 = -0.0756. ROOM and CHAMBER are odd
    // patterns, so their even tap 0 is crossed and not inverted.
    const Case cases[] {
        { "STUDIO pattern, centred", 48000.0, 0, 0, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.5f, -0.0756f, false },
        { "ROOM pattern, off-centre", 44100.0, 1, 4, 0.4f, 0.3f, 1.5f, -0.25f, 0.8f, 0.7f, 0.2f, 0.105f, true },
        { "CHAMBER pattern, wide", 96000.0, 3, 2, -0.7f, 0.1f, 2.0f, 1.0f, 0.3f, 1.6f, 0.9f, 0.105f, true },
    };

    // A -20 ms early pre-delay pulls the summed pre-delay toward its 0 ms floor.
    constexpr float earlyPredelay = -20.0f, globalPredelay = 0.0f;
    // Unequal inputs make crossing and cross-feed show up in the outputs.
    constexpr float inLeft = 1.0f, inRight = 0.3f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig (c.rate, 512, { { "x", c.x }, { "y", c.y }, { "erPattern", (float) c.pattern },
                                { "spaceType", (float) c.space }, { "earlyWidth", c.earlyWidth },
                                { "earlySkew", c.earlySkew }, { "roomSize", c.roomSize },
                                { "earlySize", c.earlySize }, { "character", c.character },
                                { "earlyPredelay", earlyPredelay }, { "globalPredelay", globalPredelay },
                                { "earlyLevel", 0.0f } });
        rig.blockSize = 300; // blocks shorter than prepared, not a power of two
        // The checks below need both smoothers at rest, so the reference can use a constant
        // pre-delay and scale for every sample.
        rig.settle (Stage::early);

        const auto p = patternFor (rig);
        ASSERT_EQ (p.pattern, c.pattern);
        EXPECT_FALSE (Probe::earlyPredelaySmoother (rig.processor).isSmoothing());
        EXPECT_FALSE (Probe::earlyScaleSmoother (rig.processor).isSmoothing());
        EXPECT_EQ (Probe::earlyPredelaySmoother (rig.processor).getCurrentValue(), p.predelayMs);
        EXPECT_EQ (Probe::earlyScaleSmoother (rig.processor).getCurrentValue(), p.scale);
        // A 0 dB level gives unit gain, so no gain ramp scales the impulse response.
        EXPECT_FLOAT_EQ (Probe::lastEarlyGain (rig.processor), 1.0f);

        // The window runs 200 samples past the last tap's delay, leaving room for the damping
        // tail.
        const int length = (int) std::ceil (tapDelay (p, numEarlyTaps - 1)) + 200;
        const auto output = rig.run (Stage::early, impulse (length, inLeft, inRight));
        const auto expected = damped (p, undampedReflections (p, inLeft, inRight, length));

        // Both expected channels must carry real signal, so the match below cannot pass on
        // silence.
        ASSERT_GT (peak (expected.left), 0.01f);
        ASSERT_GT (peak (expected.right), 0.01f);
        expectMatches (output, expected, 2.0e-6f);

        // The first tap on its own: nothing arrives before it, and its two samples carry
        // the tap's full gain and sign, read straight or crossed.
        const auto reflections = undamped (p, output);
        // The first tap's integer delay. The check below requires no other tap to arrive before
        // it.
        const int k = (int) tapDelay (p, 0);
        const double a = c.firstTapCrossed ? inRight : inLeft;
        const double b = c.firstTapCrossed ? inLeft : inRight;

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& r = reflections.channel (ch);
            EXPECT_EQ (firstNonZero (r, 1.0e-6f), k) << "channel " << ch;

            const double share = ch == 0 ? (1.0 - p.crossFeed) * a + p.crossFeed * b
                                         : (1.0 - p.crossFeed) * b + p.crossFeed * a;
            const double skew = ch == 0 ? p.skewLeft : p.skewRight;
            // The two interpolation weights sum to one, so the pair of samples together carries
            // the whole tap.
            EXPECT_NEAR (r[(size_t) k] + r[(size_t) k + 1], share * c.firstTapGain * skew, 2.0e-6) << "channel " << ch;
        }
    }
}

TEST (EarlyReflections, TapDelaysAreHeldBetweenOneSampleAndTheLineLengthLessTwo)
{
    // Offsets pushed outside what the position can give: a zero time scale and no
    // pre-delay put every tap at 0 samples; a pre-delay of two seconds beyond the line.
    struct Case { const char* name; float sizeScale, predelayMs; bool atLineEnd; };
    const Case cases[] {
        { "below one sample", 0.0f, 0.0f, false },
        { "beyond the line", 1.0f, 2000.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig (44100.0, 512, { { "earlyPredelay", 0.0f }, { "globalPredelay", 0.0f }, { "earlyLevel", 0.0f },
                                 { "earlyWidth", 0.5f }, { "erPattern", 2.0f } });
        // Offsets are overwritten after construction to push the delays past what a position would
        // produce. A size scale of 0 makes every tap time equal the pre-delay.
        rig.values.blockOffsets.earlySizeScale = c.sizeScale;
        rig.values.blockOffsets.earlyPredelayMs = c.predelayMs;
        rig.settle (Stage::early);

        const auto p = patternFor (rig);
        const int lineLength = Probe::earlyLine (rig.processor).getNumSamples();
        // At 44.1 kHz the line is 22050 samples. 2000 ms is 88200 samples, which clamps to 22048,
        // and 0 ms clamps to 1.
        const int expectedDelay = c.atLineEnd ? lineLength - 2 : 1;

        for (int t = 0; t < numEarlyTaps; ++t)
            ASSERT_EQ (tapDelay (p, t), (float) expectedDelay);

        // The window runs past the line's length, so it would show anything that came back later.
        const int length = lineLength + 8;
        const auto output = rig.run (Stage::early, impulse (length, 1.0f, -0.5f));
        expectMatches (output, damped (p, undampedReflections (p, 1.0f, -0.5f, length)), 2.0e-6f);

        // Every tap comes back in the one sample at the clamp: never in the step the
        // impulse is written, never later than L - 2.
        const auto reflections = undamped (p, output);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& r = reflections.channel (ch);
            // With a minimum delay of one sample, the output in the impulse's own step is zero.
            EXPECT_EQ (output.channel (ch)[0], 0.0f);
            EXPECT_EQ (firstNonZero (r, 1.0e-6f), expectedDelay);
            // At either clamp the fraction is 0, so all 24 taps add whole into that one sample and
            // the next recovered sample stays at zero.
            EXPECT_GT (std::abs (r[(size_t) expectedDelay]), 0.05f);
            EXPECT_NEAR (r[(size_t) expectedDelay + 1], 0.0f, 1.0e-6f);
        }
    }
}

TEST (EarlyReflections, LevelChangesRampAcrossOneBlock)
{
    // Two identical rigs on the same input; one gets a new early level (from the
    // parameter or from the block's dB offset) before the block under test.
    struct Case { const char* name; float earlyLevel, earlyDb; };
    const Case cases[] {
        { "earlyLevel turned down", -6.0f, 0.0f },
        { "earlyDb raised", 0.0f, 4.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        constexpr int blockSize = 256;
        const std::initializer_list<Setting> settings { { "earlyLevel", 0.0f }, { "earlyPredelay", -20.0f },
                                                        { "globalPredelay", 0.0f } };
        Rig reference (48000.0, blockSize, settings), changed (48000.0, blockSize, settings);
        // Both rigs get the same warm-up, so their lines, damping and smoothers are identical
        // before the change.
        const auto input = noise (8192 + 2 * blockSize, 7);

        for (auto* rig : { &reference, &changed })
            rig->run (Stage::early, input);

        setPlainValue (changed.processor, "earlyLevel", c.earlyLevel);
        changed.values.earlyDb = c.earlyDb;
        // For example, -6 dB gives about 0.501, and +4.5 dB on a 0 dB level gives about 1.679.
        const float newGain = juce::Decibels::decibelsToGain (changed.processor.readParameter ("earlyLevel") + c.earlyDb);

        const auto more = noise (2 * blockSize, 8);
        const auto a = reference.run (Stage::early, more);
        const auto b = changed.run (Stage::early, more);
        EXPECT_EQ (Probe::lastEarlyGain (changed.processor), newGain);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < 2 * blockSize; ++i)
            {
                // Over the first block the gain steps from 1 by (g - 1) / 256 per sample; at -6
                // dB, sample 128 gets about 0.751. After that it holds g.
                const float gain = i < blockSize ? 1.0f + (float) i * (newGain - 1.0f) / (float) blockSize : newGain;
                const float expected = a.channel (ch)[(size_t) i] * gain;
                // The tolerance grows with the sample's size, since the gain product adds float
                // rounding.
                ASSERT_NEAR (b.channel (ch)[(size_t) i], expected, 1.0e-6f + 5.0e-5f * std::abs (expected))
                    << "channel " << ch << ", sample " << i;
            }
        }
    }
}

TEST (EarlyReflections, EmptyBlockTakesNewTargetsAndGainButMovesNothing)
{
    Rig rig (48000.0, 512, { { "earlyLevel", 0.0f } });
    rig.run (Stage::early, noise (2048, 3));

    const int writePos = Probe::earlyWritePos (rig.processor);
    const float damp[2] { Probe::earlyDampState (rig.processor)[0], Probe::earlyDampState (rig.processor)[1] };
    const float predelayNow = Probe::earlyPredelaySmoother (rig.processor).getCurrentValue();

    setPlainValue (rig.processor, "earlyLevel", -3.0f);
    setPlainValue (rig.processor, "earlyPredelay", 25.0f);
    // A zero-length block with no input.
    rig.runBlock (Stage::early, Stereo (0), nullptr, 0, 0);

    // Nothing is written or filtered, so the write position and both damping states are as they
    // were.
    EXPECT_EQ (Probe::earlyWritePos (rig.processor), writePos);
    EXPECT_EQ (Probe::earlyDampState (rig.processor)[0], damp[0]);
    EXPECT_EQ (Probe::earlyDampState (rig.processor)[1], damp[1]);
    // With no samples to ramp across, the stored gain jumps straight to the new level.
    EXPECT_EQ (Probe::lastEarlyGain (rig.processor),
               juce::Decibels::decibelsToGain (rig.processor.readParameter ("earlyLevel")));

    const auto& o = rig.values.blockOffsets;
    // The pre-delay smoother takes the new target at once, but its current value moves only as
    // samples are processed.
    EXPECT_FLOAT_EQ (Probe::earlyPredelaySmoother (rig.processor).getTargetValue(),
                     o.earlyPredelayMs + rig.processor.readParameter ("earlyPredelay")
                         + rig.processor.readParameter ("globalPredelay"));
    EXPECT_EQ (Probe::earlyPredelaySmoother (rig.processor).getCurrentValue(), predelayNow);
}

namespace
{
// One block of the stage written out again term by term, in single precision and in the
// order of its formulas, from the processor's state before the block. Bit-for-bit
// agreement catches what a tolerance lets through: a regrouped product, a double
// constant, a cast in the wrong place.
Stereo earlyBlockByTheFormulas (Rig& rig, const Stereo& direct)
{
    auto& p = rig.processor;
    const auto read = [&p] (const char* id) { return p.readParameter (id); };
    const auto& o = rig.values.blockOffsets;
    const float sr = (float) rig.rate;
    const int n = direct.size();

    // The line and both smoothers are copies, so running the formulas leaves the processor's state
    // untouched for the real block.
    juce::AudioBuffer<float> line (Probe::earlyLine (p));
    const int lineLength = line.getNumSamples();
    int w = Probe::earlyWritePos (p);
    float damp[2] { Probe::earlyDampState (p)[0], Probe::earlyDampState (p)[1] };
    auto preSmoother = Probe::earlyPredelaySmoother (p);
    auto scaleSmoother = Probe::earlyScaleSmoother (p);
    const float lastGain = Probe::lastEarlyGain (p);

    const float earlySize = read ("earlySize"), earlyWidth = read ("earlyWidth"), earlySkew = read ("earlySkew");
    const float earlyPredelay = read ("earlyPredelay"), globalPredelay = read ("globalPredelay");
    const int P = juce::roundToInt (read ("erPattern"));
    const int S = juce::roundToInt (read ("spaceType"));
    const float roomSize = read ("roomSize"), character = read ("character"), earlyLevel = read ("earlyLevel");

    const float Z = earlySize * o.earlySizeScale;
    const float W = juce::jlimit (0.0f, 2.0f, earlyWidth + o.earlyWidthOffset);
    const float K = juce::jlimit (-1.0f, 1.0f, o.earlySkewOffset + earlySkew);
    // Targets are set on the copies just as the block sets them, before any sample is stepped.
    preSmoother.setTargetValue (std::max (o.earlyPredelayMs + earlyPredelay + globalPredelay, 0.0f));
    const float Q = 1.0f + 0.075f * (float) P + 0.035f * (float) S;
    scaleSmoother.setTargetValue ((2.8f * roomSize + 2.8f) * Z * Q);
    const float Fd = juce::jlimit (1800.0f, 18000.0f,
                                   std::min (1.25f * o.lpfLimitHz, 17000.0f) - 1800.0f * roomSize - 1400.0f * character);
    // 6.2831855f is 2π in float, so the coefficient is computed in single precision.
    const float a = 1.0f - std::exp (-6.2831855f * Fd / sr);
    const float D = juce::jlimit (0.0f, 0.72f, 0.24f * W + 0.16f);
    const float levelDb = earlyLevel + rig.values.earlyDb;
    // Levels at or below -100 dB give zero gain.
    const float Ge = levelDb > -100.0f ? std::pow (10.0f, levelDb * 0.05f) : 0.0f;

    Stereo out (n);

    for (int i = 0; i < n; ++i)
    {
        const float pre = preSmoother.getNextValue();
        const float scale = scaleSmoother.getNextValue();
        // The input is written before the taps read. Since the minimum delay is one sample, the
        // new sample is not read in this step.
        line.setSample (0, w, direct.left[(size_t) i]);
        line.setSample (1, w, direct.right[(size_t) i]);
        float leftSum = 0.0f, rightSum = 0.0f;

        for (int t = 0; t < numEarlyTaps; ++t)
        {
            // ((P + 3) * t) % 7 reproduces each row of the jitter table above, e.g. 3t % 7 for
            // pattern 0.
            const float J = 1.0f + 0.018f * (float) ((((P + 3) * t) % 7) - 3);
            const float g = 0.105f / (1.0f + 0.105f * (float) t);
            const float sigma = (P + t) % 5 == 0 ? -0.72f : 1.0f;
            const int c = (P + t) % 2;

            const float d = juce::jlimit (1.0f, (float) (lineLength - 2),
                                          (pre + scale * earlyTapTimesMs[(size_t) t] * J) * sr * 0.001f);
            const int k = (int) d;
            const float f = d - (float) k;
            // slotA holds the sample written k steps ago and slotB the one before it. Adding
            // lineLength keeps the operand non-negative because k is at most L - 2.
            const int slotA = (lineLength - k + w) % lineLength;
            const int slotB = (lineLength - k - 1 + w) % lineLength;
            float value[2];

            for (int x = 0; x < 2; ++x)
                value[x] = line.getSample (x, slotA) + f * (line.getSample (x, slotB) - line.getSample (x, slotA));

            // c picks which channel leads the left output, so odd (P + t) crosses the tap.
            const float A = value[c], B = value[1 - c];
            leftSum += ((1.0f - D) * A + D * B) * g * sigma * (1.0f - 0.28f * K);
            rightSum += ((1.0f - D) * B + D * A) * g * sigma * (1.0f + 0.28f * K);
        }

        damp[0] += (leftSum - damp[0]) * a;
        damp[1] += (rightSum - damp[1]) * a;
        out.left[(size_t) i] = damp[0];
        out.right[(size_t) i] = damp[1];
        // The write position advances after each sample and wraps at the line's end.
        w = (w + 1) % lineLength;
    }

    // The level ramp as AudioBuffer::applyGainRamp runs it: the start gain on sample 0,
    // stepped by (end - start) / N.
    for (int ch = 0; ch < 2; ++ch)
    {
        float gain = lastGain;
        // The last sample gets Ge - step, not Ge. For example, a lastGain of 1, Ge of 0.5 and n of
        // 256 give about 0.502 on sample 255.
        const float step = (Ge - lastGain) / (float) n;

        for (auto& v : out.channel (ch))
        {
            v *= gain;
            gain += step;
        }
    }

    return out;
}
} // namespace

TEST (EarlyReflections, BlocksMatchTheFormulasBitForBit)
{
    // After a settled run on noise, new settings start the pre-delay, scale and level ramps
    // in the blocks under test.
    struct Case
    {
        const char* name;
        double rate;
        int blockSize;
        std::initializer_list<Setting> start, change;
        float earlyDb;
    };

    const Case cases[] {
        { "STUDIO pattern, plate, 44.1 kHz", 44100.0, 256,
          { { "erPattern", 0.0f }, { "spaceType", 4.0f }, { "x", -0.6f }, { "y", 0.7f }, { "earlyWidth", 1.7f },
            { "earlySkew", 0.4f }, { "earlySize", 1.3f }, { "roomSize", 0.4f }, { "character", 0.8f } },
          { { "roomSize", 0.9f }, { "earlyPredelay", 15.0f }, { "earlyLevel", -5.0f } }, 1.7f },
        { "CHAMBER pattern, room, 96 kHz", 96000.0, 333,
          { { "erPattern", 3.0f }, { "spaceType", 1.0f }, { "x", 0.9f }, { "y", 0.2f }, { "earlyWidth", 0.3f },
            { "earlySkew", -0.8f }, { "earlySize", 0.7f }, { "character", 0.1f } },
          { { "earlySize", 1.9f }, { "globalPredelay", 60.0f }, { "earlyWidth", 2.0f } }, -2.3f },
        { "HALL pattern, chamber, 22.05 kHz", 22050.0, 512,
          { { "erPattern", 2.0f }, { "spaceType", 2.0f }, { "x", 0.25f }, { "y", 0.45f }, { "z", 0.6f },
            { "earlySize", 2.0f }, { "roomSize", 1.0f } },
          { { "earlyPredelay", -20.0f }, { "earlySkew", 1.0f }, { "character", 0.55f } }, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig (c.rate, c.blockSize, c.start);
        // 0.6 s of noise settles the smoothers and fills the line at the starting settings.
        rig.run (Stage::early, noise ((int) (c.rate * 0.6), 31));

        for (const auto& s : c.change)
            setPlainValue (rig.processor, s.id, s.value);

        rig.values.earlyDb = c.earlyDb;
        const auto input = noise (4 * c.blockSize, 32);

        for (int start = 0; start < input.size(); start += c.blockSize)
        {
            Stereo block (c.blockSize);

            for (int ch = 0; ch < 2; ++ch)
                std::copy_n (input.channel (ch).begin() + start, c.blockSize, block.channel (ch).begin());

            // The expected block must be computed before the run, because it reads the processor's
            // state from before the block.
            const auto expected = earlyBlockByTheFormulas (rig, block);
            const auto actual = rig.run (Stage::early, block);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    ASSERT_EQ (actual.channel (ch)[(size_t) i], expected.channel (ch)[(size_t) i])
                        << "block at " << start << ", channel " << ch << ", sample " << i;

            if (start == 0) // the blocks under test run through the smoothers' ramps
            {
                // At least one smoother is still moving after the first block, which confirms the
                // blocks checked above ran through a ramp.
                EXPECT_TRUE (Probe::earlyPredelaySmoother (rig.processor).isSmoothing()
                             || Probe::earlyScaleSmoother (rig.processor).isSmoothing());
            }
        }
    }
}
