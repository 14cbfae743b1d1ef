// The section views of paint: ER pattern, density strip, depth EQ and sensitivity curves,
// space-type box and title box.
#include "support/PaintRig.h"

#include "editor/EditorFonts.h"
#include "editor/SpriteSheetLayout.h"
#include "processor/Parameters.h"

#include <cmath>
#include <functional>

using namespace paintrig;

namespace
{
using PaintingSectionViews = PaintRig;

// An opaque ray tip (alpha 0.68 and more); the faint ray lines, the CHAMBER outlines and
// the beige listener dot do not pass.
bool isRayTip (juce::Colour c)
{
    return c.getRed() >= 165 && c.getGreen() <= 150 && c.getBlue() <= 80;
}

// The middle row of a curve's line in one pixel column: the mean of the rows that pass.
float lineRow (const juce::Image& image, int column, juce::Rectangle<int> view, const PixelTest& isLine)
{
    const auto line = collect (image, { column, view.getY() - 2, 1, view.getHeight() + 4 }, isLine);
    return line.count > 0 ? line.centre.y : -1.0f;
}

// The height a polyline through (X + W t_i, bottom - H v(t_i)) has at pixel column `column`.
float polylineY (juce::Rectangle<int> view, int numPoints, const std::function<float (float)>& v, int column)
{
    const float x = (float) column + 0.5f;
    const float segment = (x - (float) view.getX()) / (float) view.getWidth() * (float) (numPoints - 1);
    const int i = juce::jlimit (0, numPoints - 2, (int) segment);
    const float t0 = (float) i / (float) (numPoints - 1), t1 = (float) (i + 1) / (float) (numPoints - 1);
    const float x0 = (float) view.getX() + (float) view.getWidth() * t0;
    const float x1 = (float) view.getX() + (float) view.getWidth() * t1;
    const float y0 = (float) view.getBottom() - (float) view.getHeight() * v (t0);
    const float y1 = (float) view.getBottom() - (float) view.getHeight() * v (t1);
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

// A reference: drawText of each text into its area (relative to `box`) over the given
// picture, exactly as a box of that content must look.
struct TextLine
{
    juce::String text;
    juce::Rectangle<int> area;   // in editor pixels
    float fontHeight;
    juce::Colour colour;
};

juce::Image referenceBox (juce::Rectangle<int> box, const std::function<void (juce::Graphics&)>& drawUnder,
                          std::initializer_list<TextLine> lines, bool ellipsis = true)
{
    juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
    juce::Graphics g (image);
    g.setOrigin (-box.getPosition());
    drawUnder (g);

    for (const auto& line : lines)
    {
        g.setColour (line.colour);
        g.setFont (plainFont (line.fontHeight));
        g.drawText (line.text, line.area.toFloat(), juce::Justification::centred, ellipsis);
    }

    return image;
}

// Pixels of the box that differ from the reference by more than the tolerance (a picture
// scaled at another origin may round one step differently).
int differingPixels (const juce::Image& image, juce::Rectangle<int> box, const juce::Image& reference, int tolerance = 0)
{
    int count = 0;
    for (int y = 0; y < box.getHeight(); ++y)
        for (int x = 0; x < box.getWidth(); ++x)
            count += distance (image.getPixelAt (box.getX() + x, box.getY() + y), reference.getPixelAt (x, y)) > tolerance;
    return count;
}
} // namespace

//==============================================================================
TEST_F (PaintingSectionViews, ErPatternsDrawTheirRaysAroundTheListener)
{
    struct Case
    {
        int pattern, rays, width, height;
    };

    const Case cases[] {
        { 0, 6, 1536, 1024 }, { 1, 9, 1536, 1024 }, { 2, 7, 1536, 1024 }, { 3, 3, 1536, 1024 },   // STUDIO, ROOM, HALL, CHAMBER
        { 0, 6, 1152, 768 },  { 1, 9, 1152, 768 },  { 2, 7, 1152, 768 },  { 3, 3, 1152, 768 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (Parameters::erPatternChoices[c.pattern]) + " at " + juce::String (c.width));
        setSize (c.width, c.height);
        setPlain ("erPattern", (float) c.pattern);

        const auto image = render();
        const auto view = pixels (EditorLayout::erPatternView);

        EXPECT_EQ ((int) blobs (image, view.expanded (4), isRayTip).size(), c.rays);

        // The listener dot sits on top, in the middle.
        EXPECT_TRUE (near (image.getPixelAt (view.getX() + view.getWidth() / 2, view.getY() + view.getHeight() / 2),
                           juce::Colour (0xffdec49e)));
    }
}

TEST_F (PaintingSectionViews, DensityStripFollowsTheTailSpectrumAndDensity)
{
    struct Case
    {
        float activity, density, phase;
        int width, height;
    };

    const Case cases[] {
        { 1.0f, 1.0f, 0.0f, 1536, 1024 },
        { 1.0f, 0.0f, 2.0f, 1536, 1024 },    // density 0 scales every bar by 0.42
        { 0.0f, 0.75f, 1.0f, 1536, 1024 },   // silence: every bar at the 0.08 floor, still wobbling
        { 0.5f, 0.5f, 4.0f, 1152, 768 },
    };

    // Even bands (the ones the bars read) rise across the spectrum; odd bands hold a value
    // that no bar may show.
    for (int b = 0; b < KestrovaleAudioProcessor::numBands; ++b)
        processor.displaySpectra[2][b] = (b % 2 == 0) ? 0.2f + 0.8f * (float) b / 47.0f : 0.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("activity " + juce::String (c.activity) + ", density " + juce::String (c.density));
        setSize (c.width, c.height);
        setActivity (c.activity);
        setPlain ("density", c.density);
        EditorProbe::animationPhase (*editor) = c.phase;

        const auto image = render();
        const auto strip = pixels (EditorLayout::densityStrip);
        const auto background = image.getPixelAt (strip.getX(), strip.getY());
        const float activity = processor.getInputActivity();
        const float barWidth = juce::jmax ((float) strip.getWidth() / 27.0f, 1.0f);

        for (int i = 0; i < 22; ++i)
        {
            const float level = 0.92f * processor.displaySpectra[2][juce::jmin (2 * i, 47)] * activity + 0.08f;
            const float wobble = 0.82f + 0.18f * std::sin (0.47f * (float) i + 1.65f * c.phase);
            const float e = (0.42f + 0.58f * c.density) * level * wobble;
            const float expected = juce::jmax ((float) strip.getHeight() * e * 0.9f, 1.0f);

            // The bar's height in rows, each row counted by how much of the bottom row's
            // purple it holds (the bottom row is wholly inside every bar).
            const int column = (int) ((float) strip.getX() + (float) (i * strip.getWidth()) / 22.0f + 0.5f * barWidth);
            const float full = (float) (image.getPixelAt (column, strip.getBottom() - 1).getBlue() - background.getBlue());
            ASSERT_GT (full, 10.0f) << "bar " << i;

            float height = 0.0f;
            for (int y = strip.getY(); y < strip.getBottom(); ++y)
                height += (float) (image.getPixelAt (column, y).getBlue() - background.getBlue()) / full;

            EXPECT_NEAR (height, expected, 0.2f) << "bar " << i;
        }
    }
}

