// The small illustrations inside the sections of the background (ER pattern, density
// strip, depth EQ curve, sensitivity curve, space-type name) and the title plate.
#include "PluginEditor.h"

#include "EditorFonts.h"
#include "SectionColours.h"
#include "SpriteSheetLayout.h"
#include "processor/Parameters.h"

#include <cmath>
#include <iterator>

namespace
{
const juce::Colour orange { SectionColours::orange };
const juce::Colour purple { SectionColours::purple };
const juce::Colour gold { SectionColours::gold };
const juce::Colour green { SectionColours::green };
const juce::Colour frameColour { SectionColours::frame };
const juce::Colour white { juce::Colours::white };
const juce::Colour black { juce::Colours::black };
// Colours used only in this file, given as ARGB.
const juce::Colour listenerBeige { 0xffdec49e };
const juce::Colour boxText { 0xffdaccb5 };
const juce::Colour titleText { 0xffdacab2 };
const juce::Colour creditText { 0xff9d9384 };

// A full turn in radians, for the star and octagon angles.
constexpr float twoPi = juce::MathConstants<float>::twoPi;

namespace ray
{
// A ray's line is drawn at 0.32 of its tip's alpha, so a ray at alpha 1 shows a faint line and a
// solid tip.
constexpr float lineAlphaShare = 0.32f;
constexpr float lineThickness = 0.72f;
constexpr float tipRadius = 2.1f;            // pixels, unscaled
} // namespace ray

namespace erView
{
// Opacity of the black backing behind the pattern.
constexpr float backgroundAlpha = 0.82f;
// Counted from the choice list, so the clamp in paintErPatternView follows the number of erPattern
// choices.
constexpr int numPatterns = (int) std::size (Parameters::erPatternChoices);
enum Pattern { studio, room, hall, chamber };   // the erPattern choices, in order

// STUDIO: a room outline inset in unscaled pixels, rays to its corners and wall middles.
constexpr int studioInsetX = 8, studioInsetY = 7;
constexpr float studioOutlineAlpha = 0.16f;
constexpr float studioOutlineThickness = 0.8f;

// ROOM: a star of rays, long and short in turn.
constexpr int roomRays = 9;
// Rays are 2π/9 apart, turned by 0.27 of a step, about 0.19 radians; even u reach 0.47 and odd u
// 0.34 of the view's shorter side, in pixels.
constexpr float roomAngleOffset = 0.27f;
constexpr float roomLongReach = 0.47f, roomShortReach = 0.34f;

// HALL: rays zigzagging down between two side walls.
constexpr int hallRays = 7;
constexpr float hallStep = 0.125f;
constexpr float hallSpreadBase = 10.0f, hallSpreadGrowth = 24.0f;
constexpr float hallTop = 23.0f, hallDrop = 45.0f;
constexpr float hallAlphaBase = 0.68f, hallAlphaGrowth = 0.32f;
constexpr float hallWallAlpha = 0.18f;
// Wall insets in design units, scaled by sx and sy.
constexpr float hallWallInsetX = 7.0f, hallWallInsetY = 5.0f;
constexpr float hallWallThickness = 0.8f;

// CHAMBER: an octagon with rays to three of its corners.
constexpr int chamberCorners = 8;
// Octagon radii in design units, scaled by sx and sy respectively.
constexpr float chamberRadiusX = 27.0f, chamberRadiusY = 24.0f;
// Corner 0 is straight above the centre and the corners go clockwise in 45-degree steps, so 1, 4
// and 7 are upper right, bottom and upper left.
constexpr int chamberRayCorners[] { 1, 4, 7 };
constexpr float chamberOutlineAlpha = 0.2f, chamberOutlineThickness = 0.9f;
constexpr float chamberInnerAlpha = 0.52f, chamberInnerThickness = 0.85f;
constexpr float chamberRayAlpha = 0.92f;

constexpr float listenerRadius = 2.5f;       // pixels, unscaled
} // namespace erView

namespace densityStrip
{
constexpr float backgroundAlpha = 0.86f;
// Bar i reads band 2 i, clamped to the last band, so with fewer than 43 bands the right-hand bars
// repeat that band.
constexpr int numBars = 22;
// Each bar is W/27 wide, at least one pixel, but bars start every W/22, leaving gaps between them.
constexpr float barWidthDivisor = 27.0f;
constexpr int bandStride = 2;
// Band value v becomes 0.92 v + 0.08, so a silent band still gives a short bar.
constexpr float levelGain = 0.92f, levelFloor = 0.08f;
// The wobble swings between 0.64 and 1.0 as the phase advances.
constexpr float wobbleBase = 0.82f, wobbleRange = 0.18f;
constexpr float wobbleIndexRate = 0.47f, wobblePhaseRate = 1.65f;
// The density parameter scales bars from 0.42 at 0 to 1.0 at 1; with v = 1, density 1 and wobble
// 1, e = 1, giving a bar 0.9 H tall at alpha 0.95.
constexpr float densityBase = 0.42f, densityGain = 0.58f;
constexpr float heightShare = 0.9f;
constexpr float alphaBase = 0.35f, alphaGain = 0.6f;
} // namespace densityStrip

namespace depthEq
{
constexpr float backgroundAlpha = 0.86f;
constexpr int numPoints = 64;
constexpr float level = 0.67f;
constexpr float lowRise = 0.58f, lowRiseRate = -19.0f;
constexpr float depthCut = 0.72f, depthCutExponent = 2.2f;
constexpr float elevationLift = 0.17f, elevationLiftExponent = 1.7f;
// The clamp keeps every point between 4% and 96% of the view height.
constexpr float lowest = 0.04f, highest = 0.96f;
constexpr float fillAlpha = 0.12f, lineAlpha = 0.92f, lineThickness = 1.35f;
} // namespace depthEq

namespace sensitivityCurve
{
constexpr float backgroundAlpha = 0.82f;
constexpr int numPoints = 40;
// The exponent falls linearly with sensitivity: 2.4 at 0, 0.55 at 1 and about 1.48 at 0.5.
constexpr float exponentAtZero = 2.4f, exponentAtOne = 0.55f;
// Every curve ends at 0.92 of the view height at t = 1, whatever the exponent, since 1 to any
// power is 1.
constexpr float heightShare = 0.92f;
constexpr float fillAlpha = 0.18f, lineThickness = 1.3f;
} // namespace sensitivityCurve

namespace spaceTypeBox
{
constexpr float backgroundAlpha = 0.88f;
// Counted from the choice list, so the index clamp follows the number of spaceType choices.
constexpr int numTypes = (int) std::size (Parameters::spaceTypeChoices);
// Design units, scaled by sy when the font is made.
constexpr float fontHeight = 10.0f;
} // namespace spaceTypeBox

namespace titleBox
{
// Text drawn over the title plate: the title in the upper half, the credit in the lower.
constexpr const char* title = "71QX TREVANDINE";
constexpr const char* credit = "CREATOR: TOVLEN";
// Font heights in design units, scaled by sy.
constexpr float titleFontHeight = 11.0f;
constexpr float creditFontHeight = 9.0f;
} // namespace titleBox

// The area under a curve path, down to the bottom edge of its view.
juce::Path areaUnder (const juce::Path& curve, float left, float right, float bottom)
{
    // Copies the curve and closes it along the bottom edge; the curve must run from left to right,
    // as both callers build it, for the area to lie under it.
    juce::Path area (curve);
    area.lineTo (right, bottom);
    area.lineTo (left, bottom);
    area.closeSubPath();
    return area;
}
} // namespace

