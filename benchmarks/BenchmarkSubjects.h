#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <string>

#include "BenchmarkCases.h"
#include "processor/PluginProcessor.h"

struct KestrovaleLv2Reverb;

namespace bench
{
// Something the benchmark drives block by block, as a host does after preparing it.
class Subject
{
public:
    virtual ~Subject() = default;
    virtual void process (juce::AudioBuffer<float>& block) = 0;
};

// The effect itself, in this process, with one of the benchmark's settings.
class EffectSubject final : public Subject
{
public:
    EffectSubject (const EffectSetting& setting, double sampleRate, int maximumBlockSize);
    void process (juce::AudioBuffer<float>& block) override;

    // True when the last block completed an analysis frame (and so ran the analysis).
    bool lastBlockRanAnalysis() const noexcept { return ranAnalysis; }

private:
    KestrovaleAudioProcessor processor;
    juce::MidiBuffer midi;
    bool ranAnalysis = false;
};

// juce::dsp::Reverb at its default parameters: the engine of the effect's tail, alone.
class JuceReverbSubject final : public Subject
{
public:
    JuceReverbSubject (double sampleRate, int maximumBlockSize);
    void process (juce::AudioBuffer<float>& block) override;

private:
    juce::dsp::Reverb reverb;
};

// Dragonfly Room Reverb at its default settings, through JUCE's LV2 hosting.
class DragonflySubject final : public Subject
{
public:
    static constexpr const char* pluginUri = "urn:dragonfly:room";

    // Null (with the reason in error) when the plug-in is not installed or fails to load.
    static std::unique_ptr<DragonflySubject> create (double sampleRate, int maximumBlockSize, std::string& error);
    ~DragonflySubject() override;
    void process (juce::AudioBuffer<float>& block) override;

private:
    explicit DragonflySubject (KestrovaleLv2Reverb* instance) : reverb (instance) {}
    KestrovaleLv2Reverb* reverb;
};

// Sets parameters by ID to plain values, as a host's automation would.
void applySetting (KestrovaleAudioProcessor& processor, const EffectSetting& setting);
} // namespace bench
