// Tail: the pre-delay with and without the link, the share of the reflections in its
// input, the reverb's room size, damping and width, the level ramp, an empty block, and
// the low-pass kept below half the sample rate at every common rate; and, through the whole
// chain, a tail that dies away at the rate of a room made smaller while it sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "support/StageRig.h"

namespace
{
using namespace stagerig;

int firstNonZero (const Stereo& s)
{
    for (int i = 0; i < s.size(); ++i)
        if (s.left[(size_t) i] != 0.0f || s.right[(size_t) i] != 0.0f)
            return i;

    return -1;
}

float peak (const Stereo& s)
{
    float result = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
        for (auto x : s.channel (ch))
            result = std::max (result, std::abs (x));

    return result;
}

// Samples a fully wet reverb of its own takes to answer an impulse at this rate: the tail
// without any pre-delay answers no earlier and no later.
int reverbOnset (double rate)
{
    juce::Reverb reverb;
    juce::Reverb::Parameters parameters;
    parameters.wetLevel = 1.0f;
    parameters.dryLevel = 0.0f;
    reverb.setParameters (parameters);
    reverb.setSampleRate (rate); // starts the gains at the values just set

    auto s = impulse ((int) rate / 10, 1.0f, 1.0f);
    reverb.processStereo (s.left.data(), s.right.data(), s.size());
    return firstNonZero (s);
}
} // namespace

