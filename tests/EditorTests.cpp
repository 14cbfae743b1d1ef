// The editor on a real processor: construction, resources, size limits, layout, knobs
// and toggles, value texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

#include "BinaryData.h"
#include "editor/KnobTables.h"
#include "processor/Parameters.h"
#include "support/EditorProbe.h"
#include "support/ParameterSetting.h"
#include "support/MessagePump.h"
#include "support/TestSupport.h"

namespace
{
using Probe = KestrovaleEditorProbe;
using Editor = KestrovaleAudioProcessorEditor;

// Each test gets a fresh processor and an editor built on it. Members are destroyed in reverse
// order, so the editor, which is given the processor when it is constructed, always goes before
// the processor.
struct EditorTest : ::testing::Test
{
    KestrovaleAudioProcessor processor;
    // Held by pointer so a test can destroy the editor and build another on the same processor, as
    // the construction test does.
    std::unique_ptr<Editor> editor;

    // Runs before every test body, so each test starts with an editor laid out at its default
    // size.
    void SetUp() override { editor = std::make_unique<Editor> (processor); }

    // Reads the parameter's atomic plain value, in the parameter's own unit rather than 0..1. The
    // id must exist: an unknown id gives a null pointer, and it is dereferenced.
    float value (const char* id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    // Tests read the controls right after this call without dispatching messages, so they rely on
    // the change reaching the controls synchronously.
    void setPlain (const char* id, float plain) { testsupport::setPlainValue (processor, id, plain); }

    // Indexes the probe's knob list in creation order without a bounds check. The index must be
    // below 43, the order of publishedKnobs.
    KnobControl& knob (int index) { return *Probe::knobs (*editor)[(size_t) index]; }

    // Serialises the whole processor state so two states can be compared byte for byte.
    juce::MemoryBlock processorState()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }
};

// Linear search of the knob table, comparing each row's id as a juce::String. It returns -1 for an
// id with no row. If the rows follow the published order, "density" gives 17 and "monoPriority"
// gives 40.
int knobIndex (const char* paramId)
{
    for (int i = 0; i < KnobTables::numKnobs; ++i)
        if (juce::String (KnobTables::knobRows[(size_t) i].paramId) == paramId)
            return i;

    return -1;
}
} // namespace

