// The measurement displays of paint: segment meters, correlation bar, spectrum panel and
// band panel, each drawn from values the test puts into the processor's display arrays
// and meters, scaled by the input activity.
#include "support/PaintRig.h"

#include <cmath>
#include <limits>

using namespace paintrig;

namespace
{
using PaintingMeasurements = PaintRig;
constexpr int numBands = KestrovaleAudioProcessor::numBands;

const juce::Colour cyan { SectionColours::cyan };
const juce::Colour white { juce::Colours::white };

// Which of the three traffic-light colours a pixel shows, if any.
enum class Light { none, red, orange, green };

Light lightOf (juce::Colour c)
{
    if (c.getRed() > 120 && c.getGreen() < 60)
        return Light::red;
    if (c.getRed() > 120 && c.getGreen() > 80 && c.getBlue() < 60)
        return Light::orange;
    if (c.getGreen() > 110 && c.getRed() < 100)
        return Light::green;
    return Light::none;
}

void fill (float (&values)[numBands], float value)
{
    std::fill (std::begin (values), std::end (values), value);
}

// The middle of a bright white line in one pixel column, each pixel weighted by how far
// its darkest channel rises above the panel's grid lines.
float whiteLineRow (const juce::Image& image, int column, int top, int bottom)
{
    constexpr int gridLevel = 90;
    double weights = 0.0, sum = 0.0;

    for (int y = top; y < bottom; ++y)
    {
        const auto c = image.getPixelAt (column, y);
        const int weight = juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) - gridLevel;
        if (weight > 0)
        {
            weights += weight;
            sum += weight * (y + 0.5);
        }
    }

    return weights > 0.0 ? (float) (sum / weights) : -1.0f;
}

float bandCentre (juce::Rectangle<int> panel, int band)
{
    return ((float) band + 0.5f) * (float) panel.getWidth() / (float) numBands + (float) panel.getX();
}
} // namespace

//==============================================================================
TEST_F (PaintingMeasurements, SegmentMetersLightTheNearestWholeNumberOfSegments)
{
    struct Case
    {
        float input, output;
        int inputLit, outputLit;
    };

    const Case cases[] {
        { 0.0f, 1.0f, 0, 18 },
        { 0.5f, 0.75f, 9, 14 },     // 13.5 rounds to 14
        { 0.25f, 0.03f, 4, 1 },     // 4.5 rounds to 4; 0.54 to 1
        { 0.02f, 0.97f, 0, 17 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " / " + juce::String (c.output));
        EditorProbe::inputMeterLevel (*editor) = c.input;
        EditorProbe::outputMeterLevel (*editor) = c.output;
        const auto image = render();

        for (auto [meterRect, expectedLit] : { std::pair { EditorLayout::inputMeter, c.inputLit },
                                               std::pair { EditorLayout::outputMeter, c.outputLit } })
        {
            const auto meter = pixels (meterRect);
            const float pitch = (float) meter.getHeight() / 18.0f;

            int lit = 0;
            for (int i = 0; i < 18; ++i)
            {
                const auto centreY = (int) ((float) meter.getBottom() - (float) (i + 1) * pitch + 1.0f + 0.5f * (pitch - 1.0f));
                const auto pixel = image.getPixelAt (meter.getCentreX(), centreY);
                const bool isLit = juce::jmax (pixel.getRed(), pixel.getGreen()) > 150;

                // Lit segments are the lowest ones, in their band's colour.
                EXPECT_EQ (isLit, i < expectedLit) << "segment " << i;
                if (isLit)
                {
                    EXPECT_EQ (lightOf (pixel), i < 13 ? Light::green : (i < 16 ? Light::orange : Light::red)) << "segment " << i;
                }

                lit += isLit;
            }

            EXPECT_EQ (lit, expectedLit) << meter.toString();
        }
    }
}

