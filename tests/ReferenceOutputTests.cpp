// The chain's output, held against a stored reference: fixed inputs rendered through a
// fixed table of settings, rates and block patterns. Work on the speed of the chain must
// leave every figure here where it was.
//
// What is stored per row (tests/data/ReferenceOutput.txt):
//   - every 64th output sample of both channels;
//   - the energy (sum of squares, double) of each 2048-sample segment of each channel, so a
//     change anywhere between the stored samples shows too;
//   - the meters and the analysis results after the last block: output peak, correlation,
//     guardRisk, the five display spectra and the band risk, level and correlation.
//
// Tolerances, at rounding level: samples within 2e-6 (about 16 float steps at full
// scale), segment energies within a relative 1e-6, analysis values within 5e-5 (a band's
// correlation divides sums that can be small, which magnifies rounding). Changes that only
// reorder float arithmetic (another FFT engine, another libm) stay inside them; a real
// change of the sound does not.
//
// After an intended change of the sound, write a new reference with
//   KESTROVALE_WRITE_REFERENCE_OUTPUT=1 Tests --gtest_filter='ReferenceOutput*'
// and commit the file with the change that explains it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "support/ProcessorProbe.h"
#include "support/ParameterSetting.h"

namespace
{
using Processor = KestrovaleAudioProcessor;
using Probe = KestrovaleProcessorProbe;

constexpr float sampleTolerance = 2.0e-6f;
constexpr double energyRelativeTolerance = 1.0e-6;
constexpr float analysisTolerance = 5.0e-5f;

constexpr int segmentLength = Processor::fftSize;
constexpr int numSegments = 10;
constexpr int renderLength = segmentLength * numSegments;
constexpr int sampleStride = 64;

const juce::File referenceFile = juce::File (KESTROVALE_SOURCE_DIR).getChildFile ("tests/data/ReferenceOutput.txt");

enum class Input
{
    stereoNoise,    // independent noise on both channels
    antiPhaseBand,  // a band of noise in anti-phase over a little stereo noise: the Guard's case
    leftOnly,       // noise on the left, digital silence on the right: the mono fold
    clicks          // a click every 3000 samples, silence between: reflections and tail alone
};

struct Setting
{
    const char* id;
    float value; // plain value
};

struct Row
{
    const char* name;
    double sampleRate;
    int preparedBlockSize;
    std::vector<int> blockPattern; // block sizes, repeated until the render is done
    Input input;
    std::vector<Setting> settings;
};

// Every stage, both analysis paths of the Guard, every modulation target, the pieces path
// for blocks longer than prepared, and the rates from 22.05 to 192 kHz.
const std::vector<Row>& rows()
{
    static const std::vector<Row> table {
        { "default", 48000.0, 512, { 512 }, Input::stereoNoise, {} },
        { "heavy", 48000.0, 512, { 512 }, Input::antiPhaseBand,
          { { "saturation", 1.0f }, { "transients", 1.0f }, { "modTarget", 4.0f }, { "modAmount", 1.0f },
            { "timeOffset", 0.7f }, { "phaseOffset", 60.0f }, { "guardAuto", 1.0f }, { "mono", 0.0f },
            { "mix", 0.7f } } },
        { "irregularBlocks44k", 44100.0, 2048, { 64, 1, 333, 2048, 4096, 7 }, Input::stereoNoise,
          { { "modTarget", 3.0f }, { "modAmount", 0.6f }, { "erPattern", 0.0f }, { "spaceType", 4.0f },
            { "earlySkew", 0.8f }, { "earlyWidth", 2.0f } } },
        { "farCorner22k", 22050.0, 128, { 128 }, Input::leftOnly,
          { { "x", 1.0f }, { "y", 1.0f }, { "z", -1.0f }, { "saturation", 0.5f }, { "modTarget", 1.0f },
            { "modAmount", 0.5f }, { "random", 1.0f }, { "mono", 1.0f }, { "directLpf", 0.75f }, { "air", 12.0f } } },
        { "guardFixed96k", 96000.0, 2048, { 2048 }, Input::antiPhaseBand,
          { { "guardAuto", 0.0f }, { "protectLows", 0.0f }, { "guardLow", 20.0f }, { "guardHigh", 22000.0f },
            { "guardSpeed", 1.0f }, { "maxRotation", 90.0f }, { "phaseOffset", -45.0f }, { "modTarget", 2.0f },
            { "modAmount", 1.0f } } },
        { "longRoom192k", 192000.0, 256, { 256 }, Input::clicks,
          { { "preDelayLink", 0.0f }, { "globalPredelay", 5.0f }, { "decay", 8.0f }, { "globalDecay", 8.0f },
            { "roomSize", 1.0f }, { "density", 0.0f }, { "diffusion", 1.0f }, { "character", 0.0f },
            { "tailWidth", 2.0f }, { "spaceType", 0.0f }, { "erPattern", 3.0f } } },
        { "smallBlocksFrozen48k", 48000.0, 32, { 32 }, Input::antiPhaseBand,
          { { "guardFreeze", 1.0f }, { "transients", -1.0f }, { "timeOffset", -1.0f }, { "sensitivity", 1.0f },
            { "release", 20.0f }, { "mix", 0.3f }, { "output", -6.0f }, { "x", -0.6f }, { "y", 0.1f }, { "z", 0.9f } } },
        { "dynamicsClicks48k", 48000.0, 1024, { 1024, 100 }, Input::clicks,
          { { "sensitivity", 1.0f }, { "depthToReverb", 1.0f }, { "depthToLpf", 1.0f }, { "depthToLevel", 1.0f },
            { "earlyPredelay", -20.0f }, { "globalPredelay", 0.0f }, { "directHpf", 400.0f }, { "tilt", -6.0f },
            { "spectralLpf", 2000.0f }, { "earlySize", 2.0f } } },
    };
    return table;
}

juce::AudioBuffer<float> makeInput (Input kind, double sampleRate)
{
    juce::AudioBuffer<float> input (2, renderLength);
    input.clear();
    juce::Random random (0x5eed);
    auto noise = [&random] { return 2.0f * random.nextFloat() - 1.0f; };

    juce::dsp::StateVariableTPTFilter<float> band;
    band.prepare ({ sampleRate, (juce::uint32) renderLength, 1 });
    band.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
    band.setCutoffFrequency (1500.0f);
    band.setResonance (0.7f);

    for (int i = 0; i < renderLength; ++i)
    {
        float left = 0.0f, right = 0.0f;

        switch (kind)
        {
            case Input::stereoNoise: left = 0.25f * noise(); right = 0.25f * noise(); break;
            case Input::antiPhaseBand:
            {
                const float side = 0.6f * band.processSample (0, noise());
                left = 0.05f * noise() + side;
                right = 0.05f * noise() - side;
                break;
            }
            case Input::leftOnly: left = 0.3f * noise(); break;
            case Input::clicks: left = right = (i % 3000 == 0) ? 0.9f : 0.0f; break;
        }

        input.setSample (0, i, left);
        input.setSample (1, i, right);
    }

    return input;
}

// What a row's render leaves behind, as compared with the stored reference.
struct Fingerprint
{
    std::vector<float> samples;   // every sampleStride-th sample, left then right
    std::vector<double> energies; // per segment, left then right
    std::vector<float> analysis;  // meters, guardRisk and the display arrays
};

Fingerprint render (const Row& row)
{
    Processor processor;
    Probe::modRandom (processor).setSeed (0x71); // the modulation's random walk, the same every run

    for (const auto& s : row.settings)
        testsupport::setPlainValue (processor, s.id, s.value);

    processor.prepareToPlay (row.sampleRate, row.preparedBlockSize);

    auto audio = makeInput (row.input, row.sampleRate);
    juce::MidiBuffer midi;

    for (int start = 0, k = 0; start < renderLength; ++k)
    {
        const int length = juce::jmin (row.blockPattern[(size_t) k % row.blockPattern.size()], renderLength - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
        processor.processBlock (block, midi);
        start += length;
    }

    Fingerprint print;

    for (int channel = 0; channel < 2; ++channel)
    {
        const float* data = audio.getReadPointer (channel);

        for (int i = 0; i < renderLength; i += sampleStride)
            print.samples.push_back (data[i]);

        for (int segment = 0; segment < numSegments; ++segment)
        {
            double energy = 0.0;

            for (int i = segment * segmentLength; i < (segment + 1) * segmentLength; ++i)
                energy += (double) data[i] * (double) data[i];

            print.energies.push_back (energy);
        }
    }

    print.analysis = { processor.outputPeak.load(), processor.outputCorrelation.load(),
                       Probe::guardRisk (processor).load() };

    for (const auto& spectrum : processor.displaySpectra)
        print.analysis.insert (print.analysis.end(), std::begin (spectrum), std::end (spectrum));

    for (const auto* values : { processor.bandRisk, processor.bandLevel, processor.bandCorrelation })
        print.analysis.insert (print.analysis.end(), values, values + Processor::numBands);

    return print;
}

// ---- The stored file: one line per row and kind, "<row> <kind> <values...>" ----------

template <typename Value>
void writeLine (std::ostream& out, const char* row, const char* kind, const std::vector<Value>& values)
{
    out << row << ' ' << kind;
    out.precision (std::is_same_v<Value, double> ? 17 : 9);

    for (const auto v : values)
        out << ' ' << v;

    out << '\n';
}

std::map<std::string, Fingerprint> readReference()
{
    std::map<std::string, Fingerprint> stored;
    std::ifstream in (referenceFile.getFullPathName().toStdString());
    std::string line;

    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;

        std::istringstream fields (line);
        std::string row, kind;
        fields >> row >> kind;
        auto& print = stored[row];

        if (kind == "samples")
            for (float v; fields >> v;) print.samples.push_back (v);
        else if (kind == "energies")
            for (double v; fields >> v;) print.energies.push_back (v);
        else if (kind == "analysis")
            for (float v; fields >> v;) print.analysis.push_back (v);
    }

    return stored;
}

void writeReference()
{
    std::ostringstream out;
    out << "# Reference output of the signal chain, written by ReferenceOutputTests.cpp\n"
           "# (KESTROVALE_WRITE_REFERENCE_OUTPUT=1). One line per row and kind.\n";

    for (const auto& row : rows())
    {
        const auto print = render (row);
        writeLine (out, row.name, "samples", print.samples);
        writeLine (out, row.name, "energies", print.energies);
        writeLine (out, row.name, "analysis", print.analysis);
    }

    referenceFile.getParentDirectory().createDirectory();
    ASSERT_TRUE (referenceFile.replaceWithText (out.str()));
}

bool writingReference()
{
    const char* flag = std::getenv ("KESTROVALE_WRITE_REFERENCE_OUTPUT");
    return flag != nullptr && std::string (flag) == "1";
}

// Where two series part by more than the tolerance: the first index and the largest
// difference, for the failure message.
template <typename Value, typename Tolerance>
testing::AssertionResult closeSeries (const std::vector<Value>& actual, const std::vector<Value>& expected,
                                      Tolerance tolerance)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " values, the reference has " << expected.size();

