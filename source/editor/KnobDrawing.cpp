// Knob drawing: the knob picture, else the sprite-sheet knob, else a knob drawn from
// shapes; each turned to the knob's effective position when the editor provides one.
#include "KestrovaleLookAndFeel.h"

#include "SpriteSheetLayout.h"

namespace
{
// Margin between the slider's box and the knob, on the box's shorter side.
constexpr int knobMargin = 7;

// Drawn knob (ARGB colours, sizes relative to the radius r or the disc radius B).
constexpr int rimPoints = 56;
constexpr float rimInnerFactor = 0.88f;        // odd rim points, times r
constexpr juce::uint32 rimFillColour = 0xff0d0e0e;
constexpr juce::uint32 rimOutlineColour = 0xff434543;
constexpr float rimOutlineThickness = 1.0f;

constexpr float discFactor = 0.79f;            // B = discFactor * r
constexpr juce::uint32 discLightColour = 0xfffce0a7;
constexpr juce::uint32 discMidColour = 0xffd3a35b;
constexpr juce::uint32 discDarkColour = 0xff845426;
constexpr double discMidProportion = 0.52;
constexpr juce::uint32 discEdgeColour = 0xd9ffe6b1;
constexpr float discEdgeThickness = 1.3f;

constexpr int firstRing = 4;
constexpr int lastRing = 26;
constexpr float ringDivisions = 28.0f;         // ring j has radius j * B / 28
constexpr juce::uint32 evenRingColour = 0x40ffffff;
constexpr juce::uint32 oddRingColour = 0x73563117;
constexpr float ringThickness = 0.55f;

constexpr float pointerInner = 0.27f;          // times B
constexpr float pointerOuter = 0.86f;          // times B
constexpr juce::uint32 pointerColour = 0xff181512;
constexpr float pointerWidthFactor = 0.075f;   // times r
constexpr float pointerMinWidth = 2.0f;

constexpr float tipDiameter = 4.4f;
constexpr juce::uint8 tipAlpha = 242;

// A picture of the knob, pointer up, turned about the centre by the angle and stretched
// over the knob square.
void drawTurnedPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> square,
                        float angle)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::rotation (angle, square.getCentreX(), square.getCentreY()));
    g.drawImage (picture, square, juce::RectanglePlacement::stretchToFit, false);
}

void drawShapeKnob (juce::Graphics& g, juce::Point<float> centre, float r, float angle, juce::Colour tipColour)
{
    juce::Path rim;

    for (int i = 0; i < rimPoints; ++i)
    {
        const auto pointAngle = (float) i * juce::MathConstants<float>::twoPi / (float) rimPoints;
        const auto point = centre.getPointOnCircumference (i % 2 == 0 ? r : rimInnerFactor * r, pointAngle);

        if (i == 0)
            rim.startNewSubPath (point);
        else
            rim.lineTo (point);
    }

    rim.closeSubPath();
    g.setColour (juce::Colour (rimFillColour));
    g.fillPath (rim);
    g.setColour (juce::Colour (rimOutlineColour));
    g.strokePath (rim, juce::PathStrokeType (rimOutlineThickness));

    const auto b = discFactor * r;
    const juce::Rectangle<float> disc (centre.x - b, centre.y - b, 2.0f * b, 2.0f * b);

    juce::ColourGradient discGradient (juce::Colour (discLightColour), centre.x - 0.5f * b, centre.y - 0.65f * b,
                                       juce::Colour (discDarkColour), centre.x + b, centre.y + b, false);
    discGradient.addColour (discMidProportion, juce::Colour (discMidColour));
    g.setGradientFill (discGradient);
    g.fillEllipse (disc);

    g.setColour (juce::Colour (discEdgeColour));
    g.drawEllipse (disc, discEdgeThickness);

    for (int j = firstRing; j <= lastRing; ++j)
    {
        const auto radius = (float) j * b / ringDivisions;
        g.setColour (juce::Colour (j % 2 == 0 ? evenRingColour : oddRingColour));
        g.drawEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius, ringThickness);
    }

    const auto tip = centre.getPointOnCircumference (pointerOuter * b, angle);
    juce::Path pointer;
    pointer.startNewSubPath (centre.getPointOnCircumference (pointerInner * b, angle));
    pointer.lineTo (tip);
    g.setColour (juce::Colour (pointerColour));
    g.strokePath (pointer, juce::PathStrokeType (juce::jmax (pointerWidthFactor * r, pointerMinWidth),
                                                 juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (tipColour.withAlpha (tipAlpha));
    g.fillEllipse (tip.x - tipDiameter * 0.5f, tip.y - tipDiameter * 0.5f, tipDiameter, tipDiameter);
}
} // namespace

const juce::Identifier& KestrovaleLookAndFeel::effectivePositionProperty()
{
    static const juce::Identifier id ("effectivePosition");
    return id;
}

float KestrovaleLookAndFeel::drawnPosition (const juce::Slider& slider, float sliderPosProportional)
{
    if (const auto* effective = slider.getProperties().getVarPointer (effectivePositionProperty()))
        return juce::jlimit (0.0f, 1.0f, (float) (double) *effective);

    return sliderPosProportional;
}

void KestrovaleLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                              float sliderPosProportional, float rotaryStartAngle,
                                              float rotaryEndAngle, juce::Slider& slider)
{
    const auto r = (float) (juce::jmin (width, height) - 2 * knobMargin) / 2.0f;

    // A box too small for the margin leaves no knob to draw.
    if (r <= 0.0f)
        return;

    const juce::Point<float> centre ((float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f);
    const juce::Rectangle<float> square (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);

    const auto p = drawnPosition (slider, sliderPosProportional);
    const auto angle = rotaryStartAngle + p * (rotaryEndAngle - rotaryStartAngle);

    if (potImage.isValid())
        drawTurnedPicture (g, potImage, square, angle);
    else if (controlAssets.isValid())
        drawTurnedPicture (g, controlAssets.getClippedImage (SpriteSheetLayout::knob.toRectangle()), square, angle);
    else
        drawShapeKnob (g, centre, r, angle, slider.findColour (juce::Slider::rotarySliderFillColourId, false));
}
