// What a host sees of a fresh processor: identity, programs, MIDI, editor, buses.
#include <gtest/gtest.h>

#include "support/ProcessorProbe.h"

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Builds a layout with exactly one input and one output bus; the cases below vary only these two
// main buses.
Layout makeLayout (juce::AudioChannelSet in, juce::AudioChannelSet out)
{
    Layout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}
} // namespace

TEST (ProcessorBasics, FreshProcessorReportsItsIdentity)
{
    KestrovaleAudioProcessor p;
    EXPECT_EQ (p.getName(), "71QX Trevandine");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 8.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    ASSERT_NE (p.getBypassParameter(), nullptr);
    EXPECT_EQ (p.getBypassParameter(), p.apvts.getParameter ("bypass"));
    // The bypass parameter is the very object apvts holds under "bypass", and its index in the
    // host's parameter list must stay 51, so adding or reordering parameters ahead of it shows up
    // here.
    EXPECT_EQ (p.getBypassParameter()->getParameterIndex(), 51);

    // Program names are empty for the one program, for indices past it and for -1 alike.
    for (int index : { 0, 1, -1, 7 })
        EXPECT_TRUE (p.getProgramName (index).isEmpty());

    // Program calls are no-ops: switching to a program that doesn't exist and renaming the only
    // one leave the saved state byte for byte the same, the current program at 0 and the name
    // empty.
    juce::MemoryBlock before, after;
    p.getStateInformation (before);
    p.setCurrentProgram (3);
    p.changeProgramName (0, "renamed");
    p.getStateInformation (after);
    EXPECT_EQ (before, after);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
}

// The chain has no look-ahead: its output starts with its input, so a host must delay
// nothing to line the track up. Any other latency would move the track that much early.
TEST (ProcessorBasics, ReportsNoLatencyBeforeOrAfterAnyPreparation)
{
    KestrovaleAudioProcessor p;
    EXPECT_EQ (p.getLatencySamples(), 0) << "fresh";

    // Rates from 22.05 to 192 kHz, blocks from 1 to 4096 samples and a zero rate. The same
    // processor is prepared again each time, so a latency set by one preparation would show in the
    // next check.
    const std::pair<double, int> preparations[] { { 22050.0, 64 }, { 44100.0, 512 }, { 48000.0, 4096 },
                                                  { 96000.0, 1 }, { 192000.0, 2048 }, { 0.0, 512 } };

    for (const auto& [rate, block] : preparations)
    {
        p.prepareToPlay (rate, block);
        EXPECT_EQ (p.getLatencySamples(), 0) << rate << " Hz, blocks of " << block;
    }

    p.releaseResources();
    EXPECT_EQ (p.getLatencySamples(), 0) << "released";
}

TEST (ProcessorBasics, StateBeforeAnyPreparation)
{
    KestrovaleAudioProcessor p;
    // Before prepareToPlay the processor assumes 48 kHz, and the meters start at rest: correlation
    // at 1, and the peaks and every band figure at zero.
    EXPECT_DOUBLE_EQ (KestrovaleProcessorProbe::sampleRate (p), 48000.0);
    EXPECT_FLOAT_EQ (p.outputCorrelation.load(), 1.0f);
    EXPECT_EQ (p.inputPeak.load(), 0.0f);
    EXPECT_EQ (p.outputPeak.load(), 0.0f);

    for (int band = 0; band < KestrovaleAudioProcessor::numBands; ++band)
    {
        EXPECT_EQ (p.bandRisk[band], 0.0f);
        EXPECT_EQ (p.bandLevel[band], 0.0f);
        EXPECT_EQ (p.bandCorrelation[band], 0.0f);

        for (auto& row : p.displaySpectra)
            EXPECT_EQ (row[band], 0.0f);
    }

    for (auto& row : KestrovaleProcessorProbe::analysisHistory (p))
        EXPECT_TRUE (row.empty());

    EXPECT_EQ (KestrovaleProcessorProbe::rotatedChannel (p), -1);
    // 0.70710677 is the float nearest 1/√2, so the two last pan gains start equal, with squares
    // summing to one.
    EXPECT_FLOAT_EQ (KestrovaleProcessorProbe::lastPanGains (p)[0], 0.70710677f);
    EXPECT_FLOAT_EQ (KestrovaleProcessorProbe::lastPanGains (p)[1], 0.70710677f);
    EXPECT_EQ (p.getInputActivity(), 0.0f);
}

TEST (ProcessorBasics, OnlyStereoMainBusesAreSupported)
{
    KestrovaleAudioProcessor p;
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto none = juce::AudioChannelSet::disabled();

    // Each case pairs an input and an output main bus with whether the layout must be accepted.
    // Only stereo in and stereo out is accepted; mono, disabled and multichannel sets on either
    // side are refused.
    struct Case { juce::AudioChannelSet in, out; bool supported; };
    const Case cases[] {
        { stereo, stereo, true },
        { mono, stereo, false },
        { stereo, mono, false },
        { mono, mono, false },
        { none, stereo, false },
        { stereo, none, false },
        { juce::AudioChannelSet::create5point1(), stereo, false },
        { stereo, juce::AudioChannelSet::quadraphonic(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (makeLayout (c.in, c.out)), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();

    // Only the main buses count: an extra bus beside a stereo pair is fine.
    auto extra = makeLayout (stereo, stereo);
    extra.inputBuses.add (mono);
    EXPECT_TRUE (p.isBusesLayoutSupported (extra));
}

TEST (ProcessorBasics, EveryEditorIsNewAndBoundToTheProcessor)
{
    KestrovaleAudioProcessor p;
    // Each editor is owned here and deleted at the end of the test. Two calls must give two
    // distinct editors, both pointing back at p.
    std::unique_ptr<juce::AudioProcessorEditor> first (p.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (p.createEditor());
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first.get(), second.get());
    EXPECT_EQ (first->getAudioProcessor(), &p);
    EXPECT_EQ (second->getAudioProcessor(), &p);
}