TEST (Tail, PredelayFollowsTheLinkSwitch)
{
    struct Case { const char* name; bool linked; float earlyPredelay, globalPredelay, y, extraEarlyMs, expectedMs; };
    const Case cases[] {
        { "unlinked without global pre-delay starts at once", false, 80.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { "unlinked takes the global pre-delay alone", false, 80.0f, 30.0f, 0.0f, 0.0f, 30.0f },
        { "linked adds the position and early pre-delays", true, 10.0f, 20.0f, 0.0f, 0.0f, 64.0f },
        { "linked never goes below zero", true, -20.0f, 0.0f, 1.0f, 0.0f, 0.0f },
        { "held at 0.49 s", true, 0.0f, 20.0f, 0.0f, 600.0f, 490.0f },
    };

    constexpr double rate = 48000.0;
    const int onset = reverbOnset (rate);
    ASSERT_GT (onset, 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig (rate, 512, { { "preDelayLink", c.linked ? 1.0f : 0.0f }, { "earlyPredelay", c.earlyPredelay },
                              { "globalPredelay", c.globalPredelay }, { "y", c.y } });
        rig.values.blockOffsets.earlyPredelayMs += c.extraEarlyMs;
        rig.settle (Stage::tail);

        const float expectedSamples = std::min ((float) rate * c.expectedMs * 0.001f, 0.49f * (float) rate);
        const auto& smoother = Probe::tailPredelaySmoother (rig.processor);
        EXPECT_FALSE (smoother.isSmoothing());
        EXPECT_NEAR (smoother.getCurrentValue(), expectedSamples, 1.0e-3f);

        const int delay = (int) smoother.getCurrentValue();
        const auto out = rig.run (Stage::tail, impulse (onset + delay + 64, 1.0f, 1.0f));
        EXPECT_EQ (firstNonZero (out), onset + delay);
    }
}

TEST (Tail, InputTakesAShareOfTheReflectionsThatGrowsWithDiffusion)
{
    // The same impulse once as direct signal and once as reflections: the tail answers
    // the reflections at 0.12 + 0.14 * (diffusion + its offset, limited to 1).
    struct Case { float diffusion, y, share; };
    const Case cases[] {
        { 0.5f, 0.0f, 0.19f },
        { 0.5f, 1.0f, 0.197f },  // offset 0.05 at the far position
        { 1.0f, 0.8f, 0.26f },   // 1 + offset, limited to 1
        { 0.0f, 0.0f, 0.12f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "diffusion " << c.diffusion << ", y " << c.y);
        const std::initializer_list<Setting> settings { { "diffusion", c.diffusion }, { "y", c.y } };
        Rig fromDirect (48000.0, 512, settings), fromEarly (48000.0, 512, settings);
        fromDirect.settle (Stage::tail);
        fromEarly.settle (Stage::tail);

        constexpr int length = 8192;
        const auto hit = impulse (length, 1.0f, 0.0f);
        const auto a = fromDirect.run (Stage::tail, hit);
        const auto b = fromEarly.run (Stage::tail, Stereo (length), &hit);

        const float tolerance = 1.0e-5f * peak (a);
        ASSERT_GT (peak (a), 1.0e-3f);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_NEAR (b.channel (ch)[(size_t) i], c.share * a.channel (ch)[(size_t) i], tolerance)
                    << "channel " << ch << ", sample " << i;
    }
}

TEST (Tail, RoomSizeDampingAndWidthReachTheReverb)
{
    // Targets worked out by hand, at y = 0 (decay scale 0.97, no offsets). The reverb
    // takes one stepped value per block on the way: 512 of the 5760 samples of the ramp.
    struct Case
    {
        const char* name;
        float roomSize, globalDecay, decay, spaceType, density, character, diffusion, tailWidth, tailMod;
        float room, damping, width;
    };

    const Case cases[] {
        { "every term lowest", 0.0f, 0.15f, 0.15f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.08f, 0.715f, 0.0f },
        { "every term highest", 1.0f, 8.0f, 8.0f, 3.0f, 1.0f, 1.0f, 1.0f, 2.0f, 1.0f, 0.92f, 0.24f, 1.0f },
        { "plate, bright and diffuse", 0.5f, 2.0f, 2.0f, 4.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 0.4838471f, 0.18f, 0.5f },
        { "chamber, middle", 0.5f, 2.0f, 2.0f, 2.0f, 0.5f, 0.5f, 1.0f, 1.2f, 0.0f, 0.4638471f, 0.44f, 0.6f },
        { "room, dense, modulated", 0.3f, 3.0f, 1.0f, 1.0f, 0.9f, 0.2f, 0.4f, 0.5f, 0.5f, 0.3519618f, 0.585f, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig (48000.0, 512, { { "y", 0.0f }, { "roomSize", c.roomSize }, { "globalDecay", c.globalDecay },
                                 { "decay", c.decay }, { "spaceType", c.spaceType }, { "density", c.density },
                                 { "character", c.character }, { "diffusion", c.diffusion },
                                 { "tailWidth", c.tailWidth } });
        rig.values.tailMod = c.tailMod;
        const auto& reverb = Probe::tailReverb (rig.processor).getParameters();

        rig.run (Stage::tail, Stereo (512));
        EXPECT_NEAR (Probe::roomSizeSmoother (rig.processor).getTargetValue(), c.room, 1.0e-6f);
        EXPECT_NEAR (Probe::dampingSmoother (rig.processor).getTargetValue(), c.damping, 1.0e-6f);
        EXPECT_NEAR (reverb.roomSize, 0.5f + (c.room - 0.5f) * 512.0f / 5760.0f, 1.0e-6f);
        EXPECT_NEAR (reverb.damping, 0.5f + (c.damping - 0.5f) * 512.0f / 5760.0f, 1.0e-6f);
        EXPECT_EQ (reverb.wetLevel, 1.0f);
        EXPECT_EQ (reverb.dryLevel, 0.0f);
        EXPECT_NEAR (reverb.width, c.width, 1.0e-6f);
        EXPECT_EQ (reverb.freezeMode, 0.0f);

        rig.settle (Stage::tail);
        EXPECT_FLOAT_EQ (reverb.roomSize, Probe::roomSizeSmoother (rig.processor).getTargetValue());
        EXPECT_FLOAT_EQ (reverb.damping, Probe::dampingSmoother (rig.processor).getTargetValue());
    }
}

TEST (Tail, LevelChangesRampAcrossOneBlock)
{
    struct Case { const char* name; float tailLevel, tailDb; };
    const Case cases[] {
        { "tailLevel raised", 6.0f, 0.0f },
        { "tailDb lowered", 0.0f, -9.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        constexpr int blockSize = 256;
        const std::initializer_list<Setting> settings { { "tailLevel", 0.0f }, { "preDelayLink", 0.0f },
                                                        { "globalPredelay", 0.0f } };
        Rig reference (48000.0, blockSize, settings), changed (48000.0, blockSize, settings);
        const auto input = noise (8192, 11);

        for (auto* rig : { &reference, &changed })
            rig->run (Stage::tail, input);

        setPlainValue (changed.processor, "tailLevel", c.tailLevel);
        changed.values.tailDb = c.tailDb;
        const float newGain = juce::Decibels::decibelsToGain (changed.processor.readParameter ("tailLevel") + c.tailDb);

        const auto more = noise (2 * blockSize, 12);
        const auto a = reference.run (Stage::tail, more);
        const auto b = changed.run (Stage::tail, more);
        EXPECT_EQ (Probe::lastTailGain (changed.processor), newGain);
        ASSERT_GT (peak (a), 1.0e-3f);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < 2 * blockSize; ++i)
            {
                const float gain = i < blockSize ? 1.0f + (float) i * (newGain - 1.0f) / (float) blockSize : newGain;
                const float expected = a.channel (ch)[(size_t) i] * gain;
                ASSERT_NEAR (b.channel (ch)[(size_t) i], expected, 1.0e-7f + 5.0e-5f * std::abs (expected))
                    << "channel " << ch << ", sample " << i;
            }
        }
    }
}

TEST (Tail, EmptyBlockTakesNewTargetsAndGainButMovesNothing)
{
    Rig rig (48000.0, 512, { { "tailLevel", 0.0f } });
    rig.run (Stage::tail, noise (2048, 5));

    const float roomNow = Probe::roomSizeSmoother (rig.processor).getCurrentValue();
    const float reverbRoomNow = Probe::tailReverb (rig.processor).getParameters().roomSize;

    setPlainValue (rig.processor, "tailLevel", -4.0f);
    setPlainValue (rig.processor, "roomSize", 0.1f);
    rig.runBlock (Stage::tail, Stereo (0), nullptr, 0, 0);

    EXPECT_EQ (Probe::tailBuffer (rig.processor).getNumSamples(), 0);
    EXPECT_EQ (Probe::lastTailGain (rig.processor),
               juce::Decibels::decibelsToGain (rig.processor.readParameter ("tailLevel")));
    EXPECT_EQ (Probe::roomSizeSmoother (rig.processor).getCurrentValue(), roomNow);
    EXPECT_LT (Probe::roomSizeSmoother (rig.processor).getTargetValue(), roomNow);
    EXPECT_EQ (Probe::tailReverb (rig.processor).getParameters().roomSize, reverbRoomNow);
}

TEST (Tail, LowPassStaysBelowHalfTheSampleRateAtEveryCommonRate)
{
    // Cutoff min(9200 + 8200 * character, 1.14 * the position's limit), held below
    // 0.49 * the rate. Both stages run on noise without a single JUCE assertion.
    struct Case { double rate; float character, y, cutoff; };
    const Case cases[] {
        { 22050.0, 1.0f, 0.0f, 10804.5f },
        { 32000.0, 1.0f, 0.0f, 15680.0f },
        { 44100.0, 1.0f, 0.0f, 17400.0f },
        { 48000.0, 0.0f, 0.0f, 9200.0f },
        { 48000.0, 1.0f, 1.0f, 9348.0f },
        { 88200.0, 1.0f, 0.0f, 17400.0f },
        { 96000.0, 0.5f, 0.0f, 13300.0f },
        { 192000.0, 1.0f, 0.0f, 17400.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, character " << c.character << ", y " << c.y);
        Rig rig (c.rate, 512, { { "character", c.character }, { "y", c.y } });

        const auto direct = noise ((int) (c.rate * 0.2), 21);
        const auto early = rig.run (Stage::early, direct);
        const auto tail = rig.run (Stage::tail, direct, &early);

        for (auto& filter : Probe::tailLowPass (rig.processor))
            EXPECT_NEAR (filter.getCutoffFrequency(), c.cutoff, 0.01f);

        for (const auto* s : { &early, &tail })
        {
            for (int ch = 0; ch < 2; ++ch)
                for (auto x : s->channel (ch))
                    ASSERT_TRUE (std::isfinite (x));

            EXPECT_GT (peak (*s), 1.0e-3f);
        }
    }
}

namespace
{
// The stage written out again term by term in single precision, driving JUCE objects of
// its own that start where a freshly prepared processor's do. Bit-for-bit agreement
// catches a regrouped sum, a double constant or a step out of order.
struct TailByTheFormulas
{
    explicit TailByTheFormulas (Rig& rig)
        : predelay (Probe::tailPredelaySmoother (rig.processor)),
          room (Probe::roomSizeSmoother (rig.processor)),
          damping (Probe::dampingSmoother (rig.processor)),
          lastGain (Probe::lastTailGain (rig.processor))
    {
        const juce::dsp::ProcessSpec spec { rig.rate, (juce::uint32) rig.blockSize, 1 };

        for (auto& line : lines)
        {
            line.setMaximumDelayInSamples ((int) (rig.rate * 0.5));
            line.prepare (spec);
            line.reset();
        }

        reverb.prepare (spec);
        reverb.reset();

        for (auto& filter : lowPass)
        {
            filter.prepare (spec);
            filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        }
    }

    Stereo block (Rig& rig, const Stereo& direct, const Stereo& early)
    {
        const auto read = [&rig] (const char* id) { return rig.processor.readParameter (id); };
        const auto& o = rig.values.blockOffsets;
        const float sr = (float) rig.rate;
        const int n = direct.size();

        const float diffusion = read ("diffusion"), density = read ("density");
        const bool linked = read ("preDelayLink") > 0.5f;
        const float globalPredelay = read ("globalPredelay"), earlyPredelay = read ("earlyPredelay");
        const float globalDecay = read ("globalDecay"), decay = read ("decay");
        const int S = juce::jlimit (0, 4, juce::roundToInt (read ("spaceType")));
        const float roomSize = read ("roomSize"), character = read ("character");
        const float tailWidth = read ("tailWidth"), tailLevel = read ("tailLevel");

        const float F = juce::jlimit (0.0f, 1.0f, diffusion + o.diffusionOffset);
        const float E = juce::jlimit (0.0f, 1.0f, density + o.densityOffset);
        Stereo x = direct;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                x.channel (ch)[(size_t) i] += early.channel (ch)[(size_t) i] * (0.12f + 0.14f * F);

        const float ms = linked ? std::max (earlyPredelay + o.earlyPredelayMs + globalPredelay, 0.0f) : globalPredelay;
        predelay.setTargetValue (juce::jlimit (0.0f, 0.49f * sr, sr * ms * 0.001f));

        for (int i = 0; i < n; ++i)
        {
            const float d = predelay.getNextValue();

            for (int ch = 0; ch < 2; ++ch)
            {
                lines[(size_t) ch].setDelay (d);
                lines[(size_t) ch].pushSample (0, x.channel (ch)[(size_t) i]);
                x.channel (ch)[(size_t) i] = lines[(size_t) ch].popSample (0);
            }
        }

        constexpr float roomOffsets[5] { -0.11f, -0.04f, 0.02f, 0.09f, 0.04f };
        constexpr float dampingOffsets[5] { 0.12f, 0.06f, 0.02f, -0.04f, -0.10f };
        const float dec = juce::jlimit (0.15f, 8.0f, globalDecay * o.decayScale + (decay - 2.0f) * 0.35f);
        const float G = (dec - 0.15f) / 7.85f;
        room.setTargetValue (juce::jlimit (0.08f, 0.92f, 0.52f * roomSize + 0.12f + 0.28f * G + roomOffsets[S]
                                                             + (E - 0.5f) * 0.07f + 0.004f * rig.values.tailMod));
        damping.setTargetValue (juce::jlimit (0.12f, 0.88f, 0.28f * (1.0f - character) + 0.28f + dampingOffsets[S]
                                                                + (1.0f - F) * 0.035f));

        juce::Reverb::Parameters parameters;
        parameters.roomSize = room.skip (n);
        parameters.damping = damping.skip (n);
        parameters.wetLevel = 1.0f;
        parameters.dryLevel = 0.0f;
        parameters.width = juce::jlimit (0.0f, 1.0f, juce::jlimit (0.0f, 2.0f, tailWidth + o.tailWidthOffset) * 0.5f);
        parameters.freezeMode = 0.0f;
        reverb.setParameters (parameters);

        if (n > 0)
        {
            float* channels[2] { x.left.data(), x.right.data() };
            juce::dsp::AudioBlock<float> audio (channels, 2, (size_t) n);
            reverb.process (juce::dsp::ProcessContextReplacing<float> (audio));
        }

        const float Ft = juce::jlimit (2200.0f, 19000.0f, std::min (9200.0f + 8200.0f * character, 1.14f * o.lpfLimitHz));

        for (int ch = 0; ch < 2; ++ch)
        {
            lowPass[(size_t) ch].setCutoffFrequency (std::min (Ft, (float) (rig.rate * 0.49)));

            for (auto& v : x.channel (ch))
                v = lowPass[(size_t) ch].processSample (0, v);
        }

        // The level ramp as AudioBuffer::applyGainRamp runs it: the start gain on sample 0,
        // stepped by (end - start) / N.
        const float levelDb = tailLevel + rig.values.tailDb;
        const float Gt = levelDb > -100.0f ? std::pow (10.0f, levelDb * 0.05f) : 0.0f;

        for (int ch = 0; ch < 2; ++ch)
        {
            float gain = lastGain;
            const float step = (Gt - lastGain) / (float) n;

            for (auto& v : x.channel (ch))
            {
                v *= gain;
                gain += step;
            }
        }

        lastGain = Gt;
        return x;
    }

    juce::SmoothedValue<float> predelay, room, damping;
    float lastGain;
    std::array<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>, 2> lines;
    juce::dsp::Reverb reverb;
    std::array<juce::dsp::StateVariableTPTFilter<float>, 2> lowPass;
};
} // namespace

TEST (Tail, BlocksMatchTheFormulasBitForBit)
{
    // From preparation on: a few blocks, then new settings that start the pre-delay, room
    // size, damping and level ramps, then a few more.
    struct Case
    {
        const char* name;
        double rate;
        int blockSize;
        std::initializer_list<Setting> start, change;
        float tailDb, tailMod;
    };

    const Case cases[] {
        { "linked, hall, 44.1 kHz", 44100.0, 256,
          { { "x", -0.4f }, { "y", 0.8f }, { "roomSize", 0.3f }, { "decay", 5.0f }, { "character", 0.9f } },
          { { "earlyPredelay", 30.0f }, { "roomSize", 0.95f }, { "tailLevel", -7.0f }, { "diffusion", 0.2f } },
          2.1f, 0.3f },
        { "unlinked, plate, 22.05 kHz", 22050.0, 300,
          { { "preDelayLink", 0.0f }, { "spaceType", 4.0f }, { "x", 0.7f }, { "y", 0.1f }, { "character", 1.0f },
            { "tailWidth", 1.6f } },
          { { "globalPredelay", 95.0f }, { "globalDecay", 7.5f }, { "density", 0.1f }, { "character", 0.35f } },
          -3.4f, -0.6f },
        { "linked, studio, 192 kHz", 192000.0, 512,
          { { "spaceType", 0.0f }, { "y", 0.5f }, { "globalDecay", 0.6f }, { "tailWidth", 0.4f } },
          { { "decay", 0.15f }, { "earlyPredelay", -20.0f }, { "tailWidth", 2.0f } },
          0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig (c.rate, c.blockSize, c.start);
        rig.values.tailDb = c.tailDb;
        rig.values.tailMod = c.tailMod;
        TailByTheFormulas model (rig);

        constexpr int numBlocks = 32;
        const auto direct = noise (numBlocks * c.blockSize, 41);
        const auto early = noise (numBlocks * c.blockSize, 42);
        float loudest = 0.0f;

        for (int block = 0; block < numBlocks; ++block)
        {
            if (block == numBlocks / 2)
                for (const auto& s : c.change)
                    setPlainValue (rig.processor, s.id, s.value);

            Stereo d (c.blockSize), e (c.blockSize);

            for (int ch = 0; ch < 2; ++ch)
            {
                std::copy_n (direct.channel (ch).begin() + block * c.blockSize, c.blockSize, d.channel (ch).begin());
                std::copy_n (early.channel (ch).begin() + block * c.blockSize, c.blockSize, e.channel (ch).begin());
            }

            const auto expected = model.block (rig, d, e);
            const auto actual = rig.run (Stage::tail, d, &e);
            loudest = std::max (loudest, peak (actual));

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < c.blockSize; ++i)
                    ASSERT_EQ (actual.channel (ch)[(size_t) i], expected.channel (ch)[(size_t) i])
                        << "block " << block << ", channel " << ch << ", sample " << i;
        }

        EXPECT_GT (loudest, 1.0e-3f);
        EXPECT_EQ (Probe::lastTailGain (rig.processor), model.lastGain);
    }
}

TEST (Tail, ARoomMadeSmallerMidTailDiesAwayAtItsOwnRateThenEndsInExactSilence)
{
    // A second of loud noise into the largest, longest hall, then silence; some seconds into
    // the silence the room becomes the smallest, shortest studio (a preset change). The tail
    // must die away from where it is at the small room's rate: no block may fall far below
    // the one before while the tail is still above the reverb's residue. It still ends in
    // exact zeros.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int blocksPerSecond = (int) rate / blockSize;
    constexpr double residueDb = -110.0; // above the small room's residue at this tail level (peaks of about -121)
    constexpr double largestFallPerBlockDb = 10.0; // the small room falls by 1 to 4 dB a block

    for (const double switchSeconds : { 2.5, 4.0, 6.0 })
    {
        SCOPED_TRACE (switchSeconds);
        Processor p;

        for (const auto& s : { Setting { "spaceType", 3.0f }, Setting { "roomSize", 1.0f }, Setting { "globalDecay", 8.0f },
                               Setting { "decay", 8.0f }, Setting { "y", 1.0f }, Setting { "tailLevel", 12.0f } })
            setPlainValue (p, s.id, s.value);

        p.prepareToPlay (rate, blockSize);

        const int switchBlock = blocksPerSecond + (int) (switchSeconds * blocksPerSecond);
        const int endBlock = switchBlock + 4 * blocksPerSecond;
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (7);
        double previousDb = 0.0, largestFallDb = 0.0;
        int lastSoundingBlock = -1;

        for (int b = 0; b < endBlock; ++b)
        {
            if (b == switchBlock)
                for (const auto& s : { Setting { "spaceType", 0.0f }, Setting { "roomSize", 0.0f },
                                       Setting { "globalDecay", 0.15f }, Setting { "decay", 0.15f } })
                    setPlainValue (p, s.id, s.value);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, b < blocksPerSecond ? 0.9f * (2.0f * random.nextFloat() - 1.0f) : 0.0f);

            p.processBlock (block, midi);

            const double rms = std::hypot (block.getRMSLevel (0, 0, blockSize), block.getRMSLevel (1, 0, blockSize));
            const double db = juce::Decibels::gainToDecibels (rms, -400.0);

            if (b > switchBlock && previousDb > residueDb)
                largestFallDb = std::max (largestFallDb, previousDb - db);

            if (block.getMagnitude (0, blockSize) > 0.0f)
                lastSoundingBlock = b;

            previousDb = db;
        }
        EXPECT_LT (largestFallDb, largestFallPerBlockDb) << "the tail was cut short";
        EXPECT_LT (lastSoundingBlock, endBlock - blocksPerSecond / 2) << "the tail did not end in exact zeros";
    }
}

namespace
{
// With the input silent and the settings left alone, the chain's output ends in exact zeros
// (a host can then see the effect as silent) within this many seconds of the input's end,
// at rates of 8 kHz and above, for input up to +12 dBFS in blocks of up to 4096 samples.
// The largest room at the longest decay is cleared about 17 s after the input stops. At
// 8 kHz the smallest phase rotation, rung at half the sample rate by the harmonics of a
// loud saturated tone, keeps feeding the reverb about as long, and the reverb then still
// has its last fall to make; the longest measured, 22.22 s, had the direct level modulated
// as well and blocks of 3721.
constexpr double exactZerosWithinSeconds = 22.3;

// Below 8 kHz the smallest rotation rings on longer, as sound the rate can still carry (it
// falls by a factor of the all-pass coefficient per sample): the longest measured at 1 kHz
// and at 196 Hz, in blocks of up to 4096.
constexpr double exactZerosWithinSecondsAt1kHz = 138.0;
constexpr double exactZerosWithinSecondsAt196Hz = 600.0;

// Exact zeros held this long stay: no line of the chain holds a sample longer (the early
// line and the tail pre-delay hold half a second each).
constexpr double heldZerosSeconds = 1.5;

// What the chain is given for one second before the silence.
enum class Input
{
    noise,   // at +-0.5 on each channel
    loudTone // +12 dBFS at a sixth of the rate, the right channel 0.3 rad ahead: saturated,
             // its third harmonic lies at half the rate, where the phase all-pass rings
};

struct SilenceCase
{
    const char* name;
    double rate;
    int blockSize;
    std::vector<Setting> settings;
    double withinSeconds = exactZerosWithinSeconds;
    Input input = Input::noise;
};

// Runs one second of the case's input through the whole chain, then silence, and returns
// the seconds from the input's end to the first of heldZerosSeconds of exact zeros in both
// output channels; -1 when no such run starts within the case's bound.
double secondsToExactZeros (const SilenceCase& c)
{
    Processor p;

    for (const auto& s : c.settings)
        setPlainValue (p, s.id, s.value);

    p.prepareToPlay (c.rate, c.blockSize);

    const auto inputSamples = (juce::int64) c.rate;
    const auto lastStart = inputSamples + (juce::int64) (c.withinSeconds * c.rate);
    const auto heldSamples = (juce::int64) (heldZerosSeconds * c.rate);
    juce::AudioBuffer<float> block (2, c.blockSize);
    juce::MidiBuffer midi;
    juce::Random random (17);
    juce::int64 zerosFrom = 0; // first sample of the current run of exact zeros

    const float toneAmplitude = juce::Decibels::decibelsToGain (12.0f);
    const auto input = [&] (int ch, juce::int64 n)
    {
        if (c.input == Input::noise)
            return 0.5f * (2.0f * random.nextFloat() - 1.0f);

        const double phase = juce::MathConstants<double>::twoPi * (double) n / 6.0 + (ch == 1 ? 0.3 : 0.0);
        return toneAmplitude * (float) std::sin (phase);
    };

    for (juce::int64 start = 0;; start += c.blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < c.blockSize; ++i)
                block.setSample (ch, i, start + i < inputSamples ? input (ch, start + i) : 0.0f);

        p.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < c.blockSize; ++i)
                if (block.getSample (ch, i) != 0.0f)
                    zerosFrom = std::max (zerosFrom, start + i + 1);

        const auto end = start + c.blockSize;

        if (zerosFrom > lastStart)
            return -1.0;

        if (end - std::max (zerosFrom, inputSamples) >= heldSamples)
            return (double) (std::max (zerosFrom, inputSamples) - inputSamples) / c.rate;

        if (end > lastStart + heldSamples)
            return -1.0;
    }
}

