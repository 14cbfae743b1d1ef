// The editor's paint: frame and background, label patches, the three position views and
// their animation, and how paint uses the processor's display lock.
#include "support/PaintRig.h"

#include <map>
#include <thread>

using namespace paintrig;

namespace
{
const juce::Colour cyan { SectionColours::cyan };

// A background whose every pixel tells where it came from.
juce::Image markedBackground()
{
    juce::Image image (juce::Image::RGB, EditorLayout::designWidth, EditorLayout::designHeight, false);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x & 0xff), (juce::uint8) (y & 0xff),
                                                  (juce::uint8) (((x >> 8) << 4) | (y >> 8))));

    return image;
}

bool isSourceCyan (juce::Colour c) { return near (c, cyan, 6); }

// Anything the position views draw differs from the frame colour.
bool isDrawn (juce::Colour c) { return c != frameColour; }
} // namespace

//==============================================================================
using PaintingFrame = PaintRig;

TEST_F (PaintingFrame, BackgroundFillsTheEditorAndLabelPatchesRepeatTheStripBelow)
{
    const auto background = markedBackground();
    EditorProbe::backgroundImage (*editor) = background;
    const auto image = render();

    // Away from every view the picture shows through unchanged.
    for (auto p : { juce::Point<int> { 0, 0 }, { 300, 100 }, { 1535, 1023 }, { 20, 1000 } })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), background.getPixelAt (p.x, p.y)) << p.toString();

    for (int i = 0; i < (int) EditorLayout::labelPatchCaptions.size(); ++i)
    {
        const auto destination = pixels (EditorLayout::labelPatchCaptions[(size_t) i]);
        SCOPED_TRACE (destination.toString());

        int mismatches = 0;
        for (int y = destination.getY(); y < destination.getBottom(); ++y)
            for (int x = destination.getX(); x < destination.getRight(); ++x)
                mismatches += image.getPixelAt (x, y) != background.getPixelAt (x, y + EditorLayout::labelPatchDrop);

        EXPECT_EQ (mismatches, 0);

        // The rows around the patch keep the picture's own pixels.
        for (int y : { destination.getY() - 1, destination.getBottom() })
            EXPECT_EQ (image.getPixelAt (destination.getCentreX(), y), background.getPixelAt (destination.getCentreX(), y));
    }
}

TEST_F (PaintingFrame, InvalidBackgroundLeavesTheFrameColourAndNoLabelPatches)
{
    const auto image = render();   // the rig removes the picture

    EXPECT_TRUE (allPixels (image, { 0, 0, 400, 100 }, frameColour));

    for (const auto& caption : EditorLayout::labelPatchCaptions)
        EXPECT_TRUE (allPixels (image, pixels (caption), frameColour));

    // The views are still drawn.
    EXPECT_GT (collect (image, pixels (EditorLayout::xyPad), isSourceCyan).count, 50);
}

//==============================================================================
using PaintingPositionViews = PaintRig;

namespace
{
struct PositionCase
{
    float x, y, z;
    int width, height;
};

// Where each view's source dot belongs.
struct SourcePoints
{
    juce::Point<float> xy, side, front;
};

SourcePoints expectedSources (EditorLayout::Scale s, PositionCase c)
{
    const auto xy = s.toPixels (EditorLayout::xyPad);
    const auto side = s.toPixels (EditorLayout::sideView);
    const auto front = s.toPixels (EditorLayout::frontView);

    const juce::Point<float> listener { (float) (xy.getX() + xy.getWidth() / 2), (float) (xy.getBottom() - 8) };

    return {
        { listener.x + (float) xy.getWidth() * c.x * 0.42f, listener.y - (float) xy.getHeight() * c.y * 0.86f },
        { (float) side.getX() + 31.0f * s.sx + ((float) side.getWidth() - 55.0f * s.sx) * c.y,
          (float) (side.getY() + side.getHeight() / 2) - (float) side.getHeight() * c.z * 0.35f },
        { (float) (front.getX() + front.getWidth() / 2) + (float) front.getWidth() * c.x * 0.4f,
          (float) (front.getY() + front.getHeight() / 2) - (float) front.getHeight() * c.z * 0.35f },
    };
}
} // namespace

TEST_F (PaintingPositionViews, SourceDotsSitWhereThePositionPutsThem)
{
    const PositionCase cases[] {
        { 0.0f, 0.0f, 0.0f, 1536, 1024 },     // XY source on the listener point
        { -1.0f, 0.5f, 1.0f, 1536, 1024 },    // far left, up
        { 1.0f, 1.0f, -1.0f, 1536, 1024 },    // far right, deep, down
        { 0.5f, 0.25f, 0.5f, 1536, 1024 },
        { -0.5f, 0.75f, -0.5f, 1152, 768 },   // smallest size
        { 1.0f, 0.0f, 1.0f, 1920, 1280 },     // largest size
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y) + ", " + juce::String (c.z) + " at "
                      + juce::String (c.width) + "x" + juce::String (c.height));
        setSize (c.width, c.height);
        setPlain ("x", c.x);
        setPlain ("y", c.y);
        setPlain ("z", c.z);

        const auto image = render();
        const auto expected = expectedSources (scale(), c);

        const std::pair<DesignRect, juce::Point<float>> views[] {
            { EditorLayout::xyPad, expected.xy },
            { EditorLayout::sideView, expected.side },
            { EditorLayout::frontView, expected.front },
        };

        for (const auto& [view, centre] : views)
        {
            const auto dot = collect (image, pixels (view).expanded (10), isSourceCyan);
            ASSERT_GT (dot.count, 40);
            EXPECT_NEAR (dot.centre.x, centre.x, 0.75f) << pixels (view).toString();
            EXPECT_NEAR (dot.centre.y, centre.y, 0.75f) << pixels (view).toString();
        }
    }
}

