// The look-and-feel, drawn into images: which picture a knob uses and where it points,
// which plate a button, toggle or combo box takes, toggle texts, horizontal sliders.
#include <gtest/gtest.h>

#include "editor/KestrovaleLookAndFeel.h"
#include "editor/SpriteSheetLayout.h"

namespace
{
using Plate = SpriteSheetLayout::PlateSize;

// Solid, easily told apart colours for the fixture pictures.
const juce::Colour potColour (0xffff00ff);
const juce::Colour spriteKnobColour (0xffffff00);
const juce::Colour rowColour (0xff00ff00);

juce::Colour plateColour (Plate size, bool lit)
{
    const juce::uint32 colours[3][2] { { 0xff200000, 0xff400000 },    // narrow: normal, lit
                                       { 0xff002000, 0xff004000 },    // medium
                                       { 0xff000020, 0xff000040 } };  // wide
    return juce::Colour (colours[(int) size][lit ? 1 : 0]);
}

juce::Image solidImage (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

// A sprite sheet whose plates and knob are each one solid colour, the rest transparent.
juce::Image markedSheet()
{
    juce::Image sheet (juce::Image::ARGB, SpriteSheetLayout::sheetWidth, SpriteSheetLayout::sheetHeight, true);

    for (auto size : { Plate::narrow, Plate::medium, Plate::wide })
        for (bool lit : { false, true })
            sheet.clear (SpriteSheetLayout::plate (size, lit).toRectangle(), plateColour (size, lit));

    sheet.clear (SpriteSheetLayout::knob.toRectangle(), spriteKnobColour);
    return sheet;
}

// A knob picture: transparent, with a red pointer bar at the top centre.
juce::Image pointerPicture()
{
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    image.clear ({ 45, 0, 10, 20 }, juce::Colours::red);
    return image;
}

template <typename Draw>
juce::Image render (int w, int h, Draw&& draw)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

bool containsColour (const juce::Image& image, juce::Colour colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
                return true;

    return false;
}

bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

constexpr float startAngle = 1.2f * juce::MathConstants<float>::pi;   // JUCE's default rotary range
constexpr float endAngle = 2.8f * juce::MathConstants<float>::pi;

struct LookAndFeelTest : ::testing::Test
{
    KestrovaleLookAndFeel lf;
    juce::Slider knob;

    LookAndFeelTest()
    {
        knob.setColour (juce::Slider::rotarySliderFillColourId, rowColour);
    }

    juce::Image drawKnob (int w, int h, float sliderPos, float start = startAngle, float end = endAngle)
    {
        return render (w, h, [&] (juce::Graphics& g) { lf.drawRotarySlider (g, 0, 0, w, h, sliderPos, start, end, knob); });
    }

    void setEffectivePosition (double p) { knob.getProperties().set (KestrovaleLookAndFeel::effectivePositionProperty(), p); }
};
} // namespace

//==============================================================================
TEST_F (LookAndFeelTest, EffectivePositionIsClampedAndOverridesTheSlider)
{
    EXPECT_FLOAT_EQ (KestrovaleLookAndFeel::drawnPosition (knob, 0.3f), 0.3f);

    struct Case { double property; float drawn; };
    for (auto c : { Case { 1.4, 1.0f }, Case { -0.2, 0.0f }, Case { 0.5, 0.5f }, Case { 0.25, 0.25f } })
    {
        setEffectivePosition (c.property);
        EXPECT_FLOAT_EQ (KestrovaleLookAndFeel::drawnPosition (knob, 0.9f), c.drawn) << c.property;
    }

    EXPECT_EQ (KestrovaleLookAndFeel::effectivePositionProperty().toString(), "effectivePosition");
}

TEST_F (LookAndFeelTest, DrawnKnobPointsAtTheClampedEffectivePosition)
{
    // No pictures: the knob is drawn from shapes, so its pointer shows the angle.
    const auto atEnd = drawKnob (54, 54, 1.0f);
    const auto atStart = drawKnob (54, 54, 0.0f);
    const auto atMiddle = drawKnob (54, 54, 0.5f);
    ASSERT_FALSE (sameImages (atEnd, atStart));

    struct Case { double property; float sliderPos; const juce::Image& expected; };
    const Case cases[] { { 1.4, 0.2f, atEnd }, { -0.2, 0.7f, atStart }, { 0.5, 0.9f, atMiddle } };

    for (const auto& c : cases)
    {
        setEffectivePosition (c.property);
        EXPECT_TRUE (sameImages (drawKnob (54, 54, c.sliderPos), c.expected)) << c.property;
    }

    knob.getProperties().remove (KestrovaleLookAndFeel::effectivePositionProperty());
    EXPECT_TRUE (sameImages (drawKnob (54, 54, 1.0f), atEnd));
}

TEST_F (LookAndFeelTest, KnobPictureThenSpriteThenShapes)
{
    // Straight up (position 0.5): the tip dot of a drawn knob sits 0.86 B above the centre.
    const int size = 54;
    const float r = 20.0f, b = 0.79f * r;
    const juce::Point<int> tip (27, (int) (27.0f - 0.86f * b));

    // Neither picture: shapes, with the row colour on the tip dot (alpha 242 over the disc).
    {
        const auto image = drawKnob (size, size, 0.5f);
        const auto tipPixel = image.getPixelAt (tip.x, tip.y);
        EXPECT_GT (tipPixel.getGreen(), 230);
        EXPECT_LT (tipPixel.getRed(), 40);
        EXPECT_LT (tipPixel.getBlue(), 40);
    }

    // Only the sheet: the sprite knob.
    lf.controlAssets = markedSheet();
    {
        const auto image = drawKnob (size, size, 0.5f);
        EXPECT_EQ (image.getPixelAt (27, 27), spriteKnobColour);
        EXPECT_EQ (image.getPixelAt (tip.x, tip.y), spriteKnobColour);
    }

    // Both: the knob picture wins; neither the sprite nor the row colour shows.
    lf.potImage = solidImage (120, 120, potColour);
    {
        const auto image = drawKnob (size, size, 0.5f);
        EXPECT_EQ (image.getPixelAt (27, 27), potColour);
        EXPECT_FALSE (containsColour (image, spriteKnobColour));

        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                ASSERT_LT (image.getPixelAt (x, y).getGreen(), 8) << x << ", " << y;
    }
}

TEST_F (LookAndFeelTest, KnobPictureTurnsByTheAbsoluteAngle)
{
    lf.potImage = pointerPicture();   // knob square (7, 7, 40, 40): the bar maps to x 25..29, y 7..15

    auto isRed = [] (juce::Colour c) { return c.getRed() > 200 && c.getAlpha() > 200 && c.getGreen() < 60; };

    const auto up = drawKnob (54, 54, 0.5f);
    EXPECT_TRUE (isRed (up.getPixelAt (27, 10)));

    // Position 0: 216 degrees clockwise from up, towards the lower left.
    const auto start = drawKnob (54, 54, 0.0f);
    EXPECT_FALSE (isRed (start.getPixelAt (27, 10)));
    EXPECT_TRUE (isRed (start.getPixelAt (17, 39)));

    // Position 1: 504 degrees, that is 144, towards the lower right.
    const auto end = drawKnob (54, 54, 1.0f);
    EXPECT_TRUE (isRed (end.getPixelAt (36, 39)));
}

TEST_F (LookAndFeelTest, KnobSquareKeepsASevenPixelMarginOnTheShorterSide)
{
    lf.potImage = solidImage (64, 64, potColour);

    // 58 x 50: r = 18, a 36 x 36 square at (11, 7); angle 0 draws the picture unturned.
    const auto image = drawKnob (58, 50, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ (image.getPixelAt (11, 25), potColour);
    EXPECT_EQ (image.getPixelAt (46, 25), potColour);
    EXPECT_EQ (image.getPixelAt (10, 25).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (47, 25).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (29, 7), potColour);
    EXPECT_EQ (image.getPixelAt (29, 42), potColour);
    EXPECT_EQ (image.getPixelAt (29, 6).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (29, 43).getAlpha(), 0);

    // A box with no room left inside the margin draws nothing.
    lf.potImage = {};
    EXPECT_TRUE (isBlank (drawKnob (14, 40, 0.5f)));
    EXPECT_TRUE (isBlank (drawKnob (40, 12, 0.5f)));
}

//==============================================================================
TEST_F (LookAndFeelTest, PlateChosenByAspect)
{
    lf.controlAssets = markedSheet();

    struct Case { int w, h; Plate plate; };
    const Case cases[] { { 31, 32, Plate::narrow }, { 52, 36, Plate::narrow }, { 80, 36, Plate::medium },
                         { 59, 24, Plate::medium }, { 67, 21, Plate::wide },   { 71, 19, Plate::wide },
                         { 29, 20, Plate::medium },   // exactly 1.45
                         { 51, 20, Plate::wide } };   // exactly 2.55

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        juce::TextButton button ("B");
        button.setSize (c.w, c.h);

        const auto plain = render (c.w, c.h, [&] (juce::Graphics& g)
                                   { lf.drawButtonBackground (g, button, juce::Colours::white, false, false); });
        EXPECT_EQ (plain.getPixelAt (c.w / 2, c.h / 2), plateColour (c.plate, false));

        // Hovering lights the plate just as being on does.
        const auto hovered = render (c.w, c.h, [&] (juce::Graphics& g)
                                     { lf.drawButtonBackground (g, button, juce::Colours::white, true, false); });
        EXPECT_EQ (hovered.getPixelAt (c.w / 2, c.h / 2), plateColour (c.plate, true));

        button.setToggleState (true, juce::dontSendNotification);
        const auto on = render (c.w, c.h, [&] (juce::Graphics& g)
                                { lf.drawButtonBackground (g, button, juce::Colours::white, false, false); });
        EXPECT_EQ (on.getPixelAt (c.w / 2, c.h / 2), plateColour (c.plate, true));
    }
}

TEST_F (LookAndFeelTest, PressedButtonShowsTheLitPlateFaded)
{
    lf.controlAssets = markedSheet();
    juce::TextButton button ("B");
    button.setSize (80, 36);

    const auto image = render (80, 36, [&] (juce::Graphics& g)
                               { lf.drawButtonBackground (g, button, juce::Colours::white, false, true); });
    const auto pixel = image.getPixelAt (40, 18);
    EXPECT_NEAR (pixel.getAlpha(), 214, 2);   // opacity 0.84
    const auto lit = plateColour (Plate::medium, true);    // up to premultiplied rounding
    EXPECT_NEAR (pixel.getGreen(), lit.getGreen(), 1);
    EXPECT_EQ (pixel.getRed(), 0);
    EXPECT_EQ (pixel.getBlue(), 0);

    // The opacity is back at 1 afterwards: what follows is drawn solid.
    const auto after = render (80, 36, [&] (juce::Graphics& g)
                               {
                                   lf.drawButtonBackground (g, button, juce::Colours::white, false, true);
                                   g.setColour (juce::Colours::blue);
                                   g.fillRect (0, 0, 4, 4);
                               });
    EXPECT_EQ (after.getPixelAt (1, 1), juce::Colours::blue);
}

TEST_F (LookAndFeelTest, ButtonWithoutTheSheetUsesItsNormalColourEvenWhenOn)
{
    juce::TextButton button ("B");
    button.setSize (80, 36);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::blue);
    button.setToggleState (true, juce::dontSendNotification);

