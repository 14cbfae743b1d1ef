// The undo history holds what the user did and nothing else: after every edit, preset load,
// A/B switch, state load, undo or redo, and apvts's write-back of the values into its tree
// that follows, each undo takes back exactly one of the user's transactions, each redo
// restores one, and the values are exactly those of that point.
#include <gtest/gtest.h>

#include "editor/EditorLayout.h"
#include "processor/Parameters.h"
#include "support/EditorRig.h"
#include "support/UndoHistoryModel.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using Values = std::vector<float>;
using testsupport::sameValues;

// A processor with its editor, as the user has it open.
struct Session
{
    using Probe = KestrovaleEditorProbe;

    KestrovaleAudioProcessor processor;
    std::unique_ptr<KestrovaleAudioProcessorEditor> editor = std::make_unique<KestrovaleAudioProcessorEditor> (processor);

    Values values() const { return testsupport::allPlainValues (processor); }

    int undoCount() const { return processor.undoManager.getUndoDescriptions().size(); }
    int redoCount() const { return processor.undoManager.getRedoDescriptions().size(); }

    // What the message thread does between two actions of the user: deliver what is
    // queued (attachment updates, timers that are due) and let apvts write the values
    // that changed into its tree.
    void settle()
    {
        testsupport::dispatchPendingMessages();
        testsupport::runStateTimer (processor);
    }

    juce::Slider& knobSlider (const juce::String& paramId) { return Probe::knobSlider (*editor, paramId); }

    // A drag on a knob as the slider reports it to its attachment: drag start, a few values
    // on the way to the proportion `to` of its travel, drag end.
    void dragKnob (juce::Slider& slider, double to)
    {
        const juce::Slider::ScopedDragNotification drag (slider);
        const double from = slider.valueToProportionOfLength (slider.getValue());

        for (int step = 1; step <= 3; ++step)
            slider.setValue (slider.proportionOfLengthToValue (from + (to - from) * step / 3.0), juce::sendNotificationSync);
    }

    void choosePreset (int id)
    {
        auto& box = Probe::presetBox (*editor);
        box.setSelectedId (0, juce::dontSendNotification);
        box.setSelectedId (id, juce::sendNotificationSync);
    }

    void clickUndo() { testsupport::EditorRig::click (Probe::undoButton (*editor)); }

    // A click on one of the buttons that set a parameter from code: Guard manual, the room
    // pattern and space type steppers, a modulation target.
    void clickCyclingButton (int which)
    {
        juce::Button* const buttons[] { &Probe::manualButton (*editor), &Probe::erPatternButton (*editor),
                                        &Probe::spacePrevButton (*editor), &Probe::spaceNextButton (*editor),
                                        &Probe::modTargetButtons (*editor)[(size_t) which % Probe::modTargetButtons (*editor).size()] };
        testsupport::EditorRig::click (*buttons[(size_t) which % std::size (buttons)]);
    }

    // A press in the XY pad (the editor at its design size) and a drag to another point.
    void pressAndDragInPad (juce::Point<float> from, juce::Point<float> to)
    {
        editor->mouseDown (testsupport::EditorRig::mouseEventAt (*editor, from, from));
        editor->mouseDrag (testsupport::EditorRig::mouseEventAt (*editor, (from + to) * 0.5f, from));
        editor->mouseDrag (testsupport::EditorRig::mouseEventAt (*editor, to, from));
        editor->mouseUp (testsupport::EditorRig::mouseEventAt (*editor, to, from));
    }
};

// The history after each step in turn, and once more after each of two later write-backs
// (the timer keeps running): the values exactly those of that point, and the number of
// transactions left to undo and to redo.
testing::AssertionResult editLoadUndoAndRedo (const char* knob, int preset)
{
    Session session;
    session.settle();
    const auto fresh = session.values();

    session.dragKnob (session.knobSlider (knob), 0.8);
    session.settle();
    const auto dragged = session.values();

    session.choosePreset (preset);
    session.settle();
    const auto loaded = session.values();

    if (dragged == fresh || loaded == dragged)
        return testing::AssertionFailure() << "the drag or the load changed nothing";

    struct Step
    {
        const char* what;
        std::function<void()> act;
        const Values& expected;
        int undos, redos;
    };

    const Step steps[] {
        { "the load", [] {}, loaded, 2, 0 },
        { "first undo", [&] { session.clickUndo(); }, dragged, 1, 1 },
        { "second undo", [&] { session.clickUndo(); }, fresh, 0, 2 },
        { "first redo", [&] { session.processor.undoManager.redo(); }, dragged, 1, 1 },
        { "second redo", [&] { session.processor.undoManager.redo(); }, loaded, 2, 0 },
        { "undo once more", [&] { session.clickUndo(); }, dragged, 1, 1 },
    };

    for (const auto& step : steps)
    {
        step.act();

        for (int pass = 0; pass < 3; ++pass)
        {
            if (auto same = sameValues (session.values(), step.expected); ! same)
                return same << " after " << step.what << " (write-back " << pass << ")";

            if (session.undoCount() != step.undos || session.redoCount() != step.redos)
                return testing::AssertionFailure()
                       << "after " << step.what << " (write-back " << pass << "): " << session.undoCount()
                       << " transactions to undo and " << session.redoCount() << " to redo, not " << step.undos
                       << " and " << step.redos;

            session.settle();
        }
    }

    return testing::AssertionSuccess();
}
} // namespace

