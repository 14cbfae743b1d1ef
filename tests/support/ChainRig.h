#pragma once

// Helpers for the tests of the block frame, the input stage, dynamics, modulation and the
// direct path: parameter setting, stereo test signals, and buffer comparisons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "support/ParameterSetting.h"
#include "support/ProcessorProbe.h"

namespace chainrig
{
using Processor = KestrovaleAudioProcessor;
using Probe = KestrovaleProcessorProbe;
using Buffer = juce::AudioBuffer<float>;

using testsupport::setPlainValue;

struct Setting
{
    const char* id;
    float value; // plain value
};

inline void apply (Processor& p, std::initializer_list<Setting> settings)
{
    for (const auto& s : settings)
        setPlainValue (p, s.id, s.value);
}

// A stereo buffer whose sample i of channel ch is f (ch, i).
inline Buffer makeBuffer (int numSamples, const std::function<float (int, int)>& f)
{
    Buffer b (2, numSamples);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, f (ch, i));

    return b;
}

// Independent white noise on both channels, within +-amplitude.
inline Buffer noise (int numSamples, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    return makeBuffer (numSamples, [&] (int, int) { return amplitude * (2.0f * random.nextFloat() - 1.0f); });
}

// Samples start .. start + numSamples of `source`, as a buffer of its own.
inline Buffer slice (const Buffer& source, int start, int numSamples)
{
    Buffer b (2, numSamples);

    for (int ch = 0; ch < 2; ++ch)
        b.copyFrom (ch, 0, source, ch, start, numSamples);

    return b;
}

// True when both buffers hold the same samples bit for bit (NaN payloads included).
inline bool sameBits (const Buffer& a, const Buffer& b, int numChannels = 2)
{
    if (a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < numChannels; ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

inline bool allFinite (const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (! std::isfinite (values[i]))
            return false;

    return true;
}

inline bool allFinite (const Buffer& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        if (! allFinite (b.getReadPointer (ch), b.getNumSamples()))
            return false;

    return true;
}

// Runs `buffer` through processBlock in blocks of `blockSize`, in place.
inline void processInBlocks (Processor& p, Buffer& buffer, int blockSize)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        Buffer piece (buffer.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, buffer.getNumSamples() - start));
        p.processBlock (piece, midi);
    }
}
} // namespace chainrig
