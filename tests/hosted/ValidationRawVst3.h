#pragma once

// Direct calls on the bundle's VST3 audio processor, for the calls a host may make that
// JUCE's hosting layer never sends: a process call without any bus buffers, as hosts use
// to flush parameter changes between blocks.
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <cstring>

namespace validation
{
// One parameter change at sample offset 0, as the host's IParameterChanges. Lives on the
// caller's stack for the duration of one process call, so reference counting is a no-op.
class SingleParameterChange final : public Steinberg::Vst::IParameterChanges
{
public:
    SingleParameterChange (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) : queue (id, value) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        return answerQuery (this, Steinberg::Vst::IParameterChanges_iid, iid, obj);
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return 1; }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index == 0 ? &queue : nullptr;
    }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32&) override
    {
        return nullptr;
    }

private:
    class Queue final : public Steinberg::Vst::IParamValueQueue
    {
    public:
        Queue (Steinberg::Vst::ParamID idIn, Steinberg::Vst::ParamValue valueIn) : id (idIn), value (valueIn) {}

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
        {
            return answerQuery (this, Steinberg::Vst::IParamValueQueue_iid, iid, obj);
        }

        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }

        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                Steinberg::Vst::ParamValue& valueOut) override
        {
            if (index != 0)
                return Steinberg::kResultFalse;

            sampleOffset = 0;
            valueOut = value;
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32&) override
        {
            return Steinberg::kResultFalse;
        }

    private:
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
    };

    template <typename Interface>
    static Steinberg::tresult answerQuery (Interface* self, const Steinberg::TUID own, const Steinberg::TUID iid, void** obj)
    {
        if (std::memcmp (iid, own, sizeof (Steinberg::TUID)) == 0
            || std::memcmp (iid, Steinberg::FUnknown_iid, sizeof (Steinberg::TUID)) == 0)
        {
            *obj = self;
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Queue queue;
};

// The bundle's IAudioProcessor behind a hosted instance (released on destruction).
class RawAudioProcessor
{
public:
    explicit RawAudioProcessor (juce::AudioPluginInstance& plugin)
    {
        struct Visitor final : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        };

        Visitor visitor;
        plugin.getExtensions (visitor);

        if (visitor.component != nullptr)
            visitor.component->queryInterface (Steinberg::Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor));
    }

    ~RawAudioProcessor()
    {
        if (processor != nullptr)
            processor->release();
    }

    RawAudioProcessor (const RawAudioProcessor&) = delete;
    RawAudioProcessor& operator= (const RawAudioProcessor&) = delete;

    bool isValid() const { return processor != nullptr; }

    // A process call of 0 samples with no bus buffers at all, carrying one parameter change.
    Steinberg::tresult flushParameter (Steinberg::Vst::ParamID id, double normalisedValue)
    {
        SingleParameterChange change (id, normalisedValue);
        Steinberg::Vst::ProcessData data; // no samples, no buses, no buffers
        data.processMode = Steinberg::Vst::kRealtime;
        data.inputParameterChanges = &change;
        return processor->process (data);
    }

    // The latency the plug-in itself reports to the host, in samples.
    Steinberg::uint32 latencySamples() { return processor->getLatencySamples(); }

    // The speaker arrangement the plug-in itself reports for its main bus.
    Steinberg::Vst::SpeakerArrangement mainArrangement (bool isInput)
    {
        Steinberg::Vst::SpeakerArrangement arrangement = 0;
        processor->getBusArrangement (isInput ? Steinberg::Vst::kInput : Steinberg::Vst::kOutput, 0, arrangement);
        return arrangement;
    }

private:
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
};

// The VST3 parameter ID behind a hosted parameter.
inline Steinberg::Vst::ParamID vst3ParamId (const juce::AudioProcessorParameter& parameter)
{
    if (auto* hostedParameter = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
        return (Steinberg::Vst::ParamID) hostedParameter->getParameterID().getLargeIntValue();

    return 0;
}
} // namespace validation