TEST_F (PaintingPositionViews, ElevationMovesSideAndFrontSourcesByAThirdOfTheHeight)
{
    std::map<float, std::pair<float, float>> heights;   // z -> side and front dot heights

    for (float z : { -1.0f, 1.0f })
    {
        setPlain ("z", z);
        const auto image = render();
        heights[z] = { collect (image, pixels (EditorLayout::sideView), isSourceCyan).centre.y,
                       collect (image, pixels (EditorLayout::frontView), isSourceCyan).centre.y };
    }

    // From z = -1 to z = 1 the source climbs 2 x 0.35 of its view's height.
    EXPECT_NEAR (heights[-1.0f].first - heights[1.0f].first, 0.7f * (float) pixels (EditorLayout::sideView).getHeight(), 0.5f);
    EXPECT_NEAR (heights[-1.0f].second - heights[1.0f].second, 0.7f * (float) pixels (EditorLayout::frontView).getHeight(), 0.5f);
}

// The XY and front clouds skip particles (and the front view its reflection dots) whose
// centre leaves the view reduced by a few pixels; near an edge nothing reaches past it.
TEST_F (PaintingPositionViews, CloudsStayInsideTheirViews)
{
    struct EdgeCase
    {
        DesignRect view;
        float x, y, z;
    };

    // Each position puts the cloud across the top edge (and the XY cloud across the right edge).
    const EdgeCase cases[] {
        { EditorLayout::xyPad, 0.75f, 1.0f, 0.0f },
        { EditorLayout::frontView, 1.0f, 0.5f, 1.0f },
        { EditorLayout::frontView, -1.0f, 0.5f, 1.0f },
    };

    for (const auto& c : cases)
    {
        setPlain ("x", c.x);
        setPlain ("y", c.y);
        setPlain ("z", c.z);
        const auto view = pixels (c.view);
        SCOPED_TRACE (view.toString() + " x " + juce::String (c.x));

        for (float phase : { 0.0f, 1.0f, 2.5f, 4.0f, 6.0f })
        {
            EditorProbe::animationPhase (*editor) = phase;
            const auto image = render();

            // Rows just above the view, and for the pad the columns along its right edge.
            EXPECT_EQ (collect (image, { view.getX() - 8, view.getY() - 5, view.getWidth() + 16, 5 }, isDrawn).count, 0);

            if (c.view.x == EditorLayout::xyPad.x)
            {
                EXPECT_EQ (collect (image, { view.getRight() - 2, view.getY(), 8, view.getHeight() }, isDrawn).count, 0);
            }
        }

        // The cloud does reach the edge: the first rows inside are drawn on.
        const auto image = render();
        EXPECT_GT (collect (image, { view.getX(), view.getY() + 1, view.getWidth(), 8 },
                            [&] (juce::Colour p) { return p != image.getPixelAt (view.getX() + 1, view.getBottom() - 2); })
                       .count,
                   0);
    }
}

TEST_F (PaintingPositionViews, AnimationMovesTheXYCloudAndOnlyTwinklesTheFrontCloud)
{
    setPlain ("x", 0.0f);
    setPlain ("y", 0.5f);
    setPlain ("z", 0.0f);

    const auto particles = [this] (float phase, DesignRect view)
    {
        EditorProbe::animationPhase (*editor) = phase;
        const auto image = render();
        const auto area = pixels (view);
        const auto background = image.getPixelAt (area.getX() + 1, area.getY() + 1);

        // Purple particles: bluer than the view's own background, and not cyan, orange or white.
        return std::make_pair (image, blobs (image, area, [background] (juce::Colour c)
        {
            return c.getBlue() > background.getBlue() + 3 && c.getRed() > background.getRed()
                && c.getBlue() > c.getGreen() + 3 && c.getRed() < 120;
        }));
    };

    const auto [frontA, frontBlobsA] = particles (0.3f, EditorLayout::frontView);
    const auto [frontB, frontBlobsB] = particles (1.9f, EditorLayout::frontView);
    ASSERT_GT (frontBlobsA.size(), 10u);
    ASSERT_EQ (frontBlobsA.size(), frontBlobsB.size());

    for (size_t i = 0; i < frontBlobsA.size(); ++i)
    {
        EXPECT_NEAR (frontBlobsA[i].centre.x, frontBlobsB[i].centre.x, 0.5f);
        EXPECT_NEAR (frontBlobsA[i].centre.y, frontBlobsB[i].centre.y, 0.5f);
    }

    // Same places, different brightness.
    int changed = 0;
    for (const auto& blob : frontBlobsA)
        changed += frontA.getPixelAt ((int) blob.centre.x, (int) blob.centre.y) != frontB.getPixelAt ((int) blob.centre.x, (int) blob.centre.y);
    EXPECT_GT (changed, (int) frontBlobsA.size() / 2);

    // The XY particles orbit: most of them are somewhere else.
    const auto [xyA, xyBlobsA] = particles (0.3f, EditorLayout::xyPad);
    const auto [xyB, xyBlobsB] = particles (1.9f, EditorLayout::xyPad);
    ASSERT_GT (xyBlobsA.size(), 10u);

    int stayed = 0;
    for (const auto& a : xyBlobsA)
        for (const auto& b : xyBlobsB)
            stayed += a.centre.getDistanceFrom (b.centre) < 0.5f;
    EXPECT_LT (stayed, (int) xyBlobsA.size() / 4);
}