    const auto image = render (80, 36, [&] (juce::Graphics& g)
                               { lf.drawButtonBackground (g, button, juce::Colours::green, false, false); });
    const auto pixel = image.getPixelAt (40, 18);
    EXPECT_GT (pixel.getRed(), 150);
    EXPECT_LT (pixel.getBlue(), 60);
    EXPECT_LT (pixel.getGreen(), 60);
}

//==============================================================================
TEST_F (LookAndFeelTest, ToggleTextsStandForTheState)
{
    struct Case { const char* caption; bool on; bool withSheet; const char* shown; };
    const Case cases[] {
        { "MONO CHECK", true, true, "ON" },       { "MONO CHECK", false, true, "OFF" },
        { "MONO CHECK", true, false, "ON" },      { "MONO CHECK", false, false, "OFF" },
        { "PROTECT LOWS", true, true, "ON" },     { "PROTECT LOWS", false, false, "OFF" },
        { "LINK", true, true, "ON" },             { "LINK", false, true, "OFF" },
        { "LINK", true, false, "LINK" },          { "LINK", false, false, "LINK" },
        { "AUTO", true, true, "AUTO" },           { "AUTO", false, false, "AUTO" },
        { "FREEZE", true, true, "FREEZE" },
    };

    for (const auto& c : cases)
    {
        juce::ToggleButton toggle (c.caption);
        toggle.setToggleState (c.on, juce::dontSendNotification);
        EXPECT_EQ (KestrovaleLookAndFeel::toggleText (toggle, c.withSheet), c.shown)
            << c.caption << (c.on ? " on" : " off") << (c.withSheet ? " with sheet" : " without sheet");
    }
}

