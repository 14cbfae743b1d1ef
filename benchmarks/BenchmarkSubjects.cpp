/*
 * Wraps the effect, juce::dsp::Reverb and the LV2-hosted Dragonfly reverb behind Subject::process,
 * so the round robin can drive them all the same way. EffectSubject applies its setting before
 * preparing. It also reports whether each block finished an analysis frame by reading the history
 * write position before processing.
 */
#include "BenchmarkSubjects.h"

#include "lv2host/Lv2ReverbHost.h"
#include "support/ProcessorProbe.h"

namespace bench
{
void applySetting (KestrovaleAudioProcessor& processor, const EffectSetting& setting)
{
    for (const auto& value : setting.values)
    {
        auto* parameter = processor.apvts.getParameter (value.id);
        jassert (parameter != nullptr);
        // Each value goes through the parameter's own range mapping, so settings are written as
        // plain values rather than 0..1 ones.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value.plainValue));
    }
}

EffectSubject::EffectSubject (const EffectSetting& setting, double sampleRate, int maximumBlockSize)
{
    applySetting (processor, setting);
    processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor.prepareToPlay (sampleRate, maximumBlockSize);
}

void EffectSubject::process (juce::AudioBuffer<float>& block)
{
    const int before = KestrovaleProcessorProbe::historyWritePos (processor);
    processor.processBlock (block, midi);
    // The position is read before processBlock. The block finished a frame when that position plus
    // its length reaches fftSize.
    ranAnalysis = before + block.getNumSamples() >= KestrovaleAudioProcessor::fftSize;
}

JuceReverbSubject::JuceReverbSubject (double sampleRate, int maximumBlockSize)
{
    reverb.prepare ({ sampleRate, (juce::uint32) maximumBlockSize, 2 });
    reverb.reset();
}

void JuceReverbSubject::process (juce::AudioBuffer<float>& block)
{
    juce::dsp::AudioBlock<float> audio (block);
    reverb.process (juce::dsp::ProcessContextReplacing<float> (audio));
}

std::unique_ptr<DragonflySubject> DragonflySubject::create (double sampleRate, int maximumBlockSize, std::string& error)
{
    char message[512] = {};
    auto* instance = kestrovaleLv2ReverbCreate (pluginUri, sampleRate, maximumBlockSize, message, (int) sizeof (message));

    if (instance == nullptr)
    {
        // error takes whatever text the create call wrote into message.
        error = message;
        return {};
    }

    // The constructor is private, which std::make_unique cannot reach, so new is called here
    // directly.
    return std::unique_ptr<DragonflySubject> (new DragonflySubject (instance));
}

DragonflySubject::~DragonflySubject()
{
    kestrovaleLv2ReverbDestroy (reverb);
}

void DragonflySubject::process (juce::AudioBuffer<float>& block)
{
    kestrovaleLv2ReverbProcess (reverb, block.getArrayOfWritePointers(), block.getNumChannels(), block.getNumSamples());
}
} // namespace bench
