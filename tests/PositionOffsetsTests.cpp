// computePositionOffsets: near, far, default, clamped and extreme positions.
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

namespace
{
// Forwards x, y and z in that order to the static computePositionOffsets, so rows and checks below
// stay short.
PositionOffsets offsets (float x, float y, float z)
{
    return KestrovaleAudioProcessor::computePositionOffsets (x, y, z);
}

// Every field, in record order, for comparisons of whole records.
std::vector<float> fields (const PositionOffsets& o)
{
    // The order here must match fields (const Expected&) entry by entry, because expectNear pairs
    // the two vectors by index and reports a mismatch only by that index.
    return { o.pan, o.timeOffsetMs, o.phaseOffsetDegrees, o.directLevelDb, o.transientsOffset,
             o.directLpfHz, o.directHpfMinHz, o.earlyLevelDb, o.earlyPredelayMs, o.earlySizeScale,
             o.earlyWidthOffset, o.earlySkewOffset, o.tailLevelDb, o.decayScale, o.tailWidthOffset,
             o.diffusionOffset, o.densityOffset, o.airDb, o.tiltDb, o.lpfLimitHz };
}

// Mirrors PositionOffsets member for member so a table row can be a brace list; aggregate
// initialisation fills members in declaration order, so row values must follow this order.
struct Expected { float pan, timeOffsetMs, phaseOffsetDegrees, directLevelDb, transientsOffset, directLpfHz,
                  directHpfMinHz, earlyLevelDb, earlyPredelayMs, earlySizeScale, earlyWidthOffset,
                  earlySkewOffset, tailLevelDb, decayScale, tailWidthOffset, diffusionOffset, densityOffset,
                  airDb, tiltDb, lpfLimitHz; };

std::vector<float> fields (const Expected& e)
{
    return { e.pan, e.timeOffsetMs, e.phaseOffsetDegrees, e.directLevelDb, e.transientsOffset, e.directLpfHz,
             e.directHpfMinHz, e.earlyLevelDb, e.earlyPredelayMs, e.earlySizeScale, e.earlyWidthOffset,
             e.earlySkewOffset, e.tailLevelDb, e.decayScale, e.tailWidthOffset, e.diffusionOffset,
             e.densityOffset, e.airDb, e.tiltDb, e.lpfLimitHz };
}

// Each field's tolerance is relative to its expected value but never below 1e-5, so fields
// expected at zero still get a bound: expected 4800 with 1e-5 allows 0.048, expected 0 allows
// 1e-5.
void expectNear (const PositionOffsets& actual, const Expected& expected, float relative)
{
    const auto a = fields (actual);
    const auto e = fields (expected);

    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR (a[i], e[i], std::max (std::abs (e[i]) * relative, 1e-5f)) << "field " << i;
}
} // namespace

TEST (PositionOffsets, NearFarAndDefaultPositions)
{
    struct Row { const char* name; float x, y, z; Expected expected; float tolerance; };
    // c stands for x and d for z; fields that scale with side or height are written as multiples
    // of them, e.g. near pan = c = 0.6 and near airDb = 3.2 * d = -1.28.
    const float c = 0.6f, d = -0.4f;
    // The near and far rows (y 0 and 1) give the end values y moves between, e.g. earlyPredelayMs
    // 34 to 5. The default row at y 0.35 lies between and uses 1e-4 because its values carry about
    // five digits. The last row is the far row at x = -1 and z = -1: sideways fields flip sign,
    // width stays 0.12 + 0.03 = 0.15, and airDb = -3.2 - 4.6 = -7.8.
    const Row rows[] {
        { "near", c, 0.0f, d,
          { c, 0.36f * c, 7.0f * c, 0.0f, 0.22f, 20000.0f, 24.0f, -19.0f, 34.0f, 0.96f, 0.03f * c,
            0.68f * c, -25.0f, 0.97f, 0.0f, 0.0f, 0.0f, 3.2f * d, 1.5f * d, 22000.0f }, 1e-5f },
        { "far", c, 1.0f, d,
          { c, 0.22f * c, 3.5f * c, -10.5f, -0.62f, 4800.0f, 58.0f, -10.0f, 5.0f, 1.04f, 0.12f + 0.03f * c,
            0.43f * c, -14.0f, 1.03f, 0.1f, 0.05f, 0.08f, 3.2f * d - 4.6f, 1.5f * d - 1.8f, 8200.0f }, 1e-5f },
        { "default", 0.0f, 0.35f, 0.0f,
          { 0.0f, 0.0f, 0.0f, -4.4394f, -0.13515f, 12876.0f, 38.375f, -16.447f, 21.739f, 0.98270f, 0.034046f,
            0.0f, -21.879f, 0.98702f, 0.028372f, 0.014186f, 0.022697f, -1.9449f, -0.76104f, 14495.0f }, 1e-4f },
        { "hard left, far, low", -1.0f, 1.0f, -1.0f,
          { -1.0f, -0.22f, -3.5f, -10.5f, -0.62f, 4800.0f, 58.0f, -10.0f, 5.0f, 1.04f, 0.15f,
            -0.43f, -14.0f, 1.03f, 0.1f, 0.05f, 0.08f, -7.8f, -3.3f, 8200.0f }, 1e-5f },
    };

    for (const auto& row : rows)
    {
        // All rows share one test, so the trace names the row in any failure.
        SCOPED_TRACE (row.name);
        expectNear (offsets (row.x, row.y, row.z), row.expected, row.tolerance);
    }
}