//==============================================================================
TEST_F (PaintingMeasurements, CorrelationBarShowsTheCorrelationTimesTheActivity)
{
    struct Case
    {
        float correlation, activity, shown;   // shown: correlation x activity
        Light light;
    };

    const Case cases[] {
        { 1.0f, 0.0f, 0.0f, Light::orange },    // silence: half width, warning orange
        { 1.0f, 1.0f, 1.0f, Light::green },
        { 0.5f, 1.0f, 0.5f, Light::green },     // exactly 0.5 is good
        { 0.49f, 1.0f, 0.49f, Light::orange },
        { 0.0f, 1.0f, 0.0f, Light::orange },    // exactly 0 is not yet negative
        { -0.5f, 1.0f, -0.5f, Light::red },
        { -1.0f, 1.0f, -1.0f, Light::none },    // empty
        { 0.8f, 0.5f, 0.4f, Light::orange },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.correlation) + " at activity " + juce::String (c.activity));
        processor.outputCorrelation.store (c.correlation);
        setActivity (c.activity);
        const auto image = render();

        const auto bar = pixels (EditorLayout::correlationBar);
        const int inner = bar.getWidth() - 4;
        const int expectedWidth = (int) ((c.shown + 1.0f) * 0.5f * (float) inner);
        const int row = bar.getCentreY();

        int width = 0;
        while (width < inner && lightOf (image.getPixelAt (bar.getX() + 2 + width, row)) != Light::none)
            ++width;

        EXPECT_NEAR (width, expectedWidth, 1);
        if (c.light != Light::none)
        {
            EXPECT_EQ (lightOf (image.getPixelAt (bar.getX() + 3, row)), c.light);
        }

        // Past the bar only the dark background remains.
        for (int x = bar.getX() + 2 + expectedWidth + 1; x < bar.getRight() - 2; ++x)
            ASSERT_EQ (lightOf (image.getPixelAt (x, row)), Light::none) << x;
    }
}

//==============================================================================
TEST_F (PaintingMeasurements, SpectrumPanelShowsRiskInTrafficLightColours)
{
    struct Case
    {
        int band;
        float risk;
        Light light;
    };

    const Case cases[] {
        { 4, 0.9f, Light::red }, { 10, 0.56f, Light::red }, { 16, 0.55f, Light::orange },
        { 22, 0.23f, Light::orange }, { 28, 0.22f, Light::green }, { 34, 0.1f, Light::green },
    };

    for (const auto& c : cases)
        processor.bandRisk[c.band] = c.risk;

    const auto image = render();
    const auto panel = pixels (EditorLayout::spectrumPanel);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("risk " + juce::String (c.risk));
        const int column = (int) bandCentre (panel, c.band);
        EXPECT_EQ (lightOf (image.getPixelAt (column, panel.getBottom() - 2)), c.light);

        // The bar is r x H high.
        const auto barTop = (float) panel.getBottom() - c.risk * (float) panel.getHeight();
        EXPECT_EQ (lightOf (image.getPixelAt (column, (int) barTop + 1)), c.light);
        EXPECT_EQ (lightOf (image.getPixelAt (column, (int) barTop - 2)), Light::none);
    }

    // Bands without risk draw no bar.
    EXPECT_EQ (lightOf (image.getPixelAt ((int) bandCentre (panel, 40), panel.getBottom() - 2)), Light::none);
}

