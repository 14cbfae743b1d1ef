#pragma once

#include <string>
#include <vector>

// What the benchmark measures: the settings, rates and block sizes of its cases.
namespace bench
{
// The audio every subject of a case receives.
enum class InputKind
{
    stereoNoise,         // independent white noise on both channels
    antiPhaseGuardBand   // a little stereo noise under a strong anti-phase band inside the Guard's range
};

struct ParameterValue
{
    const char* id;
    float plainValue;
};

struct EffectSetting
{
    std::string name;
    InputKind input;
    std::vector<ParameterValue> values; // changes from the parameters' defaults
};

const std::vector<EffectSetting>& effectSettings();
const std::vector<double>& sampleRates();
const std::vector<int>& blockSizes();

// Seconds of audio in one measured pass (rounded to whole 2048-sample frames, so that
// every block size divides it and every pass carries the same number of analyses).
constexpr double passSeconds = 2.0;
int passFrames (double sampleRate);

// Memory is measured at the highest rate the effect supports, with the largest block.
constexpr double memorySampleRate = 192000.0;
constexpr int memoryBlockSize = 2048;
} // namespace bench
