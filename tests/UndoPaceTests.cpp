// The undo history at a person's pace: the editor on the display, worked through the pointer,
// with every timer running as it does. apvts writes changed values into its tree (and so
// into the undo history) only on its own timer, every 20 to 500 ms; whatever the time from
// one action to the next action or to Undo, each action is one transaction of its own and
// each Undo takes back exactly the last one.
#include <gtest/gtest.h>

#include "editor/EditorLayout.h"
#include "support/DesktopPointer.h"
#include "support/EditorProbe.h"
#include "support/ParameterSetting.h"
#include "support/UndoHistoryModel.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{
using Values = std::vector<float>;
using Probe = KestrovaleEditorProbe;
using testsupport::DesktopPointer;
using testsupport::runMessageThreadFor;
using testsupport::sameValues;

// Long enough without any change for apvts's timer to slow down to its longest interval.
constexpr int idleMs = 6500;

// A processor, with its editor open on the display while the user works it.
struct DesktopSession
{
    KestrovaleAudioProcessor processor;
    std::unique_ptr<KestrovaleAudioProcessorEditor> editor;
    std::unique_ptr<DesktopPointer> pointer;

    void open()
    {
        editor = std::make_unique<KestrovaleAudioProcessorEditor> (processor);
        pointer = std::make_unique<DesktopPointer> (*editor);
    }

    void close()
    {
        pointer.reset();
        editor.reset();
    }

    Values values() const { return testsupport::allPlainValues (processor); }
    int undoCount() const { return processor.undoManager.getUndoDescriptions().size(); }
    int redoCount() const { return processor.undoManager.getRedoDescriptions().size(); }

    juce::Slider& knob (const juce::String& paramId) { return Probe::knobSlider (*editor, paramId); }
    juce::Button& toggle (const juce::String& paramId) { return Probe::toggleButton (*editor, paramId); }

    void click (juce::Component& control) { pointer->click (control); }
    void clickUndo() { click (Probe::undoButton (*editor)); }
};

juce::Point<float> padPoint (float u, float v)
{
    constexpr auto pad = EditorLayout::xyPad;
    return { (float) pad.x + 2.0f + (float) (pad.w - 4) * u, (float) pad.y + 2.0f + (float) (pad.h - 4) * v };
}

struct UserAction
{
    const char* name;
    std::function<void (DesktopSession&)> act;
};

// Every kind of edit the editor offers, each on a control it changes from the fresh state.
const UserAction edits[] {
    { "ER PATTERN", [] (DesktopSession& s) { s.click (Probe::erPatternButton (*s.editor)); } },
    { "MONO CHECK", [] (DesktopSession& s) { s.click (s.toggle ("mono")); } },
    { "space type >", [] (DesktopSession& s) { s.click (Probe::spaceNextButton (*s.editor)); } },
    { "MANUAL", [] (DesktopSession& s) { s.click (Probe::manualButton (*s.editor)); } },
    { "modulation target PAN", [] (DesktopSession& s) { s.click (Probe::modTargetButtons (*s.editor)[1]); } },
    { "BYPASS", [] (DesktopSession& s) { s.click (Probe::bypassButton (*s.editor)); } },
    { "knob drag (Room Size)", [] (DesktopSession& s) { s.pointer->dragFromCentre (s.knob ("roomSize"), { 0.0f, -40.0f }); } },
    { "double-click reset (Decay)", [] (DesktopSession& s) { s.pointer->doubleClick (s.knob ("decay")); } },
    { "XY pad press and drag", [] (DesktopSession& s) { s.pointer->drag (padPoint (0.2f, 0.3f), padPoint (0.7f, 0.6f)); } },
    { "Guard slider drag", [] (DesktopSession& s) { s.pointer->dragFromCentre (Probe::monoPrioritySlider (*s.editor), { 30.0f, 0.0f }); } },
    { "preset >", [] (DesktopSession& s) { s.click (Probe::presetNextButton (*s.editor)); } },
};

// Times from the end of an action to the click on Undo: at once, and at a person's pace.
constexpr int undoDelaysMs[] { 0, 20, 100, 200, 350 };
} // namespace

