#pragma once

// Fixtures of the validation suite: audio buffers with guard zones, a census of output
// samples, noise, a message loop that runs for a while, an audio thread, an editor in a
// window, and the plug-in's own state block read back out of the host's state.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "HostedPlugin.h"
#include "support/MessagePump.h"

namespace validation
{
// Rates a strict validator runs: the common ones and two odd ones, far below and far above.
inline const std::vector<double> sampleRates { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0,
                                               1234.5678, 1234567.8 };
inline const std::vector<int> blockSizes { 64, 128, 256, 512, 1024 };

// Test-name suffix of a rate parameter: "Rate1234_5678Hz".
inline std::string rateName (const testing::TestParamInfo<double>& info)
{
    return "Rate" + juce::String (info.param, 4).replaceCharacter ('.', '_').toStdString() + "Hz";
}

constexpr int numChannels = 2;

//==============================================================================
// Channel memory with a guard zone before and after every channel. A plug-in that writes
// outside the block it was given changes a guard; the host's buffer refers to the middle.
class GuardedBuffer
{
public:
    explicit GuardedBuffer (int capacityIn, int channelsIn = numChannels)
        : capacity (capacityIn), storage ((size_t) channelsIn), pointers ((size_t) channelsIn)
    {
        for (size_t ch = 0; ch < storage.size(); ++ch)
        {
            storage[ch].assign ((size_t) (capacity + 2 * guardSize), canary);
            pointers[ch] = storage[ch].data() + guardSize;
        }
    }

    // The first numSamples of every channel, as the host hands them to the plug-in; all
    // memory after them is canary again (an earlier, longer block may have used it).
    juce::AudioBuffer<float>& block (int numSamples)
    {
        jassert (numSamples <= capacity);

        for (auto& channel : storage)
            std::fill (channel.begin() + guardSize + numSamples, channel.end(), canary);

        buffer.setDataToReferTo (pointers.data(), (int) pointers.size(), numSamples);
        return buffer;
    }

    // Every sample before the block and after its numSamples, to the end of the guard
    // zone, must still hold the canary: the plug-in wrote nothing outside the block.
    bool guardsIntact (int numSamples) const
    {
        for (const auto& channel : storage)
        {
            for (int i = 0; i < guardSize; ++i)
                if (! isCanary (channel[(size_t) i]))
                    return false;

            for (size_t i = (size_t) (guardSize + numSamples); i < channel.size(); ++i)
                if (! isCanary (channel[i]))
                    return false;
        }

        return true;
    }

private:
    static constexpr int guardSize = 256;
    static constexpr float canary = -7.7e7f;

    static bool isCanary (float v) { return std::memcmp (&v, &canary, sizeof (float)) == 0; }

    int capacity;
    std::vector<std::vector<float>> storage;
    std::vector<float*> pointers;
    juce::AudioBuffer<float> buffer;
};

//==============================================================================
// What a block of output holds that a host must never receive.
struct SampleCensus
{
    int nans = 0, infinities = 0, subnormals = 0;
    float peak = 0.0f;

    void add (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float v = buffer.getSample (ch, i);

                switch (std::fpclassify (v))
                {
                    case FP_NAN:       ++nans; break;
                    case FP_INFINITE:  ++infinities; break;
                    case FP_SUBNORMAL: ++subnormals; break;
                    default:           peak = std::max (peak, std::abs (v)); break;
                }
            }
    }

    bool clean() const { return nans == 0 && infinities == 0 && subnormals == 0; }
};

inline std::ostream& operator<< (std::ostream& os, const SampleCensus& c)
{
    return os << c.nans << " NaN, " << c.infinities << " infinite, " << c.subnormals << " subnormal, peak " << c.peak;
}

inline void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude = 0.5f)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}

// Noise through the plug-in, block after block, in guarded memory: what came out, and
// whether every block kept to its own memory.
struct NoiseRun
{
    SampleCensus census;
    bool guardsIntact = true;
};

inline NoiseRun processNoise (juce::AudioPluginInstance& plugin, int numBlocks, int blockSize, juce::Random& random)
{
    GuardedBuffer memory (blockSize);
    juce::MidiBuffer midi;
    NoiseRun run;

    for (int b = 0; b < numBlocks; ++b)
    {
        auto& buffer = memory.block (blockSize);
        fillNoise (buffer, random);
        plugin.processBlock (buffer, midi);
        run.census.add (buffer);
        run.guardsIntact = run.guardsIntact && memory.guardsIntact (blockSize);
    }

    return run;
}