TEST_F (PaintingSectionViews, CurvesFollowTheirParameters)
{
    struct Case
    {
        const char* name;
        DesignRect view;
        int numPoints;
        std::function<void()> set;
        std::function<float (float)> v;   // height at t, as a share of the view's height
        PixelTest isLine;
    };

    const auto depthEq = [] (float y, float z)
    {
        return [y, z] (float t)
        {
            return juce::jlimit (0.04f, 0.96f, 0.67f - 0.58f * std::exp (-19.0f * t) - 0.72f * y * std::pow (t, 2.2f)
                                                   + 0.17f * z * std::pow (t, 1.7f));
        };
    };

    const auto sensitivity = [] (float s)
    {
        const float p = 2.4f + (0.55f - 2.4f) * s;
        return [p] (float t) { return std::pow (t, p) * 0.92f; };
    };

    const PixelTest isGoldLine = [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() > 120 && c.getBlue() < 60; };
    const PixelTest isGreenLine = [] (juce::Colour c) { return c.getGreen() > 128 && c.getRed() < 128; };

    const auto setPosition = [this] (float y, float z) { return [this, y, z] { setPlain ("y", y); setPlain ("z", z); }; };
    const auto setSensitivity = [this] (float s) { return [this, s] { setPlain ("sensitivity", s); }; };

    const Case cases[] {
        { "depth EQ, y 0 z 0", EditorLayout::depthEqCurve, 64, setPosition (0.0f, 0.0f), depthEq (0.0f, 0.0f), isGoldLine },
        { "depth EQ, y 1 z -1 (high end on the floor)", EditorLayout::depthEqCurve, 64, setPosition (1.0f, -1.0f), depthEq (1.0f, -1.0f), isGoldLine },
        { "depth EQ, y 0 z 1", EditorLayout::depthEqCurve, 64, setPosition (0.0f, 1.0f), depthEq (0.0f, 1.0f), isGoldLine },
        { "depth EQ, y 0.5 z 0.3", EditorLayout::depthEqCurve, 64, setPosition (0.5f, 0.3f), depthEq (0.5f, 0.3f), isGoldLine },
        { "sensitivity 0", EditorLayout::sensitivityCurve, 40, setSensitivity (0.0f), sensitivity (0.0f), isGreenLine },
        { "sensitivity 0.5", EditorLayout::sensitivityCurve, 40, setSensitivity (0.5f), sensitivity (0.5f), isGreenLine },
        { "sensitivity 1", EditorLayout::sensitivityCurve, 40, setSensitivity (1.0f), sensitivity (1.0f), isGreenLine },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.set();
        const auto image = render();
        const auto view = pixels (c.view);

        for (float share : { 0.3f, 0.5f, 0.75f, 0.97f })
        {
            const int column = view.getX() + (int) (share * (float) view.getWidth());
            EXPECT_NEAR (lineRow (image, column, view, c.isLine), polylineY (view, c.numPoints, c.v, column), 0.8f)
                << "column " << column;
        }
    }
}