TEST (PositionOffsets, SingleVsDoublePrecisionIsVisibleInTheEndPoints)
{
    // The lerp difference is formed in single precision from the two end values.
    const auto far = offsets (1.0f, 1.0f, 0.0f);
    // Exact comparison against the same single-precision expression a + (b - a) * t; at t = 1 this
    // need not round to exactly 0.22f, so comparing with the literal end value could fail.
    EXPECT_EQ (far.timeOffsetMs, 0.36f + (0.22f - 0.36f) * 1.0f);
    EXPECT_EQ (far.earlySizeScale, 0.96f + (1.04f - 0.96f) * 1.0f);
    EXPECT_EQ (far.decayScale, 0.97f + (1.03f - 0.97f) * 1.0f);
    // The near end is 0, so 0 + (-10.5 - 0) * 1 is exact and the literal can be compared directly.
    EXPECT_EQ (far.directLevelDb, -10.5f);
}

TEST (PositionOffsets, InputsAreClampedBeforeUse)
{
    // cx, cy and cz are the inputs after clamping: x and z to [-1, 1], y to [0, 1].
    struct Row { float x, y, z, cx, cy, cz; };
    const Row rows[] {
        { 2.0f, 0.35f, 0.0f, 1.0f, 0.35f, 0.0f },
        { 0.3f, -0.5f, 0.2f, 0.3f, 0.0f, 0.2f },
        { -0.2f, 0.7f, -3.0f, -0.2f, 0.7f, -1.0f },
        { -9.0f, 4.0f, 9.0f, -1.0f, 1.0f, 1.0f },
    };

    // Whole records must be bit-identical, so clamping has to come before any arithmetic; e.g. y
    // -0.5 must act exactly as y 0.
    for (const auto& r : rows)
        EXPECT_EQ (fields (offsets (r.x, r.y, r.z)), fields (offsets (r.cx, r.cy, r.cz)))
            << r.x << ", " << r.y << ", " << r.z;
}

TEST (PositionOffsets, SidewaysFieldsFollowTheSideAndVanishAtTheCentre)
{
    const auto left = offsets (-0.5f, 0.5f, 0.0f);
    const auto right = offsets (0.5f, 0.5f, 0.0f);
    const auto centre = offsets (0.0f, 0.5f, 0.0f);

    // Time, phase and skew change sign with x, while width is the same on both sides.
    EXPECT_EQ (left.timeOffsetMs, -right.timeOffsetMs);
    EXPECT_EQ (left.phaseOffsetDegrees, -right.phaseOffsetDegrees);
    EXPECT_EQ (left.earlySkewOffset, -right.earlySkewOffset);
    EXPECT_EQ (left.earlyWidthOffset, right.earlyWidthOffset);
    // At x 0 the sideways fields are exactly zero, not merely small.
    EXPECT_EQ (centre.timeOffsetMs, 0.0f);
    EXPECT_EQ (centre.phaseOffsetDegrees, 0.0f);
    EXPECT_EQ (centre.earlySkewOffset, 0.0f);
}
