// What the processor measures: the copies of its display arrays, the spectrum panel (band
// level, band risk, correction curve), the band panel (five spectra), the correlation bar
// and the two segment meters. Alphas are written as the bytes the displays use.
#include "PluginEditor.h"

#include "SectionColours.h"

#include <cmath>

namespace
{
using Processor = KestrovaleAudioProcessor;

// Built once from the ARGB constants. Each drawing call applies its own alpha byte with withAlpha.
const juce::Colour cyan { SectionColours::cyan };
const juce::Colour orange { SectionColours::orange };
const juce::Colour purple { SectionColours::purple };
const juce::Colour green { SectionColours::green };
const juce::Colour warningOrange { juce::Colours::orange };
const juce::Colour red { juce::Colours::red };
const juce::Colour white { juce::Colours::white };
const juce::Colour black { juce::Colours::black };

// Traffic-light colours: risk is red above 0.55 and warning orange above 0.22; correlation
// is red below 0 and warning orange below 0.5; green otherwise.
juce::Colour riskColour (float risk)
{
    // Strict comparisons: risk 0.3 gives warning orange, and exactly 0.55 is still warning orange,
    // not red.
    constexpr float high = 0.55f, medium = 0.22f;
    return risk > high ? red : (risk > medium ? warningOrange : green);
}

juce::Colour correlationColour (float correlation)
{
    // Exactly 0 gives warning orange and exactly 0.5 gives green, because both tests are strict.
    constexpr float negative = 0.0f, good = 0.5f;
    return correlation < negative ? red : (correlation < good ? warningOrange : green);
}

//==============================================================================
namespace spectrumPanel
{
constexpr juce::uint8 backgroundAlpha = 0xb8;
constexpr int gridDivisions = 4;
// Both passes draw the same lines, so each line is covered twice and its alphas compound.
constexpr juce::uint8 gridAlphas[] { 0x1a, 0x1f };   // the grid is drawn twice
// A level of 1 reaches 0.88 of the panel height, leaving the top 12% clear.
constexpr float levelHeight = 0.88f;
constexpr juce::uint8 levelFillAlpha = 0x2e, levelLineAlpha = 0xb2;
constexpr float levelLineWidth = 1.0f;
constexpr juce::uint8 riskAlpha = 0xad;
constexpr float correctionGateStart = 0.045f, correctionGateWidth = 0.18f;
constexpr float correctionAmplitude = 0.43f;
constexpr juce::uint8 correctionGlowAlpha = 0x2e, correctionLineAlpha = 0xf0;
constexpr float correctionGlowWidth = 3.2f, correctionLineWidth = 1.25f;
} // namespace spectrumPanel

namespace bandPanel
{
constexpr juce::uint8 backgroundAlpha = 0xdb;
constexpr juce::uint8 gridAlpha = 0x1a;
constexpr int horizontalDivisions = 4, verticalDivisions = 6;
// Values are clamped into this range, so even a zero spectrum draws 0.04 * 0.94 of the height
// above the bottom edge.
constexpr float lowest = 0.04f, highest = 1.0f;
constexpr float heightShare = 0.94f;
// Offset = (row index - 2) * 1.8 * sy. The tail row (2) stays put, the direct row (0) moves up by
// 3.6 * sy, and the output mid row (4) moves down by 3.6 * sy.
constexpr float rowOffsetStep = 1.8f;              // times sy, per row away from the tail row
constexpr int offsetOriginRow = 2;
constexpr juce::uint8 fillAlpha = 0x13, glowAlpha = 0x33;

// One spectrum line's style; index picks the row in the display spectra, and filled adds a
// translucent area under the line.
struct Row
{
    int index;                 // row of the display spectra
    juce::Colour colour;
    bool filled;
    float glowWidth, lineWidth;
    juce::uint8 lineAlpha;
    float dash, gap;           // times sx; 0: solid
};

// Drawn in this order; the output row last, on top.
const Row rows[] {
    { 2, purple, true,  4.0f, 1.65f, 0xf5, 0.0f, 0.0f },   // tail
    { 1, orange, true,  4.0f, 1.65f, 0xf5, 5.0f, 3.0f },   // early reflections
    { 0, cyan,   true,  4.0f, 1.65f, 0xf5, 0.0f, 0.0f },   // direct
    { 4, green,  false, 3.0f, 1.4f,  0xf5, 0.0f, 0.0f },   // output mid
    { 3, white,  false, 3.0f, 1.4f,  0xff, 2.0f, 3.5f },   // output
};
} // namespace bandPanel

namespace correlationBar
{
// ARGB, with its alpha already part of the constant.
const juce::Colour background { 0xf5060706 };
constexpr int inset = 2;
constexpr juce::uint8 barAlpha = 0xd1, outlineAlpha = 0x33;
} // namespace correlationBar

namespace segmentMeter
{
const juce::Colour background { 0xf0040504 };
constexpr int numSegments = 18;
// With 18 segments, segments 0 to 12 are green, 13 to 15 warning orange and 16 to 17 red.
constexpr int firstWarningSegment = 13, firstRedSegment = 16;
constexpr juce::uint8 litAlpha = 0xf2, unlitAlpha = 0x1a;
} // namespace segmentMeter

// Lets a single loop build a polyline: the first point opens the sub-path and every later point
// extends it.
void startOrContinue (juce::Path& path, float x, float y, bool first)
{
    if (first)
        path.startNewSubPath (x, y);
    else
        path.lineTo (x, y);
}
} // namespace

