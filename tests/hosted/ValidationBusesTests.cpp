// Bus layouts through the host: stereo in and out is the one layout; every other layout
// a host may offer is refused, and the default layout can always be restored.
#include <gtest/gtest.h>

#include "ValidationRawVst3.h"
#include "ValidationSupport.h"

namespace
{
using Set = juce::AudioChannelSet;

// One case: a main input and a main output set, with a name that labels each failure message so
// the failing layout can be told apart.
struct LayoutCase
{
    const char* name;
    Set input, output;
};

// Every layout the plug-in must refuse, including pairs whose input and output differ; stereo in
// with stereo out is deliberately absent.
const LayoutCase otherLayouts[] {
    { "mono in, mono out", Set::mono(), Set::mono() },
    { "mono in, stereo out", Set::mono(), Set::stereo() },
    { "stereo in, mono out", Set::stereo(), Set::mono() },
    { "LCR", Set::createLCR(), Set::createLCR() },
    { "quadraphonic", Set::quadraphonic(), Set::quadraphonic() },
    { "5.0", Set::create5point0(), Set::create5point0() },
    { "5.1", Set::create5point1(), Set::create5point1() },
    { "7.1", Set::create7point1(), Set::create7point1() },
    { "first-order ambisonic", Set::ambisonic (1), Set::ambisonic (1) },
    { "stereo in, 5.1 out", Set::stereo(), Set::create5point1() },
    { "5.1 in, stereo out", Set::create5point1(), Set::stereo() },
};

// Builds a layout with exactly one input bus and one output bus, both main buses, so no case adds
// a side-chain or extra buses.
juce::AudioProcessor::BusesLayout layoutOf (const Set& input, const Set& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

// The expected default layout, compared by value against what the host reports after each step.
const auto stereoLayout = layoutOf (Set::stereo(), Set::stereo());
} // namespace

TEST (ValidationBuses, StereoInAndOutIsTheDefaultAndIsAccepted)
{
    auto plugin = hosted::createInstance();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getBusesLayout(), stereoLayout);
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (stereoLayout));
    EXPECT_TRUE (plugin->setBusesLayout (stereoLayout));

    // Asks the VST3 side directly for its speaker arrangements, so the plug-in's own answer is
    // checked as well as the host's JUCE view of it.
    validation::RawAudioProcessor raw (*plugin);
    ASSERT_TRUE (raw.isValid());
    EXPECT_EQ (raw.mainArrangement (true), Steinberg::Vst::SpeakerArr::kStereo);
    EXPECT_EQ (raw.mainArrangement (false), Steinberg::Vst::SpeakerArr::kStereo);
}

TEST (ValidationBuses, EveryOtherLayoutIsRefused)
{
    auto plugin = hosted::createInstance();
    ASSERT_NE (plugin, nullptr);
    validation::RawAudioProcessor raw (*plugin);
    ASSERT_TRUE (raw.isValid());

    // The layout is checked after every refusal rather than once at the end, so a refusal that
    // still changed something is caught and named by that case.
    for (const auto& c : otherLayouts)
    {
        const auto layout = layoutOf (c.input, c.output);
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout)) << c.name;
        EXPECT_FALSE (plugin->setBusesLayout (layout)) << c.name;
        EXPECT_EQ (plugin->getBusesLayout(), stereoLayout) << c.name;
        EXPECT_EQ (raw.mainArrangement (true), Steinberg::Vst::SpeakerArr::kStereo) << c.name;
        EXPECT_EQ (raw.mainArrangement (false), Steinberg::Vst::SpeakerArr::kStereo) << c.name;
    }
}

// A VST3 host switches buses on and off itself (activateBus), and a plug-in has no way to
// say no to that; what it refuses is to change its own layout: it stays stereo in and out,
// and JUCE's wrapper feeds it silence for a disabled input and drops a disabled output.
TEST (ValidationBuses, DisabledBusesLeaveThePluginStereoAndSafe)
{
    const LayoutCase disabled[] {
        { "disabled in, stereo out", Set::disabled(), Set::stereo() },
        { "stereo in, disabled out", Set::stereo(), Set::disabled() },
        { "both disabled", Set::disabled(), Set::disabled() },
    };

    for (const auto& c : disabled)
    {
        // A fresh instance per case, so one case's leftover bus state cannot decide the next.
        auto plugin = hosted::createInstance();
        ASSERT_NE (plugin, nullptr);
        validation::RawAudioProcessor raw (*plugin);
        ASSERT_TRUE (raw.isValid());

        // The return value is not checked: the test only requires that both arrangements stay
        // stereo afterwards.
        plugin->setBusesLayout (layoutOf (c.input, c.output));
        EXPECT_EQ (raw.mainArrangement (true), Steinberg::Vst::SpeakerArr::kStereo) << c.name;
        EXPECT_EQ (raw.mainArrangement (false), Steinberg::Vst::SpeakerArr::kStereo) << c.name;

        // Processing runs with the disabled layout requested, and resources are released before
        // the stereo layout is set again.
        plugin->prepareToPlay (48000.0, 256);
        juce::Random random (37);
        const auto run = validation::processNoise (*plugin, 20, 256, random);
        EXPECT_TRUE (run.guardsIntact) << c.name;
        EXPECT_TRUE (run.census.clean()) << c.name << ": " << run.census;
        plugin->releaseResources();

        // Restoring stereo must succeed even after a disabled bus was requested.
        EXPECT_TRUE (plugin->setBusesLayout (stereoLayout)) << c.name;
        EXPECT_EQ (plugin->getBusesLayout(), stereoLayout) << c.name;
    }
}

TEST (ValidationBuses, DefaultLayoutRestoresAfterRefusalsAndProcesses)
{
    auto plugin = hosted::createInstance();
    ASSERT_NE (plugin, nullptr);

    // Return values are ignored here; the refusals simply pile up before the restore below.
    for (const auto& c : otherLayouts)
        plugin->setBusesLayout (layoutOf (c.input, c.output));

    EXPECT_TRUE (plugin->setBusesLayout (stereoLayout));
    EXPECT_EQ (plugin->getBusesLayout(), stereoLayout);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    plugin->prepareToPlay (48000.0, 512);
    validation::GuardedBuffer memory (512);
    juce::MidiBuffer midi;
    juce::Random random (19);
    // Per-channel peak over all 20 blocks, zero-initialised so that any non-zero sample raises it.
    float channelPeaks[2] {};

    for (int b = 0; b < 20; ++b)
    {
        auto& buffer = memory.block (512);
        validation::fillNoise (buffer, random);
        plugin->processBlock (buffer, midi);

        validation::SampleCensus census;
        census.add (buffer);
        // ASSERT stops at the first block with bad samples or overwritten guards, so later blocks
        // cannot hide it.
        ASSERT_TRUE (census.clean()) << census;
        ASSERT_TRUE (memory.guardsIntact (512));

        for (int ch = 0; ch < 2; ++ch)
            channelPeaks[ch] = std::max (channelPeaks[ch], buffer.getMagnitude (ch, 0, 512));
    }

    // Both peaks above zero show that each of the two output channels carries signal after the
    // restore, not just one.
    EXPECT_GT (channelPeaks[0], 0.0f);
    EXPECT_GT (channelPeaks[1], 0.0f);
}
