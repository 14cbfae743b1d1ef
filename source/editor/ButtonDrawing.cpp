// Text buttons, toggles and the preset box drawn from the sprite sheet's plates (each with a
// fallback when the sheet is missing), and horizontal sliders drawn from shapes.
#include "KestrovaleLookAndFeel.h"

#include "EditorFonts.h"
#include "SpriteSheetLayout.h"

namespace
{
// drawPlate fades a pressed plate to this opacity, so whatever lies beneath shows through, then
// sets the opacity back to 1 for the drawing that follows.
constexpr float pressedOpacity = 0.84f;

// Toggles with the sheet.
constexpr juce::uint32 sheetToggleTextOn = 0xfff6ddb4;
constexpr juce::uint32 sheetToggleTextOff = 0xffb4ab9c;
// The caption height is 0.42 times the toggle's height, but never below sheetToggleMinFont: a
// 19-pixel toggle gives 7.98, raised to 8, and a 31-pixel one gives 13.02.
constexpr float sheetToggleFontFactor = 0.42f;   // times the toggle's height
constexpr float sheetToggleMinFont = 8.0f;
// The caption's box is the toggle shrunk by 3 pixels at each side and 1 at top and bottom, clamped
// to zero size for tiny toggles.
constexpr int sheetToggleTextInsetX = 3;
constexpr int sheetToggleTextInsetY = 1;

// Toggles without the sheet.
constexpr juce::uint32 plainToggleFill = 0xff0a0a09;
// The fill is drawn at alpha 230, or at 250 while the toggle is held down, so a pressed box looks
// a little more solid.
constexpr juce::uint8 plainToggleFillAlpha = 230;
constexpr juce::uint8 plainToggleFillAlphaDown = 250;
constexpr juce::uint32 plainToggleOutlineOn = 0xffce974e;
constexpr juce::uint32 plainToggleOutlineOff = 0xff484239;
// This is the factor passed to Colour::brighter for the outline while the pointer is over the
// toggle.
constexpr float plainToggleHighlight = 0.18f;
constexpr float plainToggleCorner = 2.0f;
constexpr juce::uint32 plainToggleTextOn = 0xffecd9bb;
constexpr juce::uint32 plainToggleTextOff = 0xff968f84;
constexpr float plainToggleFont = 10.0f;

// Toggles whose caption stands for their state, shown as "ON" / "OFF".
const juce::StringArray stateCaptionsWithSheet { "MONO CHECK", "PROTECT LOWS", "LINK" };
// Without the sheet, LINK keeps its own caption. toggleText matches the whole caption exactly and
// case-sensitively, so any other spelling is drawn as it stands.
const juce::StringArray stateCaptionsWithoutSheet { "MONO CHECK", "PROTECT LOWS" };

// Preset box arrow.
constexpr juce::uint32 comboArrowColour = 0xffd59e54;
// In design units the preset box is 292 by 54, which puts the arrow's tip at x = 292 - 0.42 * 54 =
// 269.32 and y = 30. Its arms run out to 264.32 and 274.32 at y = 25, forming a V that points
// down.
constexpr float comboArrowInsetFactor = 0.42f;   // times the box height, from the right edge
constexpr float comboArrowHalfWidth = 5.0f;
constexpr float comboArrowRise = 2.0f;
constexpr float comboArrowDrop = 3.0f;
constexpr float comboArrowThickness = 1.6f;

// Horizontal sliders.
constexpr float sliderEndInset = 5.0f;
constexpr float sliderEdgeInset = 1.0f;
// Six intervals give seven tick pairs. The long ones fall where i % 3 == 0 (both ends and the
// middle). The count must be at least 2, or the modulo divides by zero.
constexpr int sliderTickIntervals = 6;
constexpr float sliderLongTick = 3.2f;
constexpr float sliderShortTick = 2.0f;
constexpr float sliderTickThickness = 0.75f;
constexpr juce::uint32 sliderTickColour = 0x61978467;
constexpr float sliderGrooveThickness = 4.2f;
constexpr juce::uint32 sliderGrooveColour = 0xff030303;
constexpr float sliderHighlightThickness = 0.8f;
constexpr juce::uint32 sliderHighlightColour = 0xb86f5f48;
constexpr float sliderValueThickness = 1.0f;
constexpr juce::uint8 sliderValueAlpha = 178;
// For a slider 30 pixels high the thumb is 0.46 * 30 = 13.8 wide, which lies within 9 to 14. Its
// height of 30 - 4 = 26 is cut to 20.
constexpr float sliderThumbWidthFactor = 0.46f;  // times the height
constexpr float sliderThumbMinWidth = 9.0f;
constexpr float sliderThumbMaxWidth = 14.0f;
constexpr float sliderThumbHeightInset = 4.0f;
constexpr float sliderThumbMinHeight = 10.0f;
constexpr float sliderThumbMaxHeight = 20.0f;
constexpr float sliderThumbCorner = 2.2f;
constexpr juce::uint32 sliderThumbTop = 0xff534d44;
constexpr juce::uint32 sliderThumbMid = 0xff24221f;
// The gradient runs diagonally from the thumb's top-left to its bottom-right corner. The middle
// colour sits 44% of the way along that line.
constexpr double sliderThumbMidProportion = 0.44;
constexpr juce::uint32 sliderThumbBottom = 0xff0d0d0c;
constexpr float sliderThumbOutlineThickness = 0.9f;
constexpr juce::uint32 sliderThumbOutline = 0xc7c6aa7e;
constexpr float sliderGripInset = 3.0f;
constexpr float sliderGripThickness = 1.15f;
constexpr juce::uint32 sliderGripColour = 0xebecddbe;
} // namespace