//==============================================================================
namespace
{
// Every knob as the user meets it, in creation order: the parameter it moves, its caption,
// its colour, and the popup text of one value in the knob's own unit.
struct PublishedKnob
{
    // Position in the editor's knob list, used with knob() to find the control.
    int index;
    const char* paramId;
    const char* caption;
    juce::uint32 colour;
    // A plain value in the parameter's unit, passed to the slider's getTextFromValue.
    double value;
    const char* text;   // UTF-8
};

// Full-alpha ARGB values. Each knob's rotary fill colour must equal one of them exactly.
constexpr juce::uint32 cyan = 0xff00cbf2, orange = 0xffff7a18, purple = 0xff944be8, gold = 0xffffd700,
                       cornflowerBlue = 0xff6495ed, green = 0xff4bd662;

// Captions repeat across sections ("LEVEL", "WIDTH", "HPF", "LPF"), so only paramId tells the rows
// apart. Rows are in creation order, and the count, 43, must match the editor's knob list.
const PublishedKnob publishedKnobs[] {
    {  0, "x",                "PAN X",             cyan,           -0.5,    "-0.50" },
    {  1, "y",                "DEPTH Y",           cyan,            0.35,   "0.35" },
    {  2, "z",                "ELEVATION / AIR Z", cyan,           -0.8,    "-0.80" },
    {  3, "directLevel",      "LEVEL",             cyan,           -6.5,    "-6.5 dB" },
    {  4, "transients",       "TRANSIENTS",        cyan,           -0.25,   "-25%" },
    {  5, "directHpf",        "HPF",               cyan,            120.5,  "120.5 Hz" },
    {  6, "directLpf",        "LPF",               cyan,           -0.25,   "-0.25 oct" },
    {  7, "saturation",       "SATURATION",        cyan,            0.3,    "30%" },
    {  8, "earlyLevel",       "LEVEL",             orange,          4.5,    "4.5 dB" },
    {  9, "earlyPredelay",    "PRE-DELAY",         orange,         -7.5,    "-7.5 ms" },
    { 10, "earlySize",        "EARLY SIZE",        orange,          1.5,    "1.50" },
    { 11, "earlyWidth",       "WIDTH",             orange,          1.5,    "150%" },
    { 12, "earlySkew",        "SKEW",              orange,         -0.4,    "-0.40" },
    { 13, "tailLevel",        "LEVEL",             purple,         -10.0,   "-10.0 dB" },
    { 14, "decay",            "DECAY",             purple,          3.5,    "3.50 s" },
    { 15, "tailWidth",        "WIDTH",             purple,          0.5,    "50%" },
    { 16, "diffusion",        "DIFFUSION",         purple,          0.75,   "75%" },
    { 17, "density",          "DENSITY",           purple,          0.9,    "90%" },
    { 18, "air",              "AIR / HF",          gold,            6.0,    "6.0 dB" },
    { 19, "tilt",             "TILT",              gold,            3.0,    "3.0 dB" },
    { 20, "spectralHpf",      "HPF",               gold,            45.0,   "45 Hz" },
    { 21, "spectralLpf",      "LPF",               gold,            12345.0, "12.3k Hz" },
    { 22, "modRate",          "TIME",              cornflowerBlue,  0.5,    "0.50 Hz" },
    { 23, "modAmount",        "AMOUNT",            cornflowerBlue,  0.08,   "8%" },
    { 24, "random",           "ANALOG / RANDOM",   cornflowerBlue,  0.5,    "50%" },
    { 25, "timeOffset",       "L/R TIME",          cornflowerBlue, -0.5,    "-0.50 ms" },
    { 26, "phaseOffset",      "PHASE",             cornflowerBlue, -45.0,   "-45\xc2\xb0" },
    { 27, "depthToReverb",    "DEPTH > REVERB",    green,           0.7,    "70%" },
    { 28, "depthToLpf",       "DEPTH > LPF",       green,           0.8,    "80%" },
    { 29, "depthToLevel",     "DEPTH > LEVEL",     green,           0.25,   "25%" },
    { 30, "sensitivity",      "SENSITIVITY",       green,           0.5,    "50%" },
    { 31, "release",          "RELEASE",           green,           1500.0, "1500 ms" },
    { 32, "roomSize",         "SIZE",              cornflowerBlue,  0.65,   "0.65" },
    { 33, "character",        "CHARACTER",         cornflowerBlue,  0.5,    "0.50" },
    { 34, "globalPredelay",   "GLOBAL PRE-DELAY",  cornflowerBlue,  37.5,   "37.5 ms" },
    { 35, "globalDecay",      "GLOBAL DECAY",      cornflowerBlue,  2.2,    "2.20 s" },
    { 36, "guardSensitivity", "DETECT",            cyan,            0.6,    "60%" },
    { 37, "guardCorrection",  "CORRECTION",        cyan,            0.7,    "70%" },
    { 38, "maxRotation",      "MAX ROTATION",      cyan,            60.0,   "60\xc2\xb0" },
    { 39, "guardSpeed",       "SPEED",             cyan,            0.4,    "40%" },
    { 40, "monoPriority",     "MONO PRIORITY",     cyan,            0.6,    "60%" },
    { 41, "mix",              "MIX",               cyan,            1.0,    "100%" },
    { 42, "output",           "GAIN",              cyan,           -3.0,    "-3.0 dB" },
};
} // namespace

// First the number of knobs, then for each row its parameter id, caption, fill colour and the
// popup text of one sample value.
TEST_F (EditorTest, EveryKnobIsAsPublishedAndSpeaksInItsUnit)
{
    auto& knobs = Probe::knobs (*editor);
    // A fatal assert here stops the loop from indexing past the end of a shorter knob list.
    ASSERT_EQ (knobs.size(), std::size (publishedKnobs));

    for (const auto& row : publishedKnobs)
    {
        SCOPED_TRACE (row.paramId);
        auto& k = knob (row.index);

        EXPECT_EQ (k.paramId, row.paramId);
        EXPECT_EQ (k.label.getText(), row.caption);
        // With inheritance off, only a colour set on the slider or its look-and-feel counts, not
        // one inherited from the editor.
        EXPECT_EQ (k.slider.findColour (juce::Slider::rotarySliderFillColourId, false), juce::Colour (row.colour));

        // What the popup bubble shows for the value.
        EXPECT_EQ (k.slider.getTextFromValue (row.value), juce::String (juce::CharPointer_UTF8 (row.text)));
    }
}

