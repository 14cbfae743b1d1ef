/*
 * Static accessors that return references to the editor's members, so a test can read or change
 * the editor's own state and not a copy. Two lookups find a control by parameter ID. When none
 * matches, they record a non-fatal failure and still return a reference, so the calling test
 * carries on. The last four functions pass straight through to the editor's operations of the same
 * names, so tests can drive preset loading, A/B switching and slot copying without the buttons.
 */
#pragma once

#include <gtest/gtest.h>

#include "editor/KnobTables.h"
#include "editor/PluginEditor.h"

// The tests' door to the editor's controls and editor-side state: one accessor per
// private member, plus the private operations tests drive directly.
struct KestrovaleEditorProbe
{
    using E = KestrovaleAudioProcessorEditor;

    // Every accessor returns auto&, so writing through the result changes the editor itself.
    static auto& audioProcessor (E& e) { return e.audioProcessor; }
    static auto& lookAndFeel (E& e) { return e.lookAndFeel; }
    static auto& backgroundImage (E& e) { return e.backgroundImage; }
    static auto& controlAssets (E& e) { return e.controlAssets; }
    static auto& knobs (E& e) { return e.knobs; }
    static auto& toggles (E& e) { return e.toggles; }
    static auto& modTargetButtons (E& e) { return e.modTargetButtons; }
    static auto& presetBox (E& e) { return e.presetBox; }
    static auto& presetPrevButton (E& e) { return e.presetPrevButton; }
    static auto& presetNextButton (E& e) { return e.presetNextButton; }
    static auto& abButton (E& e) { return e.abButton; }
    static auto& copyButton (E& e) { return e.copyButton; }
    static auto& bypassButton (E& e) { return e.bypassButton; }
    static auto& undoButton (E& e) { return e.undoButton; }
    static auto& manualButton (E& e) { return e.manualButton; }
    static auto& erPatternButton (E& e) { return e.erPatternButton; }
    static auto& spacePrevButton (E& e) { return e.spacePrevButton; }
    static auto& spaceNextButton (E& e) { return e.spaceNextButton; }
    static auto& bypassAttachment (E& e) { return e.bypassAttachment; }
    static auto& guardLowSlider (E& e) { return e.guardLowSlider; }
    static auto& guardHighSlider (E& e) { return e.guardHighSlider; }
    static auto& monoPrioritySlider (E& e) { return e.monoPrioritySlider; }
    static auto& guardLowAttachment (E& e) { return e.guardLowAttachment; }
    static auto& guardHighAttachment (E& e) { return e.guardHighAttachment; }
    static auto& monoPriorityAttachment (E& e) { return e.monoPriorityAttachment; }
    static auto& stateA (E& e) { return e.stateA; }
    static auto& stateB (E& e) { return e.stateB; }
    static auto& showingB (E& e) { return e.showingB; }
    static auto& copiedCountdown (E& e) { return e.copiedCountdown; }
    static auto& inputMeterLevel (E& e) { return e.inputMeterLevel; }
    static auto& outputMeterLevel (E& e) { return e.outputMeterLevel; }
    static auto& animationPhase (E& e) { return e.animationPhase; }

    // The knob and the toggle bound to a parameter (the first of their kind, and a failed
    // test, when there is none).
    static juce::Slider& knobSlider (E& e, const juce::String& paramId)
    {
        // A linear scan in which the first knob with a matching paramId wins, so a later duplicate
        // is never returned.
        for (auto& knob : e.knobs)
            if (knob->paramId == paramId)
                return knob->slider;

        // The test is marked failed, but the function must still return a reference, so it hands
        // back the first knob's slider. The rest of the test then acts on an unrelated control.
        ADD_FAILURE() << "no knob for " << paramId;
        return e.knobs.front()->slider;
    }

    static juce::Button& toggleButton (E& e, const juce::String& paramId)
    {
        // The match is made in KnobTables::toggleRows, and its index then picks the entry in
        // e.toggles. This relies on the two being in the same order.
        for (size_t i = 0; i < KnobTables::toggleRows.size(); ++i)
            if (paramId == KnobTables::toggleRows[i].paramId)
                return e.toggles[i]->button;

        ADD_FAILURE() << "no toggle for " << paramId;
        return e.toggles.front()->button;
    }

    // Forwards the call unchanged, keeping the editor's own handling, whatever that is, for this
    // id and value.
    static void setParameterValue (E& e, const char* id, float value) { e.setParameterValue (id, value); }
    static void loadPreset (E& e) { e.loadPreset(); }
    static void toggleAB (E& e) { e.toggleAB(); }
    static void copyToOtherSlot (E& e) { e.copyToOtherSlot(); }
};