//==============================================================================
// paint copies each display array under the processor's display lock and draws nothing
// while holding it.
using PaintingDisplayLock = PaintRig;

namespace
{
// A software renderer that notes, for every drawing operation, whether the display lock
// is held at that moment (a spin lock is not re-entrant: tryEnter fails while anyone,
// this thread included, holds it).
struct LockWatchingRenderer : juce::LowLevelGraphicsSoftwareRenderer
{
    LockWatchingRenderer (const juce::Image& image, const juce::SpinLock& watchedLock)
        : juce::LowLevelGraphicsSoftwareRenderer (image), lock (watchedLock)
    {
    }

    void note()
    {
        ++operations;
        if (lock.tryEnter())
            lock.exit();
        else
            ++operationsUnderLock;
    }

    void fillRect (const juce::Rectangle<int>& r, bool replace) override { note(); LowLevelGraphicsSoftwareRenderer::fillRect (r, replace); }
    void fillRect (const juce::Rectangle<float>& r) override { note(); LowLevelGraphicsSoftwareRenderer::fillRect (r); }
    void fillRectList (const juce::RectangleList<float>& l) override { note(); LowLevelGraphicsSoftwareRenderer::fillRectList (l); }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { note(); LowLevelGraphicsSoftwareRenderer::fillPath (p, t); }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override { note(); LowLevelGraphicsSoftwareRenderer::drawImage (i, t); }
    void drawLine (const juce::Line<float>& l) override { note(); LowLevelGraphicsSoftwareRenderer::drawLine (l); }
    void drawGlyph (int glyph, const juce::AffineTransform& t) override { note(); LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t); }

    const juce::SpinLock& lock;
    int operations = 0;
    int operationsUnderLock = 0;
};
} // namespace

TEST_F (PaintingDisplayLock, NothingIsDrawnWhileTheLockIsHeld)
{
    EditorProbe::controlAssets (*editor) = juce::Image();
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    LockWatchingRenderer renderer (image, processor.displayLock);

    {
        juce::Graphics g (renderer);
        editor->paint (g);
    }

    EXPECT_GT (renderer.operations, 300);
    EXPECT_EQ (renderer.operationsUnderLock, 0);
}

TEST_F (PaintingDisplayLock, CopiesWaitForTheLockAndSeeWhatItsHolderWrote)
{
    constexpr int band = 20;
    const auto riskBar = pixels (EditorLayout::spectrumPanel);
    const float bandWidth = (float) riskBar.getWidth() / (float) KestrovaleAudioProcessor::numBands;
    const juce::Point<int> riskPixel { riskBar.getX() + (int) (((float) band + 0.5f) * bandWidth), riskBar.getBottom() - 2 };

    // Another thread holds the lock before paint starts and writes new display data only
    // after a while; a paint that copied without the lock would show the old, empty data.
    juce::WaitableEvent holding;
    std::thread holder ([&]
    {
        const juce::SpinLock::ScopedLockType lock (processor.displayLock);
        holding.signal();
        juce::Thread::sleep (200);

        processor.bandRisk[band] = 0.9f;
        for (auto& row : processor.displaySpectra)
            std::fill (std::begin (row), std::end (row), 0.9f);
    });

    ASSERT_TRUE (holding.wait (5000));
    const auto image = render();
    holder.join();

    const auto risk = image.getPixelAt (riskPixel.x, riskPixel.y);
    EXPECT_GT (risk.getRed(), 150);
    EXPECT_LT (risk.getGreen(), 40) << risk.toDisplayString (true);

    // The tail row feeds the density strip: its bars stand high.
    const auto strip = pixels (EditorLayout::densityStrip);
    EXPECT_NE (image.getPixelAt (strip.getX() + 1, strip.getY() + strip.getHeight() * 2 / 3),
               image.getPixelAt (strip.getX() + 1, strip.getY() + 1));
}
