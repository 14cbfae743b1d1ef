#pragma once

// What one position (x, y, z) does to the rest of the effect: offsets in dB, ms, degrees
// and Hz, scale factors and limits that the signal chain adds to, or multiplies with,
// the user's own parameters. Computed by KestrovaleAudioProcessor::computePositionOffsets.
struct PositionOffsets
{
    float pan = 0.0f;                // -1..1
    float timeOffsetMs = 0.0f;       // ms
    float phaseOffsetDegrees = 0.0f; // degrees
    float directLevelDb = 0.0f;      // dB
    float transientsOffset = 0.0f;   // amount
    float directLpfHz = 0.0f;        // Hz
    float directHpfMinHz = 0.0f;     // Hz
    float earlyLevelDb = 0.0f;       // dB
    float earlyPredelayMs = 0.0f;    // ms
    float earlySizeScale = 0.0f;     // factor
    float earlyWidthOffset = 0.0f;   // amount
    float earlySkewOffset = 0.0f;    // amount
    float tailLevelDb = 0.0f;        // dB
    float decayScale = 0.0f;         // factor
    float tailWidthOffset = 0.0f;    // amount
    float diffusionOffset = 0.0f;    // amount
    float densityOffset = 0.0f;      // amount
    float airDb = 0.0f;              // dB
    float tiltDb = 0.0f;             // dB
    float lpfLimitHz = 0.0f;         // Hz
};