//==============================================================================
// Each round: PROTECT LOWS clicked off and the Decay knob turned, both written back; the
// processor left alone until apvts's timer runs at its slowest; then one edit and, soon
// after, Undo. The Undo takes back that edit and nothing else, the edit is one step to redo,
// and a later write-back leaves nothing new to undo. Every edit at every delay, each round
// on a processor of its own (the idle is spent on all of them at once).
TEST (UndoAtAPersonsPace, UndoSoonAfterAnEditTakesBackThatEditOnly)
{
    struct Round
    {
        const UserAction& edit;
        int undoDelayMs;
        std::unique_ptr<DesktopSession> session;
        Values prepared;
    };

    std::vector<Round> rounds;

    for (const auto& edit : edits)
        for (const int delay : undoDelaysMs)
            rounds.push_back ({ edit, delay, std::make_unique<DesktopSession>(), {} });

    for (auto& round : rounds)
    {
        auto& s = *round.session;
        s.open();
        s.click (s.toggle ("protectLows"));
        testsupport::runStateTimer (s.processor);
        s.pointer->dragFromCentre (s.knob ("decay"), { 0.0f, -30.0f });
        s.close();
        testsupport::runStateTimer (s.processor);
        round.prepared = s.values();
        ASSERT_EQ (s.undoCount(), 2);
    }

    runMessageThreadFor (idleMs);

    for (auto& round : rounds)
    {
        SCOPED_TRACE (testing::Message() << round.edit.name << ", Undo " << round.undoDelayMs << " ms later");
        auto& s = *round.session;
        s.open();

        round.edit.act (s);
        runMessageThreadFor (round.undoDelayMs);
        const auto edited = s.values();
        EXPECT_FALSE (sameValues (edited, round.prepared)) << "the edit changed nothing";

        s.clickUndo();
        runMessageThreadFor (0);
        EXPECT_TRUE (sameValues (s.values(), round.prepared)) << "after Undo";
        EXPECT_EQ (s.undoCount(), 2) << "transactions left to undo";
        EXPECT_EQ (s.redoCount(), 1) << "transactions to redo";

        // apvts's timer, when it comes, finds nothing of the user's left to write.
        testsupport::runStateTimer (s.processor);
        EXPECT_TRUE (sameValues (s.values(), round.prepared)) << "after the write-back";
        EXPECT_EQ (s.undoCount(), 2) << "after the write-back";

        s.processor.undoManager.redo();
        EXPECT_TRUE (sameValues (s.values(), edited)) << "after redo";
        s.close();
    }
}

//==============================================================================
// Two edits in quick succession are two steps: the first Undo takes back only the second.
TEST (UndoAtAPersonsPace, TwoQuickEditsAreTwoSteps)
{
    struct Pair
    {
        const char* name;
        std::function<void (DesktopSession&)> first, second;
    };

    const Pair pairs[] {
        { "ER PATTERN, then space type >", edits[0].act, edits[2].act },
        { "space type >, then preset >", edits[2].act, edits[10].act },
        { "knob drag, then MONO CHECK", edits[6].act, edits[1].act },
        { "XY pad drag, then knob drag", edits[8].act, edits[6].act },
    };

    for (const auto& pair : pairs)
    {
        SCOPED_TRACE (pair.name);
        DesktopSession s;
        s.open();
        runMessageThreadFor (idleMs / 4);
        const auto fresh = s.values();

        pair.first (s);
        runMessageThreadFor (150);
        const auto afterFirst = s.values();
        pair.second (s);
        runMessageThreadFor (100);

        s.clickUndo();
        runMessageThreadFor (0);
        EXPECT_TRUE (sameValues (s.values(), afterFirst)) << "after the first Undo";

        s.clickUndo();
        runMessageThreadFor (0);
        EXPECT_TRUE (sameValues (s.values(), fresh)) << "after the second Undo";
        EXPECT_EQ (s.undoCount(), 0);
        EXPECT_EQ (s.redoCount(), 2);
    }
}

