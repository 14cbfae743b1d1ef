// Saved state through the host: a block restores byte for byte after every parameter was
// randomised, the bypass survives a save and restore, and a state set from a background
// thread lands while the editor is open and audio runs.
#include <gtest/gtest.h>

#include "ValidationSupport.h"
#include "support/TestSupport.h"

namespace
{
void randomiseEveryParameter (juce::AudioPluginInstance& plugin, juce::Random& random)
{
    for (auto* parameter : plugin.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
}

juce::MemoryBlock hostState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

bool passesUntouched (juce::AudioPluginInstance& plugin, juce::Random& random)
{
    juce::AudioBuffer<float> buffer (2, 256);
    validation::fillNoise (buffer, random);
    juce::AudioBuffer<float> input;
    input.makeCopyOf (buffer);
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        if (std::memcmp (buffer.getReadPointer (ch), input.getReadPointer (ch), 256 * sizeof (float)) != 0)
            return false;

    return true;
}
} // namespace

TEST (ValidationState, BlockRestoresByteForByteAfterEveryParameterWasRandomised)
{
    auto plugin = validation::createPrepared (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    juce::Random random (3);

    // From the defaults, then from random states.
    for (const bool startRandom : { false, true, true, true, true })
    {
        if (startRandom)
            randomiseEveryParameter (*plugin, random);

        const auto before = hostState (*plugin);

        randomiseEveryParameter (*plugin, random);
        const auto randomised = hostState (*plugin);
        EXPECT_NE (randomised, before) << "randomising changed nothing";

        plugin->setStateInformation (before.getData(), (int) before.getSize());
        const auto after = hostState (*plugin);

        EXPECT_EQ (after, before) << "start " << (startRandom ? "random" : "defaults") << "\nsaved:    "
                                  << validation::pluginStateXml (before)->toString().toStdString()
                                  << "\nrestored: " << validation::pluginStateXml (after)->toString().toStdString();
    }
}

TEST (ValidationState, BypassSurvivesSaveAndRestoreThroughTheHost)
{
    auto plugin = validation::createPrepared (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    juce::MemoryBlock saved;

    {
        validation::AudioThread audio (*plugin, 256);
        validation::waitForBlocks (audio, 5);

        bypass->setValueNotifyingHost (1.0f);
        validation::waitForBlocks (audio, 3);
        plugin->getStateInformation (saved);

        bypass->setValueNotifyingHost (0.0f);
        validation::waitForBlocks (audio, 3);
        EXPECT_EQ (bypass->getValue(), 0.0f);

        plugin->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (bypass->getValue(), 1.0f) << "the host does not see the restored bypass";
        validation::waitForBlocks (audio, 3);

        audio.stop();
        EXPECT_EQ (audio.dirtyBlocks(), 0);
        EXPECT_EQ (audio.overrunBlocks(), 0);
    }

    const auto xml = validation::pluginStateXml (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (validation::savedValue (*xml, "bypass"), 1.0);

    // The plug-in itself is bypassed again, not only the host's view of it.
    juce::Random random (5);
    EXPECT_TRUE (passesUntouched (*plugin, random));
    bypass->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (passesUntouched (*plugin, random));
}

TEST (ValidationState, StateSetFromABackgroundThreadWhileTheEditorIsOpen)
{
    auto plugin = validation::createPrepared (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();

    // The state to load: a handful of parameters away from their defaults.
    const std::pair<int, float> edits[] { { 0, 0.9f }, { 1, 0.1f }, { 15, 0.8f }, { 38, 1.0f }, { 52, 0.4f }, { 53, 0.7f } };

    for (auto [index, value] : edits)
        parameters[index]->setValueNotifyingHost (value);

    const auto toLoad = hostState (*plugin);
    const auto expected = validation::pluginStateXml (toLoad);
    ASSERT_NE (expected, nullptr);

    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    ASSERT_FALSE (validation::pluginStateXml (*plugin)->isEquivalentTo (expected.get(), false));

    validation::AudioThread audio (*plugin, 512);
    validation::EditorWindow window (*plugin);
    ASSERT_NE (window.get(), nullptr);
    validation::runMessageThreadFor (150);

    std::atomic<bool> loaded { false };
    std::thread loader ([&]
    {
        // JUCE's VST3 hosting, and the plug-in's JUCE on its side, assert that state calls
        // come from the message thread (as the VST3 rules ask); the host then takes the
        // message-manager lock and goes on: that path is what this case exercises.
        testsupport::ScopedAllowAssertions bothSidesWarnAboutTheThread;
        plugin->setStateInformation (toLoad.getData(), (int) toLoad.getSize());
        loaded = true;
    });

    validation::runMessageThreadFor (validation::hangLimitMs, [&] { return loaded.load(); });
    loader.join();
    ASSERT_TRUE (loaded.load());

    validation::runMessageThreadFor (150); // the editor's timer catches up with the new values

    const auto current = validation::pluginStateXml (*plugin);
    ASSERT_NE (current, nullptr);
    EXPECT_TRUE (current->isEquivalentTo (expected.get(), false)) << current->toString().toStdString();

    for (auto [index, value] : edits)
        EXPECT_NEAR (parameters[index]->getValue(), value, 1.0e-5f) << index;

    EXPECT_EQ (plugin->getActiveEditor(), window.get());
    validation::waitForBlocks (audio, 1);
    audio.stop();
    EXPECT_EQ (audio.dirtyBlocks(), 0);
    EXPECT_EQ (audio.overrunBlocks(), 0);
}
