// The LV2 reference reverb: JUCE's LV2 hosting behind the C interface of Lv2ReverbHost.h.
#include "Lv2ReverbHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

struct KestrovaleLv2Reverb
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::MidiBuffer midi;
    std::string name;
};

namespace
{
// This library's copy of JUCE needs its own message manager; it lives while any reverb does.
int liveReverbs = 0;
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;

void writeError (char* errorText, int errorTextSize, const juce::String& message)
{
    if (errorText != nullptr && errorTextSize > 0)
        message.copyToUTF8 (errorText, (size_t) errorTextSize);
}

void releaseJuce()
{
    if (--liveReverbs == 0)
        juceInitialiser.reset();
}
} // namespace

KestrovaleLv2Reverb* kestrovaleLv2ReverbCreate (const char* pluginUri, double sampleRate, int maximumBlockSize,
                                               char* errorText, int errorTextSize)
{
    if (liveReverbs++ == 0)
        juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, pluginUri);

    if (types.isEmpty())
    {
        writeError (errorText, errorTextSize, juce::String ("LV2 plug-in not installed: ") + pluginUri);
        releaseJuce();
        return nullptr;
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, maximumBlockSize, error);

    if (instance == nullptr)
    {
        writeError (errorText, errorTextSize, error.isNotEmpty() ? error : juce::String ("instantiation failed"));
        releaseJuce();
        return nullptr;
    }

    // The host's usual preparation: its own stereo buses at the rate and largest block.
    instance->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    instance->prepareToPlay (sampleRate, maximumBlockSize);

    auto reverb = std::make_unique<KestrovaleLv2Reverb>();
    reverb->name = types[0]->name.toStdString();
    reverb->midi.ensureSize (256);
    reverb->instance = std::move (instance);
    return reverb.release();
}

void kestrovaleLv2ReverbProcess (KestrovaleLv2Reverb* reverb, float* const* channels, int numChannels, int numSamples)
{
    // A buffer that refers to the caller's memory: nothing is allocated per call.
    juce::AudioBuffer<float> buffer (channels, numChannels, numSamples);
    reverb->midi.clear();
    reverb->instance->processBlock (buffer, reverb->midi);
}

const char* kestrovaleLv2ReverbName (const KestrovaleLv2Reverb* reverb)
{
    return reverb->name.c_str();
}

void kestrovaleLv2ReverbDestroy (KestrovaleLv2Reverb* reverb)
{
    if (reverb == nullptr)
        return;

    reverb->instance->releaseResources();
    delete reverb;
    releaseJuce();
}
