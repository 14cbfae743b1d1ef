/*
 * Builds the benchmark's case lists as function-local statics on first call, so every caller
 * shares the same vectors. passFrames turns the pass length into a whole number of 2048-sample
 * frames.
 */
#include "BenchmarkCases.h"

#include <cmath>

namespace bench
{
const std::vector<EffectSetting>& effectSettings()
{
    static const std::vector<EffectSetting> settings {
        { "default", InputKind::stereoNoise, {} },
        { "heavy", InputKind::antiPhaseGuardBand,
          { { "saturation", 1.0f },
            { "transients", 1.0f },
            { "modTarget", 4.0f },   // TAIL
            { "modAmount", 1.0f },
            { "timeOffset", 0.7f },
            { "phaseOffset", 60.0f },
            { "guardAuto", 1.0f },
            { "mono", 0.0f },
            { "mix", 0.7f } } },
    };
    return settings;
}

const std::vector<double>& sampleRates()
{
    static const std::vector<double> rates { 44100.0, 48000.0, 96000.0 };
    return rates;
}

const std::vector<int>& blockSizes()
{
    static const std::vector<int> sizes { 32, 64, 512, 2048 };
    return sizes;
}

int passFrames (double sampleRate)
{
    constexpr int frame = 2048;
    // Rounds to the nearest frame count. At 44100 Hz, 2.0 × 44100 / 2048 ≈ 43.07 rounds to 43,
    // which gives 88064 frames. At 48000 Hz, 46.875 rounds to 47, which gives 96256.
    return frame * (int) std::lround (passSeconds * sampleRate / frame);
}
} // namespace bench
