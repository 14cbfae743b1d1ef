/*
 * Builds the effect with a stereo input and output and a parameter state created from the table,
 * with undo. Every other member gives the host a fixed answer: no MIDI, one unnamed program, an
 * 8-second tail, an editor, stereo-only layouts, and "bypass" as the host's bypass control.
 */
#include "PluginProcessor.h"
#include "editor/PluginEditor.h"

// apvts receives &undoManager, so undoManager must be constructed first; the header's declaration
// order ensures this.
KestrovaleAudioProcessor::KestrovaleAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, juce::Identifier (stateType), createParameterLayout())
{
}

KestrovaleAudioProcessor::~KestrovaleAudioProcessor() = default;

const juce::String KestrovaleAudioProcessor::getName() const { return "71QX Trevandine"; }

void KestrovaleAudioProcessor::releaseResources() {}

// Eight seconds, the top of both decay ranges in the parameter table.
double KestrovaleAudioProcessor::getTailLengthSeconds() const { return 8.0; }

bool KestrovaleAudioProcessor::acceptsMidi() const { return false; }

bool KestrovaleAudioProcessor::producesMidi() const { return false; }

// Looked up by ID; the result is whatever apvts holds under "bypass".
juce::AudioProcessorParameter* KestrovaleAudioProcessor::getBypassParameter() const
{
    return apvts.getParameter ("bypass");
}

juce::AudioProcessorEditor* KestrovaleAudioProcessor::createEditor()
{
    return new KestrovaleAudioProcessorEditor (*this);
}

bool KestrovaleAudioProcessor::hasEditor() const { return true; }

// A single program with no name: selecting or renaming programs has no effect.
int KestrovaleAudioProcessor::getNumPrograms() { return 1; }

int KestrovaleAudioProcessor::getCurrentProgram() { return 0; }

void KestrovaleAudioProcessor::setCurrentProgram (int) {}

const juce::String KestrovaleAudioProcessor::getProgramName (int) { return {}; }

void KestrovaleAudioProcessor::changeProgramName (int, const juce::String&) {}

bool KestrovaleAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Stereo in, stereo out; only the main buses count. A missing or disabled bus reads as
    // the empty set and fails.
    if (layouts.getMainInputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

// The host's entry point for a new instance; the caller takes ownership of the returned object.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KestrovaleAudioProcessor();
}