//==============================================================================
void KestrovaleAudioProcessorEditor::drawReflectionRay (juce::Graphics& g, juce::Point<float> centre,
                                                        juce::Point<float> target, float alpha)
{
    // The line from centre to target first, then the tip over its end.
    g.setColour (orange.withAlpha (ray::lineAlphaShare * alpha));
    g.drawLine ({ centre, target }, ray::lineThickness);

    g.setColour (orange.withAlpha (alpha));
    // The tip is sized in unscaled pixels.
    g.fillEllipse (target.x - ray::tipRadius, target.y - ray::tipRadius, 2.0f * ray::tipRadius, 2.0f * ray::tipRadius);
}

void KestrovaleAudioProcessorEditor::paintErPatternView (juce::Graphics& g, Scale scale) const
{
    using namespace erView;
    const auto view = scale.toPixels (EditorLayout::erPatternView);
    const int X = view.getX(), Y = view.getY(), W = view.getWidth(), H = view.getHeight();
    const float sx = scale.sx, sy = scale.sy;
    // Integer halves of the pixel rectangle give the centre that every pattern and the listener
    // dot share.
    const juce::Point<float> c { (float) (X + W / 2), (float) (Y + H / 2) };

    g.setColour (black.withAlpha (backgroundAlpha));
    g.fillRect (view);

    // Rounded and clamped, so a value past either end draws the first or last pattern, and the
    // final else only ever draws CHAMBER.
    const int pattern = juce::jlimit (0, numPatterns - 1, juce::roundToInt (audioProcessor.readParameter ("erPattern")));

    if (pattern == studio)
    {
        // jmax keeps the outline's size at zero rather than negative when the view is smaller than
        // twice the inset.
        const juce::Rectangle<float> room { (float) (X + studioInsetX), (float) (Y + studioInsetY),
                                            (float) juce::jmax (W - 2 * studioInsetX, 0),
                                            (float) juce::jmax (H - 2 * studioInsetY, 0) };
        g.setColour (white.withAlpha (studioOutlineAlpha));
        g.drawRect (room, studioOutlineThickness);

        const float l = room.getX(), t = room.getY();
        const float r = l + room.getWidth(), b = t + room.getHeight();
        const float m = l + 0.5f * room.getWidth();

        // Rays to the four corners and to the middles of the top and bottom walls.
        for (auto target : { juce::Point<float> { l, t }, { r, t }, { l, b }, { r, b }, { m, t }, { m, b } })
            drawReflectionRay (g, c, target, 1.0f);
    }
    else if (pattern == room)
    {
        // Reaches here are fractions of the pixel size, not design units, so the star keeps its
        // proportions for any sx and sy.
        const float m = (float) juce::jmin (W, H);

        for (int u = 0; u < roomRays; ++u)
        {
            const float angle = ((float) u + roomAngleOffset) * twoPi / (float) roomRays;
            const float r = m * (u % 2 == 0 ? roomLongReach : roomShortReach);
            drawReflectionRay (g, c, { c.x + r * std::sin (angle), c.y - r * std::cos (angle) }, 1.0f);
        }
    }
    else if (pattern == hall)
    {
        for (int v = 0; v < hallRays; ++v)
        {
            const float f = (float) (v + 1) * hallStep;
            const float side = (v % 2 == 0) ? -1.0f : 1.0f;
            drawReflectionRay (g, c,
                               { c.x + (hallSpreadBase + hallSpreadGrowth * f) * side * sx,
                                 c.y - hallTop * sy + hallDrop * f * sy },
                               hallAlphaBase + hallAlphaGrowth * f);
        }

        // The side walls are drawn after the rays, at 0.18 alpha.
        g.setColour (orange.withAlpha (hallWallAlpha));
        const float top = (float) Y + hallWallInsetY * sy;
        const float bottom = (float) (Y + H) - hallWallInsetY * sy;
        const float leftWall = (float) X + hallWallInsetX * sx;
        const float rightWall = (float) (X + W) - hallWallInsetX * sx;
        g.drawLine ({ leftWall, top, leftWall, bottom }, hallWallThickness);
        g.drawLine ({ rightWall, top, rightWall, bottom }, hallWallThickness);
    }
    else
    {
        juce::Point<float> corners[chamberCorners];

        for (int b = 0; b < chamberCorners; ++b)
        {
            const float angle = (float) b * twoPi / (float) chamberCorners;
            // Angle 0 is straight up; x grows with sin, so the corners go clockwise on screen.
            corners[b] = { c.x + chamberRadiusX * sx * std::sin (angle), c.y - chamberRadiusY * sy * std::cos (angle) };
        }

        // The octagon outline through all eight corners, closed back to corner 0.
        juce::Path outline;
        outline.startNewSubPath (corners[0]);
        for (int b = 1; b < chamberCorners; ++b)
            outline.lineTo (corners[b]);
        outline.closeSubPath();
        g.setColour (orange.withAlpha (chamberOutlineAlpha));
        g.strokePath (outline, juce::PathStrokeType (chamberOutlineThickness));

        // A four-sided outline from the centre through corners 1, 4 and 7 and back, drawn under
        // the rays to those corners.
        juce::Path inner;
        inner.startNewSubPath (c);
        for (int corner : chamberRayCorners)
            inner.lineTo (corners[corner]);
        inner.lineTo (c);
        g.setColour (orange.withAlpha (chamberInnerAlpha));
        g.strokePath (inner, juce::PathStrokeType (chamberInnerThickness));

        for (int corner : chamberRayCorners)
            drawReflectionRay (g, c, corners[corner], chamberRayAlpha);
    }

    // The listener dot last, above every pattern.
    g.setColour (listenerBeige);
    g.fillEllipse (c.x - listenerRadius, c.y - listenerRadius, 2.0f * listenerRadius, 2.0f * listenerRadius);
}