// Checks the binding of every knob (parent, attachment, range, value, popup text) and of the five
// toggles (caption, state, visibility).
TEST_F (EditorTest, KnobsAndTogglesFollowTheirParameters)
{
    auto& knobs = Probe::knobs (*editor);
    ASSERT_EQ (knobs.size(), 43u);

    for (const auto& knobControl : knobs)
    {
        auto& k = *knobControl;
        // The pointer stays valid while k.paramId lives, which covers the whole loop body.
        const auto* id = k.paramId.toRawUTF8();
        SCOPED_TRACE (id);

        EXPECT_EQ (k.slider.getParentComponent(), editor.get());
        ASSERT_NE (k.attachment, nullptr);

        // The slider carries the parameter's range and current value.
        auto* parameter = processor.apvts.getParameter (k.paramId);
        ASSERT_NE (parameter, nullptr);
        // Sliders work in plain units, so their limits must equal the start and end of the
        // parameter's range, not 0 and 1.
        EXPECT_DOUBLE_EQ (k.slider.getMinimum(), (double) parameter->getNormalisableRange().start);
        EXPECT_DOUBLE_EQ (k.slider.getMaximum(), (double) parameter->getNormalisableRange().end);
        // Compared as float because the parameter value is stored as a float.
        EXPECT_FLOAT_EQ ((float) k.slider.getValue(), value (id));

        // Every popup speaks in the knob's own units, at both ends of its travel.
        for (double v : { k.slider.getMinimum(), k.slider.getMaximum() })
            EXPECT_EQ (k.slider.getTextFromValue (v), knobValueText (k.paramId, v));
    }

    auto& toggles = Probe::toggles (*editor);
    ASSERT_EQ (toggles.size(), 5u);
    // Toggle order is fixed. Later tests reach mono as index 0, guardAuto as 1 and protectLows as
    // 3.
    const char* toggleIds[] { "mono", "guardAuto", "guardFreeze", "protectLows", "preDelayLink" };
    const char* captions[] { "MONO CHECK", "AUTO", "FREEZE", "PROTECT LOWS", "LINK" };

    for (size_t i = 0; i < toggles.size(); ++i)
    {
        SCOPED_TRACE (toggleIds[i]);
        EXPECT_EQ (toggles[i]->button.getButtonText(), captions[i]);
        // A bool parameter counts as on above 0.5, so the button's state must match that
        // threshold.
        EXPECT_EQ (toggles[i]->button.getToggleState(), value (toggleIds[i]) > 0.5f);
        EXPECT_TRUE (toggles[i]->button.isVisible());
    }
}

// Building the editor must not load a preset into the processor: the state is set away from its
// defaults first, and it must come through construction byte for byte unchanged.
TEST_F (EditorTest, ConstructionShowsTheDefaultPresetAndChangesNothing)
{
    // A non-default state, so a preset load at construction would be seen.
    editor.reset();
    setPlain ("y", 0.9f);
    setPlain ("mix", 0.25f);
    const auto before = processorState();

    editor = std::make_unique<Editor> (processor);
    // Runs any work construction posted to the message queue, so a deferred preset load would also
    // show up in the comparison.
    testsupport::dispatchPendingMessages();

    EXPECT_EQ (processorState(), before);
    EXPECT_FLOAT_EQ (value ("y"), 0.9f);
    // The default size equals the background image's 1536 x 1024.
    EXPECT_EQ (editor->getWidth(), 1536);
    EXPECT_EQ (editor->getHeight(), 1024);

    auto& box = Probe::presetBox (*editor);
    // The box shows "DEFAULT PRESET" even though y and mix are not at their defaults, so its
    // selection does not follow the parameter values.
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (box.getText(), "DEFAULT PRESET");
    ASSERT_EQ (box.getNumItems(), 5);
    const char* presetNames[] { "DEFAULT PRESET", "INTIMATE VOICE", "FAR HALL", "WIDE STAGE", "MONO SAFE" };

    for (int i = 0; i < 5; ++i)
    {
        // JUCE combo item ids may not be 0, so the presets use ids 1 to 5 in list order.
        EXPECT_EQ (box.getItemId (i), i + 1);
        EXPECT_EQ (box.getItemText (i), presetNames[i]);
    }

    EXPECT_TRUE (editor->isTimerRunning());
    // 33 ms gives about 30 timer callbacks per second.
    EXPECT_EQ (editor->getTimerInterval(), 33);
    // The editor and the first knob use the one look-and-feel object the probe returns, compared
    // by address.
    EXPECT_EQ (&editor->getLookAndFeel(), &Probe::lookAndFeel (*editor));
    EXPECT_EQ (&knob (0).slider.getLookAndFeel(), &Probe::lookAndFeel (*editor));
}

