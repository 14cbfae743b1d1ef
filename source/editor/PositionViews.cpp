// The position views: XY pad (top view), side view (profile) and front view. Each shows
// the source (cyan) against the listener, a few early-reflection dots (orange) and a cloud
// of tail particles (purple) that moves with the animation phase.
//
// Lengths are single-precision products with sx (horizontal) or sy (vertical) unless a
// comment says pixels; the view rectangles are the truncated pixel rectangles of
// EditorLayout, shared with the pointer mapping.
#include "PluginEditor.h"
#include "PositionViewGeometry.h"

#include "SectionColours.h"

#include <cmath>

namespace
{
// The section colours as juce::Colour values, built once from the ARGB constants and shared by the
// three paint methods below.
const juce::Colour cyan { SectionColours::cyan };
const juce::Colour orange { SectionColours::orange };
const juce::Colour purple { SectionColours::purple };
const juce::Colour white { juce::Colours::white };
const juce::Colour black { juce::Colours::black };

// pi (3 - sqrt 5) in single precision: successive particles on a spiral.
constexpr float goldenAngle = 2.3999631f;

// Each of the three views draws this many orange reflection dots near its source.
constexpr int numReflectionDots = 5;

// A particle or dot is drawn only when its integer centre lies inside the view rectangle
// reduced by this many pixels on every side.
bool insideReduced (juce::Rectangle<int> view, int inset, juce::Point<int> centre)
{
    // reduced shrinks every side and contains excludes the right and bottom edges, so with view x
    // 10, width 200 and inset 4 a centre passes only for x from 14 to 205.
    return view.reduced (inset).contains (centre);
}

// Rounds each coordinate to the nearest pixel, so a particle at 13.6 is tested as 14; the front
// view's reflection dots truncate instead.
juce::Point<int> roundedCentre (float px, float py)
{
    return { juce::roundToInt (px), juce::roundToInt (py) };
}

//==============================================================================
namespace xyPad
{
using namespace PositionViewGeometry::xyPad;
// Alpha of the line from the listener to the source.
constexpr float lineAlpha = 0.32f;
constexpr float sourceRadius = 7.0f;

constexpr float reflectionAngleStep = 0.91f;
constexpr float reflectionAngleStart = 0.2f;
constexpr float reflectionRadiusX = 42.0f;
constexpr float reflectionRadiusY = 29.0f;
constexpr float reflectionHalfPixels = 3.0f;  // unscaled offset; the dot's size scales
constexpr float reflectionSize = 6.0f;

// The cloud radius is (18 + 5.1 * (i % 11)) * (0.48 + 0.72 * y) design units: the largest step,
// 69, becomes 33.12 at y = 0 and 82.8 at y = 1, and verticalSquash flattens its vertical half.
constexpr int numParticles = 34;
constexpr float oddOrbitRate = 0.19f;
constexpr float evenOrbitRate = -0.13f;
constexpr float radiusBase = 18.0f;
constexpr float radiusStep = 5.1f;
constexpr int radiusSteps = 11;
constexpr float depthGrowthBase = 0.48f;
constexpr float depthGrowth = 0.72f;
constexpr float verticalSquash = 0.58f;
constexpr int particleInsetPixels = 4;
// Particle alpha runs from 0.12 to 0.34 as the twinkle term goes from 0 to 1.
constexpr float twinkleBase = 0.12f;
constexpr float twinkleRange = 0.22f;
constexpr float twinkleIndexRate = 0.73f;
constexpr float twinklePhaseRate = 1.7f;
constexpr float particleRadius = 1.15f;
} // namespace xyPad

namespace sideView
{
using namespace PositionViewGeometry::sideView;
constexpr float backgroundAlpha = 0.58f;
// The listener sits 18 design units inside the left edge, and the fan lines end 8 design units
// before the right edge.
constexpr float listenerX = 18.0f;
constexpr float endMargin = 8.0f;

constexpr int fanHalfCount = 3;
// Each fan line ends 0.12 * j * H from the middle row, so the outermost pair, j = 3 and -3, reach
// 0.36 H above and below it.
constexpr float fanSpread = 0.12f;
constexpr float fanOddAlpha = 0.13f;
constexpr float fanEvenAlpha = 0.1f;
constexpr float fanThickness = 0.7f;

// Depth places come from (37 k) % 89; 37 and 89 share no factor, so the 88 particles take 88
// different places along the fan, each a multiple of 1/88, while (53 k + 17) % 97 gives a spread
// from -0.5 to 0.5 of the wedge.
constexpr int numParticles = 88;
constexpr int depthStride = 37, depthModulus = 89;
constexpr int spreadStride = 53, spreadOffset = 17, spreadModulus = 97;
constexpr float particleTravelMargin = 25.0f;
constexpr float wedgeOpening = 1.55f;
constexpr int cyanEvery = 7;
// Alpha is (0.22 + 0.42 t) times (0.55 + 0.45 sin), so a near particle dims to 0.022 and a far one
// peaks at 0.64.
constexpr float nearAlpha = 0.22f, farAlphaGain = 0.42f;
constexpr float twinkleBase = 0.55f, twinkleRange = 0.45f;
constexpr float twinklePhaseRate = 1.3f, twinkleIndexRate = 0.57f;
// Particle diameter in pixels, not scaled.
constexpr float particlePixels = 2.0f;

constexpr float lineAlpha = 0.24f;

// Reflections sit 0.2 to 0.76 of the way from the listener to the source, pushed off the line by
// (10 + 2.5 l) * sy on alternating sides.
constexpr float reflectionStart = 0.2f, reflectionStep = 0.14f;
constexpr float reflectionLift = 10.0f, reflectionLiftStep = 2.5f;
constexpr float reflectionHalfPixels = 3.0f;
constexpr float reflectionSize = 6.0f;

constexpr float sourceRadius = 6.0f;
} // namespace sideView

namespace frontView
{
using namespace PositionViewGeometry::frontView;
constexpr float backgroundAlpha = 0.28f;
// The listener sits 9 design units, scaled by sy, above the view's bottom edge.
constexpr float listenerLift = 9.0f;
constexpr float lineAlpha = 0.2f;
constexpr float lineThickness = 0.8f;

// Angles run from -0.92 to 0.92 radians in steps of 0.46, so the middle dot is straight above the
// source and the arc is symmetric; radii grow from 33 to 65 design units.
constexpr float reflectionAngleStep = 0.46f;
constexpr float reflectionAngleStart = -0.92f;
constexpr float reflectionRadiusBase = 33.0f, reflectionRadiusStep = 8.0f;
constexpr float arcFlattening = 0.5f;
constexpr int reflectionInsetPixels = 4;
constexpr float reflectionAlpha = 0.86f;
constexpr float reflectionRadius = 2.6f;

constexpr int numParticles = 30;
// Particle distances are 22 + 5 * (b % 9) design units, from 22 to 62, on the golden-angle spiral.
constexpr int radiusBase = 22, radiusStep = 5, radiusSteps = 9;
constexpr int particleInsetPixels = 3;
// Alpha is 0.25 * (0.45 + 0.55 * twinkle), about 0.11 to 0.25 for twinkle 0 to 1, then clamped to
// 0.08 to 0.3.
constexpr float twinkleScale = 0.25f, twinkleBase = 0.45f, twinkleRange = 0.55f;
constexpr float twinkleIndexRate = 0.41f;
constexpr float minAlpha = 0.08f, maxAlpha = 0.3f;
constexpr float particlePixels = 2.0f;

constexpr float sourceRadius = 6.0f;
} // namespace frontView

// A dot of the given radius in design units around a pixel position.
void fillDot (juce::Graphics& g, float cx, float cy, float radius, EditorLayout::Scale scale)
{
    // Width and height are scaled separately, so the dot becomes an ellipse when sx and sy differ.
    g.fillEllipse (cx - radius * scale.sx, cy - radius * scale.sy, radius * 2.0f * scale.sx, radius * 2.0f * scale.sy);
}
} // namespace

