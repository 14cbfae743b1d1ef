// The whole chain under hostile conditions: every common rate and the lowest and highest
// the chain runs at, block sizes from 1 to 4096 and a varying sequence, random parameter
// values changed mid-run. Nothing may blow up, turn non-finite or trip a JUCE assertion. And a block longer than the prepared
// maximum must sound exactly like the same audio sent in prepared-size blocks.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "processor/Parameters.h"
#include "support/ChainRig.h"

using namespace chainrig;

namespace
{
// Every parameter at a random value of its range (choices and switches included), with
// bypass off so that the chain runs.
void randomiseParameters (Processor& p, juce::Random& random)
{
    for (const auto& spec : Parameters::table)
    {
        auto* parameter = p.apvts.getParameter (spec.id);
        parameter->setValueNotifyingHost (random.nextFloat());
    }

    setPlainValue (p, "bypass", 0.0f);
}

// Input within +-1 that changes character every few hundred samples: noise, silence,
// full-scale square, single clicks, identical channels, one channel only.
float hostileSample (int ch, int i, juce::Random& random)
{
    switch ((i / 700) % 6)
    {
        case 0:  return 2.0f * random.nextFloat() - 1.0f;
        case 1:  return 0.0f;
        case 2:  return (i / 37) % 2 == 0 ? 1.0f : -1.0f;
        case 3:  return i % 97 == 0 ? (ch == 0 ? 1.0f : -1.0f) : 0.0f;
        case 4:  return 0.9f * std::sin (0.01f * (float) i);
        default: return ch == 0 ? 2.0f * random.nextFloat() - 1.0f : 0.0f;
    }
}

// Block sizes of a host that changes its mind: tiny, odd, the maximum, and longer than
// announced (processed in pieces).
const int varyingSizes[] { 1, 17, 333, 4096, 0, 64, 2048, 5, 9000, 511 };
constexpr int varyingPrepared = 4096;
constexpr int varying = -1; // the block-size parameter for the varying sequence

constexpr float blowUpLimit = 256.0f;

struct RobustnessCase
{
    double rate;
    int blockSize; // or `varying`
};

std::string caseName (const testing::TestParamInfo<RobustnessCase>& info)
{
    const auto& c = info.param;
    return std::to_string ((int) c.rate) + "Hz_" + (c.blockSize == varying ? std::string ("varying") : "block" + std::to_string (c.blockSize));
}

std::vector<RobustnessCase> allCases()
{
    std::vector<RobustnessCase> cases;

    // The common rates, and the lowest and highest the chain is prepared at.
    for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0,
                         Processor::lowestSampleRate, Processor::highestSampleRate })
        for (int size : { 1, 17, 64, 512, 4096, varying })
            cases.push_back ({ rate, size });

    return cases;
}

struct ChainRobustness : ::testing::TestWithParam<RobustnessCase> {};
} // namespace

TEST_P (ChainRobustness, OutputStaysFiniteAndBoundedWithRandomParameters)
{
    const auto c = GetParam();
    const bool isVarying = c.blockSize == varying;
    juce::Random random ((juce::int64) c.rate * 31 + c.blockSize);

    Processor p;
    randomiseParameters (p, random);
    p.prepareToPlay (c.rate, isVarying ? varyingPrepared : c.blockSize);

    // 0.3 s at least, several blocks at least, a new parameter set at each third.
    const int largest = isVarying ? varyingPrepared : c.blockSize;
    const int total = juce::jmax ((int) (c.rate * 0.3), 9 * largest);
    juce::MidiBuffer midi;
    Buffer block (2, juce::jmax (largest, 9000));
    int parameterSet = 0;

    for (int done = 0, call = 0; done < total; ++call)
    {
        const int n = isVarying ? varyingSizes[call % (int) std::size (varyingSizes)] : c.blockSize;

        if (done >= (parameterSet + 1) * total / 3)
        {
            randomiseParameters (p, random);
            ++parameterSet;
        }

        block.setSize (2, n, false, false, true);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                block.setSample (ch, i, hostileSample (ch, done + i, random));

        p.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* out = block.getReadPointer (ch);

            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (std::isfinite (out[i]) && std::abs (out[i]) <= blowUpLimit)
                    << "sample " << done + i << ", channel " << ch << ": " << out[i];
        }

        done += n;
    }

    EXPECT_TRUE (std::isfinite (p.outputPeak.load()));
    EXPECT_TRUE (std::isfinite (p.outputCorrelation.load()));
    EXPECT_TRUE (std::isfinite (Probe::dynamicsEnvelope (p)));
    EXPECT_TRUE (std::isfinite (Probe::saturationMakeup (p)));
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlockSizes, ChainRobustness, ::testing::ValuesIn (allCases()), caseName);

TEST (LongBlocks, AreProcessedLikeTheSameAudioInPreparedSizeBlocks)
{
    constexpr int prepared = 512;
    constexpr int length = 3 * prepared;

    // Settings that keep every stage busy: modulation with a random part, saturation,
    // rotation, time offset, the Guard.
    const std::initializer_list<Setting> settings {
        { "x", 0.4f }, { "saturation", 0.6f }, { "phaseOffset", 30.0f }, { "timeOffset", 0.5f },
        { "modTarget", 1.0f }, { "modAmount", 1.0f }, { "random", 0.5f }, { "modRate", 3.0f },
        { "guardCorrection", 1.0f }, { "guardAuto", 0.0f }, { "mix", 0.8f },
    };

    Processor whole, pieces;

    for (auto* p : { &whole, &pieces })
    {
        apply (*p, settings);
        p->prepareToPlay (48000.0, prepared);
        Probe::modRandom (*p).setSeed (99);
    }

    const float* directMemory = Probe::directBuffer (whole).getReadPointer (0);
    juce::MidiBuffer midi;

    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE (round);
        auto input = noise (length, 0.7f, round + 1);
        input.setSample (1, prepared + 10, 0.95f); // the loudest sample sits in the second piece

        auto a = input;
        whole.processBlock (a, midi);

        auto b = input;
        float outputPeak = 0.0f;

        for (int start = 0; start < length; start += prepared)
        {
            Buffer piece (b.getArrayOfWritePointers(), 2, start, prepared);
            pieces.processBlock (piece, midi);
            outputPeak = juce::jmax (outputPeak, pieces.outputPeak.load());
        }

        EXPECT_TRUE (sameBits (a, b));
        EXPECT_EQ (whole.inputPeak.load(), 0.95f);
        EXPECT_EQ (whole.outputPeak.load(), outputPeak);
        EXPECT_EQ (whole.outputCorrelation.load(), pieces.outputCorrelation.load());

        // The block buffers stay in the memory preparation gave them.
        EXPECT_EQ (Probe::directBuffer (whole).getReadPointer (0), directMemory);
        EXPECT_LE (Probe::directBuffer (whole).getNumSamples(), prepared);
    }
}