//==============================================================================
// A random sequence of the user's actions through the pointer, with gaps of 0 to 600 ms
// between them in which every timer runs, held against a model of the history: right after
// each action the history holds it as one transaction, undo and redo move through them one
// by one, and an A/B switch or a state load starts the history afresh. After every gap the
// values and the history are still what they were.
TEST (UndoAtAPersonsPace, RandomActionsWithTheTimersRunningKeepTheHistoryToWhatTheUserDid)
{
    DesktopSession s;
    s.open();
    runMessageThreadFor (0);
    juce::Random random (0x7a3e);

    testsupport::UndoHistoryModel model (s.values());
    juce::MemoryBlock savedBlock;

    enum Action { knob, knobReset, toggle, bypass, cycle, pad, guardSlider, preset, undo, redo, abSwitch, copy, save, load };
    const char* const names[] { "knob drag", "knob double-click", "toggle", "bypass", "cycling button", "pad drag",
                                "Guard slider drag", "preset step", "undo", "redo", "A/B", "copy", "save", "load" };

    // Mostly edits, undo and redo, so that the history grows deep and gets walked back and
    // forth; now and then a switch or a load starts it afresh.
    const Action deck[] { knob, knob, knob, knobReset, toggle, toggle, bypass, cycle, cycle, cycle, pad, pad, guardSlider,
                          preset, preset, undo, undo, undo, undo, undo, redo, redo, redo, abSwitch, copy, save, load };

    for (int step = 0; step < 150; ++step)
    {
        auto action = deck[(size_t) random.nextInt ((int) std::size (deck))];

        if (action == load && savedBlock.isEmpty())
            action = save;

        SCOPED_TRACE ("step " + juce::String (step) + ": " + names[action]);
        const auto before = s.values();
        auto& editor = *s.editor;

        switch (action)
        {
            case knob:
            {
                auto& knobs = Probe::knobs (editor);
                const float pixels = (10.0f + 50.0f * random.nextFloat()) * (random.nextBool() ? 1.0f : -1.0f);
                s.pointer->dragFromCentre (knobs[(size_t) random.nextInt ((int) knobs.size())]->slider, { 0.0f, -pixels });
                break;
            }
            case knobReset:
            {
                auto& knobs = Probe::knobs (editor);
                s.pointer->doubleClick (knobs[(size_t) random.nextInt ((int) knobs.size())]->slider);
                break;
            }
            case toggle:
            {
                auto& toggles = Probe::toggles (editor);
                s.click (toggles[(size_t) random.nextInt ((int) toggles.size())]->button);
                break;
            }
            case bypass: s.click (Probe::bypassButton (editor)); break;
            case cycle:
            {
                juce::Button* const buttons[] { &Probe::manualButton (editor), &Probe::erPatternButton (editor),
                                                &Probe::spacePrevButton (editor), &Probe::spaceNextButton (editor),
                                                &Probe::modTargetButtons (editor)[(size_t) random.nextInt (EditorLayout::numModTargetButtons)] };
                s.click (*buttons[(size_t) random.nextInt ((int) std::size (buttons))]);
                break;
            }
            case pad:
                s.pointer->drag (padPoint (random.nextFloat(), random.nextFloat()), padPoint (random.nextFloat(), random.nextFloat()));
                break;
            case guardSlider:
            {
                juce::Slider* const sliders[] { &Probe::guardLowSlider (editor), &Probe::guardHighSlider (editor),
                                                &Probe::monoPrioritySlider (editor) };
                s.pointer->dragFromCentre (*sliders[random.nextInt (3)], { (10.0f + 40.0f * random.nextFloat()) * (random.nextBool() ? 1.0f : -1.0f), 0.0f });
                break;
            }
            case preset: s.click (random.nextBool() ? Probe::presetNextButton (editor) : Probe::presetPrevButton (editor)); break;
            case undo: s.clickUndo(); break;
            case redo: s.processor.undoManager.redo(); break; // no control of the editor's: as a host's key would
            case abSwitch: s.click (Probe::abButton (editor)); break;
            case copy: s.click (Probe::copyButton (editor)); break;
            case save: s.processor.getStateInformation (savedBlock); break;
            case load: s.processor.setStateInformation (savedBlock.getData(), (int) savedBlock.getSize()); break;
        }

        runMessageThreadFor (0); // what the action queued (a preset step loads through the box's message)
        const auto after = s.values();

        using Kind = testsupport::UndoHistoryModel::Kind;
        const Kind kinds[] { Kind::edit, Kind::edit, Kind::edit, Kind::edit, Kind::edit, Kind::edit, Kind::edit,
                             Kind::edit, Kind::undo, Kind::redo, Kind::abSwitch, Kind::copy, Kind::save, Kind::load };
        ASSERT_TRUE (model.apply (kinds[action], before, after));
        ASSERT_EQ (s.undoCount(), model.undos()) << "transactions to undo right after the action";
        ASSERT_EQ (s.redoCount(), model.redos()) << "transactions to redo right after the action";

        // The gap before the next action, the timers running: a third of the time none.
        runMessageThreadFor (random.nextInt (3) == 0 ? 0 : random.nextInt (601));
        ASSERT_TRUE (sameValues (s.values(), after)) << "after the gap";
        ASSERT_EQ (s.undoCount(), model.undos()) << "after the gap";
        ASSERT_EQ (s.redoCount(), model.redos()) << "after the gap";
    }
}
