#pragma once

#include "PositionOffsets.h"

// Working values of one processBlock call, made by the input stage, the dynamics
// follower and the modulation, and used by the stages after them.
struct BlockValues
{
    int numSamples = 0;

    // Input stage
    double leftEnergy = 0.0;   // 1e-12 + sum of squares, left input
    double rightEnergy = 0.0;  // 1e-12 + sum of squares, right input
    double sideEnergy = 0.0;   // sum of squares of (left - right)
    bool rightQuiet = false;
    bool leftQuiet = false;
    bool monoLike = false;

    PositionOffsets blockOffsets; // the modulation may change pan and earlyPredelayMs

    // Dynamics follower and modulation
    float directDb = 0.0f;
    float lpfBaseHz = 0.0f;
    float earlyDb = 0.0f;
    float tailDb = 0.0f;
    float modValue = 0.0f;
    float tailMod = 0.0f;
};