// Returns "ON" or "OFF" from the toggle state when the caption is in the list for the current
// mode; any other caption is returned unchanged.
juce::String KestrovaleLookAndFeel::toggleText (const juce::ToggleButton& button, bool withSheet)
{
    const auto text = button.getButtonText();
    const auto& stateCaptions = withSheet ? stateCaptionsWithSheet : stateCaptionsWithoutSheet;

    if (stateCaptions.contains (text))
        return button.getToggleState() ? "ON" : "OFF";

    return text;
}

void KestrovaleLookAndFeel::drawPlate (juce::Graphics& g, juce::Button& button, bool lit, bool down) const
{
    // The height is clamped to at least 1 so a zero-height button cannot divide by zero. A 70 by
    // 31 toggle, for example, gives an aspect of about 2.26.
    const auto aspect = (float) button.getWidth() / (float) juce::jmax (button.getHeight(), 1);
    const auto region = SpriteSheetLayout::plate (SpriteSheetLayout::plateSizeForAspect (aspect), lit);

    g.setOpacity (down ? pressedOpacity : 1.0f);
    // The plate is stretched to the button's bounds, so its own proportions are not kept.
    g.drawImage (controlAssets.getClippedImage (region.toRectangle()),
                 button.getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    g.setOpacity (1.0f);
}

// The colour JUCE passes in is ignored on both paths.
void KestrovaleLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                  bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (! controlAssets.isValid())
    {
        // The button's own normal colour, also while it is toggled on.
        juce::LookAndFeel_V4::drawButtonBackground (g, button,
                                                    button.findColour (juce::TextButton::buttonColourId, false),
                                                    shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    // The plate is lit when the button is toggled on, hovered or pressed, and faded only while
    // pressed. A pressed plate is therefore both lit and faded.
    drawPlate (g, button,
               button.getToggleState() || shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown,
               shouldDrawButtonAsDown);
}

void KestrovaleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();
    const auto on = button.getToggleState();

    if (controlAssets.isValid())
    {
        drawPlate (g, button, on || shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown, shouldDrawButtonAsDown);

        g.setColour (juce::Colour (on ? sheetToggleTextOn : sheetToggleTextOff));
        g.setFont (plainFont (juce::jmax (sheetToggleFontFactor * (float) height, sheetToggleMinFont)));
        g.drawText (toggleText (button, true),
                    juce::Rectangle<int> (sheetToggleTextInsetX, sheetToggleTextInsetY,
                                          juce::jmax (width - 2 * sheetToggleTextInsetX, 0),
                                          juce::jmax (height - 2 * sheetToggleTextInsetY, 0)),
                    juce::Justification::centred, true);
        return;
    }

    // The box is inset by one pixel on each side, so the 1-pixel outline, which is centred on the
    // box edge, stays inside the component.
    const juce::Rectangle<float> box (1.0f, 1.0f, (float) juce::jmax (width - 2, 0), (float) juce::jmax (height - 2, 0));

    g.setColour (juce::Colour (plainToggleFill).withAlpha (shouldDrawButtonAsDown ? plainToggleFillAlphaDown
                                                                                  : plainToggleFillAlpha));
    g.fillRoundedRectangle (box, plainToggleCorner);

    auto outline = juce::Colour (on ? plainToggleOutlineOn : plainToggleOutlineOff);

    if (shouldDrawButtonAsHighlighted)
        outline = outline.brighter (plainToggleHighlight);

    g.setColour (outline);
    g.drawRoundedRectangle (box, plainToggleCorner, 1.0f);

    g.setColour (juce::Colour (on ? plainToggleTextOn : plainToggleTextOff));
    g.setFont (plainFont (plainToggleFont));
    // The caption spans the whole toggle, and the final true lets drawText end it with an ellipsis
    // when it does not fit.
    g.drawText (toggleText (button, false), juce::Rectangle<int> (0, 0, width, height),
                juce::Justification::centred, true);
}

void KestrovaleLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                          int, int, int, int, juce::ComboBox& box)
{
    if (! controlAssets.isValid())
    {
        // The whole box acts as its button.
        juce::LookAndFeel_V4::drawComboBox (g, width, height, isButtonDown, 0, 0, width, height, box);
        return;
    }

    // The wide plate is used whatever the box's proportions, lit only while the box is pressed.
    // The arrow is drawn after it so that it lies on top.
    const auto region = SpriteSheetLayout::plate (SpriteSheetLayout::PlateSize::wide, isButtonDown);
    g.drawImage (controlAssets.getClippedImage (region.toRectangle()),
                 juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height),
                 juce::RectanglePlacement::stretchToFit);

    const auto ax = (float) width - comboArrowInsetFactor * (float) height;
    const auto ay = 0.5f * (float) height;

    juce::Path arrow;
    arrow.startNewSubPath (ax - comboArrowHalfWidth, ay - comboArrowRise);
    arrow.lineTo (ax, ay + comboArrowDrop);
    arrow.lineTo (ax + comboArrowHalfWidth, ay - comboArrowRise);

    g.setColour (juce::Colour (comboArrowColour));
    g.strokePath (arrow, juce::PathStrokeType (comboArrowThickness));
}

void KestrovaleLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                              float sliderPos, float minSliderPos, float maxSliderPos,
                                              juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only plain horizontal sliders are drawn here; every other style, including vertical and two-
    // or three-value sliders, is drawn by LookAndFeel_V4.
    if (style != juce::Slider::LinearHorizontal)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                                style, slider);
        return;
    }

    // The ticks hang from the top and bottom edges, inset by one pixel, while the groove,
    // highlight, value line and thumb share the centre line cy.
    const auto cy = (float) y + 0.5f * (float) height;
    const auto left = (float) x + sliderEndInset;
    const auto right = (float) (x + width) - sliderEndInset;
    const auto top = (float) y + sliderEdgeInset;
    const auto bottom = (float) (y + height) - sliderEdgeInset;

    g.setColour (juce::Colour (sliderTickColour));

    for (int i = 0; i <= sliderTickIntervals; ++i)
    {
        // With x = 0 and width 112, the ticks run from left = 5 to right = 107 at a spacing of 17:
        // 5, 22, 39, 56 and so on.
        const auto tx = left + (right - left) * (float) i / (float) sliderTickIntervals;
        const auto length = i % (sliderTickIntervals / 2) == 0 ? sliderLongTick : sliderShortTick;
        g.drawLine (tx, top, tx, top + length, sliderTickThickness);
        g.drawLine (tx, bottom - length, tx, bottom, sliderTickThickness);
    }

    g.setColour (juce::Colour (sliderGrooveColour));
    g.drawLine (left, cy, right, cy, sliderGrooveThickness);

    g.setColour (juce::Colour (sliderHighlightColour));
    // The highlight line sits one pixel above the groove's centre line, inside the upper half of
    // the 4.2-pixel groove.
    g.drawLine (left, cy - 1.0f, right, cy - 1.0f, sliderHighlightThickness);

    g.setColour (slider.findColour (juce::Slider::trackColourId, false).withAlpha (sliderValueAlpha));
    // The value line runs from the left end to sliderPos, which JUCE gives in the same coordinates
    // as x.
    g.drawLine (left, cy, sliderPos, cy, sliderValueThickness);

    const auto thumbWidth = juce::jlimit (sliderThumbMinWidth, sliderThumbMaxWidth, sliderThumbWidthFactor * (float) height);
    const auto thumbHeight = juce::jlimit (sliderThumbMinHeight, sliderThumbMaxHeight, (float) height - sliderThumbHeightInset);
    // The thumb is centred on sliderPos horizontally and on cy vertically.
    const juce::Rectangle<float> thumb (sliderPos - thumbWidth / 2.0f, cy - thumbHeight / 2.0f, thumbWidth, thumbHeight);

    juce::ColourGradient thumbGradient (juce::Colour (sliderThumbTop), thumb.getTopLeft(),
                                        juce::Colour (sliderThumbBottom), thumb.getBottomRight(), false);
    thumbGradient.addColour (sliderThumbMidProportion, juce::Colour (sliderThumbMid));
    g.setGradientFill (thumbGradient);
    g.fillRoundedRectangle (thumb, sliderThumbCorner);

    g.setColour (juce::Colour (sliderThumbOutline));
    g.drawRoundedRectangle (thumb, sliderThumbCorner, sliderThumbOutlineThickness);

    g.setColour (juce::Colour (sliderGripColour));
    // The grip is a vertical line through sliderPos, stopping 3 pixels short of the thumb's top
    // and bottom.
    g.drawLine (sliderPos, thumb.getY() + sliderGripInset, sliderPos, thumb.getBottom() - sliderGripInset,
                sliderGripThickness);
}
