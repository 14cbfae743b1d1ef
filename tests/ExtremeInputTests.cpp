// One block of the loudest samples a host can send, 1e30 and the largest float, on one
// channel and on both, at settings that switch on each stage of the chain in turn. Sums of
// squares overflow at such levels. The output, the meters and the displays must stay
// finite in that block and in every block after it, and once the tail has died away the
// effect must sound as it does when the block never came: no stage may keep the overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/ChainRig.h"

using namespace chainrig;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr float largestFloat = std::numeric_limits<float>::max();

// The run: noise, the extreme block, noise, silence long enough for every tail to end
// (the effect's tail length), then fresh noise whose level is compared.
constexpr int leadBlocks = 24;                         // 0.26 s
constexpr int afterBlocks = (int) (2.0 * rate) / blockSize;
constexpr int silentBlocks = (int) (8.0 * rate) / blockSize;
constexpr int measuredBlocks = (int) (0.5 * rate) / blockSize;
constexpr float noiseAmplitude = 0.5f;
constexpr float allowedLevelDifferenceDb = 1.0f;

struct StageSetting
{
    const char* name;
    std::vector<Setting> settings;
};

const StageSetting stageSettings[] {
    { "defaults", {} },
    { "saturation", { { "saturation", 1.0f } } },
    { "transients", { { "transients", 1.0f } } },
    { "dynamics", { { "sensitivity", 1.0f }, { "depthToReverb", 1.0f }, { "depthToLpf", 1.0f }, { "depthToLevel", 1.0f } } },
    { "guard", { { "guardCorrection", 1.0f }, { "guardAuto", 0.0f }, { "guardSpeed", 1.0f }, { "protectLows", 0.0f } } },
    { "modulationPan", { { "modTarget", 1.0f }, { "modAmount", 1.0f }, { "modRate", 5.0f } } },
    { "modulationLevel", { { "modTarget", 2.0f }, { "modAmount", 1.0f }, { "modRate", 5.0f } } },
    { "modulationEarly", { { "modTarget", 3.0f }, { "modAmount", 1.0f }, { "modRate", 5.0f } } },
    { "modulationTail", { { "modTarget", 4.0f }, { "modAmount", 1.0f }, { "modRate", 5.0f } } },
    { "monoCheck", { { "mono", 1.0f } } },
    { "rotationOffsetAndLoudest", { { "phaseOffset", 60.0f }, { "timeOffset", 0.7f }, { "x", 0.6f },
                                    { "directLevel", 12.0f }, { "earlyLevel", 12.0f }, { "tailLevel", 12.0f },
                                    { "output", 12.0f }, { "mix", 0.5f } } },
};

// What the extreme block holds: `left` on the left, `right` on the right, where 0 means
// the right channel carries on with noise. At 1e30 the chain carries the block as it
// carries any other, so its loud tail is still there in the block after it; near the
// largest float some sums must overflow.
struct ExtremeBlock
{
    const char* name;
    float left, right;
    bool carried;
};

const ExtremeBlock extremeBlocks[] {
    { "1e30 left", 1.0e30f, 0.0f, true },
    { "-1e30 left", -1.0e30f, 0.0f, true },
    { "1e30 both", 1.0e30f, 1.0e30f, true },
    { "1e30 opposed", -1.0e30f, 1.0e30f, true },
    { "largest left", largestFloat, 0.0f, false },
    { "-largest left", -largestFloat, 0.0f, false },
    { "largest both", largestFloat, largestFloat, false },
    { "largest opposed", largestFloat, -largestFloat, false },
};

// Far above anything the noise alone could give, far below 1e30.
constexpr float loudTail = 1.0e20f;

bool displaysFinite (Processor& p)
{
    float spectra[Processor::numDisplaySpectra][Processor::numBands];
    float risk[Processor::numBands], level[Processor::numBands], correlation[Processor::numBands];
    p.copyDisplaySpectra (spectra);
    p.copyBandRisk (risk);
    p.copyBandLevel (level);
    p.copyBandCorrelation (correlation);

    for (const auto& row : spectra)
        if (! allFinite (row, Processor::numBands))
            return false;

    return allFinite (risk, Processor::numBands) && allFinite (level, Processor::numBands)
        && allFinite (correlation, Processor::numBands) && std::isfinite (Probe::guardRisk (p).load());
}

