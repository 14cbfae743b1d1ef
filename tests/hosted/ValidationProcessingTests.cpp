// Processing through the loaded bundle as strict validators drive it: every rate and block
// size, re-preparation without release, empty blocks (with and without buffers) and a
// block size that changes on every call. The output must never hold NaN, infinities or
// subnormal samples, and nothing outside the host's block may be written.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "ValidationRawVst3.h"
#include "ValidationSupport.h"
#include "support/TestSupport.h"

namespace
{
using validation::GuardedBuffer;
using validation::SampleCensus;

// Parameter settings the rates are run at: the defaults, and every parameter at the low
// and at the high end of its range (bypass excepted, so the chain runs).
struct ParameterSetting
{
    const char* name;
    float normalised; // < 0: leave the defaults
};

constexpr ParameterSetting parameterSettings[] { { "defaults", -1.0f }, { "all minimum", 0.0f }, { "all maximum", 1.0f } };

void apply (juce::AudioPluginInstance& plugin, const ParameterSetting& setting)
{
    if (setting.normalised < 0.0f)
        return;

    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter())
            parameter->setValueNotifyingHost (setting.normalised);
}

// Enough blocks for at least 10 and for three complete analysis frames of 2048 samples.
int blocksFor (int blockSize) { return std::max (10, (3 * 2048) / blockSize + 1); }

// Runs numBlocks blocks of noise of one size through the plug-in; returns what came out.
SampleCensus processNoise (juce::AudioPluginInstance& plugin, int blockSize, int numBlocks, bool& guardsIntact,
                           juce::Random& random)
{
    GuardedBuffer memory (blockSize);
    juce::MidiBuffer midi;
    SampleCensus census;
    guardsIntact = true;

    for (int b = 0; b < numBlocks; ++b)
    {
        auto& buffer = memory.block (blockSize);
        validation::fillNoise (buffer, random);
        plugin.processBlock (buffer, midi);
        census.add (buffer);
        guardsIntact = guardsIntact && memory.guardsIntact (blockSize);
    }

    return census;
}
} // namespace

class ValidationProcessingRate : public testing::TestWithParam<double>
{
};

TEST_P (ValidationProcessingRate, NoiseAtEveryBlockSizeAndSettingGivesCleanOutput)
{
    const double rate = GetParam();
    juce::Random random (17);

    for (const auto& setting : parameterSettings)
    {
        auto plugin = hosted::createInstance (rate, validation::blockSizes.back());
        ASSERT_NE (plugin, nullptr);
        apply (*plugin, setting);

        for (const int blockSize : validation::blockSizes)
        {
            plugin->prepareToPlay (rate, blockSize);

            bool guardsIntact = false;
            const auto census = processNoise (*plugin, blockSize, blocksFor (blockSize), guardsIntact, random);

            EXPECT_TRUE (census.clean()) << setting.name << ", block " << blockSize << ": " << census;
            EXPECT_GT (census.peak, 0.0f) << setting.name << ", block " << blockSize;
            EXPECT_TRUE (guardsIntact) << setting.name << ", block " << blockSize << ": wrote outside the block";

            plugin->releaseResources();
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Validation, ValidationProcessingRate, testing::ValuesIn (validation::sampleRates),
                          validation::rateName);

TEST (ValidationProcessing, RePreparationAtEveryRateWithoutRelease)
{
    auto plugin = hosted::createInstance();
    ASSERT_NE (plugin, nullptr);
    juce::Random random (23);

    // Up the list at one block size, then down it at another: every preparation follows
    // the previous one with no release in between.
    for (const int blockSize : { 512, 128 })
    {
        auto rates = validation::sampleRates;

        if (blockSize == 128)
            std::reverse (rates.begin(), rates.end());

        for (const double rate : rates)
        {
            plugin->prepareToPlay (rate, blockSize);
            EXPECT_DOUBLE_EQ (plugin->getSampleRate(), rate);

            bool guardsIntact = false;
            const auto census = processNoise (*plugin, blockSize, 12, guardsIntact, random);

            EXPECT_TRUE (census.clean()) << rate << " Hz, block " << blockSize << ": " << census;
            EXPECT_GT (census.peak, 0.0f) << rate << " Hz, block " << blockSize;
            EXPECT_TRUE (guardsIntact) << rate << " Hz, block " << blockSize;
        }
    }

    plugin->releaseResources();
}

TEST (ValidationProcessing, RatesTheEffectCannotRunAtPassAudioThroughUntilAUsableOne)
{
    // A host that prepares at zero, a negative rate, no number, an infinity, a rate far below
    // or far above what the chain runs at: the audio comes back as it went in, and the next
    // preparation at a usable rate processes as ever.
    auto plugin = hosted::createInstance();
    ASSERT_NE (plugin, nullptr);
    juce::Random random (29);
    juce::MidiBuffer midi;
    constexpr int blockSize = 256;

    for (const double rate : { 0.0, -44100.0, std::nan (""), std::numeric_limits<double>::infinity(), 100.0, 1.0e12 })
    {
        SCOPED_TRACE (rate);
        plugin->prepareToPlay (rate, blockSize);

        GuardedBuffer memory (blockSize);
        auto& buffer = memory.block (blockSize);
        validation::fillNoise (buffer, random);
        const juce::AudioBuffer<float> input (buffer);

        {
            // JUCE's hosting layer asserts on a rate that is not positive: the host is at
            // fault, which is what this test plays.
            testsupport::ScopedAllowAssertions hostWarnsAboutTheRate;
            plugin->processBlock (buffer, midi);
        }

        for (int ch = 0; ch < validation::numChannels; ++ch)
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * blockSize), 0)
                << "channel " << ch << " changed";

        EXPECT_TRUE (memory.guardsIntact (blockSize));
        plugin->releaseResources();

        plugin->prepareToPlay (48000.0, blockSize);
        bool guardsIntact = false;
        const auto census = processNoise (*plugin, blockSize, 12, guardsIntact, random);
        EXPECT_TRUE (census.clean()) << census;
        EXPECT_GT (census.peak, 0.0f);
        EXPECT_TRUE (guardsIntact);
        plugin->releaseResources();
    }
}