TEST_F (PaintingMeasurements, SpectrumPanelLevelAndCorrectionFollowTheBands)
{
    // Level 0.5 everywhere except the top bands, which stay below the correction's gate;
    // correlation +1 in the lower half of the spectrum, -1 in the upper half.
    fill (processor.bandLevel, 0.5f);
    for (int b = 40; b < numBands; ++b)
        processor.bandLevel[b] = 0.04f;
    for (int b = 0; b < numBands; ++b)
        processor.bandCorrelation[b] = b < 24 ? 1.0f : -1.0f;

    const auto panel = pixels (EditorLayout::spectrumPanel);
    const auto isCyanLine = [] (juce::Colour c) { return c.getRed() < 40 && c.getBlue() > 100; };
    const float middle = (float) (panel.getY() + panel.getHeight() / 2);

    struct Case
    {
        float activity;
        int band;
        float levelTop;      // level area's edge, rows above the bottom
        float correction;    // correction curve, rows above the middle
    };

    const float h = (float) panel.getHeight();
    const Case cases[] {
        { 1.0f, 10, 0.5f * 0.88f * h, 0.43f * h },
        { 1.0f, 36, 0.5f * 0.88f * h, -0.43f * h },
        { 1.0f, 44, 0.04f * 0.88f * h, 0.0f },             // level under the gate: on the middle line
        { 0.5f, 10, 0.25f * 0.88f * h, 0.5f * 0.43f * h }, // level and correlation both halved; the gate stays open
        { 0.0f, 10, 0.0f, 0.0f },                          // silence: flat on the bottom, curve on the middle
        { 0.0f, 36, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("activity " + juce::String (c.activity) + ", band " + juce::String (c.band));
        setActivity (c.activity);
        const auto image = render();
        const int column = (int) bandCentre (panel, c.band);

        EXPECT_NEAR (whiteLineRow (image, column, panel.getY() - 3, panel.getBottom() + 3), middle - c.correction, 0.5f);

        // The level area's upper edge (its outline also runs along the bottom edge).
        const auto levelLine = collect (image, { column, panel.getY(), 1, panel.getHeight() - 2 }, isCyanLine);
        if (c.levelTop > 2.0f)
        {
            EXPECT_NEAR (levelLine.centre.y, (float) panel.getBottom() - c.levelTop, 0.5f);
        }
        else
        {
            EXPECT_EQ (levelLine.count, 0);
        }
    }
}

//==============================================================================
TEST_F (PaintingMeasurements, BandPanelDrawsEachSpectrumInItsRowAndStyle)
{
    struct Row
    {
        int index;
        float value;
        juce::Colour colour;
        float minSolid, maxSolid;   // share of the line's length drawn at full strength
    };

    // Distinct heights, so every line lies apart from the others.
    const Row rows[] {
        { 0, 0.9f, cyan, 0.9f, 1.0f },                          // direct, solid
        { 1, 0.7f, juce::Colour (SectionColours::orange), 0.5f, 0.75f },  // early, dashes 5 / 3
        { 2, 0.5f, juce::Colour (SectionColours::purple), 0.9f, 1.0f },  // tail, solid
        { 3, 0.3f, white, 0.25f, 0.5f },                       // output, dashes 2 / 3.5
        { 4, 0.1f, juce::Colour (SectionColours::green), 0.9f, 1.0f },                        // output mid, solid
    };

    for (const auto& row : rows)
        fill (processor.displaySpectra[row.index], row.value);

    const auto image = render();
    const auto panel = pixels (EditorLayout::bandPanel);
    const float sy = scale().sy;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.index);
        const float y = (float) panel.getBottom() - (float) panel.getHeight() * row.value * 0.94f + (float) (row.index - 2) * 1.8f * sy;

        // Where the line's own colour comes through strongest, column by column.
        int solid = 0, columns = 0;
        for (int x = panel.getX() + 3; x < panel.getRight() - 3; ++x)
        {
            // Skip the grid's vertical lines.
            bool onGrid = false;
            for (int i = 1; i < 6; ++i)
                onGrid = onGrid || std::abs (x - (panel.getX() + i * panel.getWidth() / 6)) <= 1;
            if (onGrid)
                continue;

            ++columns;
            solid += distance (image.getPixelAt (x, (int) y), row.colour) < 90;
        }

        const float share = (float) solid / (float) columns;
        EXPECT_GE (share, row.minSolid);
        EXPECT_LE (share, row.maxSolid);
    }
}

TEST_F (PaintingMeasurements, BandPanelLinesLieOnTheFloorInSilenceAndForNonFiniteValues)
{
    const auto panel = pixels (EditorLayout::bandPanel);

    for (auto& row : processor.displaySpectra)
        std::fill (std::begin (row), std::end (row), 0.8f);

    setActivity (0.0f);
    const auto silent = render();

    // Nothing but the panel's fill and grid above the floor.
    const auto background = silent.getPixelAt (panel.getX() + 5, panel.getY() + 5);
    const int floorTop = panel.getBottom() - (int) std::ceil ((float) panel.getHeight() * 0.04f * 0.94f + 3.6f * scale().sy + 2.5f);
    int drawnAboveFloor = 0;
    for (int y = panel.getY() + 1; y < floorTop; ++y)
    {
        bool onGrid = false;
        for (int i = 0; i <= 4; ++i)
            onGrid = onGrid || y == panel.getY() + (i * panel.getHeight()) / 4;
        if (onGrid)
            continue;
        for (int x = panel.getX() + 2; x < panel.getX() + panel.getWidth() / 6 - 1; ++x)
            drawnAboveFloor += silent.getPixelAt (x, y) != background;
    }
    EXPECT_EQ (drawnAboveFloor, 0);

    // A value that is not finite counts as the floor value.
    setActivity (1.0f);
    for (auto& row : processor.displaySpectra)
        std::fill (std::begin (row), std::end (row), 0.04f);
    const auto atFloor = render();

    processor.displaySpectra[0][7] = std::numeric_limits<float>::quiet_NaN();
    processor.displaySpectra[3][20] = std::numeric_limits<float>::infinity();
    processor.displaySpectra[4][47] = -std::numeric_limits<float>::infinity();
    const auto nonFinite = render();

    int differences = 0;
    for (int y = panel.getY(); y < panel.getBottom(); ++y)
        for (int x = panel.getX(); x < panel.getRight(); ++x)
            differences += nonFinite.getPixelAt (x, y) != atFloor.getPixelAt (x, y);
    EXPECT_EQ (differences, 0);
}
