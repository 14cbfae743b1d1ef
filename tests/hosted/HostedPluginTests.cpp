// Loads the built VST3 bundle through JUCE's own VST3 hosting and checks what a DAW sees.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedPlugin.h"
#include "ValidationRawVst3.h"

TEST (HostedPlugin, DescriptionIsWhatADawLists)
{
    const auto types = hosted::findTypes();
    // Exactly one plugin class must be in the bundle, so findTypes and createInstance pick the
    // same one.
    ASSERT_EQ (types.size(), 1);

    const auto& d = *types[0];
    EXPECT_EQ (d.name, "71QX Trevandine");
    EXPECT_EQ (d.descriptiveName, "71QX Trevandine");
    EXPECT_EQ (d.manufacturerName, "71QX");
    EXPECT_EQ (d.version, "0.5.5");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (HostedPlugin, ParametersBusesBypassAndTail)
{
    auto plugin = hosted::createInstance();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "71QX Trevandine");
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getBusCount (true), 1);
    EXPECT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());

    const auto& params = plugin->getParameters();
    // Names are checked by position, so a reordered or missing parameter fails at its own index.
    // The 100-character limit keeps names from being shortened.
    ASSERT_EQ (params.size(), 54);
    const juce::StringArray names { hosted::expectedParameterNames() };

    for (int i = 0; i < params.size(); ++i)
        EXPECT_EQ (params[i]->getName (100), names[i]) << i;

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    // The host bypass must be the same parameter the list holds at index 51, not a separate one
    // added by the wrapper.
    EXPECT_EQ (bypass->getParameterIndex(), 51);

    plugin->prepareToPlay (48000.0, 512);
    // The tail is read after prepareToPlay, within one sample at 48 kHz.
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 8.0, 1.0 / 48000.0);
    plugin->releaseResources();
}

TEST (HostedPlugin, StateSavedThroughTheHostRestoresThroughTheHost)
{
    auto first = hosted::createInstance();
    ASSERT_NE (first, nullptr);

    // These are normalised values set as a host sets them. The indices are Pan X (0), Decay (15),
    // Bypass (51) and Output (53).
    const std::pair<int, float> edits[] { { 0, 0.9f }, { 15, 0.25f }, { 51, 1.0f }, { 53, 0.3f } };

    for (auto [index, value] : edits)
        first->getParameters()[index]->setValueNotifyingHost (value);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = hosted::createInstance();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    // Every edited value must come back through a save in one instance and a load in another.
    for (auto [index, value] : edits)
        EXPECT_NEAR (second->getParameters()[index]->getValue(), value, 1e-6f) << index;

    juce::MemoryBlock again;
    second->getStateInformation (again);
    juce::MemoryBlock firstAgain;
    first->getStateInformation (firstAgain);
    // The first instance is saved again rather than reusing state, so both blocks are written the
    // same way. Byte equality shows the restore neither lost nor added anything.
    EXPECT_EQ (again, firstAgain);
}

TEST (HostedPlugin, ProcessesAudio)
{
    auto plugin = hosted::createInstance();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (7);
    float energy = 0.0f;

    for (int block = 0; block < 40; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);

        plugin->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                // A single NaN or infinity stops the test at that sample.
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
                energy += buffer.getSample (ch, i) * buffer.getSample (ch, i);
            }
    }

    // The summed energy of all 40 blocks must be above zero, so the output is not silent all the
    // way through.
    EXPECT_GT (energy, 0.0f);
    plugin->releaseResources();
}

// The latency the bundle reports, read as a host reads it (the audio processor's own answer)
// and as JUCE's hosting passes it on, before preparation and after preparing and processing
// at each common rate: 0, since the effect's output starts with its input.
TEST (HostedPlugin, ReportsNoLatencyAtAnyRate)
{
    auto plugin = hosted::createInstance();
    ASSERT_NE (plugin, nullptr);
    validation::RawAudioProcessor raw (*plugin);
    // The raw reads below need this to be valid.
    ASSERT_TRUE (raw.isValid());
    EXPECT_EQ (raw.latencySamples(), 0u) << "before preparation";

    juce::MidiBuffer midi;

    for (const double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        plugin->prepareToPlay (rate, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        // Reseeding for each rate gives every rate the same input.
        juce::Random random (11);

        for (int block = 0; block < 4; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);

            plugin->processBlock (buffer, midi);
        }

        EXPECT_EQ (raw.latencySamples(), 0u) << rate << " Hz";
        EXPECT_EQ (plugin->getLatencySamples(), 0) << rate << " Hz";
        // Resources are released before the next rate is prepared, as a host does when its rate
        // changes.
        plugin->releaseResources();
    }
}
