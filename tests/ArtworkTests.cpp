// The compiled-in pictures: their formats and sizes, the sprite regions the look-and-feel
// cuts out of the sheet, knobs that turn cleanly about their centre, and a background whose
// captions, panels and view frames sit where the editor's layout puts the controls.
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "editor/EditorLayout.h"
#include "editor/KnobTables.h"
#include "editor/SectionColours.h"
#include "editor/SpriteSheetLayout.h"

#include "../tools/FaceplatePlan.h"

#include <algorithm>

namespace
{
namespace Layout = EditorLayout;
namespace Sheet = SpriteSheetLayout;
using FaceplatePlan::Rect;

// Expected byte count of the raw background; the first test also ties it to the design width times
// height at three bytes a pixel.
constexpr int backgroundBytes = 4718592;

// Width, height, bit depth, colour type and interlace method from a PNG's IHDR chunk.
struct PngHeader
{
    // Stays false when the data is too short, lacks the PNG signature or does not begin with an
    // IHDR chunk; the other fields are then left at zero.
    bool valid = false;
    int width = 0, height = 0, bitDepth = 0, colourType = 0, interlace = 0;
};

// Reads fixed offsets from the PNG layout: the 8-byte signature, the chunk length at 8 to 11, the
// type at 12 to 15, then IHDR's width at 16, height at 20, bit depth at 24, colour type at 25 and
// interlace at 28. Nothing after the header is looked at.
PngHeader readPngHeader (const char* data, int size)
{
    static const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    PngHeader header;

    // 33 bytes is the signature, the length and type fields, IHDR's 13 data bytes and its 4-byte
    // CRC; a shorter buffer would let the reads below run past its end.
    if (size < 33 || ! std::equal (std::begin (signature), std::end (signature), bytes)
        || std::string (data + 12, 4) != "IHDR")
        return header;

    // PNG stores its integers most significant byte first; each byte is widened before shifting so
    // the top byte cannot land on a signed int's sign bit.
    auto bigEndian = [bytes] (int offset)
    {
        return (int) ((juce::uint32) bytes[offset] << 24 | (juce::uint32) bytes[offset + 1] << 16
                      | (juce::uint32) bytes[offset + 2] << 8 | (juce::uint32) bytes[offset + 3]);
    };

    header.valid = true;
    header.width = bigEndian (16);
    header.height = bigEndian (20);
    header.bitDepth = bytes[24];
    header.colourType = bytes[25];
    header.interlace = bytes[28];
    return header;
}

// Decodes through JUCE's registered image formats, so an image that fails to decode comes back
// invalid rather than throwing.
juce::Image decode (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

// The usual 0.299 / 0.587 / 0.114 luma weights on 0 to 255 channels, so a result of 0 is black and
// about 255 is white; the thresholds in the tests below are on that scale.
float luma (juce::Colour c)
{
    return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue();
}

// A pixel of the raw background, read as the editor reads it.
juce::Colour backgroundPixel (int x, int y)
{
    // The background is raw RGB, three bytes a pixel, in rows of designWidth with no padding;
    // pixel (2, 1), for example, starts at byte (designWidth + 2) * 3.
    const auto* bytes = reinterpret_cast<const juce::uint8*> (BinaryData::kestrovale_v2_rgb);
    // x and y must lie inside the design size: the index is not checked against the resource's
    // length.
    const auto k = (size_t) (Layout::designWidth * y + x) * 3;
    return juce::Colour (bytes[k], bytes[k + 1], bytes[k + 2]);
}

// Visits the rectangle row by row, right and bottom edges excluded as JUCE's rectangles have them;
// an empty rectangle calls fn never.
template <typename Fn>
void forEachPixel (Rect r, Fn&& fn)
{
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            fn (x, y);
}

//==============================================================================
struct PngCase
{
    // Used only in SCOPED_TRACE, so a failure names the resource it came from.
    const char* name;
    const char* data;
    int size;
    int width, height;
};

// Checks each resource twice: the header bytes as written, and the image JUCE actually decodes
// from them, which must agree on size and carry alpha.
TEST (ArtworkResources, EachResourceHasItsFormatAndSize)
{
    EXPECT_EQ (BinaryData::kestrovale_v2_rgbSize, backgroundBytes);
    EXPECT_EQ (BinaryData::kestrovale_v2_rgbSize, Layout::designWidth * Layout::designHeight * 3);

    const PngCase cases[] = {
        { "control-assets-v1.png", BinaryData::controlassetsv1_png, BinaryData::controlassetsv1_pngSize,
          Sheet::sheetWidth, Sheet::sheetHeight },
        { "pot-ecb314-transparent-v1.png", BinaryData::potecb314transparentv1_png, BinaryData::potecb314transparentv1_pngSize,
          Sheet::potImageSize, Sheet::potImageSize },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto header = readPngHeader (c.data, c.size);
        ASSERT_TRUE (header.valid);
        EXPECT_EQ (header.width, c.width);
        EXPECT_EQ (header.height, c.height);
        EXPECT_EQ (header.bitDepth, 8);
        EXPECT_EQ (header.colourType, 6);   // RGBA
        EXPECT_EQ (header.interlace, 0);

        const auto image = decode (c.data, c.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_TRUE (image.hasAlphaChannel());
    }
}

//==============================================================================
struct ArtworkSpriteSheet : ::testing::Test
{
    // Decoded once for the whole suite and shared by its tests; TearDownTestSuite drops the image
    // so it does not outlive them.
    static void SetUpTestSuite() { sheet = decode (BinaryData::controlassetsv1_png, BinaryData::controlassetsv1_pngSize); }
    static void TearDownTestSuite() { sheet = {}; }

    // The seven regions the look-and-feel cuts out: the knob, then each of three plate sizes unlit
    // and lit.
    static std::vector<Sheet::Region> regions()
    {
        std::vector<Sheet::Region> result { Sheet::knob };

        for (auto size : { Sheet::PlateSize::narrow, Sheet::PlateSize::medium, Sheet::PlateSize::wide })
            for (auto lit : { false, true })
                result.push_back (Sheet::plate (size, lit));

        return result;
    }

    // Counts fully opaque pixels that are clearly red-orange: red above 150, green above 90 and
    // red exceeding blue by more than 60.
    static int countGolden (Sheet::Region region)
    {
        int golden = 0;
        forEachPixel (region.toRectangle(), [&] (int x, int y)
        {
            const auto c = sheet.getPixelAt (x, y);
            if (c.getAlpha() == 255 && c.getRed() > 150 && c.getGreen() > 90 && c.getRed() - c.getBlue() > 60)
                ++golden;
        });
        return golden;
    }

    static inline juce::Image sheet;
};

TEST_F (ArtworkSpriteSheet, RegionsAreOpaqueInTheirMiddles)
{
    ASSERT_TRUE (sheet.isValid());

    for (const auto& region : regions())
    {
        SCOPED_TRACE (region.toRectangle().toString());
        const auto r = region.toRectangle();
        // Trims 30% of the width and height from each side, keeping the central 40%; a 100 by 50
        // region, for example, keeps 40 by 20 pixels.
        const auto middle = r.reduced (r.getWidth() * 3 / 10, r.getHeight() * 3 / 10);
        int notOpaque = 0;
        forEachPixel (middle, [&] (int x, int y) { notOpaque += sheet.getPixelAt (x, y).getAlpha() != 255 ? 1 : 0; });
        EXPECT_EQ (notOpaque, 0);
    }
}

// Every sheet pixel is checked against all seven regions, so a sprite drawn outside its region, or
// a region set too small, shows up as visible pixels.
TEST_F (ArtworkSpriteSheet, EverythingOutsideTheRegionsIsTransparent)
{
    ASSERT_TRUE (sheet.isValid());
    const auto all = regions();
    int visible = 0;

    forEachPixel ({ 0, 0, Sheet::sheetWidth, Sheet::sheetHeight }, [&] (int x, int y)
    {
        const auto inside = std::any_of (all.begin(), all.end(), [x, y] (const auto& r) { return r.toRectangle().contains (x, y); });
        if (! inside && sheet.getPixelAt (x, y).getAlpha() != 0)
            ++visible;
    });

    EXPECT_EQ (visible, 0);
}

TEST_F (ArtworkSpriteSheet, LitPlatesCarryAGoldenBorderAndNormalPlatesAThinDarkEdge)
{
    ASSERT_TRUE (sheet.isValid());

    for (auto size : { Sheet::PlateSize::narrow, Sheet::PlateSize::medium, Sheet::PlateSize::wide })
    {
        const auto normal = Sheet::plate (size, false);
        const auto lit = Sheet::plate (size, true);
        SCOPED_TRACE (normal.toRectangle().toString());

        EXPECT_EQ (countGolden (normal), 0);
        // A lit plate must show golden pixels on more than 2% of its area (w * h / 50), while the
        // unlit plate of the same size shows none.
        EXPECT_GT (countGolden (lit), normal.w * normal.h / 50);

        // Dark plate: a near-black edge just inside the region, a dark face in its middle.
        for (const auto& plate : { normal, lit })
        {
            // Four pixels in from the left side at half height, inside the region but on its edge
            // band; face is the region's exact centre.
            const auto edge = sheet.getPixelAt (plate.x + 4, plate.y + plate.h / 2);
            const auto face = sheet.getPixelAt (plate.x + plate.w / 2, plate.y + plate.h / 2);
            EXPECT_EQ (edge.getAlpha(), 255);
            EXPECT_LT (luma (edge), 12.0f);
            EXPECT_LT (luma (face), 40.0f);
        }
    }
}

//==============================================================================
// Both knobs: the picture and the brass sprite.
struct KnobCase
{
    const char* name;
    juce::Image image;
    Rect area;
};

// Decodes the sheet afresh, since this plain TEST has no suite fixture; the picture's area is the
// whole image, the sprite's the knob region of the sheet.
std::vector<KnobCase> knobCases()
{
    const auto sheet = decode (BinaryData::controlassetsv1_png, BinaryData::controlassetsv1_pngSize);
    return { { "knob picture", decode (BinaryData::potecb314transparentv1_png, BinaryData::potecb314transparentv1_pngSize),
               { 0, 0, Sheet::potImageSize, Sheet::potImageSize } },
             { "knob sprite", sheet, Sheet::knob.toRectangle() } };
}

TEST (ArtworkKnobs, CentredInATransparentMarginWithThePointerStraightUp)
{
    for (const auto& knob : knobCases())
    {
        SCOPED_TRACE (knob.name);
        ASSERT_TRUE (knob.image.isValid());
        const auto& img = knob.image;
        const auto a = knob.area;
        // The centre of the area in pixel coordinates; the radius is taken from the width alone.
        const auto cx = (float) a.getX() + (float) a.getWidth() * 0.5f;
        const auto cy = (float) a.getY() + (float) a.getHeight() * 0.5f;
        const auto radius = (float) a.getWidth() * 0.5f;

        // Transparent corners, opaque centre.
        for (auto corner : { a.getTopLeft(), a.getTopRight().translated (-1, 0), a.getBottomLeft().translated (0, -1),
                             a.getBottomRight().translated (-1, -1) })
            EXPECT_EQ (img.getPixelAt (corner.x, corner.y).getAlpha(), 0);

        // Corner points use right - 1 and bottom - 1 above because the rectangle's right and
        // bottom lie just outside it.
        EXPECT_EQ (img.getPixelAt ((int) cx, (int) cy).getAlpha(), 255);

        // Angle is measured clockwise from straight up: 0 reads above the centre, pi / 2 to its
        // right, pi below and 1.5 pi to its left, with y falling as the point moves up.
        auto pixelAt = [&] (float angle, float distance)
        {
            return img.getPixelAt ((int) std::floor (cx + distance * std::sin (angle)),
                                   (int) std::floor (cy - distance * std::cos (angle)));
        };

        const auto pi = juce::MathConstants<float>::pi;

        for (auto d : { 0.25f, 0.4f, 0.55f, 0.7f, 0.85f })
        {
            SCOPED_TRACE (d);
            const auto distance = d * radius;

            // Away from the pointer the knob is round: right, bottom and left look alike.
            const auto right = pixelAt (0.5f * pi, distance);
            // Bottom and left are each held to within 8 of the right-hand pixel in luma and alpha
            // at every distance, so an off-centre or lopsided knob fails at the rings where it
            // differs.
            for (auto other : { pixelAt (pi, distance), pixelAt (1.5f * pi, distance) })
            {
                EXPECT_NEAR (luma (other), luma (right), 8.0f);
                EXPECT_NEAR (other.getAlpha(), right.getAlpha(), 8);
            }
        }

        // The pointer runs straight up: above the centre the knob differs from below it.
        int pointerSamples = 0;
        // A pixel pair counts as the pointer when above and below the centre differ by more than
        // 60 in luma; four of the six distances must, allowing for its tip and hub.
        for (auto d : { 0.3f, 0.4f, 0.5f, 0.6f, 0.75f, 0.8f })
            if (std::abs (luma (pixelAt (0.0f, d * radius)) - luma (pixelAt (pi, d * radius))) > 60.0f)
                ++pointerSamples;

        EXPECT_GE (pointerSamples, 4);
    }
}

//==============================================================================
// The background against the plan the generator drew it from.
struct ArtworkBackground : ::testing::Test
{
    // The plan is built from the fonts, so both are made once for the suite and released in the
    // reverse order.
    static void SetUpTestSuite()
    {
        fonts = std::make_unique<ArtworkFonts>();
        plan = std::make_unique<FaceplatePlan::Plan> (FaceplatePlan::makePlan (*fonts));
    }

    static void TearDownTestSuite()
    {
        plan.reset();
        fonts.reset();
    }

    // The caption of a given text whose box touches the anchor from below or above, centred on it.
    static const FaceplatePlan::Caption* captionAgainst (const juce::String& text, Rect anchor)
    {
        // Returns the first caption of the text whose box centre is within one pixel of the
        // anchor's horizontally and whose box sits exactly the caption gap below the anchor or
        // exactly that gap above it; null when none does.
        const auto gap = FaceplatePlan::Metrics::captionGap;

        for (const auto& c : plan->captions)
            if (c.text == text && std::abs (c.box.getCentreX() - anchor.getCentreX()) <= 1
                && (c.box.getY() == anchor.getBottom() + gap || c.box.getBottom() == anchor.getY() - gap))
                return &c;

        return nullptr;
    }

    static inline std::unique_ptr<ArtworkFonts> fonts;
    static inline std::unique_ptr<FaceplatePlan::Plan> plan;
};

TEST_F (ArtworkBackground, PlanPlacesEverythingWithoutConflicts)
{
    // Without the fonts the plan cannot be trusted, so the test stops here with a hint at the
    // missing package.
    ASSERT_TRUE (fonts->isValid()) << "DejaVu fonts missing (fonts-dejavu-core)";
    EXPECT_TRUE (plan->conflicts.isEmpty()) << plan->conflicts.joinIntoString ("\n");
}

TEST_F (ArtworkBackground, EveryKnobAndToggleCaptionSitsAgainstItsControl)
{
    for (int i = 0; i < Layout::numKnobs; ++i)
    {
        const auto& place = Layout::knobPlaces[(size_t) i];
        SCOPED_TRACE (KnobTables::knobRows[(size_t) i].paramId);

        // Hidden knobs are captioned at the control that sets them.
        Rect anchor = place.designBounds().toNearestInt();
        // Density is anchored at its strip widened by the bezel; any other hidden knob at the mono
        // priority slider.
        if (place.isHidden())
            anchor = juce::String (KnobTables::knobRows[(size_t) i].paramId) == "density"
                         ? Layout::densityStrip.toRectangle().expanded (FaceplatePlan::Metrics::bezel)
                         : Layout::monoPrioritySlider.toRectangle();

        EXPECT_NE (captionAgainst (KnobTables::knobRows[(size_t) i].caption, anchor), nullptr);
    }

    // The toggles that show ON / OFF.
    for (int i : { 0, 3, 4 })
        EXPECT_NE (captionAgainst (KnobTables::toggleRows[(size_t) i].caption, Layout::toggleRects[(size_t) i].toRectangle()), nullptr)
            << KnobTables::toggleRows[(size_t) i].caption;
}

TEST_F (ArtworkBackground, EveryControlLiesInsideItsSectionPanel)
{
    for (int i = 0; i < Layout::numKnobs; ++i)
    {
        const auto& place = Layout::knobPlaces[(size_t) i];
        if (place.isHidden())
            continue;

        // Hidden knobs are skipped above; each visible knob's bounds must lie wholly inside the
        // panel its section index names.
        const auto& section = plan->sections[(size_t) FaceplatePlan::sectionOfKnob (i)];
        EXPECT_TRUE (section.panel.contains (place.designBounds().toNearestInt()))
            << KnobTables::knobRows[(size_t) i].paramId << " outside " << section.title;
    }

    for (const auto& frame : plan->frames)
    {
        // Exactly one panel must hold each view frame: none means it falls outside every section,
        // two means panels overlap around it.
        const auto holders = std::count_if (plan->sections.begin(), plan->sections.end(),
                                            [&frame] (const auto& s) { return s.panel.contains (frame.rect); });
        EXPECT_EQ (holders, 1) << frame.rect.toString();
    }
}

TEST_F (ArtworkBackground, CaptionsAreInThePictureWhereThePlanPutsThem)
{
    for (const auto& c : plan->captions)
    {
        float brightest = 0.0f;
        // Text counts as present when any pixel in the caption box reaches luma above 70; a box
        // over plain dark panel stays below that.
        forEachPixel (c.box, [&] (int x, int y) { brightest = std::max (brightest, luma (backgroundPixel (x, y))); });
        EXPECT_GT (brightest, 70.0f) << "no text for \"" << c.text << "\" at " << c.box.toString();
    }
}

TEST_F (ArtworkBackground, ValueCaptionsHaveAPlainStripRightBelow)
{
    for (size_t i = 0; i < Layout::labelPatchCaptions.size(); ++i)
    {
        const auto caption = Layout::labelPatchCaptions[i].toRectangle();
        const auto strip = Layout::labelPatchSource ((int) i).toRectangle();
        SCOPED_TRACE (caption.toString());
        // The patch strip must be the caption's own rectangle moved down by one caption height,
        // touching it from below.
        EXPECT_EQ (strip, caption.translated (0, caption.getHeight()));

        std::vector<float> levels;
        forEachPixel (strip, [&] (int x, int y) { levels.push_back (luma (backgroundPixel (x, y))); });
        std::sort (levels.begin(), levels.end());
        const auto median = levels[levels.size() / 2];

        // Every strip pixel must lie within 8 luma of the median on both sides, so the strip is
        // plain enough to paint over the caption.
        EXPECT_LT (levels.back() - median, 8.0f);
        EXPECT_LT (median - levels.front(), 8.0f);

        float brightest = 0.0f;
        forEachPixel (caption, [&] (int x, int y) { brightest = std::max (brightest, luma (backgroundPixel (x, y))); });
        // The caption itself must have a pixel over 60 luma brighter than the strip's median,
        // showing the text stands out against that plain ground.
        EXPECT_GT (brightest, median + 60.0f);
    }
}

TEST_F (ArtworkBackground, ViewsSitInDarkBezelsAndTheFrameColourSurroundsThePlate)
{
    for (const auto& frame : plan->frames)
    {
        // A one-pixel ring two pixels outside the frame; its edges are sampled with three pixels
        // skipped at each end, leaving out the corners.
        const auto ring = frame.rect.expanded (2);
        int dark = 0, total = 0;

        auto sample = [&] (int x, int y)
        {
            ++total;
            dark += luma (backgroundPixel (x, y)) < 16.0f ? 1 : 0;
        };

        for (int x = ring.getX() + 3; x < ring.getRight() - 3; ++x)
        {
            sample (x, ring.getY());
            sample (x, ring.getBottom() - 1);
        }

        for (int y = ring.getY() + 3; y < ring.getBottom() - 3; ++y)
        {
            sample (ring.getX(), y);
            sample (ring.getRight() - 1, y);
        }

        // More than nine in ten samples must be darker than luma 16: with 100 samples, 91 or more.
        EXPECT_GT (dark * 10, total * 9) << frame.rect.toString();
    }

    // backgroundPixel builds opaque colours, so the comparison holds only if SectionColours::frame
    // carries full alpha too.
    for (auto corner : { juce::Point<int> { 0, 0 }, { Layout::designWidth - 1, 0 }, { 0, Layout::designHeight - 1 },
                         { Layout::designWidth - 1, Layout::designHeight - 1 } })
        EXPECT_EQ (backgroundPixel (corner.x, corner.y).getARGB(), SectionColours::frame);
}

TEST_F (ArtworkBackground, SectionTitlesCarryTheirSectionColour)
{
    const juce::uint32 palette[] = { SectionColours::cyan, SectionColours::orange, SectionColours::purple,
                                     SectionColours::gold, SectionColours::green, SectionColours::cornflowerBlue };

    for (const auto& section : plan->sections)
    {
        if (! section.titleInBand)
            continue;

        // The title's indicator light sits at the start of the title band.
        const auto light = backgroundPixel (section.panel.getX() + 15, section.panel.getY() + FaceplatePlan::Metrics::titleBand / 2 + 1);

        // Sum of absolute red, green and blue differences; min_element keeps the first palette
        // entry on a tie.
        auto distance = [light] (juce::uint32 argb)
        {
            const juce::Colour c (argb);
            return std::abs (c.getRed() - light.getRed()) + std::abs (c.getGreen() - light.getGreen())
                 + std::abs (c.getBlue() - light.getBlue());
        };

        const auto nearest = *std::min_element (std::begin (palette), std::end (palette),
                                                [&] (auto a, auto b) { return distance (a) < distance (b); });
        EXPECT_EQ (nearest, section.colour) << section.title;
    }
}
} // namespace