    int firstBad = -1;
    double largest = 0.0;

    for (size_t i = 0; i < actual.size(); ++i)
    {
        const double difference = std::abs ((double) actual[i] - (double) expected[i]);

        if (! (difference <= tolerance (expected[i])))
        {
            if (firstBad < 0)
                firstBad = (int) i;

            largest = std::max (largest, difference);
        }
    }

    if (firstBad < 0)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "first difference at index " << firstBad << ": " << actual[(size_t) firstBad]
                                       << " against " << expected[(size_t) firstBad] << "; largest difference " << largest;
}
} // namespace

TEST (ReferenceOutput, EveryRowRendersAsStored)
{
    if (writingReference())
    {
        writeReference();
        GTEST_SKIP() << "reference written to " << referenceFile.getFullPathName();
    }

    ASSERT_TRUE (referenceFile.existsAsFile()) << referenceFile.getFullPathName();
    const auto stored = readReference();

    for (const auto& row : rows())
    {
        SCOPED_TRACE (row.name);
        const auto found = stored.find (row.name);
        ASSERT_NE (found, stored.end()) << "no reference for this row";
        const auto& expected = found->second;
        const auto actual = render (row);

        EXPECT_TRUE (closeSeries (actual.samples, expected.samples, [] (float) { return sampleTolerance; }))
            << "output samples";
        EXPECT_TRUE (closeSeries (actual.energies, expected.energies,
                                  [] (double e) { return energyRelativeTolerance * e + 1.0e-12; }))
            << "segment energies";
        EXPECT_TRUE (closeSeries (actual.analysis, expected.analysis, [] (float) { return analysisTolerance; }))
            << "meters and analysis";
    }
}

// The comparison itself must notice a change of the sound: the first row with its output
// gain raised by 0.01 dB (a factor of 1.00115) is told apart from the reference.
TEST (ReferenceOutput, ASmallChangeOfTheSoundIsNoticed)
{
    if (writingReference() || ! referenceFile.existsAsFile())
        GTEST_SKIP() << "no reference to compare with";

    const auto stored = readReference();
    auto row = rows().front();
    row.settings.push_back ({ "output", 0.01f });

    const auto actual = render (row);
    const auto& expected = stored.at (row.name);
    EXPECT_FALSE (closeSeries (actual.samples, expected.samples, [] (float) { return sampleTolerance; }));
    EXPECT_FALSE (closeSeries (actual.energies, expected.energies,
                               [] (double e) { return energyRelativeTolerance * e + 1.0e-12; }));
}
