// The tail through the host: after noise stops, the output falls below -140 dBFS within
// the tail length the plug-in reports, and long silence after that gives exact zeros.
#include <gtest/gtest.h>

#include "ValidationSupport.h"

namespace
{
constexpr float tailFloor = 1.0e-7f; // -140 dBFS
constexpr double noiseSeconds = 2.0;
constexpr double silenceAfterTailSeconds = 20.0;
constexpr int blockSize = 512;

struct TailMeasurement
{
    double secondsAboveFloor = 0.0;  // from the end of the noise to the last sample above the floor
    double secondsToExactZero = 0.0; // from the end of the noise to the first sample after which all are 0
    float firstSecondPeak = 0.0f;    // the tail's peak in the first second after the noise
    float lastSecondPeak = 0.0f;     // and in the last second measured
    validation::SampleCensus census; // everything after the noise
};

// Noise, then silence for the given time, measured from the end of the noise.
TailMeasurement measureTail (juce::AudioPluginInstance& plugin, double rate, double silenceSeconds)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (13);

    for (juce::int64 done = 0; done < (juce::int64) (noiseSeconds * rate); done += blockSize)
    {
        validation::fillNoise (buffer, random);
        plugin.processBlock (buffer, midi);
    }

    TailMeasurement m;
    const auto silentSamples = (juce::int64) std::ceil (silenceSeconds * rate);
    juce::int64 lastAboveFloor = -1, lastNonZero = -1;

    for (juce::int64 start = 0; start < silentSamples; start += blockSize)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
        m.census.add (buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const float v = std::abs (buffer.getSample (ch, i));

                if (v >= tailFloor)
                    lastAboveFloor = std::max (lastAboveFloor, start + i);

                if (v != 0.0f)
                    lastNonZero = std::max (lastNonZero, start + i);

                if (start + i < (juce::int64) rate)
                    m.firstSecondPeak = std::max (m.firstSecondPeak, v);

                if (start + i >= silentSamples - (juce::int64) rate)
                    m.lastSecondPeak = std::max (m.lastSecondPeak, v);
            }
    }

    m.secondsAboveFloor = (double) (lastAboveFloor + 1) / rate;
    m.secondsToExactZero = (double) (lastNonZero + 1) / rate;
    return m;
}
} // namespace

class ValidationTail : public testing::TestWithParam<double>
{
};

TEST_P (ValidationTail, DefaultSettingsFallBelowFloorWithinReportedTailThenGiveExactZeros)
{
    const double rate = GetParam();
    auto plugin = validation::createPrepared (rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    const double tailSeconds = plugin->getTailLengthSeconds();
    ASSERT_DOUBLE_EQ (tailSeconds, 8.0);

    const auto m = measureTail (*plugin, rate, tailSeconds + silenceAfterTailSeconds);

    EXPECT_LT (m.secondsAboveFloor, tailSeconds)
        << "still above -140 dBFS after the reported tail; last second's peak " << m.lastSecondPeak;
    EXPECT_LE (m.secondsToExactZero, tailSeconds) << "not exact zeros through the silence after the reported tail";
    EXPECT_TRUE (m.census.clean()) << m.census;
    RecordProperty ("secondsAboveMinus140dBFS", std::to_string (m.secondsAboveFloor));
    RecordProperty ("secondsToExactZeros", std::to_string (m.secondsToExactZero));
}

INSTANTIATE_TEST_SUITE_P (Validation, ValidationTail, testing::Values (44100.0, 48000.0, 96000.0), validation::rateName);

// Marked case: at the longest settings the decay the chain prescribes (decay and global
// decay 8 s, full size, HALL, full density, tail level +12 dB) rings past the reported 8 s,
// and that is kept (about 17 s above -140 dBFS). What must hold there too: no NaN,
// infinity or subnormal ever, and the tail ends in exact zeros.
TEST (ValidationTail, LongestSettingsRingPastTheReportedTailThenEndInExactZeros)
{
    constexpr double rate = 48000.0;
    auto plugin = validation::createPrepared (rate, blockSize);
    ASSERT_NE (plugin, nullptr);

    const std::pair<int, float> longest[] { { 15, 1.0f }, { 40, 1.0f }, { 36, 1.0f }, { 38, 0.75f }, { 18, 1.0f }, { 14, 1.0f } };

    for (auto [index, normalised] : longest)
        plugin->getParameters()[index]->setValueNotifyingHost (normalised);

    const double window = 2.0 * plugin->getTailLengthSeconds() + silenceAfterTailSeconds;
    const auto m = measureTail (*plugin, rate, window);

    EXPECT_TRUE (m.census.clean()) << m.census;
    EXPECT_GT (m.firstSecondPeak, 0.0f);
    EXPECT_EQ (m.lastSecondPeak, 0.0f);
    EXPECT_LT (m.secondsToExactZero, window) << "never reached exact zeros";
    RecordProperty ("secondsAboveMinus140dBFS", std::to_string (m.secondsAboveFloor));
    RecordProperty ("secondsToExactZeros", std::to_string (m.secondsToExactZero));
}