//==============================================================================
// Each array is copied on its own under displayLock (inside the processor's copy helper),
// and scaled by the input activity read after that copy, outside the lock.
void KestrovaleAudioProcessorEditor::takeSpectraSnapshot (SpectraValues& shownSpectra) const
{
    // A local buffer, so the processor's copy helper holds its lock only for the copy and not
    // while scaling.
    float copy[Processor::numDisplaySpectra][Processor::numBands];
    audioProcessor.copyDisplaySpectra (copy);

    // Every shown value is multiplied by this one activity reading; an activity of 0 zeroes all
    // five spectra.
    const float activity = audioProcessor.getInputActivity();

    for (size_t row = 0; row < shownSpectra.size(); ++row)
        juce::FloatVectorOperations::multiply (shownSpectra[row].data(), copy[row], activity, Processor::numBands);
}

void KestrovaleAudioProcessorEditor::takeBandSnapshots (BandValues& shownRisk, BandValues& shownLevel,
                                                        BandValues& shownCorrelation) const
{
    using CopyFunction = void (Processor::*) (float (&)[Processor::numBands]) const;

    // The member-function pointer selects which processor copy to take. Activity is read anew for
    // each array, so the three arrays can be scaled by different readings if it changes between
    // calls.
    const auto take = [this] (CopyFunction copyFunction, BandValues& shown)
    {
        float copy[Processor::numBands];
        (audioProcessor.*copyFunction) (copy);

        const float activity = audioProcessor.getInputActivity();
        juce::FloatVectorOperations::multiply (shown.data(), copy, activity, Processor::numBands);
    };

    take (&Processor::copyBandRisk, shownRisk);
    take (&Processor::copyBandLevel, shownLevel);
    take (&Processor::copyBandCorrelation, shownCorrelation);
}

