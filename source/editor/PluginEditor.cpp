#include "PluginEditor.h"

#include "KnobTables.h"
#include "Presets.h"
#include "processor/Parameters.h"

#include "BinaryData.h"

namespace
{
// Window size limits; the editor keeps width / height at aspectRatio.
constexpr int minimumWidth = 1152;
constexpr int minimumHeight = 768;
constexpr int maximumWidth = 1920;
constexpr int maximumHeight = 1280;
constexpr double aspectRatio = 1.5;

// Colours of every text button (ARGB).
constexpr juce::uint32 buttonColour = 0xff0c0c0b;
constexpr juce::uint32 buttonOnColour = 0xff4f371e;
constexpr juce::uint32 buttonTextOffColour = 0xffcdc1b0;
constexpr juce::uint32 buttonTextOnColour = 0xfffadba9;

// The Guard's horizontal sliders.
constexpr juce::uint32 guardSliderTrackColour = 0xff4a3d2c;
constexpr juce::uint32 guardSliderThumbColour = 0xffdca658;

// The preset box.
constexpr juce::uint32 presetBoxBackgroundColour = 0xff0c0c0b;
constexpr juce::uint32 presetBoxOutlineColour = 0xff534634;
constexpr juce::uint32 presetBoxTextColour = 0xffddcdb5;
constexpr juce::uint32 presetBoxArrowColour = 0xffce974e;

// The background picture: raw 8-bit RGB, rows top to bottom, no header.
constexpr int backgroundBytesPerPixel = 3;
constexpr size_t backgroundByteCount =
    (size_t) EditorLayout::designWidth * (size_t) EditorLayout::designHeight * (size_t) backgroundBytesPerPixel;

juce::Image decodeBackground()
{
    // A resource of the wrong size leaves the picture out; paint then shows the frame colour.
    if ((size_t) BinaryData::kestrovale_v2_rgbSize < backgroundByteCount)
        return {};

    juce::Image image (juce::Image::RGB, EditorLayout::designWidth, EditorLayout::designHeight, false);
    const auto* bytes = reinterpret_cast<const juce::uint8*> (BinaryData::kestrovale_v2_rgb);

    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < EditorLayout::designHeight; ++y)
        {
            for (int x = 0; x < EditorLayout::designWidth; ++x)
            {
                const auto k = (size_t) EditorLayout::designWidth * (size_t) y + (size_t) x;
                const auto* rgb = bytes + backgroundBytesPerPixel * k;
                pixels.setPixelColour (x, y, juce::Colour (rgb[0], rgb[1], rgb[2]));
            }
        }
    }

    return image;
}
} // namespace