//==============================================================================
void KestrovaleAudioProcessorEditor::paintDensityStrip (juce::Graphics& g, Scale scale, const BandValues& tailRow) const
{
    using namespace densityStrip;
    const auto view = scale.toPixels (EditorLayout::densityStrip);
    const int X = view.getX(), W = view.getWidth(), H = view.getHeight();
    const float bottom = (float) view.getBottom();

    g.setColour (black.withAlpha (backgroundAlpha));
    g.fillRect (view);

    // At least one pixel wide, so a narrow strip still shows bars.
    const float barWidth = juce::jmax ((float) W / barWidthDivisor, 1.0f);
    // Highest valid band index, the clamp limit for bar lookups.
    const int lastBand = (int) tailRow.size() - 1;

    for (int i = 0; i < numBars; ++i)
    {
        const float v = tailRow[(size_t) juce::jmin (bandStride * i, lastBand)];
        const float level = levelGain * v + levelFloor;
        const float wobble = wobbleBase + wobbleRange * std::sin (wobbleIndexRate * (float) i + wobblePhaseRate * animationPhase);
        const float e = (densityBase + densityGain * audioProcessor.readParameter ("density")) * level * wobble;
        // At least one pixel tall, so every bar stays visible.
        const float h = juce::jmax ((float) H * e * heightShare, 1.0f);

        g.setColour (purple.withAlpha (alphaBase + alphaGain * e));
        // i * W is an integer product before the division, so bar 11 of a 220-pixel strip starts
        // exactly 110 pixels in.
        g.fillRect (juce::Rectangle<float> { (float) X + (float) (i * W) / (float) numBars, bottom - h, barWidth, h });
    }
}