//==============================================================================
void KestrovaleAudioProcessorEditor::paintXYPad (juce::Graphics& g, Scale scale, PositionValues position) const
{
    using namespace xyPad;
    // The same truncated pixel rectangle the pointer mapping tests, so a drag puts the source dot
    // under the pointer.
    const auto view = scale.toPixels (EditorLayout::xyPad);
    const int X = view.getX(), Y = view.getY(), W = view.getWidth(), H = view.getHeight();
    const float sx = scale.sx, sy = scale.sy;

    // Integer halving: for X = 10 and W = 200 the centre column is 110, and x = 1 puts the source
    // at 110 + 200 * 0.42 = 194.
    const float lx = (float) (X + W / 2);
    // With Y = 20 and H = 150 the listener row is 162 pixels, and y = 1 lifts the source to 162 -
    // 129 = 33.
    const float ly = (float) (Y + H - listenerInsetPixels);
    const float srcX = lx + (float) W * position.x * panReach;
    const float srcY = ly - (float) H * position.y * depthReach;

    // The line goes down before the source dot, so the dot covers its end.
    g.setColour (white.withAlpha (lineAlpha));
    g.drawLine ({ lx, ly, srcX, srcY }, 1.0f);

    g.setColour (cyan);
    fillDot (g, srcX, srcY, sourceRadius, scale);

    g.setColour (orange);
    for (int i = 0; i < numReflectionDots; ++i)
    {
        const float a = reflectionAngleStep * (float) i + reflectionAngleStart;
        g.fillEllipse (srcX + reflectionRadiusX * sx * std::cos (a) - reflectionHalfPixels,
                       srcY + reflectionRadiusY * sy * std::sin (a) - reflectionHalfPixels,
                       reflectionSize * sx, reflectionSize * sy);
    }

    // Alternate particles orbit in opposite directions; the cloud widens with depth.
    for (int i = 0; i < numParticles; ++i)
    {
        // Odd i turn at 0.19 radians per unit of phase and even i at -0.13, while i * goldenAngle
        // spreads their starting angles.
        const float rate = (i % 2 != 0) ? oddOrbitRate : evenOrbitRate;
        const float angle = animationPhase * rate + (float) i * goldenAngle;
        const float r = (radiusBase + radiusStep * (float) (i % radiusSteps)) * (depthGrowthBase + depthGrowth * position.y);
        const float px = srcX + r * sx * std::cos (angle);
        const float py = srcY + verticalSquash * r * sy * std::sin (angle);

        // A particle whose rounded centre is outside the view or within 4 pixels of its edge is
        // skipped whole rather than clipped.
        if (! insideReduced (view, particleInsetPixels, roundedCentre (px, py)))
            continue;

        // The twinkle term lies in 0 to 1, with each particle offset by 0.73 radians from the one
        // before.
        const float twinkle = 0.5f + 0.5f * std::sin (twinkleIndexRate * (float) i + twinklePhaseRate * animationPhase);
        g.setColour (purple.withAlpha (twinkleBase + twinkleRange * twinkle));
        fillDot (g, px, py, particleRadius, scale);
    }
}