//==============================================================================
void KestrovaleAudioProcessorEditor::paintSpectrumPanel (juce::Graphics& g, Scale scale, const BandValues& shownRisk,
                                                         const BandValues& shownLevel, const BandValues& shownCorrelation) const
{
    using namespace spectrumPanel;
    const auto panel = scale.toPixels (EditorLayout::spectrumPanel);
    // B is the panel's bottom edge in pixels.
    const int X = panel.getX(), Y = panel.getY(), W = panel.getWidth(), H = panel.getHeight();
    const int B = Y + H;
    const int numBands = (int) shownLevel.size();
    // u is one band's width. For example, W = 480 with 24 bands gives u = 20, and bandX(0) = X +
    // 10 centres band 0.
    const float u = (float) W / (float) numBands;

    g.setColour (black.withAlpha (backgroundAlpha));
    g.fillRect (panel);

    for (auto alpha : gridAlphas)
    {
        g.setColour (white.withAlpha (alpha));
        for (int i = 0; i <= gridDivisions; ++i)
            g.drawHorizontalLine (Y + (i * H) / gridDivisions, (float) X, (float) (X + W));
    }

    const auto bandX = [&] (int b) { return ((float) b + 0.5f) * u + (float) X; };

    // Band level: a closed area along the bottom edge.
    juce::Path levelArea;
    // The area runs from the bottom-left corner through each band centre to the bottom-right
    // corner. Stroking the closed path therefore also outlines the bottom edge.
    levelArea.startNewSubPath ((float) X, (float) B);
    for (int b = 0; b < numBands; ++b)
        levelArea.lineTo (bandX (b), (float) B - (float) H * shownLevel[(size_t) b] * levelHeight);
    levelArea.lineTo ((float) (X + W), (float) B);
    levelArea.closeSubPath();

    g.setColour (cyan.withAlpha (levelFillAlpha));
    g.fillPath (levelArea);
    g.setColour (cyan.withAlpha (levelLineAlpha));
    g.strokePath (levelArea, juce::PathStrokeType (levelLineWidth));

    for (int b = 0; b < numBands; ++b)
    {
        const float r = shownRisk[(size_t) b];
        g.setColour (riskColour (r).withAlpha (riskAlpha));
        // Each bar is one pixel wider than u, so neighbouring bars overlap rather than leave
        // fractional gaps. Its height is the risk times the panel height.
        g.fillRect (juce::Rectangle<float> { (float) b * u + (float) X, (float) B - r * (float) H, u + 1.0f, r * (float) H });
    }

    // Correction: the band correlation about the middle line, gated by the band level.
    const float middle = (float) (Y + H / 2);
    juce::Path correction;
    for (int b = 0; b < numBands; ++b)
    {
        // Quiet bands pull their correlation toward the middle line; a band below level 0.045
        // draws exactly on it.
        const float gate = juce::jlimit (0.0f, 1.0f, (shownLevel[(size_t) b] - correctionGateStart) / correctionGateWidth);
        // y = middle - gate * correlation * 0.43 * H. With a full gate, a correlation of +1 rises
        // 0.43 H above the middle and -1 falls the same distance below it.
        startOrContinue (correction, bandX (b),
                         middle - gate * shownCorrelation[(size_t) b] * (float) H * correctionAmplitude, b == 0);
    }

    g.setColour (white.withAlpha (correctionGlowAlpha));
    g.strokePath (correction, juce::PathStrokeType (correctionGlowWidth));
    g.setColour (white.withAlpha (correctionLineAlpha));
    g.strokePath (correction, juce::PathStrokeType (correctionLineWidth));
}

//==============================================================================
void KestrovaleAudioProcessorEditor::paintBandPanel (juce::Graphics& g, Scale scale, const SpectraValues& shownSpectra) const
{
    using namespace bandPanel;
    const auto panel = scale.toPixels (EditorLayout::bandPanel);
    const int X = panel.getX(), Y2 = panel.getY(), W2 = panel.getWidth(), H2 = panel.getHeight();
    const int B2 = Y2 + H2;

    g.setColour (black.withAlpha (backgroundAlpha));
    g.fillRect (panel);

    g.setColour (white.withAlpha (gridAlpha));
    for (int i = 0; i <= horizontalDivisions; ++i)
        g.drawHorizontalLine (Y2 + (i * H2) / horizontalDivisions, (float) X, (float) (X + W2));
    for (int i = 1; i < verticalDivisions; ++i)
        g.drawVerticalLine (X + (i * W2) / verticalDivisions, (float) Y2, (float) B2);

    for (const auto& row : rows)
    {
        const auto& values = shownSpectra[(size_t) row.index];
        const int lastBand = (int) values.size() - 1;
        // Computed from the row's index rather than its place in the drawing order, so the
        // vertical shift stays with the spectrum.
        const float offset = (float) (row.index - offsetOriginRow) * rowOffsetStep * scale.sy;
        const auto colour = row.colour;

        // The 48 points span the full width.
        juce::Path line;
        // x = b * W2 / lastBand puts band 0 on the left edge and the last band on the right edge.
        for (int b = 0; b <= lastBand; ++b)
        {
            const float raw = values[(size_t) b];
            // A NaN or infinite value is drawn at the floor rather than passed into the path.
            const float v = std::isfinite (raw) ? juce::jlimit (lowest, highest, raw) : lowest;
            startOrContinue (line, (float) (b * W2) / (float) lastBand + (float) X,
                             (float) B2 - (float) H2 * v * heightShare + offset, b == 0);
        }

        if (row.filled)
        {
            // A copy of the line is closed along the bottom edge, so the stroked line itself stays
            // open.
            juce::Path area (line);
            area.lineTo ((float) (X + W2), (float) B2);
            area.lineTo ((float) X, (float) B2);
            area.closeSubPath();
            g.setColour (colour.withAlpha (fillAlpha));
            g.fillPath (area);
        }

        // A wide translucent stroke goes first as a glow; the narrow line is drawn over it.
        g.setColour (colour.withAlpha (glowAlpha));
        g.strokePath (line, juce::PathStrokeType (row.glowWidth));

        g.setColour (colour.withAlpha (row.lineAlpha));
        const juce::PathStrokeType stroke (row.lineWidth);

        if (row.dash > 0.0f)
        {
            // Dash and gap lengths scale with sx, so the pattern keeps its proportions at every
            // editor width.
            const float dashes[] { row.dash * scale.sx, row.gap * scale.sx };
            juce::Path dashed;
            // createDashedStroke gives the outline of the dashed stroke, which is filled rather
            // than stroked.
            stroke.createDashedStroke (dashed, line, dashes, (int) std::size (dashes), {}, 1.0f);
            g.fillPath (dashed);
        }
        else
        {
            g.strokePath (line, stroke);
        }
    }
}