//==============================================================================
void KestrovaleAudioProcessorEditor::paintDepthEqCurve (juce::Graphics& g, Scale scale, PositionValues position) const
{
    using namespace depthEq;
    const auto view = scale.toPixels (EditorLayout::depthEqCurve);
    const int X = view.getX(), W = view.getWidth(), H = view.getHeight();
    const float bottom = (float) view.getBottom();

    g.setColour (black.withAlpha (backgroundAlpha));
    g.fillRect (view);

    // A tone curve, low frequencies at the left: it rises steeply from the low end, depth
    // lowers its high end and elevation raises it.
    juce::Path curve;

    for (int b = 0; b < numPoints; ++b)
    {
        // t runs from 0 at the left edge to 1 at the right across the 64 points.
        const float t = (float) b / (float) (numPoints - 1);
        float v = level - lowRise * std::exp (lowRiseRate * t)
                - depthCut * position.y * std::pow (t, depthCutExponent)
                + elevationLift * position.z * std::pow (t, elevationLiftExponent);
        v = juce::jlimit (lowest, highest, v);

        // v is a share of the height measured up from the bottom edge.
        const juce::Point<float> point { (float) X + (float) W * t, bottom - (float) H * v };
        // The first point opens the path; the rest extend it.
        if (b == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    // The translucent fill first, then the line over it.
    g.setColour (gold.withAlpha (fillAlpha));
    g.fillPath (areaUnder (curve, (float) X, (float) (X + W), bottom));

    g.setColour (gold.withAlpha (lineAlpha));
    g.strokePath (curve, juce::PathStrokeType (lineThickness));
}

//==============================================================================
void KestrovaleAudioProcessorEditor::paintSensitivityCurve (juce::Graphics& g, Scale scale) const
{
    using namespace sensitivityCurve;
    const auto view = scale.toPixels (EditorLayout::sensitivityCurve);
    const int X = view.getX(), W = view.getWidth(), H = view.getHeight();
    const float bottom = (float) view.getBottom();

    g.setColour (black.withAlpha (backgroundAlpha));
    g.fillRect (view);

    // Low sensitivity bends the curve late (t^2.4), high sensitivity early (t^0.55).
    const float p = exponentAtZero + (exponentAtOne - exponentAtZero) * audioProcessor.readParameter ("sensitivity");

    juce::Path curve;

    for (int c = 0; c < numPoints; ++c)
    {
        // t from 0 to 1 across the 40 points, left to right.
        const float t = (float) c / (float) (numPoints - 1);
        const juce::Point<float> point { (float) X + (float) W * t, bottom - (float) H * std::pow (t, p) * heightShare };
        if (c == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    g.setColour (green.withAlpha (fillAlpha));
    g.fillPath (areaUnder (curve, (float) X, (float) (X + W), bottom));

    g.setColour (green);
    g.strokePath (curve, juce::PathStrokeType (lineThickness));
}

//==============================================================================
void KestrovaleAudioProcessorEditor::paintSpaceTypeBox (juce::Graphics& g, Scale scale) const
{
    using namespace spaceTypeBox;
    const auto view = scale.toPixels (EditorLayout::spaceTypeBox);

    g.setColour (black.withAlpha (backgroundAlpha));
    g.fillRect (view);

    // Rounded and clamped, so an out-of-range value shows the first or last type name.
    const int index = juce::jlimit (0, numTypes - 1, juce::roundToInt (audioProcessor.readParameter ("spaceType")));

    g.setColour (boxText);
    g.setFont (plainFont (fontHeight * scale.sy));
    // The last argument lets drawText shorten a name too wide for the box with an ellipsis.
    g.drawText (Parameters::spaceTypeChoices[index], view.toFloat(), juce::Justification::centred, true);
}

//==============================================================================
void KestrovaleAudioProcessorEditor::paintTitleBox (juce::Graphics& g, Scale scale) const
{
    using namespace titleBox;
    const auto box = scale.toPixels (EditorLayout::titleBox);

    // Covers the picture's own plate at this place.
    g.setColour (frameColour);
    // The frame colour first, so the box is covered even when controlAssets is not valid and no
    // plate is drawn.
    g.fillRect (box);

    // stretchToFit fills the whole box with the plate, whatever its proportions.
    if (controlAssets.isValid())
        g.drawImage (controlAssets.getClippedImage (SpriteSheetLayout::titlePlate.toRectangle()), box.toFloat(),
                     juce::RectanglePlacement::stretchToFit);

    // Integer halves: for an odd height the two areas overlap by one pixel.
    const int half = box.getHeight() / 2;

    g.setColour (titleText);
    g.setFont (plainFont (titleFontHeight * scale.sy));
    // The title takes the upper part of the box and the credit below takes the lower.
    g.drawText (title, box.withTrimmedBottom (half).toFloat(), juce::Justification::centred, true);

    g.setColour (creditText);
    g.setFont (plainFont (creditFontHeight * scale.sy));
    g.drawText (credit, box.withTrimmedTop (half).toFloat(), juce::Justification::centred, true);
}