// Slots A and B must each hold their own deep copy of the state when the editor is built, with B
// showing as not selected.
TEST_F (EditorTest, ABSlotsStartAsIndependentCopiesOfTheLiveState)
{
    auto& a = Probe::stateA (*editor);
    auto& b = Probe::stateB (*editor);

    // copyState makes a deep copy, and isEquivalentTo compares contents, not identity.
    EXPECT_TRUE (a.isEquivalentTo (processor.apvts.copyState()));
    EXPECT_TRUE (b.isEquivalentTo (a));
    EXPECT_NE (a, b);                        // distinct trees, not two handles on one
    EXPECT_NE (a, processor.apvts.state);
    EXPECT_EQ (Probe::showingB (*editor), 0);

    // A deep copy, so the baseline cannot change along with slot A.
    const auto aBefore = a.createCopy();
    // A later change to the live parameters must reach neither slot, which shows they are
    // snapshots and not views of the live state.
    setPlain ("x", 0.5f);
    EXPECT_TRUE (a.isEquivalentTo (aBefore));
    EXPECT_TRUE (b.isEquivalentTo (aBefore));
}

TEST_F (EditorTest, ButtonsCarryTheirTextsColoursAndToggleBehaviour)
{
    // A null text means the caption is not checked. togglesOnClick is what getClickingTogglesState
    // must report.
    struct Case { juce::TextButton& button; const char* text; bool togglesOnClick; };
    // Built from UTF-8 bytes. The undo button uses this string both as its name and as its text.
    const juce::String undoText (juce::CharPointer_UTF8 ("\xe2\x86\xb6"));
    // Five mode buttons in the order NONE, PAN, LEVEL, ER, TAIL. The layout test reaches TAIL as
    // index 4.
    auto& mod = Probe::modTargetButtons (*editor);

    const Case cases[] {
        { mod[0], "NONE", false }, { mod[1], "PAN", false }, { mod[2], "LEVEL", false },
        { mod[3], "ER", false }, { mod[4], "TAIL", false },
        { Probe::presetPrevButton (*editor), "<", false },
        { Probe::presetNextButton (*editor), ">", false },
        { Probe::abButton (*editor), "A / B", false },
        { Probe::copyButton (*editor), "COPY", false },
        { Probe::bypassButton (*editor), "BYPASS", true },
        { Probe::undoButton (*editor), undoText.toRawUTF8(), false },
        { Probe::manualButton (*editor), "MANUAL", false },
        { Probe::erPatternButton (*editor), nullptr, false },   // its text follows erPattern
        { Probe::spacePrevButton (*editor), "<", false },
        { Probe::spaceNextButton (*editor), ">", false },
    };

    // The pattern button's text changes with erPattern, so it is checked by name instead.
    EXPECT_EQ (Probe::erPatternButton (*editor).getName(), "ER PATTERN");
    EXPECT_EQ (Probe::undoButton (*editor).getName(), undoText);

    for (const auto& c : cases)
    {
        // Failures are labelled with the component name, since some texts repeat (two "<" and two
        // ">").
        SCOPED_TRACE (c.button.getName());

        if (c.text != nullptr)
        {
            EXPECT_EQ (c.button.getButtonText(), juce::String (juce::CharPointer_UTF8 (c.text)));
        }

        // Of these buttons only BYPASS toggles on a click.
        EXPECT_EQ (c.button.getClickingTogglesState(), c.togglesOnClick);
        EXPECT_TRUE (c.button.isVisible());
        // All the buttons share the same four colours for off and on backgrounds and texts.
        EXPECT_EQ (c.button.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff0c0c0b));
        EXPECT_EQ (c.button.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff4f371e));
        EXPECT_EQ (c.button.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffcdc1b0));
        EXPECT_EQ (c.button.findColour (juce::TextButton::textColourOnId), juce::Colour (0xfffadba9));
    }
}

// Clicks three buttons, of which only BYPASS changes its toggle state and its parameter. Then the
// reverse direction: a host change to bypass turns the button off.
TEST_F (EditorTest, ClicksToggleOnlyTheBypassButton)
{
    auto& bypass = Probe::bypassButton (*editor);
    auto& none = Probe::modTargetButtons (*editor)[0];
    auto& copy = Probe::copyButton (*editor);
    const bool noneBefore = none.getToggleState();

    // JUCE's triggerClick posts the click as a message, so nothing happens until the queue is
    // dispatched.
    bypass.triggerClick();
    none.triggerClick();
    copy.triggerClick();
    // Delivers the three posted clicks before any state is read.
    testsupport::dispatchPendingMessages();

    EXPECT_TRUE (bypass.getToggleState());
    EXPECT_GT (value ("bypass"), 0.5f);
    // NONE keeps whatever state it had: a click does not flip it.
    EXPECT_EQ (none.getToggleState(), noneBefore);
    EXPECT_FALSE (copy.getToggleState());

    // And the other way: the host switches bypass off, the button follows.
    setPlain ("bypass", 0.0f);
    EXPECT_FALSE (bypass.getToggleState());
}