//==============================================================================
void KestrovaleAudioProcessorEditor::paintCorrelationBar (juce::Graphics& g, Scale scale) const
{
    using namespace correlationBar;
    const auto bar = scale.toPixels (EditorLayout::correlationBar);

    g.setColour (background);
    g.fillRect (bar);

    // Empty at -1, half at 0, full at +1.
    const float correlation = audioProcessor.outputCorrelation.load();
    // The bar fills (v + 1) / 2 of its inner width: v = 0.5 fills 75% and v = -1 leaves it empty.
    const float v = juce::jlimit (-1.0f, 1.0f, correlation * audioProcessor.getInputActivity());

    g.setColour (correlationColour (v).withAlpha (barAlpha));
    // Inset by 2 pixels on each side; jmax keeps the inner width and height from going negative on
    // a tiny bar.
    g.fillRect (bar.getX() + inset, bar.getY() + inset,
                (int) ((v + 1.0f) * 0.5f * (float) juce::jmax (bar.getWidth() - 2 * inset, 0)),
                juce::jmax (bar.getHeight() - 2 * inset, 0));

    g.setColour (white.withAlpha (outlineAlpha));
    g.drawRect (bar.toFloat(), 1.0f);
}

//==============================================================================
void KestrovaleAudioProcessorEditor::paintMeters (juce::Graphics& g, Scale scale) const
{
    // The input and output levels are the editor's own members; paint only reads them here.
    drawSegmentMeter (g, scale.toPixels (EditorLayout::inputMeter), inputMeterLevel);
    drawSegmentMeter (g, scale.toPixels (EditorLayout::outputMeter), outputMeterLevel);
}

void KestrovaleAudioProcessorEditor::drawSegmentMeter (juce::Graphics& g, juce::Rectangle<int> bounds, float level)
{
    using namespace segmentMeter;

    g.setColour (background);
    g.fillRect (bounds);

    // pitch = height / 18; lit = round(level * 18), so level 0.5 lights segments 0 to 8.
    const float pitch = (float) bounds.getHeight() / (float) numSegments;
    const int lit = juce::roundToInt (level * (float) numSegments);
    // Leaves a one-pixel gap between segments, but never makes a segment shorter than one pixel.
    const float segmentHeight = juce::jmax (pitch - 1.0f, 1.0f);

    // Segment 0 at the bottom.
    for (int i = 0; i < numSegments; ++i)
    {
        const auto colour = i < firstWarningSegment ? green : (i < firstRedSegment ? warningOrange : red);
        g.setColour (colour.withAlpha (i < lit ? litAlpha : unlitAlpha));
        // Segment i spans upward from bottom - i * pitch, with its top moved down one pixel to
        // form the gap, and is inset by one pixel at the left and right.
        g.fillRect (juce::Rectangle<float> { (float) bounds.getX() + 1.0f,
                                             (float) bounds.getBottom() - (float) (i + 1) * pitch + 1.0f,
                                             (float) (bounds.getWidth() - 2), segmentHeight });
    }
}