TEST_F (LookAndFeelTest, ToggleDrawsAPlateWithTheSheetAndAFrameWithout)
{
    juce::ToggleButton toggle ("AUTO");
    toggle.setSize (71, 19);
    toggle.setToggleState (true, juce::dontSendNotification);

    auto draw = [&] { return render (71, 19, [&] (juce::Graphics& g) { lf.drawToggleButton (g, toggle, false, false); }); };

    // Without the sheet: a dark rounded box with the "on" outline colour.
    {
        const auto image = draw();
        const auto fill = image.getPixelAt (8, 9);
        EXPECT_NEAR (fill.getAlpha(), 230, 1);
        EXPECT_LT (fill.getRed(), 20);

        const auto edge = image.getPixelAt (35, 1);   // the top edge of the outline
        EXPECT_GT (edge.getRed(), edge.getBlue() + 40);
    }

    lf.controlAssets = markedSheet();
    EXPECT_EQ (draw().getPixelAt (2, 2), plateColour (Plate::wide, true));

    toggle.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (draw().getPixelAt (2, 2), plateColour (Plate::wide, false));
}

//==============================================================================
TEST_F (LookAndFeelTest, ComboBoxTakesTheWidePlateAndAnArrow)
{
    juce::ComboBox box;
    box.setSize (292, 54);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff0c0c0b));

    auto draw = [&] (bool down)
    {
        return render (292, 54, [&] (juce::Graphics& g) { lf.drawComboBox (g, 292, 54, down, 200, 0, 92, 54, box); });
    };

    // Without the sheet, LookAndFeel_V4 fills the box with its background colour.
    EXPECT_EQ (draw (false).getPixelAt (146, 27), juce::Colour (0xff0c0c0b));

    lf.controlAssets = markedSheet();
    const auto up = draw (false);
    EXPECT_EQ (up.getPixelAt (100, 27), plateColour (Plate::wide, false));
    EXPECT_EQ (draw (true).getPixelAt (100, 27), plateColour (Plate::wide, true));

    // The chevron's lowest point is (269.32, 30).
    const auto arrow = up.getPixelAt (269, 29);
    EXPECT_GT (arrow.getRed(), 60);
    EXPECT_EQ (up.getPixelAt (269, 40), plateColour (Plate::wide, false));
}

