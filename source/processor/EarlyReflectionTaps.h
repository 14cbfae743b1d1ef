#pragma once

#include <array>

// The 24 early reflections: their base times in ms, before the pattern's time scale and
// per-tap jitter stretch them. Tap t sits at index t.
inline constexpr int numEarlyTaps = 24;

inline constexpr std::array<float, numEarlyTaps> earlyTapTimesMs {
    0.71f, 0.97f, 1.19f, 1.43f, 1.67f, 1.93f,
    2.21f, 2.47f, 2.79f, 3.11f, 3.43f, 3.79f,
    4.13f, 4.51f, 4.93f, 5.33f, 5.77f, 6.19f,
    6.67f, 7.13f, 7.61f, 8.17f, 8.71f, 9.31f
};