TEST_F (EditorTest, TogglesAndParametersFollowEachOther)
{
    auto& mono = Probe::toggles (*editor)[0]->button;
    // Mono must start off, so that one click turning it on can be seen.
    ASSERT_FALSE (mono.getToggleState());

    mono.triggerClick();
    testsupport::dispatchPendingMessages();
    // A click on the toggle reaches its parameter once the posted click has been dispatched.
    EXPECT_GT (value ("mono"), 0.5f);

    setPlain ("guardAuto", 0.0f);
    // The guardAuto toggle follows a host change at once, without any dispatch.
    EXPECT_FALSE (Probe::toggles (*editor)[1]->button.getToggleState());
}

// Knob 40 and the separate horizontal slider are both bound to monoPriority. A change from either
// control or from the host shows in all three.
TEST_F (EditorTest, MonoPriorityKnobAndSliderMoveTogether)
{
    auto& knobSlider = knob (40).slider;
    auto& slider = Probe::monoPrioritySlider (*editor);

    // A synchronous notification lets the attachment write the parameter before the next line
    // reads it.
    slider.setValue (0.2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (value ("monoPriority"), 0.2f);
    EXPECT_DOUBLE_EQ (knobSlider.getValue(), slider.getValue());

    knobSlider.setValue (0.85, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (value ("monoPriority"), 0.85f);
    EXPECT_DOUBLE_EQ (slider.getValue(), knobSlider.getValue());

    setPlain ("monoPriority", 0.4f);
    // 0.4f read back as a double differs from 0.4 by about 6e-9, so the check uses a tolerance
    // instead of an exact compare.
    EXPECT_NEAR (slider.getValue(), 0.4, 1e-6);
    EXPECT_NEAR (knobSlider.getValue(), 0.4, 1e-6);
}

// The three horizontal sliders share one look: no text box, fixed track and thumb colours. Each
// must show its parameter's current value.
TEST_F (EditorTest, GuardSlidersAreHorizontalAndBound)
{
    struct Case { juce::Slider& slider; const char* id; };
    const Case cases[] { { Probe::guardLowSlider (*editor), "guardLow" },
                         { Probe::guardHighSlider (*editor), "guardHigh" },
                         { Probe::monoPrioritySlider (*editor), "monoPriority" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (c.slider.getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (c.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (c.slider.findColour (juce::Slider::trackColourId), juce::Colour (0xff4a3d2c));
        EXPECT_EQ (c.slider.findColour (juce::Slider::thumbColourId), juce::Colour (0xffdca658));
        EXPECT_FLOAT_EQ ((float) c.slider.getValue(), value (c.id));
    }
}

// Sets every parameter to NaN through the host path. Each slider must keep showing the value its
// parameter holds, both before and after the message queue runs, and the editor must still paint.
TEST_F (EditorTest, SlidersKeepTheirParametersWhenAHostSendsNaN)
{
    std::vector<std::pair<juce::Slider*, juce::String>> sliders { { &Probe::guardLowSlider (*editor), "guardLow" },
                                                                  { &Probe::guardHighSlider (*editor), "guardHigh" },
                                                                  { &Probe::monoPrioritySlider (*editor), "monoPriority" } };

    // The three horizontal sliders plus the 43 knobs: 46 sliders checked.
    for (auto& k : Probe::knobs (*editor))
        sliders.emplace_back (&k->slider, k->paramId);

    // Every slider shows its parameter's value. Checked before any message is dispatched:
    // a slider holding NaN posts its value to itself for ever, and the queue never empties.
    const auto expectSlidersShowTheirParameters = [&]
    {
        for (const auto& [slider, id] : sliders)
            ASSERT_FLOAT_EQ ((float) slider->getValue(), value (id.toRawUTF8())) << id;
    };

    // Away from the defaults, so that what the sliders keep is not a reset.
    for (const auto& spec : Parameters::table)
        if (auto* p = processor.apvts.getParameter (spec.id))
            p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 0.7f : 0.3f);

    // Lets the sliders take the new values before the NaNs arrive.
    testsupport::dispatchPendingMessages();

    {
        // JUCE's attachments pass the host's value on, and assert on NaN before the slider
        // can refuse it.
        testsupport::ScopedAllowAssertions attachmentsSeeTheNaN;

        // Goes through every processor parameter, not just the table rows, so no bound slider is
        // missed.
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    }

    expectSlidersShowTheirParameters();
    // Stops the test if the lambda failed. Dispatching with a NaN slider would never finish.
    ASSERT_FALSE (HasFatalFailure());

    testsupport::dispatchPendingMessages();
    expectSlidersShowTheirParameters();

    // The snapshot paints the whole editor after every parameter has received NaN. It must yield a
    // valid image.
    editor->setSize (1536, 1024);
    EXPECT_TRUE (editor->createComponentSnapshot (editor->getLocalBounds()).isValid());
}

//==============================================================================
TEST_F (EditorTest, BackgroundComesFromTheRawResource)
{
    // The background must be an RGB image at the editor's default size. The resource must be
    // exactly 1536 x 1024 x 3 = 4,718,592 bytes, three bytes per pixel with no padding.
    const auto& image = Probe::backgroundImage (*editor);
    ASSERT_TRUE (image.isValid());
    ASSERT_EQ (image.getWidth(), 1536);
    ASSERT_EQ (image.getHeight(), 1024);
    EXPECT_EQ (image.getFormat(), juce::Image::RGB);
    ASSERT_EQ (BinaryData::kestrovale_v2_rgbSize, 1536 * 1024 * 3);

    const auto* bytes = reinterpret_cast<const juce::uint8*> (BinaryData::kestrovale_v2_rgb);
    // Maps a pixel to its three bytes, rows top to bottom. Example: (1535, 1023) starts at 3 x
    // (1536 x 1023 + 1535) = 4,718,589, the last three bytes.
    auto rawPixel = [bytes] (int x, int y)
    {
        const auto* p = bytes + 3 * (1536 * y + x);
        return juce::Colour (p[0], p[1], p[2]);
    };

    // Two corners first, for short failure messages before the full scan.
    EXPECT_EQ (image.getPixelAt (0, 0), rawPixel (0, 0));
    EXPECT_EQ (image.getPixelAt (1535, 1023), rawPixel (1535, 1023));

    // Every pixel: opaque and equal to its bytes (rows top to bottom, red first).
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    // Mismatches are counted rather than asserted per pixel, so a bad image gives two failures
    // instead of up to 1,572,864.
    int mismatches = 0, translucent = 0;

    for (int y = 0; y < 1024; ++y)
    {
        for (int x = 0; x < 1536; ++x)
        {
            const auto c = data.getPixelColour (x, y);
            // An RGB image still reports an alpha, and here every pixel must report 255.
            translucent += c.getAlpha() != 255 ? 1 : 0;
            mismatches += c != rawPixel (x, y) ? 1 : 0;
        }
    }

    EXPECT_EQ (translucent, 0);
    EXPECT_EQ (mismatches, 0);
}

// The editor's control sheet and the look-and-feel's copy must share one pixel store. The pot
// picture must load at 1254 x 1254.
TEST_F (EditorTest, PicturesAreSharedWithTheLookAndFeel)
{
    auto& lf = Probe::lookAndFeel (*editor);
    const auto& sheet = Probe::controlAssets (*editor);

    ASSERT_TRUE (sheet.isValid());
    EXPECT_EQ (sheet.getBounds(), juce::Rectangle<int> (0, 0, 1536, 1024));
    // getPixelData returns the shared pixel storage, so equal pointers mean the image was not
    // duplicated.
    EXPECT_EQ (lf.controlAssets.getPixelData(), sheet.getPixelData());   // one picture, two handles

    ASSERT_TRUE (lf.potImage.isValid());
    EXPECT_EQ (lf.potImage.getBounds(), juce::Rectangle<int> (0, 0, 1254, 1254));
}

// Whatever size is asked for, the editor ends between 1152 x 768 and 1920 x 1280 at aspect 1.5,
// and both limits themselves have that aspect.
TEST_F (EditorTest, ResizeRequestsEndWithinTheLimitsAtAspectOnePointFive)
{
    struct Case { int requestedWidth, requestedHeight; };
    // The requests go above the maximum, below the minimum, off aspect (4000 x 1200, 1700 x 1000),
    // and exactly on the two limits and the default.
    const Case cases[] { { 3000, 2000 }, { 4000, 1200 }, { 1000, 700 }, { 100, 100 },
                         { 1152, 768 }, { 1920, 1280 }, { 1536, 1024 }, { 1700, 1000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.requestedWidth) + " x " + juce::String (c.requestedHeight));
        editor->setBoundsConstrained ({ 0, 0, c.requestedWidth, c.requestedHeight });

        const auto w = editor->getWidth(), h = editor->getHeight();
        EXPECT_GE (w, 1152);
        EXPECT_LE (w, 1920);
        EXPECT_GE (h, 768);
        EXPECT_LE (h, 1280);
        // One pixel of width changes the ratio by 1/h, about 0.0013 at h = 768, so this tolerance
        // allows whole-pixel rounding only.
        EXPECT_NEAR ((double) w / (double) h, 1.5, 1.0 / h);   // exact up to whole pixels
    }

    editor->setBoundsConstrained ({ 0, 0, 3000, 2000 });
    // An oversized request clamps to the maximum, and a tiny one (below) to the minimum.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1920, 1280));
    editor->setBoundsConstrained ({ 0, 0, 100, 100 });
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1152, 768));

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.5);
    // The fixed aspect comes from the editor's constrainer, and the editor must allow the host to
    // resize it.
    EXPECT_TRUE (editor->isResizable());
}

