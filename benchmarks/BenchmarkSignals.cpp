#include "BenchmarkSignals.h"

#include <juce_dsp/juce_dsp.h>

namespace bench
{
namespace
{
constexpr juce::int64 seed = 0x71;
constexpr float noiseLevel = 0.25f;        // about -19 dBFS RMS per channel
constexpr float backgroundLevel = 0.05f;   // the stereo noise under the anti-phase band
constexpr float antiPhaseLevel = 0.6f;
constexpr float antiPhaseCentreHz = 1500.0f;
constexpr float antiPhaseResonance = 0.7f; // a wide band, well inside the Guard's default range

float nextNoise (juce::Random& random)
{
    return 2.0f * random.nextFloat() - 1.0f;
}
} // namespace

juce::AudioBuffer<float> makeInput (InputKind kind, double sampleRate, int numFrames)
{
    juce::AudioBuffer<float> input (2, numFrames);
    juce::Random random (seed);
    auto* left = input.getWritePointer (0);
    auto* right = input.getWritePointer (1);

    if (kind == InputKind::stereoNoise)
    {
        for (int i = 0; i < numFrames; ++i)
        {
            left[i] = noiseLevel * nextNoise (random);
            right[i] = noiseLevel * nextNoise (random);
        }

        return input;
    }

    // One band-passed noise, added to the left channel and subtracted from the right.
    juce::dsp::StateVariableTPTFilter<float> band;
    band.prepare ({ sampleRate, (juce::uint32) numFrames, 1 });
    band.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
    band.setCutoffFrequency (antiPhaseCentreHz);
    band.setResonance (antiPhaseResonance);

    for (int i = 0; i < numFrames; ++i)
    {
        const float side = antiPhaseLevel * band.processSample (0, nextNoise (random));
        left[i] = backgroundLevel * nextNoise (random) + side;
        right[i] = backgroundLevel * nextNoise (random) - side;
    }

    return input;
}
} // namespace bench