//==============================================================================
// How long a wait for something that must happen may take before the test calls it a
// hang: far beyond what the slowest machine needs, and returned from as soon as it happens.
constexpr int hangLimitMs = 60'000;

using testsupport::runMessageThreadFor;

//==============================================================================
// Drives processBlock on a thread of its own, as a host's audio thread does, with noise
// in and every output sample checked. Stops in its destructor.
class AudioThread
{
public:
    AudioThread (juce::AudioPluginInstance& pluginIn, int blockSizeIn)
        : plugin (pluginIn), blockSize (blockSizeIn), thread ([this] { run(); })
    {
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        keepRunning = false;

        if (thread.joinable())
            thread.join();
    }

    int blocks() const { return blockCount.load(); }
    int dirtyBlocks() const { return dirtyBlockCount.load(); }
    int overrunBlocks() const { return overrunBlockCount.load(); }

private:
    void run()
    {
        GuardedBuffer memory (blockSize);
        juce::MidiBuffer midi;
        juce::Random random (4242);

        while (keepRunning)
        {
            auto& buffer = memory.block (blockSize);
            fillNoise (buffer, random, 0.25f);
            plugin.processBlock (buffer, midi);

            SampleCensus census;
            census.add (buffer);

            if (! census.clean())
                ++dirtyBlockCount;

            if (! memory.guardsIntact (blockSize))
                ++overrunBlockCount;

            ++blockCount;
            std::this_thread::yield();
        }
    }

    juce::AudioPluginInstance& plugin;
    const int blockSize;
    std::atomic<bool> keepRunning { true };
    std::atomic<int> blockCount { 0 }, dirtyBlockCount { 0 }, overrunBlockCount { 0 };
    std::thread thread;
};

// Waits (running the message thread) until the audio thread has processed `count` more
// blocks, so that every change made so far has reached the plug-in through the host.
inline void waitForBlocks (const AudioThread& audio, int count)
{
    const int target = audio.blocks() + count;
    runMessageThreadFor (hangLimitMs, [&] { return audio.blocks() >= target; });
    ASSERT_GE (audio.blocks(), target) << "the audio thread stalled";
}

//==============================================================================
// A hosted editor in a top-level window on the display, as a DAW shows it: the plug-in's
// view is attached (and its timers run on the message thread) once the window is shown.
class EditorWindow
{
public:
    explicit EditorWindow (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        window.addAndMakeVisible (*editor);
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~EditorWindow()
    {
        editor.reset();
        window.removeFromDesktop();
    }

    juce::AudioProcessorEditor* get() const { return editor.get(); }

private:
    juce::Component window; // declared first: it outlives the editor it holds
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

//==============================================================================
// The host's state block is an XML document holding the plug-in component's own block
// (base64); this returns the XML inside that block: the plug-in's saved parameters.
inline std::unique_ptr<juce::XmlElement> pluginStateXml (const juce::MemoryBlock& hostState)
{
    const auto host = juce::AudioPluginInstance::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (host == nullptr)
        return {};

    const auto* component = host->getChildByName ("IComponent");

    if (component == nullptr)
        return {};

    juce::MemoryBlock block;

    if (! block.fromBase64Encoding (component->getAllSubText()))
        return {};

    return juce::AudioPluginInstance::getXmlFromBinary (block.getData(), (int) block.getSize());
}

inline std::unique_ptr<juce::XmlElement> pluginStateXml (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return pluginStateXml (state);
}

// Plain value of one parameter in the plug-in's saved state; NaN when it is not there.
inline double savedValue (const juce::XmlElement& state, const juce::String& id)
{
    for (const auto* param : state.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            return param->getDoubleAttribute ("value");

    return std::nan ("");
}

// A prepared instance, or a failed test.
inline std::unique_ptr<juce::AudioPluginInstance> createPrepared (double rate, int block)
{
    auto plugin = hosted::createInstance (rate, block);

    if (plugin != nullptr)
        plugin->prepareToPlay (rate, block);

    return plugin;
}
} // namespace validation