//==============================================================================
// Drag a knob, load a preset, then undo twice and redo twice, the values written back
// after every step: two transactions, taken back and restored one by one. Every knob of
// the table against every preset.
TEST (UndoHistory, EditThenEachPresetThenUndoAndRedoStepOneTransactionEach)
{
    const char* const knobs[] { "decay", "roomSize", "earlySize", "directHpf", "mix" };

    for (const auto* knob : knobs)
        for (int preset = 1; preset <= 5; ++preset)
            EXPECT_TRUE (editLoadUndoAndRedo (knob, preset)) << "drag " << knob << ", load preset " << preset;
}

//==============================================================================
// Random sequences of the user's actions, held against a model of the history: each action
// that changes a value is one transaction; undo and redo move through them; an A/B switch
// or a state load starts the history afresh.
TEST (UndoHistory, RandomActionsKeepTheHistoryToWhatTheUserDid)
{
    using Probe = KestrovaleEditorProbe;
    Session session;
    session.settle();
    juce::Random random (0x0bd0);

    testsupport::UndoHistoryModel model (session.values());
    juce::MemoryBlock savedBlock;

    enum Action { knob, toggle, cycle, pad, preset, undo, redo, abSwitch, copy, save, load };
    const char* const names[] { "knob", "toggle", "cycling button", "pad drag", "preset", "undo", "redo", "A/B",
                                "copy", "save", "load" };

    // Drawn from this deck: mostly edits, undo and redo, so that the history grows deep and
    // gets walked back and forth; now and then a switch or a load starts it afresh.
    const Action deck[] { knob, knob, knob, knob, toggle, toggle, cycle, cycle, pad, pad, preset, preset, preset,
                          undo, undo, undo, undo, redo, redo, redo, abSwitch, copy, save, load };

    for (int step = 0; step < 600; ++step)
    {
        auto action = deck[(size_t) random.nextInt ((int) std::size (deck))];

        if (action == load && savedBlock.isEmpty())
            action = save;

        SCOPED_TRACE ("step " + juce::String (step) + ": " + names[action]);
        const auto before = session.values();

        switch (action)
        {
            case knob:
            {
                auto& knobs = Probe::knobs (*session.editor);
                session.dragKnob (knobs[(size_t) random.nextInt ((int) knobs.size())]->slider, random.nextDouble());
                break;
            }
            case toggle:
            {
                auto& toggles = Probe::toggles (*session.editor);
                testsupport::EditorRig::click (toggles[(size_t) random.nextInt ((int) toggles.size())]->button);
                break;
            }
            case cycle: session.clickCyclingButton (random.nextInt (64)); break;
            case pad:
            {
                // A point inside the pad, the editor being at its design size.
                const auto point = [&random]
                {
                    constexpr auto padArea = EditorLayout::xyPad;
                    return juce::Point<float> ((float) padArea.x + 2.0f + (float) (padArea.w - 4) * random.nextFloat(),
                                               (float) padArea.y + 2.0f + (float) (padArea.h - 4) * random.nextFloat());
                };
                session.pressAndDragInPad (point(), point());
                break;
            }
            case preset: session.choosePreset (1 + random.nextInt (5)); break;
            case undo: session.clickUndo(); break;
            case redo: session.processor.undoManager.redo(); break;
            case abSwitch: Probe::toggleAB (*session.editor); break;
            case copy: Probe::copyToOtherSlot (*session.editor); break;
            case save: session.processor.getStateInformation (savedBlock); break;
            case load: session.processor.setStateInformation (savedBlock.getData(), (int) savedBlock.getSize()); break;
        }

        session.settle();
        const auto after = session.values();

        using Kind = testsupport::UndoHistoryModel::Kind;
        const Kind kinds[] { Kind::edit, Kind::edit, Kind::edit, Kind::edit, Kind::edit, Kind::undo, Kind::redo,
                             Kind::abSwitch, Kind::copy, Kind::save, Kind::load };
        ASSERT_TRUE (model.apply (kinds[action], before, after));
        ASSERT_EQ (session.undoCount(), model.undos());
        ASSERT_EQ (session.redoCount(), model.redos());

        // The timer keeps running: a second write-back finds nothing left to write.
        session.settle();
        ASSERT_TRUE (sameValues (session.values(), after));
        ASSERT_EQ (session.undoCount(), model.undos());
    }
}
