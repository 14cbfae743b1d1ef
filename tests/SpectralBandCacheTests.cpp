// The analysis keeps the band of every transform bin for the rate it last ran at: a new
// rate must give the bands of that rate, exactly as a processor that never ran at another.
#include <gtest/gtest.h>

#include <set>

#include "support/ProcessorProbe.h"

namespace
{
using Processor = KestrovaleAudioProcessor;
using Probe = KestrovaleProcessorProbe;

// Runs one full analysis frame of noise at the rate.
void analyseAt (Processor& processor, double sampleRate)
{
    constexpr int block = 512;
    processor.prepareToPlay (sampleRate, block);

    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    for (int done = 0; done < Processor::fftSize; done += block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                buffer.setSample (ch, i, 0.2f * (2.0f * random.nextFloat() - 1.0f));

        processor.processBlock (buffer, midi);
    }
}

std::set<int> bandsWithoutBins (Processor& processor)
{
    std::set<int> empty;

    for (int b = 0; b < Processor::numBands; ++b)
        empty.insert (b);

    const auto& bands = Probe::binBands (processor);

    for (size_t k = 1; k < bands.size(); ++k)
        empty.erase (bands[k]);

    return empty;
}
} // namespace

TEST (SpectralBandCache, ANewRateGivesThatRatesBands)
{
    struct Case { double firstRate, secondRate; std::set<int> emptyBands; };
    const Case cases[] {
        { 48000.0, 44100.0, { 1, 2, 3, 4, 6, 7, 9, 13 } },
        { 44100.0, 48000.0, { 0, 2, 3, 4, 6, 7, 9, 11 } },
        { 96000.0, 22050.0, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.firstRate) + " then " + juce::String (c.secondRate));

        Processor moved;
        analyseAt (moved, c.firstRate);
        analyseAt (moved, c.secondRate);

        Processor fresh;
        analyseAt (fresh, c.secondRate);

        EXPECT_EQ (Probe::binBandsRate (moved), c.secondRate);
        EXPECT_EQ (Probe::binBands (moved), Probe::binBands (fresh));

        if (! c.emptyBands.empty())
        {
            EXPECT_EQ (bandsWithoutBins (moved), c.emptyBands);
        }
    }
}

// Bins outside 20 Hz..20 kHz belong to no band; 20 kHz itself falls into the last one.
TEST (SpectralBandCache, BinsOutsideTheRangeHaveNoBand)
{
    Processor processor;
    analyseAt (processor, 48000.0);
    const auto& bands = Probe::binBands (processor);

    // 48 kHz: bin k lies at 23.4375 k Hz (bin 1 in band 1, band 0 stays empty); bin 853 is
    // the last at or below 20 kHz.
    EXPECT_EQ (bands[1], 1);
    EXPECT_EQ (bands[853], Processor::numBands - 1);

    for (size_t k = 854; k < bands.size(); ++k)
        EXPECT_EQ (bands[k], -1) << k;
}
