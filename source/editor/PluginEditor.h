#pragma once

#include "processor/PluginProcessor.h"

#include "EditorLayout.h"
#include "KestrovaleLookAndFeel.h"
#include "KnobControls.h"

#include <array>
#include <memory>
#include <vector>

// The effect's window: every control, the pictures they are drawn from, the look-and-feel
// that draws them, and the editor-side state of A/B compare, copy notice, meters and
// animation. Everything is laid out in the 1536 x 1024 design space of EditorLayout.h.
//
// The class is spread over one source file per concern:
//   PluginEditor.cpp        construction, teardown, button styling
//   KnobControls.cpp        addKnob, addToggle and the knob value texts
//   EditorResized.cpp       resized (layout)
//   PointerInteraction.cpp  the position views' dragging, setParameterValue, About box
//   UndoSteps.cpp           how each user action becomes one undo transaction
//   PeriodicUpdate.cpp      timerCallback (meters, button states, effective positions)
//   PresetsAndCompare.cpp   presets, A/B compare, copy, undo and the cycling buttons
//   EditorPaint.cpp         paint: the order of its sections, background, label patches
//   PositionViews.cpp       XY pad, side view, front view
//   SectionViews.cpp        ER pattern, density strip, depth EQ, sensitivity, space type, title
//   MeasurementDisplays.cpp display snapshots, spectrum and band panels, correlation, meters
// Members are declared in construction order.
class KestrovaleAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       public juce::Timer
{
public:
    explicit KestrovaleAudioProcessorEditor (KestrovaleAudioProcessor&);
    ~KestrovaleAudioProcessorEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Interval of the periodic update.
    static constexpr int timerIntervalMs = 33;

private:
    //==============================================================================
    // Construction helpers (PluginEditor.cpp, KnobControls.cpp)
    static void styleTextButton (juce::TextButton&);
    void addKnob (const char* paramId, const char* caption, juce::Colour colour);
    void addToggle (const char* paramId, const char* caption);

    //==============================================================================
    // Parameter changes from code: one complete change gesture per call (PointerInteraction.cpp)
    void setParameterValue (const char* paramId, float plainValue);
    void showAboutBox();

    //==============================================================================
    // Undo steps (UndoSteps.cpp)
    // Writes the values the parameters hold, and apvts's tree does not yet, into the tree now,
    // into the transaction that is open: called when an action ends and before an undo.
    void commitPendingValues();
    // Starts the undo transaction of one user action made through setParameterValue (a
    // press with the drag that follows, a click on a cycling button), as the attachments
    // start one for every knob drag and toggle click, after what is still pending has gone
    // into the transaction before: one undo takes back that action only.
    void beginUndoStep();
    // One click's parameter change as an undo step of its own: begun, set, written in.
    void setParameterAsUndoStep (const char* paramId, float plainValue);

    //==============================================================================
    // Button and preset handlers (PresetsAndCompare.cpp)
    void loadPreset();
    void selectPreviousPreset();
    void selectNextPreset();
    void toggleAB();
    void copyToOtherSlot();
    void undoLastTransaction();
    void switchGuardToManual();
    void stepErPattern();
    void stepSpaceType (int offset);      // 4: previous type, 1: next type (modulo 5)
    void selectModTarget (int index);

    //==============================================================================
    // Painting: the sections of paint, in paint order.
    using Scale = EditorLayout::Scale;
    using BandValues = std::array<float, (size_t) KestrovaleAudioProcessor::numBands>;
    using SpectraValues = std::array<BandValues, (size_t) KestrovaleAudioProcessor::numDisplaySpectra>;

    // The position parameters, loaded once per paint (x, then y, then z).
    struct PositionValues
    {
        float x, y, z;
    };

    // EditorPaint.cpp
    void paintBackground (juce::Graphics&) const;
    void paintLabelPatches (juce::Graphics&, Scale) const;

    // PositionViews.cpp
    void paintXYPad (juce::Graphics&, Scale, PositionValues) const;
    void paintSideView (juce::Graphics&, Scale, PositionValues) const;
    void paintFrontView (juce::Graphics&, Scale, PositionValues) const;

    // MeasurementDisplays.cpp: copies under the processor's display lock, each scaled by
    // the input activity read after its copy.
    void takeSpectraSnapshot (SpectraValues& shownSpectra) const;
    void takeBandSnapshots (BandValues& shownRisk, BandValues& shownLevel, BandValues& shownCorrelation) const;

    // SectionViews.cpp
    static void drawReflectionRay (juce::Graphics&, juce::Point<float> centre, juce::Point<float> target, float alpha);
    void paintErPatternView (juce::Graphics&, Scale) const;
    void paintDensityStrip (juce::Graphics&, Scale, const BandValues& tailRow) const;
    void paintDepthEqCurve (juce::Graphics&, Scale, PositionValues) const;
    void paintSensitivityCurve (juce::Graphics&, Scale) const;
    void paintSpaceTypeBox (juce::Graphics&, Scale) const;
    void paintTitleBox (juce::Graphics&, Scale) const;

    // MeasurementDisplays.cpp
    void paintSpectrumPanel (juce::Graphics&, Scale, const BandValues& shownRisk,
                             const BandValues& shownLevel, const BandValues& shownCorrelation) const;
    void paintBandPanel (juce::Graphics&, Scale, const SpectraValues& shownSpectra) const;
    void paintCorrelationBar (juce::Graphics&, Scale) const;
    void paintMeters (juce::Graphics&, Scale) const;
    static void drawSegmentMeter (juce::Graphics&, juce::Rectangle<int> bounds, float level);

    //==============================================================================
    KestrovaleAudioProcessor& audioProcessor;

    KestrovaleLookAndFeel lookAndFeel;
    juce::Image backgroundImage;
    juce::Image controlAssets;

    std::vector<std::unique_ptr<KnobControl>> knobs;
    std::vector<std::unique_ptr<ToggleControl>> toggles;

    std::array<juce::TextButton, EditorLayout::numModTargetButtons> modTargetButtons;
    juce::ComboBox presetBox;
    juce::TextButton presetPrevButton { "<" };
    juce::TextButton presetNextButton { ">" };
    juce::TextButton abButton { "A / B" };
    juce::TextButton copyButton { "COPY" };
    juce::TextButton bypassButton { "BYPASS" };
    juce::TextButton undoButton { juce::CharPointer_UTF8 ("\xe2\x86\xb6") };   // U+21B6
    juce::TextButton manualButton { "MANUAL" };
    juce::TextButton erPatternButton { "ER PATTERN" };
    juce::TextButton spacePrevButton { "<" };
    juce::TextButton spaceNextButton { ">" };

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    FiniteSlider guardLowSlider;
    FiniteSlider guardHighSlider;
    FiniteSlider monoPrioritySlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> guardLowAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> guardHighAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> monoPriorityAttachment;

    juce::ValueTree stateA;
    juce::ValueTree stateB;
    juce::int32 showingB = 0;          // 0: slot A is the live state, 1: slot B is
    int copiedCountdown = 0;           // timer ticks left before "COPIED" reads "COPY" again
    float inputMeterLevel = 0.0f;      // 0..1
    float outputMeterLevel = 0.0f;     // 0..1
    float animationPhase = 0.0f;       // radians, [0, 2 pi)

    // Tests reach the controls and the editor-side state through this one door.
    friend struct KestrovaleEditorProbe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrovaleAudioProcessorEditor)
};
