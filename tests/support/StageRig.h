#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "support/ParameterSetting.h"
#include "support/ProcessorProbe.h"

// Runs the early-reflection and tail stages by themselves on signals of the test's own
// making, so what they do can be checked apart from the rest of the chain.
namespace stagerig
{
using Probe = KestrovaleProcessorProbe;
using Processor = KestrovaleAudioProcessor;

struct Setting
{
    const char* id;
    float value; // plain value
};

using testsupport::setPlainValue;

struct Stereo
{
    explicit Stereo (int length = 0) : left ((size_t) length), right ((size_t) length) {}

    int size() const { return (int) left.size(); }
    std::vector<float>& channel (int ch) { return ch == 0 ? left : right; }
    const std::vector<float>& channel (int ch) const { return ch == 0 ? left : right; }

    std::vector<float> left, right;
};

// A signal that is silent but for one sample per channel at `index`.
inline Stereo impulse (int length, float left, float right, int index = 0)
{
    Stereo s (length);
    s.left[(size_t) index] = left;
    s.right[(size_t) index] = right;
    return s;
}

inline Stereo noise (int length, juce::int64 seed)
{
    juce::Random random (seed);
    Stereo s (length);

    for (int i = 0; i < length; ++i)
    {
        s.left[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
        s.right[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
    }

    return s;
}

enum class Stage { early, tail };

// A processor with the given settings, prepared for one rate and block size, and the
// block working values that the two stages read (position offsets from the current x,
// y, z; no dynamics or modulation terms). Tests may change `values` between runs.
struct Rig
{
    Rig (double rateToUse, int blockSizeToUse, std::initializer_list<Setting> settings)
        : rate (rateToUse), blockSize (blockSizeToUse)
    {
        for (const auto& s : settings)
            setPlainValue (processor, s.id, s.value);

        processor.prepareToPlay (rate, blockSize);
        values.blockOffsets = Processor::computePositionOffsets (processor.readParameter ("x"),
                                                                 processor.readParameter ("y"),
                                                                 processor.readParameter ("z"));
    }

    // Runs `stage` over `direct` (and, for the tail, `early` as the reflections) in
    // blocks of the prepared size and returns the stage's output buffer, block after block.
    Stereo run (Stage stage, const Stereo& direct, const Stereo* early = nullptr)
    {
        Stereo out (direct.size());

        for (int start = 0; start < direct.size(); start += blockSize)
        {
            const int n = std::min (blockSize, direct.size() - start);
            runBlock (stage, direct, early, start, n);

            const auto& result = stage == Stage::early ? Probe::earlyBuffer (processor) : Probe::tailBuffer (processor);

            for (int ch = 0; ch < 2; ++ch)
                std::copy_n (result.getReadPointer (ch), n, out.channel (ch).begin() + start);
        }

        return out;
    }

    // Silence long enough for every smoother and level ramp of the two stages to settle.
    void settle (Stage stage)
    {
        run (stage, Stereo ((int) (rate * 0.15)));
    }

    void runBlock (Stage stage, const Stereo& direct, const Stereo* early, int start, int n)
    {
        auto& directBuffer = Probe::directBuffer (processor);
        directBuffer.setSize (2, n, false, false, true);

        for (int ch = 0; ch < 2 && n > 0; ++ch)
            directBuffer.copyFrom (ch, 0, direct.channel (ch).data() + start, n);

        values.numSamples = n;

        if (stage == Stage::early)
        {
            Probe::processEarlyReflections (processor, values);
            return;
        }

        auto& earlyBuffer = Probe::earlyBuffer (processor);
        earlyBuffer.clear();

        if (early != nullptr)
            for (int ch = 0; ch < 2 && n > 0; ++ch)
                earlyBuffer.copyFrom (ch, 0, early->channel (ch).data() + start, n);

        Probe::processTail (processor, values);
    }

    Processor processor;
    double rate;
    int blockSize;
    BlockValues values;
};
} // namespace stagerig
