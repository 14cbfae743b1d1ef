// Automation through the host: bursts of random parameter changes between 32-sample
// sub-blocks on the audio thread, while a second thread and the message thread change
// parameters through the host's parameter objects at the same time.
#include <gtest/gtest.h>

#include "ValidationSupport.h"

namespace
{
constexpr int subBlockSize = 32;
constexpr int subBlocksPerBlock = 8;
constexpr int numBlocks = 500;
constexpr int maxChangesPerSubBlock = 10;

struct AutomationResult
{
    validation::SampleCensus census;
    bool guardsIntact = true;
    int changes = 0;
};

// The audio thread's work: every sub-block gets 0..10 random changes first.
AutomationResult automate (juce::AudioPluginInstance& plugin, juce::uint64 seed)
{
    const auto& parameters = plugin.getParameters();
    validation::GuardedBuffer memory (subBlockSize);
    juce::MidiBuffer midi;
    juce::Random random ((juce::int64) seed);
    AutomationResult result;

    for (int block = 0; block < numBlocks; ++block)
        for (int sub = 0; sub < subBlocksPerBlock; ++sub)
        {
            const int changes = random.nextInt (maxChangesPerSubBlock + 1);

            for (int c = 0; c < changes; ++c)
                parameters[random.nextInt (parameters.size())]->setValue (random.nextFloat());

            result.changes += changes;

            auto& buffer = memory.block (subBlockSize);
            validation::fillNoise (buffer, random);
            plugin.processBlock (buffer, midi);
            result.census.add (buffer);
            result.guardsIntact = result.guardsIntact && memory.guardsIntact (subBlockSize);
        }

    return result;
}

// Another thread of the host (a control surface, a script) moving parameters meanwhile.
void changeParametersUntil (juce::AudioPluginInstance& plugin, const std::atomic<bool>& done, std::atomic<int>& count)
{
    const auto& parameters = plugin.getParameters();
    juce::Random random (99);

    while (! done)
    {
        parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
        ++count;
        std::this_thread::yield();
    }
}
} // namespace

class ValidationAutomation : public testing::TestWithParam<double>
{
};

TEST_P (ValidationAutomation, RandomChangesPerSubBlockWhileOtherThreadsChangeParameters)
{
    const double rate = GetParam();
    auto plugin = validation::createPrepared (rate, subBlockSize * subBlocksPerBlock);
    ASSERT_NE (plugin, nullptr);

    std::atomic<bool> done { false };
    std::atomic<int> otherChanges { 0 };
    AutomationResult result;

    std::thread audio ([&] { result = automate (*plugin, 1234); done = true; });
    std::thread other ([&] { changeParametersUntil (*plugin, done, otherChanges); });

    // The message thread delivers the host's queued changes to the plug-in's controller
    // and makes changes of its own, all while the audio thread runs.
    const auto& parameters = plugin->getParameters();
    juce::Random random (7);
    int messageThreadChanges = 0;

    while (! done)
    {
        parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
        ++messageThreadChanges;
        validation::runMessageThreadFor (2);
    }

    audio.join();
    other.join();

    EXPECT_TRUE (result.census.clean()) << result.census;
    EXPECT_TRUE (result.guardsIntact) << "wrote outside the block";
    EXPECT_GT (result.changes, numBlocks * subBlocksPerBlock * 3); // about 5 per sub-block on average
    EXPECT_GT (otherChanges.load(), 0);
    EXPECT_GT (messageThreadChanges, 0);

    // Afterwards the plug-in still processes normally at the defaults.
    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    const auto after = validation::processNoise (*plugin, 40, 256, random);
    EXPECT_TRUE (after.guardsIntact);
    EXPECT_TRUE (after.census.clean()) << after.census;
    EXPECT_GT (after.census.peak, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Validation, ValidationAutomation, testing::Values (22050.0, 44100.0, 192000.0),
                          validation::rateName);