TEST (ValidationProcessing, EmptyBlocksWithAndWithoutBuffers)
{
    auto plugin = validation::createPrepared (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    juce::MidiBuffer midi;
    juce::Random random (29);
    GuardedBuffer memory (512);

    // A 0-sample block with both channels: nothing may be written anywhere.
    plugin->processBlock (memory.block (0), midi);
    EXPECT_TRUE (memory.guardsIntact (0));

    bool guardsIntact = false;
    auto census = processNoise (*plugin, 512, 4, guardsIntact, random);
    EXPECT_TRUE (census.clean()) << census;
    EXPECT_TRUE (guardsIntact);

    // A host's parameter flush: no samples and no buses at all, carrying a change of the
    // bypass. The plug-in must accept it, and the next audio block must obey it.
    validation::RawAudioProcessor raw (*plugin);
    ASSERT_TRUE (raw.isValid());
    const auto bypassId = validation::vst3ParamId (*plugin->getBypassParameter());
    ASSERT_NE (bypassId, 0u);

    for (const bool bypassed : { true, false, true, false })
    {
        EXPECT_EQ (raw.flushParameter (bypassId, bypassed ? 1.0 : 0.0), Steinberg::kResultTrue);

        auto& buffer = memory.block (512);
        validation::fillNoise (buffer, random);
        juce::AudioBuffer<float> input;
        input.makeCopyOf (buffer);
        plugin->processBlock (buffer, midi);

        bool identical = true;

        for (int ch = 0; ch < 2; ++ch)
            identical = identical && std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), 512 * sizeof (float)) == 0;

        EXPECT_EQ (identical, bypassed) << (bypassed ? "bypass flushed on, yet the block was processed"
                                                     : "bypass flushed off, yet the block passed untouched");
        census = {};
        census.add (buffer);
        EXPECT_TRUE (census.clean()) << census;
    }

    // A 0-sample block after the flushes, then audio again.
    plugin->processBlock (memory.block (0), midi);
    EXPECT_TRUE (memory.guardsIntact (0));
    census = processNoise (*plugin, 512, 4, guardsIntact, random);
    EXPECT_TRUE (census.clean()) << census;
    EXPECT_GT (census.peak, 0.0f);
}

class ValidationVaryingBlockSize : public testing::TestWithParam<double>
{
};

TEST_P (ValidationVaryingBlockSize, RandomSizeOnEveryCallFromZero)
{
    constexpr int maximum = 1024, calls = 600;
    const double rate = GetParam();
    auto plugin = validation::createPrepared (rate, maximum);
    ASSERT_NE (plugin, nullptr);

    GuardedBuffer memory (maximum);
    juce::MidiBuffer midi;
    juce::Random random (31);
    SampleCensus census;
    int samples = 0;

    for (int call = 0; call < calls; ++call)
    {
        const int size = call == 0 ? 0 : random.nextInt (maximum + 1);
        auto& buffer = memory.block (size);
        validation::fillNoise (buffer, random);
        plugin->processBlock (buffer, midi);
        census.add (buffer);
        samples += size;
        ASSERT_TRUE (memory.guardsIntact (size)) << "call " << call << ", " << size << " samples";
    }

    EXPECT_TRUE (census.clean()) << census;
    EXPECT_GT (census.peak, 0.0f);
    EXPECT_GT (samples, calls * maximum / 4); // the sizes really spread over the range
}

INSTANTIATE_TEST_SUITE_P (Validation, ValidationVaryingBlockSize, testing::Values (22050.0, 48000.0, 192000.0),
                          validation::rateName);