//==============================================================================
TEST_F (LookAndFeelTest, HorizontalSliderThumbGrooveAndValueLine)
{
    juce::Slider slider;
    slider.setColour (juce::Slider::trackColourId, juce::Colours::red);

    auto draw = [&] (int h, float pos)
    {
        return render (112, h, [&] (juce::Graphics& g)
                       { lf.drawLinearSlider (g, 0, 0, 112, h, pos, 0.0f, 112.0f, juce::Slider::LinearHorizontal, slider); });
    };

    // Height 30: thumb 13.8 x 20 from y 5 to 25, groove at y 15.
    const auto tall = draw (30, 20.0f);
    EXPECT_EQ (tall.getPixelAt (17, 5).getAlpha(), 255);
    EXPECT_EQ (tall.getPixelAt (17, 24).getAlpha(), 255);
    EXPECT_EQ (tall.getPixelAt (17, 3).getAlpha(), 0);    // the outline adds 0.45 px at most
    EXPECT_EQ (tall.getPixelAt (17, 26).getAlpha(), 0);
    EXPECT_EQ (tall.getPixelAt (80, 15), juce::Colour (0xff030303));   // groove, beyond the value
    EXPECT_GT (tall.getPixelAt (10, 15).getRed(), 30);                 // value line, left of the thumb
    EXPECT_EQ (tall.getPixelAt (80, 4).getAlpha(), 0);                 // no tick between ticks

    // Long ticks at the ends and the middle reach to y 4.2, short ones to 3.
    EXPECT_GT (tall.getPixelAt (56, 3).getAlpha(), 0);
    EXPECT_EQ (tall.getPixelAt (39, 3).getAlpha(), 0);
    EXPECT_GT (tall.getPixelAt (39, 2).getAlpha(), 0);

    // Height 12: the thumb at its minimum 9 x 10, from x 15.5 to 24.5 and y 1 to 11.
    const auto low = draw (12, 20.0f);
    EXPECT_EQ (low.getPixelAt (16, 2).getAlpha(), 255);
    EXPECT_EQ (low.getPixelAt (23, 2).getAlpha(), 255);
    EXPECT_EQ (low.getPixelAt (14, 2).getAlpha(), 0);
    EXPECT_EQ (low.getPixelAt (25, 2).getAlpha(), 0);
}
