// Maps the source position to the offsets the signal chain applies. Pure, single precision.
#include "PluginProcessor.h"

#include <cmath>

namespace
{
// A NaN fails the first test and also comes back out of std::min, so it passes through unclamped.
float limit (float value, float lower, float upper)
{
    if (value < lower)
        value = lower;

    return std::min (value, upper);
}

float lerp (float a, float b, float t)
{
    return a + (b - a) * t;
}

// Interpolates two frequencies in the logarithmic domain.
float lerpLog (float a, float b, float t)
{
    const float logA = std::log (a);
    const float logB = std::log (b);
    return std::exp (logA + (logB - logA) * t);
}
} // namespace

// Each input is clamped first. Depth is then shaped three ways: e rises fast early (power 0.82), f
// rises late (power 1.2). At depth 0.5, e ≈ 0.567 and f ≈ 0.435, so directLevelDb ≈ -5.95 dB and
// tailLevelDb ≈ -20.2 dB.
PositionOffsets KestrovaleAudioProcessor::computePositionOffsets (float x, float y, float z)
{
    const float c = limit (x, -1.0f, 1.0f);
    const float depth = limit (y, 0.0f, 1.0f);
    const float d = limit (z, -1.0f, 1.0f);

    const float e = std::pow (depth, 0.82f);
    const float f = std::pow (depth, 1.2f);
    const float lowPassCurve = std::pow (depth, 1.12f);

    PositionOffsets o;
    // Pan, time offset, phase and skew scale with x, so they flip sign from side to side and are
    // zero at the centre.
    o.pan = c;
    o.timeOffsetMs = c * lerp (0.36f, 0.22f, e);
    o.phaseOffsetDegrees = c * lerp (7.0f, 3.5f, e);
    o.directLevelDb = lerp (0.0f, -10.5f, e);
    o.transientsOffset = lerp (0.22f, -0.62f, e);
    o.directLpfHz = lerpLog (20000.0f, 4800.0f, lowPassCurve);
    o.directHpfMinHz = lerp (24.0f, 58.0f, e);
    o.earlyLevelDb = lerp (-19.0f, -10.0f, f);
    o.earlyPredelayMs = lerp (34.0f, 5.0f, e);
    o.earlySizeScale = lerp (0.96f, 1.04f, f);
    // Using |c| widens the early reflections equally on both sides.
    o.earlyWidthOffset = 0.03f * std::abs (c) + 0.12f * f;
    o.earlySkewOffset = c * lerp (0.68f, 0.43f, e);
    o.tailLevelDb = lerp (-25.0f, -14.0f, f);
    o.decayScale = lerp (0.97f, 1.03f, f);
    o.tailWidthOffset = 0.1f * f;
    o.diffusionOffset = 0.05f * f;
    o.densityOffset = 0.08f * f;
    // Elevation z raises air and tilt, while depth lowers them.
    o.airDb = 3.2f * d - 4.6f * e;
    o.tiltDb = 1.5f * d - 1.8f * e;
    o.lpfLimitHz = lerpLog (22000.0f, 8200.0f, e);
    return o;
}
