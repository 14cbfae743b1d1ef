// Presets, A/B compare, copy, undo and the cycling buttons.
//
// None of these handlers repaints or lays anything out: knobs and toggles follow their
// parameters through their attachments, and the periodic update mirrors the rest.
#include "PluginEditor.h"

#include "Presets.h"
#include "processor/Parameters.h"

namespace
{
constexpr const char* loadPresetTransactionName = "Load preset";
constexpr const char* showingBText = "B / A";   // the live slot's letter first
constexpr const char* copiedText = "COPIED";
constexpr int copiedTicks = 24;                 // timer ticks "COPIED" stays up

constexpr int firstPresetId = Presets::itemIdForRow (0);
constexpr int lastPresetId = Presets::itemIdForRow (Presets::numPresets - 1);

int numChoices (const char* paramId)
{
    return Parameters::find (paramId)->numChoices;
}
} // namespace

void KestrovaleAudioProcessorEditor::loadPreset()
{
    const int id = presetBox.getSelectedId();

    if (id < firstPresetId)
        return;

    commitPendingValues();
    audioProcessor.undoManager.beginNewTransaction (loadPresetTransactionName);

    if (id > lastPresetId)
        return;

    // Every parameter to its default, bypass included; no change gestures.
    for (auto* parameter : audioProcessor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    // Then the preset's own values, in the row's order.
    const auto& preset = Presets::presets[(size_t) Presets::rowForItemId (id)];

    for (int i = 0; i < preset.numValues; ++i)
    {
        const auto& value = preset.values[(size_t) i];

        if (auto* parameter = audioProcessor.apvts.getParameter (value.paramId))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value.value));   // snapped, then normalised
    }

    commitPendingValues();   // the whole load in this transaction
}

void KestrovaleAudioProcessorEditor::selectPreviousPreset()
{
    const int current = juce::jmax (firstPresetId, presetBox.getSelectedId());
    const int previous = current == firstPresetId ? lastPresetId : current - 1;
    presetBox.setSelectedId (previous, juce::sendNotification);   // loads through onChange
}

void KestrovaleAudioProcessorEditor::selectNextPreset()
{
    const int current = juce::jmax (firstPresetId, presetBox.getSelectedId());
    const int next = current == lastPresetId ? firstPresetId : current + 1;
    presetBox.setSelectedId (next, juce::sendNotification);
}

void KestrovaleAudioProcessorEditor::toggleAB()
{
    // The slot being left keeps the state of this moment; the slot being entered becomes
    // live through a fresh copy, so later edits never reach a stored slot. replaceState
    // also clears the undo history.
    auto& apvts = audioProcessor.apvts;

    if (showingB == 0)
    {
        stateA = apvts.copyState().createCopy();
        apvts.replaceState (stateB.createCopy());
        showingB = 1;
    }
    else
    {
        stateB = apvts.copyState().createCopy();
        apvts.replaceState (stateA.createCopy());
        showingB = 0;
    }

    // The button's name is its text while A is live.
    abButton.setButtonText (showingB != 0 ? juce::String (showingBText) : abButton.getName());
}

void KestrovaleAudioProcessorEditor::copyToOtherSlot()
{
    auto copy = audioProcessor.apvts.copyState().createCopy();

    if (showingB == 0)
        stateB = copy;
    else
        stateA = copy;

    copyButton.setButtonText (copiedText);
    copiedCountdown = copiedTicks;   // the periodic update restores the text
}

void KestrovaleAudioProcessorEditor::undoLastTransaction()
{
    commitPendingValues();
    audioProcessor.undoManager.undo();
}

void KestrovaleAudioProcessorEditor::switchGuardToManual()
{
    setParameterAsUndoStep ("guardAuto", 0.0f);
}

void KestrovaleAudioProcessorEditor::stepErPattern()
{
    const int pattern = juce::roundToInt (audioProcessor.readParameter ("erPattern"));
    setParameterAsUndoStep ("erPattern", (float) ((pattern + 1) % numChoices ("erPattern")));
}

void KestrovaleAudioProcessorEditor::stepSpaceType (int offset)
{
    const int type = juce::roundToInt (audioProcessor.readParameter ("spaceType"));
    setParameterAsUndoStep ("spaceType", (float) ((type + offset) % numChoices ("spaceType")));
}

void KestrovaleAudioProcessorEditor::selectModTarget (int index)
{
    setParameterAsUndoStep ("modTarget", (float) index);
}
