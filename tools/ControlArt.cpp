#include "ControlArt.h"

#include "editor/SpriteSheetLayout.h"

namespace ControlArt
{
    namespace
    {
        using juce::Colour;

        juce::Image blankImage (int w, int h)
        {
            return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        }

        void fillRing (juce::Graphics& g, juce::Point<float> c, float radius, float width, juce::Colour colour)
        {
            juce::Path ring;
            ring.addEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f);
            g.setColour (colour);
            g.strokePath (ring, juce::PathStrokeType (width));
        }

        void fillDisc (juce::Graphics& g, juce::Point<float> c, float radius)
        {
            g.fillEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f);
        }

        // Radial gradient from `inner` at radius r0 to `outer` at r1; a soft-edged ring when
        // one of them is transparent. The knob is shown far smaller than it is drawn, so
        // every edge fades over a few percent of the radius instead of ending sharply.
        void fillRadial (juce::Graphics& g, juce::Point<float> c, float r1, std::initializer_list<std::pair<float, Colour>> stops)
        {
            auto first = *stops.begin();
            juce::ColourGradient gradient (first.second, c.x, c.y, first.second, c.x + r1, c.y, true);
            gradient.clearColours();

            for (const auto& [proportion, colour] : stops)
                gradient.addColour (proportion, colour);

            g.setGradientFill (gradient);
            fillDisc (g, c, r1);
        }
    }

    const KnobFinish& potFinish()
    {
        static const KnobFinish finish { Colour (0xfff8d874), Colour (0xffecb314), Colour (0xffb5840f),
                                         Colour (0xff5e4206), Colour (0xff21180a) };
        return finish;
    }

    const KnobFinish& brassFinish()
    {
        static const KnobFinish finish { Colour (0xfff5dcaa), Colour (0xffcf9f55), Colour (0xff9a6a30),
                                         Colour (0xff4c3115), Colour (0xff1d1610) };
        return finish;
    }

    void drawKnob (juce::Graphics& g, juce::Point<float> c, float R, const KnobFinish& finish)
    {
        const auto skirt = 0.90f * R;
        const auto cap = 0.68f * R;
        const auto soft = 0.035f * R;   // width of every fading edge

        // Seat shadow, fading out to the transparent margin.
        fillRadial (g, c, R, { { 0.0f, Colour (0xd0000000) },
                               { (skirt - soft) / R, Colour (0xd0000000) },
                               { 1.0f, Colour (0x00000000) } });

        // Dark skirt with a soft rim light and a fine ridge.
        fillRadial (g, c, skirt, { { 0.0f, Colour (0xff34312d) },
                                   { 0.70f, Colour (0xff1f1d1b) },
                                   { 0.92f, Colour (0xff2b2825) },
                                   { 0.965f, Colour (0xff4a4640) },
                                   { 1.0f, Colour (0x00141312) } });
        fillRing (g, c, 0.80f * R, 0.025f * R, Colour (0x30000000));

        // Pointer line across the skirt.
        {
            juce::Path line;
            line.startNewSubPath (c.x, c.y - cap - 0.02f * R);
            line.lineTo (c.x, c.y - skirt + 0.06f * R);
            g.setColour (Colour (0xfff3e2bf));
            g.strokePath (line, juce::PathStrokeType (0.075f * R, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        // Shadow of the cap on the skirt, then the cap.
        fillRadial (g, c, cap + 2.0f * soft, { { 0.0f, Colour (0x90000000) },
                                               { (cap - soft) / (cap + 2.0f * soft), Colour (0x90000000) },
                                               { 1.0f, Colour (0x00000000) } });

        fillRadial (g, c, cap, { { 0.0f, finish.capCentre },
                                 { 0.55f, finish.capMiddle },
                                 { 0.90f, finish.capRim },
                                 { 0.965f, finish.capEdge },
                                 { 1.0f, finish.capEdge.withAlpha (0.0f) } });

        // Turned rings on the cap face: broad and faint, so they survive being shown small.
        for (int i = 1; i <= 5; ++i)
            fillRing (g, c, cap * (0.16f * (float) i), 0.03f * R, Colour (i % 2 == 0 ? 0x14ffffff : 0x12000000));

        fillRing (g, c, cap * 0.93f, 0.03f * R, finish.capCentre.withAlpha (0.35f));

        // Pointer groove on the cap, and the centre dimple.
        {
            juce::Path groove;
            groove.startNewSubPath (c.x, c.y - 0.20f * R);
            groove.lineTo (c.x, c.y - cap + 0.07f * R);
            g.setColour (finish.pointer);
            g.strokePath (groove, juce::PathStrokeType (0.10f * R, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        fillRadial (g, c, 0.11f * R, { { 0.0f, finish.capRim },
                                       { 0.75f, finish.capMiddle.darker (0.3f) },
                                       { 1.0f, finish.capMiddle.withAlpha (0.0f) } });
    }

    juce::Image renderPotImage()
    {
        const auto size = SpriteSheetLayout::potImageSize;
        auto image = blankImage (size, size);
        juce::Graphics g (image);

        // A narrow transparent margin: the editor scales the whole picture into the knob square.
        const auto centre = juce::Point<float> ((float) size * 0.5f, (float) size * 0.5f);
        drawKnob (g, centre, (float) size * 0.5f * 0.97f, potFinish());
        return image;
    }

    namespace
    {
        // A button plate: dark face with a thin dark edge; lit plates add a golden inner border.
        // The plates are stretched over controls of any size, so edges are drawn wide enough
        // to stay visible when a plate shrinks to a tenth of its size.
        void drawPlate (juce::Graphics& g, juce::Rectangle<float> area, bool lit)
        {
            const auto corner = 26.0f;
            const auto edge = 15.0f;

            // Outer dark edge.
            g.setColour (Colour (0xff040404));
            g.fillRoundedRectangle (area, corner);

            // Face.
            const auto face = area.reduced (edge);
            juce::ColourGradient faceFill (Colour (0xff22211e), face.getX(), face.getY(),
                                           Colour (0xff0d0d0c), face.getX(), face.getBottom(), false);
            faceFill.addColour (0.45, Colour (0xff161513));
            g.setGradientFill (faceFill);
            g.fillRoundedRectangle (face, corner - edge * 0.5f);

            // Bevel: light along the top of the face, dark along its bottom.
            g.setColour (Colour (0x1effffff));
            g.fillRoundedRectangle (face.withHeight (10.0f).reduced (12.0f, 0.0f), 5.0f);
            g.setColour (Colour (0x40000000));
            g.fillRoundedRectangle (face.withTrimmedTop (face.getHeight() - 10.0f).reduced (12.0f, 0.0f), 5.0f);

            if (lit)
            {
                const auto border = face.reduced (7.0f);

                // Soft glow inside the border, then the border itself.
                g.setColour (Colour (0x26e0ac5c));
                g.drawRoundedRectangle (border.reduced (14.0f), corner - 12.0f, 22.0f);

                juce::ColourGradient gold (Colour (0xffeec17a), border.getX(), border.getY(),
                                           Colour (0xffa9773a), border.getX(), border.getBottom(), false);
                g.setGradientFill (gold);
                g.drawRoundedRectangle (border.reduced (8.0f), corner - 10.0f, 16.0f);
            }
        }
    }

    juce::Image renderSpriteSheet()
    {
        using namespace SpriteSheetLayout;

        auto sheet = blankImage (sheetWidth, sheetHeight);
        juce::Graphics g (sheet);

        const auto knobArea = knob.toFloat();
        drawKnob (g, knobArea.getCentre(), knobArea.getWidth() * 0.5f * 0.97f, brassFinish());

        for (auto size : { PlateSize::narrow, PlateSize::medium, PlateSize::wide })
            for (auto lit : { false, true })
                drawPlate (g, plate (size, lit).toFloat(), lit);

        return sheet;
    }
}