//==============================================================================
void KestrovaleAudioProcessorEditor::paintSideView (juce::Graphics& g, Scale scale, PositionValues position) const
{
    using namespace sideView;
    const auto view = scale.toPixels (EditorLayout::sideView);
    const int X = view.getX(), Y = view.getY(), W = view.getWidth(), H = view.getHeight();
    const float sx = scale.sx, sy = scale.sy;

    // A translucent black wash over the view, drawn before the fan so every later mark sits on it.
    g.setColour (black.withAlpha (backgroundAlpha));
    g.fillRect (view);

    // Integer half of the height: the row for z = 0 and the fan's apex.
    const float midY = (float) (Y + H / 2);
    const float lx = (float) X + listenerX * sx;
    // The inverse of the pointer mapping: y = 0 puts the source 31 design units right of X and y =
    // 1 at X + W - 24 sx, so with sx = 1 and W = 300 it reaches X + 276.
    const float srcX = (float) X + sourceStartX * sx + ((float) W - sourceTravelMargin * sx) * position.y;
    // z = 1 or -1 moves the source 0.35 H above or below the middle row.
    const float srcY = midY - (float) H * position.z * elevationReach;
    const float endX = (float) (X + W) - endMargin * sx;

    // Seven lines, j from -3 to 3; odd j take purple, negative ones included since -3 % 2 is -1,
    // and even j take white.
    for (int j = -fanHalfCount; j <= fanHalfCount; ++j)
    {
        g.setColour (j % 2 != 0 ? purple.withAlpha (fanOddAlpha) : white.withAlpha (fanEvenAlpha));
        g.drawLine ({ lx, midY, endX, midY + fanSpread * (float) (j * H) }, fanThickness);
    }

    // Fixed places inside the fan's wedge; far particles are brighter, all twinkle.
    for (int k = 0; k < numParticles; ++k)
    {
        const float t = (float) ((depthStride * k) % depthModulus) / (float) (depthModulus - 1);
        const float px = lx + ((float) W - particleTravelMargin * sx) * t;
        // The particle's horizontal share of the view; jmax keeps the division defined for a
        // zero-width view, and the wedge opens with it, so particles at the listener lie on the
        // middle row.
        const float rel = (px - lx) / (float) juce::jmax (W, 1);
        const float spread = (float) ((spreadStride * k + spreadOffset) % spreadModulus) / (float) (spreadModulus - 1) - 0.5f;
        const float py = midY + spread * (float) H * wedgeOpening * rel;

        const float alpha = (nearAlpha + farAlphaGain * t)
                          * (twinkleBase + twinkleRange * std::sin (twinklePhaseRate * animationPhase + twinkleIndexRate * (float) k));
        g.setColour ((k % cyanEvery == 0 ? cyan : purple).withAlpha (alpha));
        g.fillEllipse (px - particlePixels * 0.5f, py - particlePixels * 0.5f, particlePixels, particlePixels);
    }

    // The listener-to-source line is drawn over the particles and under the reflections and
    // source.
    g.setColour (white.withAlpha (lineAlpha));
    g.drawLine ({ lx, midY, srcX, srcY }, 1.0f);

    g.setColour (orange);
    for (int l = 0; l < numReflectionDots; ++l)
    {
        const float t = reflectionStart + reflectionStep * (float) l;
        const float side = (l % 2 == 0) ? 1.0f : -1.0f;
        g.fillEllipse (lx + (srcX - lx) * t - reflectionHalfPixels,
                       midY + (srcY - midY) * t + (reflectionLift + reflectionLiftStep * (float) l) * side * sy - reflectionHalfPixels,
                       reflectionSize * sx, reflectionSize * sy);
    }

    // The source dot last, above everything else in the view.
    g.setColour (cyan);
    fillDot (g, srcX, srcY, sourceRadius, scale);
}

