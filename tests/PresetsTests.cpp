// Presets, A/B compare, copy, undo and the buttons that step or set one parameter.
#include <gtest/gtest.h>

#include "support/EditorRig.h"

#include <map>

namespace
{
using testsupport::ParameterEventRecorder;
using Kind = ParameterEventRecorder::Kind;

// The built-in presets: the values each sets on top of the all-default state.
struct PresetCase
{
    int id;
    const char* name;
    std::map<juce::String, float> values;
};

const PresetCase presetCases[] {
    { 1, "DEFAULT PRESET", { { "y", 0.35f }, { "roomSize", 0.65f }, { "globalDecay", 2.2f } } },
    { 2, "INTIMATE VOICE", { { "y", 0.12f }, { "roomSize", 0.28f }, { "globalDecay", 0.8f }, { "earlyLevel", -4.0f } } },
    { 3, "FAR HALL",       { { "y", 0.82f }, { "roomSize", 0.88f }, { "globalDecay", 4.8f }, { "earlyWidth", 1.25f } } },
    { 4, "WIDE STAGE",     { { "y", 0.32f }, { "x", -0.35f }, { "earlyWidth", 1.65f }, { "tailWidth", 1.55f } } },
    { 5, "MONO SAFE",      { { "y", 0.28f }, { "earlyWidth", 0.55f }, { "tailWidth", 0.5f }, { "guardCorrection", 0.9f } } },
};

float presetDepth (int id)
{
    return presetCases[id - 1].values.at ("y");
}

struct PresetsTest : testsupport::EditorRig
{
    juce::ComboBox& box() { return Probe::presetBox (*editor); }

    juce::RangedAudioParameter& parameter (int index)
    {
        return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }

    // Every parameter away from its default (bypass on), taken over into the state tree
    // as the host's timer would.
    void scrambleAllParameters()
    {
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 1.0f : 0.0f);

        processor.apvts.copyState();
    }

    std::vector<float> parameterValues()
    {
        std::vector<float> values;

        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());

        return values;
    }

    // Normalised values equal up to the float rounding of a plain-value round trip.
    void expectValues (const std::vector<float>& expected)
    {
        const auto actual = parameterValues();
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR (actual[i], expected[i], 1.0e-6f) << parameter ((int) i).getParameterID();
    }

    // What the user does: pick the item in the box's list.
    void choosePreset (int id)
    {
        box().setSelectedId (0, juce::dontSendNotification);
        box().setSelectedId (id, juce::sendNotificationSync);
    }
};
} // namespace

//==============================================================================
TEST_F (PresetsTest, EachPresetLeavesEveryParameterAtItsDefaultButItsOwn)
{
    for (const auto& preset : presetCases)
    {
        SCOPED_TRACE (preset.name);
        scrambleAllParameters();
        ASSERT_GT (value ("bypass"), 0.5f);

        ParameterEventRecorder recorder (processor);
        choosePreset (preset.id);

        EXPECT_EQ (box().getText(), preset.name);
        EXPECT_LT (value ("bypass"), 0.5f);   // a load un-bypasses

        for (int i = 0; i < processor.getParameters().size(); ++i)
        {
            auto& p = parameter (i);
            SCOPED_TRACE (p.getParameterID());
            const auto own = preset.values.find (p.getParameterID());

            const float expected = own == preset.values.end() ? p.getDefaultValue() : p.convertTo0to1 (own->second);
            EXPECT_NEAR (p.getValue(), expected, 1.0e-6f);

            if (own != preset.values.end())
            {
                EXPECT_NEAR (value (p.getParameterID().toRawUTF8()), own->second, 1.0e-5f);
            }
        }

        // The host hears of every parameter, defaults first, without any gesture.
        EXPECT_EQ (recorder.count (Kind::begin), 0);
        EXPECT_EQ (recorder.count (Kind::end), 0);
        EXPECT_EQ (recorder.count (Kind::change), 54 + (int) preset.values.size());
    }
}

TEST_F (PresetsTest, TheDefaultPresetIsTheAllDefaultState)
{
    scrambleAllParameters();
    choosePreset (1);

    for (int i = 0; i < processor.getParameters().size(); ++i)
        EXPECT_NEAR (parameter (i).getValue(), parameter (i).getDefaultValue(), 1.0e-6f) << parameter (i).getParameterID();
}

TEST_F (PresetsTest, OneUndoTakesBackAWholeLoad)
{
    scrambleAllParameters();
    const auto before = parameterValues();

    choosePreset (3);
    ASSERT_NE (parameterValues(), before);
    EXPECT_TRUE (processor.undoManager.canUndo());
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Load preset");

    // Straight away, before any timer has run.
    Probe::undoButton (*editor).onClick();
    expectValues (before);

    // Through the button as the user clicks it: load, undo, and the load is gone again.
    choosePreset (4);
    click (Probe::undoButton (*editor));
    expectValues (before);
}

TEST_F (PresetsTest, PreviousAndNextWrapAroundAndLoad)
{
    struct Case { int from; bool next; int to; };
    const Case cases[] { { 1, false, 5 }, { 5, true, 1 }, { 3, false, 2 }, { 3, true, 4 },
                         { 0, false, 5 }, { 0, true, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.next ? " >" : " <"));
        box().setSelectedId (c.from, juce::dontSendNotification);
        setPlain ("y", 0.5f);

        click (c.next ? Probe::presetNextButton (*editor) : Probe::presetPrevButton (*editor));

        EXPECT_EQ (box().getSelectedId(), c.to);
        EXPECT_NEAR (value ("y"), presetDepth (c.to), 1.0e-5f);
    }

    // Choosing the item the box already shows reports no change and loads nothing.
    setPlain ("y", 0.5f);
    box().setSelectedId (box().getSelectedId(), juce::sendNotificationSync);
    testsupport::dispatchPendingMessages();
    EXPECT_NEAR (value ("y"), 0.5f, 1.0e-5f);
}