bool metersFinite (Processor& p)
{
    return std::isfinite (p.inputPeak.load()) && std::isfinite (p.outputPeak.load())
        && std::isfinite (p.outputCorrelation.load());
}

// One instance through the run. With `extreme` null the extreme block is noise like the
// rest; returns the RMS level (dB) of the measured noise at the end.
struct ExtremeRun
{
    explicit ExtremeRun (const StageSetting& stage)
    {
        for (const auto& s : stage.settings)
            setPlainValue (processor, s.id, s.value);
        processor.prepareToPlay (rate, blockSize);
        Probe::modRandom (processor).setSeed (17);
    }

    float play (const ExtremeBlock* extreme)
    {
        const Buffer noiseSource = noise ((int) rate, noiseAmplitude, 5);
        juce::MidiBuffer midi;
        Buffer block (2, blockSize);
        int position = 0;
        double measuredEnergy = 0.0;

        const auto next = [&] (bool silent)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, silent ? 0.0f : noiseSource.getSample (ch, (position + i) % noiseSource.getNumSamples()));

            position += blockSize;
        };

        for (int b = 0; b < leadBlocks; ++b)
        {
            next (false);
            processor.processBlock (block, midi);
        }

        next (false);

        if (extreme != nullptr)
            for (int i = 0; i < blockSize; ++i)
            {
                block.setSample (0, i, extreme->left);

                if (extreme->right != 0.0f)
                    block.setSample (1, i, extreme->right);
            }

        processor.processBlock (block, midi);
        expectFinite (block, "the extreme block");

        for (int b = 0; b < afterBlocks; ++b)
        {
            next (false);
            processor.processBlock (block, midi);
            expectFinite (block, "noise after it");

            if (b == 0)
                peakAfter = block.getMagnitude (0, blockSize);
        }

        for (int b = 0; b < silentBlocks; ++b)
        {
            next (true);
            processor.processBlock (block, midi);
        }

        expectFinite (block, "silence");

        for (int b = 0; b < measuredBlocks; ++b)
        {
            next (false);
            processor.processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    measuredEnergy += (double) block.getSample (ch, i) * block.getSample (ch, i);
        }

        return (float) (10.0 * std::log10 (measuredEnergy / (2.0 * measuredBlocks * blockSize)));
    }

    void expectFinite (const Buffer& block, const char* where)
    {
        if (failed)
            return; // one report per run

        failed = ! allFinite (block) || ! metersFinite (processor) || ! displaysFinite (processor);
        EXPECT_FALSE (failed) << "output, meters or displays not finite: " << where;
    }

    Processor processor;
    bool failed = false;
    float peakAfter = 0.0f; // output peak of the block after the extreme one
};

void PrintTo (const StageSetting& stage, std::ostream* os) { *os << stage.name; }

struct ExtremeInput : ::testing::TestWithParam<StageSetting> {};

std::string stageName (const testing::TestParamInfo<StageSetting>& info) { return info.param.name; }
} // namespace

TEST_P (ExtremeInput, OutputStaysFiniteAndTheEffectSoundsAsBeforeOnceTheTailHasEnded)
{
    const auto& stage = GetParam();
    const float referenceDb = ExtremeRun (stage).play (nullptr);
    ASSERT_TRUE (std::isfinite (referenceDb));

    for (const auto& extreme : extremeBlocks)
    {
        SCOPED_TRACE (extreme.name);
        ExtremeRun run (stage);
        const float levelDb = run.play (&extreme);
        EXPECT_NEAR (levelDb, referenceDb, allowedLevelDifferenceDb);

        if (extreme.carried)
        {
            EXPECT_GT (run.peakAfter, loudTail) << "the chain dropped a block it can carry";
        }

        // What the chain keeps from block to block is finite again.
        EXPECT_TRUE (std::isfinite (Probe::saturationMakeup (run.processor)));
        EXPECT_TRUE (std::isfinite (Probe::dynamicsEnvelope (run.processor)));
        EXPECT_TRUE (std::isfinite (Probe::guardAmount (run.processor)));
    }
}

INSTANTIATE_TEST_SUITE_P (EachStage, ExtremeInput, ::testing::ValuesIn (stageSettings), stageName);