// Every setting of the largest, longest room with the longest pre-delays, and some more.
std::vector<Setting> largestRoom (std::initializer_list<Setting> more = {})
{
    std::vector<Setting> settings { { "roomSize", 1.0f }, { "spaceType", 3.0f }, { "globalDecay", 8.0f }, { "decay", 8.0f },
                                    { "density", 1.0f }, { "y", 0.0f }, { "globalPredelay", 150.0f }, { "earlyPredelay", 80.0f },
                                    { "earlySize", 2.0f }, { "earlyLevel", 12.0f }, { "tailLevel", 12.0f }, { "output", 12.0f } };
    settings.insert (settings.end(), more);
    return settings;
}

// The largest room with every level at +12 dB, full saturation and the smallest rotation,
// 0.0101 degrees, on the right channel panned fully right, where it is loudest.
std::vector<Setting> loudestRing (std::initializer_list<Setting> more = {})
{
    auto settings = largestRoom ({ { "directLevel", 12.0f }, { "saturation", 1.0f }, { "x", 1.0f }, { "phaseOffset", -6.9899f } });
    settings.insert (settings.end(), more);
    return settings;
}
} // namespace

TEST (Tail, OutputEndsInExactZerosAtEverySettingAndRate)
{
    // One second of noise, then silence: filter states that freeze just above zero (one-pole
    // low-passes under flush-to-zero), a phase rotation ringing on at half the sample rate,
    // and a reverb that is never cleared while either still reaches it would each keep the
    // output above zero for ever, or for minutes.
    const SilenceCase cases[] {
        { "48 kHz, Guard Auto off", 48000.0, 512, { { "guardAuto", 0.0f } } },
        { "96 kHz, Depth Y 1, Early Level +12 dB", 96000.0, 512, { { "y", 1.0f }, { "earlyLevel", 12.0f } } },
        { "192 kHz, Depth Y 1, Early Level +12 dB, Global Size 1, Character 1", 192000.0, 512,
          { { "y", 1.0f }, { "earlyLevel", 12.0f }, { "roomSize", 1.0f }, { "character", 1.0f } } },
        { "22.05 kHz, Phase Rotation just above the smallest", 22050.0, 512, { { "phaseOffset", 0.0101f } } },
        { "22.05 kHz, the same rotation after saturation, loudest levels, largest room", 22050.0, 4096,
          largestRoom ({ { "phaseOffset", 0.0101f }, { "saturation", 1.0f }, { "directLevel", 12.0f } }) },
        { "highest rate, defaults", 1309441.0, 512, {} },
        { "48 kHz, largest room, blocks of 4096", 48000.0, 4096, largestRoom() },
        { "44.1 kHz, largest room, Guard on its widest band at full strength", 44100.0, 4096,
          largestRoom ({ { "guardAuto", 0.0f }, { "guardLow", 20.0f }, { "protectLows", 0.0f }, { "guardCorrection", 1.0f } }) },
        { "192 kHz, largest room, Depth Y 1, Character 1", 192000.0, 1024, largestRoom ({ { "y", 1.0f }, { "character", 1.0f } }) },
        { "8 kHz, largest room, the smallest rotation after saturation", 8000.0, 4096,
          largestRoom ({ { "phaseOffset", 0.0101f }, { "saturation", 1.0f }, { "directLevel", 12.0f } }) },
        { "196 Hz, largest room", 196.0, 64, largestRoom() },
        // Blocks of 4096 last 21 s at 196 Hz: the states are snapped and the reverb is
        // cleared between blocks, so the end can come up to two blocks later.
        { "196 Hz, largest room, blocks of 4096", 196.0, 4096, largestRoom(), exactZerosWithinSeconds + 2.0 * 4096.0 / 196.0 },
        { "196 Hz, the smallest rotation", 196.0, 512, { { "phaseOffset", 0.0101f } }, exactZerosWithinSecondsAt196Hz },
        { "1 kHz, largest room, the smallest rotation after saturation", 1000.0, 64,
          largestRoom ({ { "phaseOffset", 0.0101f }, { "saturation", 1.0f }, { "directLevel", 12.0f } }),
          exactZerosWithinSecondsAt1kHz },
        // A loud tone whose saturation rings the rotation far louder than noise does.
        { "8 kHz, loudest ring, loud tone, blocks of 4096", 8000.0, 4096, loudestRing(), exactZerosWithinSeconds, Input::loudTone },
        { "8 kHz, loudest ring, Z -1, the direct level modulated, loud tone, blocks of 3721", 8000.0, 3721,
          loudestRing ({ { "z", -1.0f }, { "modTarget", 2.0f }, { "modAmount", 1.0f }, { "random", 0.0f }, { "modRate", 2.0f } }),
          exactZerosWithinSeconds, Input::loudTone },
        { "1 kHz, loudest ring, loud tone, blocks of 4096", 1000.0, 4096, loudestRing(), exactZerosWithinSecondsAt1kHz, Input::loudTone },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const double seconds = secondsToExactZeros (c);
        EXPECT_GE (seconds, 0.0) << "not exact zeros within " << c.withinSeconds << " s of the input's end";
    }
}

TEST (Tail, OutputEndsInExactZerosAtRandomSettings)
{
    // Every parameter but the bypass at a random value, at a random common rate and block
    // size: the end still comes within the stated time.
    constexpr double rates[] { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    juce::Random random (2604);

    for (int run = 0; run < 8; ++run)
    {
        Processor reference;
        SilenceCase c { "random", rates[random.nextInt ((int) std::size (rates))], 32 + random.nextInt (4096 - 32 + 1), {} };
        std::vector<juce::String> ids;

        for (auto* parameter : reference.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() != "bypass")
                ids.push_back (ranged->getParameterID());

        for (const auto& id : ids)
            c.settings.push_back ({ id.toRawUTF8(), reference.apvts.getParameter (id)->convertFrom0to1 (random.nextFloat()) });

        juce::String description;

        for (const auto& s : c.settings)
            description << s.id << " " << s.value << ", ";

        SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << c.blockSize << ": " << description);
        EXPECT_GE (secondsToExactZeros (c), 0.0) << "not exact zeros within " << c.withinSeconds << " s of the input's end";
    }
}