//==============================================================================
TEST_F (PresetsTest, ABSwitchSwapsWholeStatesAndClearsTheUndoHistory)
{
    auto& ab = Probe::abButton (*editor);
    const auto original = parameterValues();   // both slots hold this

    choosePreset (2);
    ASSERT_TRUE (processor.undoManager.canUndo());
    const auto loadedA = parameterValues();
    ASSERT_NE (loadedA, original);

    click (ab);
    EXPECT_EQ (Probe::showingB (*editor), 1);
    EXPECT_EQ (ab.getButtonText(), "B / A");
    expectValues (original);
    EXPECT_FALSE (processor.undoManager.canUndo());

    // Undo right after a switch has nothing to take back.
    click (Probe::undoButton (*editor));
    expectValues (original);

    // Twice without edits: back where it started.
    click (ab);
    EXPECT_EQ (Probe::showingB (*editor), 0);
    EXPECT_EQ (ab.getButtonText(), "A / B");
    expectValues (loadedA);
}

TEST_F (PresetsTest, EditsInEachSlotSurviveSwitchingBackAndForth)
{
    setPlain ("x", 0.6f);
    const auto stateOfA = parameterValues();

    Probe::toggleAB (*editor);
    setPlain ("x", -0.5f);
    setPlain ("spaceType", 0.0f);
    const auto stateOfB = parameterValues();

    Probe::toggleAB (*editor);
    expectValues (stateOfA);
    Probe::toggleAB (*editor);
    expectValues (stateOfB);
    EXPECT_NEAR (value ("x"), -0.5f, 1.0e-6f);

    // The stored slot is a snapshot: editing the live state never reaches it.
    setPlain ("x", 0.9f);
    EXPECT_NEAR ((float) Probe::stateA (*editor).getChildWithProperty ("id", "x").getProperty ("value"), 0.6f, 1.0e-6f);
}

TEST_F (PresetsTest, CopyThenSwitchMakesTheOtherSlotEqualToTheLiveOne)
{
    auto& copy = Probe::copyButton (*editor);

    // Copy A into B: the live state stays, B becomes A.
    setPlain ("x", 0.7f);
    setPlain ("mix", 0.3f);
    setPlain ("erPattern", 3.0f);
    const auto stateOfA = parameterValues();

    copy.onClick();   // directly: a dispatched click could let a timer tick run down the count
    EXPECT_EQ (copy.getButtonText(), "COPIED");
    EXPECT_EQ (Probe::copiedCountdown (*editor), 24);
    EXPECT_EQ (Probe::showingB (*editor), 0);
    expectValues (stateOfA);

    Probe::toggleAB (*editor);
    expectValues (stateOfA);

    // And the other way: with B live, copy writes A.
    setPlain ("x", -0.2f);
    const auto stateOfB = parameterValues();
    Probe::copyToOtherSlot (*editor);
    EXPECT_EQ (Probe::showingB (*editor), 1);
    Probe::toggleAB (*editor);
    expectValues (stateOfB);
}

//==============================================================================
TEST_F (PresetsTest, CyclingButtonsStepTheirParameterWithWrapAround)
{
    struct Case { const char* what; juce::TextButton& button; const char* id; float from, to; };
    const Case cases[] {
        { "pattern after CHAMBER",   Probe::erPatternButton (*editor), "erPattern", 3.0f, 0.0f },
        { "pattern after STUDIO",    Probe::erPatternButton (*editor), "erPattern", 0.0f, 1.0f },
        { "space before STUDIO",     Probe::spacePrevButton (*editor), "spaceType", 0.0f, 4.0f },
        { "space before CHAMBER",    Probe::spacePrevButton (*editor), "spaceType", 2.0f, 1.0f },
        { "space after PLATE",       Probe::spaceNextButton (*editor), "spaceType", 4.0f, 0.0f },
        { "space after ROOM",        Probe::spaceNextButton (*editor), "spaceType", 1.0f, 2.0f },
        { "manual from automatic",   Probe::manualButton (*editor),    "guardAuto", 1.0f, 0.0f },
        { "manual stays manual",     Probe::manualButton (*editor),    "guardAuto", 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setPlain (c.id, c.from);
        ParameterEventRecorder recorder (processor);

        click (c.button);

        EXPECT_EQ (value (c.id), c.to);
        const std::vector<ParameterEventRecorder::Event> oneGesture {
            { Kind::begin, c.id }, { Kind::change, c.id }, { Kind::end, c.id } };
        EXPECT_EQ (recorder.events, oneGesture);
    }
}

TEST_F (PresetsTest, ModulationTargetButtonsSetTheirTargetOnly)
{
    auto& buttons = Probe::modTargetButtons (*editor);

    for (int target : { 3, 3, 1, 4, 0 })
    {
        SCOPED_TRACE (target);
        ParameterEventRecorder recorder (processor);

        click (buttons[(size_t) target]);

        EXPECT_EQ (value ("modTarget"), (float) target);
        EXPECT_EQ (recorder.count (Kind::begin), 1);
        EXPECT_EQ (recorder.count (Kind::end), 1);
    }
}