KestrovaleAudioProcessorEditor::KestrovaleAudioProcessorEditor (KestrovaleAudioProcessor& p)
    : juce::AudioProcessorEditor (p), audioProcessor (p)
{
    // Pictures: the background, the sprite sheet (shared with the look-and-feel) and the knob.
    backgroundImage = decodeBackground();
    controlAssets = juce::ImageFileFormat::loadFrom (BinaryData::controlassetsv1_png,
                                                     (size_t) BinaryData::controlassetsv1_pngSize);
    lookAndFeel.controlAssets = controlAssets;
    lookAndFeel.potImage = juce::ImageFileFormat::loadFrom (BinaryData::potecb314transparentv1_png,
                                                            (size_t) BinaryData::potecb314transparentv1_pngSize);

    // Size limits come before any control exists; resized returns early until then.
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    if (auto* sizeConstrainer = getConstrainer())
        sizeConstrainer->setFixedAspectRatio (aspectRatio);

    setLookAndFeel (&lookAndFeel);

    for (const auto& row : KnobTables::knobRows)
        addKnob (row.paramId, row.caption, juce::Colour (row.colour));

    for (const auto& row : KnobTables::toggleRows)
        addToggle (row.paramId, row.caption);

    // Modulation targets: button i stands for choice i; only the periodic update lights them.
    for (int i = 0; i < (int) modTargetButtons.size(); ++i)
    {
        auto& button = modTargetButtons[(size_t) i];
        button.setButtonText (Parameters::modTargetChoices[i]);
        button.setClickingTogglesState (false);
        styleTextButton (button);
        button.onClick = [this, i] { selectModTarget (i); };
        addAndMakeVisible (button);
    }

    for (auto* button : { &presetPrevButton, &presetNextButton, &abButton, &copyButton, &bypassButton,
                          &undoButton, &manualButton, &erPatternButton, &spacePrevButton, &spaceNextButton })
    {
        styleTextButton (*button);
        addAndMakeVisible (*button);
    }

    bypassButton.setClickingTogglesState (true);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        audioProcessor.apvts, "bypass", bypassButton);
    bypassButton.onClick = [this] { commitPendingValues(); };   // after the attachment's transaction

    manualButton.onClick = [this] { switchGuardToManual(); };
    erPatternButton.onClick = [this] { stepErPattern(); };
    spacePrevButton.onClick = [this] { stepSpaceType (4); };
    spaceNextButton.onClick = [this] { stepSpaceType (1); };

    for (auto* slider : { &guardLowSlider, &guardHighSlider, &monoPrioritySlider })
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setColour (juce::Slider::trackColourId, juce::Colour (guardSliderTrackColour));
        slider->setColour (juce::Slider::thumbColourId, juce::Colour (guardSliderThumbColour));
        slider->onDragEnd = [this] { commitPendingValues(); };   // after the attachment's transaction
        addAndMakeVisible (*slider);
    }

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    guardLowAttachment = std::make_unique<SliderAttachment> (audioProcessor.apvts, "guardLow", guardLowSlider);
    guardHighAttachment = std::make_unique<SliderAttachment> (audioProcessor.apvts, "guardHigh", guardHighSlider);
    monoPriorityAttachment = std::make_unique<SliderAttachment> (audioProcessor.apvts, "monoPriority", monoPrioritySlider);

    // Preset box: the first item is shown without loading it, so opening the editor
    // changes no parameter.
    for (int row = 0; row < Presets::numPresets; ++row)
        presetBox.addItem (Presets::presets[(size_t) row].name, Presets::itemIdForRow (row));

    presetBox.setSelectedId (Presets::itemIdForRow (0), juce::dontSendNotification);
    presetBox.setJustificationType (juce::Justification::centred);
    presetBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (presetBoxBackgroundColour));
    presetBox.setColour (juce::ComboBox::outlineColourId, juce::Colour (presetBoxOutlineColour));
    presetBox.setColour (juce::ComboBox::textColourId, juce::Colour (presetBoxTextColour));
    presetBox.setColour (juce::ComboBox::arrowColourId, juce::Colour (presetBoxArrowColour));
    presetBox.onChange = [this] { loadPreset(); };
    addAndMakeVisible (presetBox);

    presetPrevButton.onClick = [this] { selectPreviousPreset(); };
    presetNextButton.onClick = [this] { selectNextPreset(); };

    // A/B slots: both start as independent copies of the live state.
    stateA = audioProcessor.apvts.copyState().createCopy();
    stateB = stateA.createCopy();

    abButton.onClick = [this] { toggleAB(); };
    copyButton.onClick = [this] { copyToOtherSlot(); };
    undoButton.onClick = [this] { undoLastTransaction(); };

    setSize (EditorLayout::designWidth, EditorLayout::designHeight);

    // Meters, button states and effective knob positions are current before the first paint.
    timerCallback();
    startTimer (timerIntervalMs);
}

KestrovaleAudioProcessorEditor::~KestrovaleAudioProcessorEditor()
{
    // The controls are destroyed after this body; none of them may still use the
    // look-and-feel by then.
    setLookAndFeel (nullptr);
}

void KestrovaleAudioProcessorEditor::styleTextButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (buttonColour));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (buttonOnColour));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (buttonTextOffColour));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (buttonTextOnColour));
}
