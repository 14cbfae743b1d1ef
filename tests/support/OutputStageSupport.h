#pragma once

// Helpers for the tests of the output stage, the Guard and the analysis: parameter
// setting, test signals and a fixture that drives the last stages of the chain alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/ParameterSetting.h"
#include "support/ProcessorProbe.h"

namespace outputstage
{
using Processor = KestrovaleAudioProcessor;
using Probe = KestrovaleProcessorProbe;
using Signal = std::vector<float>;

using testsupport::setPlainValue;

inline Signal silence (int numSamples) { return Signal ((size_t) numSamples, 0.0f); }

inline Signal whiteNoise (int numSamples, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    Signal s ((size_t) numSamples);

    for (auto& v : s)
        v = amplitude * (2.0f * random.nextFloat() - 1.0f);

    return s;
}

// A band-limited noise: the sum of `count` sines spread log-uniformly over lowHz..highHz,
// random phases, scaled so the peak sum stays near `amplitude`.
inline Signal bandNoise (int numSamples, double rate, float lowHz, float highHz, float amplitude,
                         juce::int64 seed, int count = 40)
{
    juce::Random random (seed);
    std::vector<double> frequencies, phases;

    for (int i = 0; i < count; ++i)
    {
        frequencies.push_back (lowHz * std::pow ((double) highHz / lowHz, (i + random.nextDouble()) / count));
        phases.push_back (random.nextDouble() * juce::MathConstants<double>::twoPi);
    }

    Signal s ((size_t) numSamples, 0.0f);

    for (int n = 0; n < numSamples; ++n)
    {
        double sum = 0.0;

        for (size_t i = 0; i < frequencies.size(); ++i)
            sum += std::sin (juce::MathConstants<double>::twoPi * frequencies[i] * n / rate + phases[i]);

        s[(size_t) n] = (float) (amplitude * sum / std::sqrt ((double) count) / 3.0);
    }

    return s;
}

inline Signal scaled (const Signal& s, float gain)
{
    Signal out (s);

    for (auto& v : out)
        v *= gain;

    return out;
}

inline Signal slice (const Signal& s, int start, int length)
{
    return Signal (s.begin() + start, s.begin() + start + length);
}

inline bool allFinite (const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (! std::isfinite (values[i]))
            return false;

    return true;
}

// A processor prepared at `rate` whose last stages (wet sum, Guard, output stage) run on
// buffers the test fills itself, so no other stage shapes what they see.
struct StageFixture
{
    Processor processor;
    juce::AudioBuffer<float> host;

    StageFixture (double rate, int maxBlock)
    {
        processor.prepareToPlay (rate, maxBlock);
        host.setSize (2, maxBlock);
    }

    // Loads the block: the chain's direct, early and tail buffers, the dry copy and the
    // host buffer's input (the dry signal, as the real chain leaves it).
    void load (const Signal& directL, const Signal& directR,
               const Signal& earlyL, const Signal& earlyR,
               const Signal& tailL, const Signal& tailR,
               const Signal& dryL, const Signal& dryR)
    {
        const int n = (int) directL.size();
        host.setSize (2, n, false, false, true);

        const auto fill = [n] (juce::AudioBuffer<float>& buffer, const Signal& l, const Signal& r)
        {
            buffer.setSize (2, n, false, false, true);
            std::copy (l.begin(), l.end(), buffer.getWritePointer (0));
            std::copy (r.begin(), r.end(), buffer.getWritePointer (1));
        };

        fill (Probe::directBuffer (processor), directL, directR);
        fill (Probe::earlyBuffer (processor), earlyL, earlyR);
        fill (Probe::tailBuffer (processor), tailL, tailR);
        fill (Probe::dryBuffer (processor), dryL, dryR);
        fill (host, dryL, dryR);
    }

    // Only a direct signal: early, tail and dry silent.
    void loadDirect (const Signal& l, const Signal& r)
    {
        const auto zero = silence ((int) l.size());
        load (l, r, zero, zero, zero, zero, zero, zero);
    }

    BlockValues blockValues() const
    {
        BlockValues block;
        block.numSamples = host.getNumSamples();
        return block;
    }

    void wetSum() { Probe::processWetSum (processor, host, blockValues()); }
    void guard() { Probe::applyGuard (processor, host, blockValues()); }
    void output() { Probe::processOutputStage (processor, host, blockValues()); }
    void allThree() { wetSum(); guard(); output(); }
};
} // namespace outputstage