//==============================================================================
void KestrovaleAudioProcessorEditor::paintFrontView (juce::Graphics& g, Scale scale, PositionValues position) const
{
    using namespace frontView;
    const auto view = scale.toPixels (EditorLayout::frontView);
    const int X = view.getX(), Y = view.getY(), W = view.getWidth(), H = view.getHeight();
    const float sx = scale.sx, sy = scale.sy;

    // A lighter wash than the side view's, drawn first.
    g.setColour (black.withAlpha (backgroundAlpha));
    g.fillRect (view);

    // Integer halving, as in the pointer mapping, so x = 0 sits on the same column the drag reads
    // back.
    const float cx = (float) (X + W / 2);
    const float ly = (float) (Y + H) - listenerLift * sy;
    const float srcX = cx + (float) W * position.x * panReach;
    // z = 1 or -1 moves the source 0.35 H from the middle row, the same reach as the side view.
    const float srcY = (float) (Y + H / 2) - (float) H * position.z * elevationReach;

    g.setColour (white.withAlpha (lineAlpha));
    // The line starts at the listener near the bottom centre.
    g.drawLine ({ cx, ly, srcX, srcY }, lineThickness);

    // An arc of reflections above the source; the vertical radius is half the horizontal
    // one, so it too scales with sx.
    g.setColour (orange.withAlpha (reflectionAlpha));
    for (int m = 0; m < numReflectionDots; ++m)
    {
        const float a = reflectionAngleStep * (float) m + reflectionAngleStart;
        const float r = (reflectionRadiusBase + reflectionRadiusStep * (float) m) * sx;
        const float dotX = srcX + r * std::sin (a);
        const float dotY = srcY - arcFlattening * r * std::cos (a);

        // These centres are truncated toward zero rather than rounded before the 4-pixel inset
        // test.
        if (insideReduced (view, reflectionInsetPixels, { (int) dotX, (int) dotY }))
            fillDot (g, dotX, dotY, reflectionRadius, scale);
    }

    for (int b = 0; b < numParticles; ++b)
    {
        // No phase term in the angle: these particles keep fixed places around the source and only
        // their alpha moves.
        const float angle = (float) b * goldenAngle;
        const float q = (float) (radiusBase + radiusStep * (b % radiusSteps));
        const float px = srcX + q * sx * std::sin (angle);
        const float py = srcY - arcFlattening * q * sy * std::cos (angle);

        if (! insideReduced (view, particleInsetPixels, roundedCentre (px, py)))
            continue;

        // The phase enters at rate 1, and each particle is offset by 0.41 radians.
        const float twinkle = 0.5f + 0.5f * std::sin (twinkleIndexRate * (float) b + animationPhase);
        g.setColour (purple.withAlpha (juce::jlimit (minAlpha, maxAlpha, twinkleScale * (twinkleBase + twinkleRange * twinkle))));
        g.fillEllipse (px - particlePixels * 0.5f, py - particlePixels * 0.5f, particlePixels, particlePixels);
    }

    // The source dot last, above the line, arc and particles.
    g.setColour (cyan);
    fillDot (g, srcX, srcY, sourceRadius, scale);
}