//==============================================================================
TEST_F (EditorTest, LayoutTruncatesEachScaledCoordinate)
{
    // Each coordinate and size is scaled on its own and truncated. The x knob (149, 192, 58, 50)
    // at 1536 becomes 111.75, 144, 43.5, 37.5 at scale 0.75, giving (111, 144, 43, 37). At scale
    // 1.25 it becomes 186.25, 240, 72.5, 62.5, giving (186, 240, 72, 62).
    struct Case { int width, height; juce::Component* control; juce::Rectangle<int> expected; const char* what; };
    auto* xKnob = &knob (0).slider;
    auto* directLevel = &knob (3).slider;
    auto* decay = &knob (14).slider;
    auto* box = &Probe::presetBox (*editor);

    const Case cases[] {
        { 1536, 1024, xKnob,       { 149, 192, 58, 50 },  "x" },
        { 1536, 1024, directLevel, { 59, 482, 54, 54 },   "directLevel" },
        { 1536, 1024, decay,       { 722, 482, 54, 54 },  "decay" },
        { 1536, 1024, &Probe::modTargetButtons (*editor)[4], { 1395, 575, 67, 21 }, "TAIL" },
        { 1536, 1024, &knob (24).slider, { 1205, 589, 112, 30 }, "random" },
        { 1536, 1024, &Probe::monoPrioritySlider (*editor), { 1305, 822, 75, 12 }, "monoPrioritySlider" },
        { 1536, 1024, &Probe::toggles (*editor)[3]->button, { 1347, 775, 31, 22 }, "protectLows" },
        { 1152, 768,  xKnob,       { 111, 144, 43, 37 },  "x" },
        { 1152, 768,  directLevel, { 44, 361, 40, 40 },   "directLevel" },
        { 1152, 768,  decay,       { 541, 361, 40, 40 },  "decay" },
        { 1152, 768,  box,         { 436, 20, 219, 40 },  "presetBox" },
        { 1920, 1280, xKnob,       { 186, 240, 72, 62 },  "x" },
        { 1920, 1280, decay,       { 902, 602, 67, 67 },  "decay" },
        { 1920, 1280, box,         { 727, 33, 365, 67 },  "presetBox" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (c.width));
        // setSize to a new size runs resized, so the bounds can be read at once.
        editor->setSize (c.width, c.height);
        EXPECT_EQ (c.control->getBounds(), c.expected);
    }
}

