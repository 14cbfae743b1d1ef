// The editor through the host: opened and closed while audio runs, opened before any
// preparation, and open while every parameter changes many times.
#include <gtest/gtest.h>

#include "ValidationSupport.h"

namespace
{
// The plug-in's view reported its size to the host's window: it was really created.
void expectRealView (const juce::AudioProcessorEditor& editor)
{
    EXPECT_GT (editor.getWidth(), 100);
    EXPECT_GT (editor.getHeight(), 100);
}
} // namespace

TEST (ValidationEditor, OpenedAndClosedTwentyTimesWhileAudioRuns)
{
    auto plugin = validation::createPrepared (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    validation::AudioThread audio (*plugin, 512);

    for (int round = 0; round < 20; ++round)
    {
        {
            validation::EditorWindow window (*plugin);
            ASSERT_NE (window.get(), nullptr) << "round " << round;
            EXPECT_EQ (plugin->getActiveEditor(), window.get());
            validation::runMessageThreadFor (60); // time for the editor's 33 ms timer to run
            validation::waitForBlocks (audio, 1); // audio goes on while the editor is open
            expectRealView (*window.get());
        }

        EXPECT_EQ (plugin->getActiveEditor(), nullptr) << "round " << round;
        validation::runMessageThreadFor (5);
    }

    // Audio goes on after all the editors have gone.
    validation::waitForBlocks (audio, 1);
    audio.stop();

    EXPECT_EQ (audio.dirtyBlocks(), 0);
    EXPECT_EQ (audio.overrunBlocks(), 0);
}

TEST (ValidationEditor, OpensBeforeAnyPreparation)
{
    auto plugin = hosted::createInstance(); // never prepared: the plug-in has no rate yet
    ASSERT_NE (plugin, nullptr);

    {
        validation::EditorWindow window (*plugin);
        ASSERT_NE (window.get(), nullptr);
        validation::runMessageThreadFor (300); // several timer ticks with no audio at all
        expectRealView (*window.get());
    }

    // Preparation and audio afterwards, then the editor once more.
    plugin->prepareToPlay (44100.0, 256);
    juce::Random random (11);
    const auto run = validation::processNoise (*plugin, 20, 256, random);
    EXPECT_TRUE (run.guardsIntact);
    EXPECT_TRUE (run.census.clean()) << run.census;
    EXPECT_GT (run.census.peak, 0.0f);

    validation::EditorWindow again (*plugin);
    ASSERT_NE (again.get(), nullptr);
    validation::runMessageThreadFor (100);
    expectRealView (*again.get());
}

TEST (ValidationEditor, EveryParameterSetHundredTimesWhileTheEditorIsOpen)
{
    auto plugin = validation::createPrepared (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    validation::EditorWindow window (*plugin);
    ASSERT_NE (window.get(), nullptr);
    validation::runMessageThreadFor (100);

    // Even parameters sweep up to 1, odd ones down to 0: the last value of each is exact
    // in every parameter kind, so the plug-in's final values can be compared below.
    const auto& parameters = plugin->getParameters();
    const auto finalValue = [] (int index) { return index % 2 == 0 ? 1.0f : 0.0f; };

    for (int i = 0; i < parameters.size(); ++i)
    {
        for (int k = 0; k < 100; ++k)
        {
            const float t = (float) k / 99.0f;
            parameters[i]->setValueNotifyingHost (i % 2 == 0 ? t : 1.0f - t);
            testsupport::dispatchPendingMessages();
        }

        validation::runMessageThreadFor (40); // one tick of the editor's timer at least
    }

    EXPECT_EQ (plugin->getActiveEditor(), window.get());

    // The plug-in took every last value: its saved state, loaded into a fresh instance,
    // shows them to that instance's host.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto fresh = hosted::createInstance();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), (int) state.getSize());

    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_FLOAT_EQ (fresh->getParameters()[i]->getValue(), finalValue (i)) << parameters[i]->getName (100);
}