TEST_F (PaintingSectionViews, SpaceTypeBoxNamesTheChosenType)
{
    for (int index = 0; index < (int) std::size (Parameters::spaceTypeChoices); ++index)
    {
        const juce::String name (Parameters::spaceTypeChoices[index]);
        SCOPED_TRACE (name);
        setPlain ("spaceType", (float) index);

        const auto image = render();
        const auto box = pixels (EditorLayout::spaceTypeBox);
        const auto fill = image.getPixelAt (box.getX(), box.getY());

        const auto reference = referenceBox (box, [&] (juce::Graphics& g) { g.setColour (fill); g.fillRect (box); },
                                             { { name, box, 10.0f * scale().sy, juce::Colour (0xffdaccb5) } });

        EXPECT_EQ (differingPixels (image, box, reference), 0);
        EXPECT_GT (collect (image, box, [fill] (juce::Colour c) { return distance (c, fill) > 60; }).count, 20);
    }
}

TEST_F (PaintingSectionViews, TitleBoxShowsThePlateAndBothTexts)
{
    const auto sheet = EditorProbe::controlAssets (*editor);
    ASSERT_TRUE (sheet.isValid());

    struct Case
    {
        int width, height;
        bool withSheet;
        bool textTooWide;   // only an editor far narrower than its limits (aspect 1.5) cuts the texts
    };

    const Case cases[] {
        { 1536, 1024, true, false },
        { 1536, 1024, false, false },
        { 1152, 768, true, false },
        { 480, 1024, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + (c.withSheet ? " with" : " without") + " sheet");
        setSize (c.width, c.height);
        EditorProbe::controlAssets (*editor) = c.withSheet ? sheet : juce::Image();

        const auto image = render();
        const auto box = pixels (EditorLayout::titleBox);
        const int half = box.getHeight() / 2;

        const auto under = [&] (juce::Graphics& g)
        {
            g.setColour (frameColour);
            g.fillRect (box);
            if (c.withSheet)
                g.drawImage (sheet.getClippedImage (SpriteSheetLayout::titlePlate.toRectangle()), box.toFloat());
        };

        const std::initializer_list<TextLine> texts {
            { "71QX TREVANDINE", box.withTrimmedBottom (half), 11.0f * scale().sy, juce::Colour (0xffdacab2) },
            { "CREATOR: TOVLEN", box.withTrimmedTop (half), 9.0f * scale().sy, juce::Colour (0xff9d9384) },
        };

        EXPECT_EQ (differingPixels (image, box, referenceBox (box, under, texts), 1), 0);

        // Texts that do not fit end in an ellipsis rather than merely being cut off.
        if (c.textTooWide)
        {
            EXPECT_GT (differingPixels (image, box, referenceBox (box, under, texts, false), 1), 0);
        }

        // Without the sheet the box is the plain frame colour around the texts.
        if (! c.withSheet)
        {
            EXPECT_EQ (image.getPixelAt (box.getX() + 1, box.getY() + 1), frameColour);
        }
        else
        {
            EXPECT_NE (image.getPixelAt (box.getX() + box.getWidth() / 2, box.getY() + box.getHeight() / 2 - 1), frameColour);
        }
    }
}

TEST_F (PaintingSectionViews, TitleBoxCoversThePicturesOwnPlate)
{
    juce::Image background (juce::Image::RGB, EditorLayout::designWidth, EditorLayout::designHeight, false);
    background.clear (background.getBounds(), juce::Colours::darkred);
    EditorProbe::backgroundImage (*editor) = background;
    EditorProbe::controlAssets (*editor) = juce::Image();

    const auto image = render();
    const auto box = pixels (EditorLayout::titleBox);

    EXPECT_EQ (image.getPixelAt (box.getX() + 1, box.getY() + 1), frameColour);
    EXPECT_EQ (image.getPixelAt (box.getRight() - 1, box.getBottom() - 1), frameColour);
    EXPECT_EQ (image.getPixelAt (box.getX() - 1, box.getY()), juce::Colours::darkred);
}