// At each of three sizes, every caption is hidden and only density and monoPriority knobs are
// hidden. The random, timeOffset and phaseOffset knobs are horizontal and the rest rotary, all
// without text boxes and with non-empty bounds.
TEST_F (EditorTest, LayoutSetsKnobStylesAndHidesCaptionsAndTheTwoHiddenKnobs)
{
    // monoPriority has the separate horizontal slider, which keeps it on screen.
    const int hidden[] { knobIndex ("density"), knobIndex ("monoPriority") };
    const int linear[] { knobIndex ("random"), knobIndex ("timeOffset"), knobIndex ("phaseOffset") };

    for (auto size : { juce::Point<int> (1536, 1024), juce::Point<int> (1152, 768), juce::Point<int> (1920, 1280) })
    {
        // Whatever an earlier state made of them, the hidden knobs end hidden.
        for (int i : hidden)
            knob (i).slider.setVisible (true);

        editor->setSize (size.x, size.y);
        editor->resized();   // twice in a row gives the same result

        for (int i = 0; i < 43; ++i)
        {
            auto& k = knob (i);
            SCOPED_TRACE (k.paramId);
            const bool isHidden = std::find (std::begin (hidden), std::end (hidden), i) != std::end (hidden);
            const bool isLinear = std::find (std::begin (linear), std::end (linear), i) != std::end (linear);

            // Captions stay hidden at every size, though their text is still set.
            EXPECT_FALSE (k.label.isVisible());
            EXPECT_EQ (k.slider.isVisible(), ! isHidden);

            if (! isHidden)
            {
                EXPECT_EQ (k.slider.getSliderStyle(), isLinear ? juce::Slider::LinearHorizontal
                                                               : juce::Slider::RotaryHorizontalVerticalDrag);
                EXPECT_EQ (k.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
                EXPECT_FALSE (k.slider.getBounds().isEmpty());
            }
        }
    }
}

// With a control missing, layout must leave every bound and every visibility as it was. Once the
// control is back, layout works again.
TEST_F (EditorTest, LayoutOfAnIncompleteEditorChangesNothing)
{
    // Take the last toggle away for the moment: the editor then lacks a control.
    auto& toggles = Probe::toggles (*editor);
    // Moved out before pop_back, so the toggle object stays alive and can be put back.
    auto lastToggle = std::move (toggles.back());
    toggles.pop_back();

    // Bounds that no layout would give, so any change made by layout shows.
    const juce::Rectangle<int> marker (1, 2, 3, 4);
    knob (0).slider.setBounds (marker);
    knob (17).slider.setVisible (true);
    knob (5).label.setVisible (true);
    Probe::presetBox (*editor).setBounds (marker);

    // A size different from the current one, so resized runs.
    editor->setSize (1152, 768);

    EXPECT_EQ (knob (0).slider.getBounds(), marker);
    EXPECT_TRUE (knob (17).slider.isVisible());
    EXPECT_TRUE (knob (5).label.isVisible());
    EXPECT_EQ (Probe::presetBox (*editor).getBounds(), marker);

    // The size is unchanged, so setSize would not run resized. It is called directly.
    toggles.push_back (std::move (lastToggle));
    editor->resized();
    // The same place the truncation test expects at 1152 x 768, and density (17) is hidden again.
    EXPECT_EQ (knob (0).slider.getBounds(), juce::Rectangle<int> (111, 144, 43, 37));
    EXPECT_FALSE (knob (17).slider.isVisible());
}

//==============================================================================
TEST (EditorKnobValueText, EveryUnitRule)
{
    const juce::String degree (juce::CharPointer_UTF8 ("\xc2\xb0"));

    struct Case { const char* id; double value; juce::String expected; };
    // Hz values from 1000 up show in thousands with one decimal (12345 gives 12.3k). dB values
    // keep one decimal (2.26 gives 2.3). Seconds keep two. Fractions become percent (0.125 gives
    // 12.5%).
    const Case cases[] {
        { "directHpf", 999.9, "999.9 Hz" },
        { "directHpf", 1000.0, "1.0k Hz" },
        { "spectralHpf", 45.0, "45 Hz" },
        { "spectralLpf", 12345.0, "12.3k Hz" },
        { "spectralLpf", 20000.0, "20.0k Hz" },
        { "earlyPredelay", 12.0, "12 ms" },
        { "globalPredelay", 12.5, "12.5 ms" },
        { "release", 300.0, "300 ms" },
        { "output", -3.0, "-3.0 dB" },
        { "air", 2.26, "2.3 dB" },
        { "mix", 0.5, "50%" },
        { "density", 0.75, "75%" },
        { "monoPriority", 0.6, "60%" },
        { "phaseOffset", -45.0, "-45" + degree },
        { "maxRotation", 60.0, "60" + degree },
        { "decay", 2.0, "2.00 s" },
        { "globalDecay", 0.15, "0.15 s" },
        { "directLpf", 0.5, "0.50 oct" },
        { "x", -1.0, "-1.00" },
        { "earlySkew", 0.25, "0.25" },
        { "earlySize", 1.1, "1.10" },
        { "character", 0.5, "0.50" },
        { "modRate", 0.25, "0.25 Hz" },
        { "timeOffset", -0.5, "-0.50 ms" },
        { "X", 0.5, "50%" },          // IDs compare case-sensitively
        { "unknownId", 0.125, "12.5%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        // Called as a free function, with no editor or processor involved.
        EXPECT_EQ (knobValueText (c.id, c.value), c.expected);
    }
}
