/*
 * Paints the editor's faceplate background at the design size from a FaceplatePlan::Plan and a set
 * of ArtworkFonts. It also builds a preview with outlined controls and packs an image into raw RGB
 * bytes. renderBackground draws in layers, each over the last: the frame colour, brushed metal
 * clipped to the body, screws, the header with the brand, section panels with titles, the
 * nameplate, knob wells, control seats, view frames, meter and ruler ticks, legends and finally
 * captions. Changing that order changes what covers what. The helpers in the anonymous namespace
 * share no state beyond the Graphics they are given. The texture's fixed seed makes every render
 * come out identical.
 */
#include "Faceplate.h"

#include "editor/EditorLayout.h"

namespace Faceplate
{
    namespace
    {
        using juce::Colour;
        using FaceplatePlan::Rect;
        namespace Layout = EditorLayout;

        // Colours are packed 0xAARRGGBB values, as juce::Colour takes them.
        constexpr juce::uint32 faceColour = 0xff1a1a18;       // brushed metal of the faceplate
        constexpr juce::uint32 screenColour = 0xff0a0b0b;     // inside of a painted view
        constexpr juce::uint32 listenerColour = 0xffdec49e;   // the listener, as the views draw it
        constexpr juce::uint32 tickColour = 0xff8f8576;
        constexpr juce::uint32 roomLineColour = 0xff353a3d;
        // A fixed seed makes the Random sequence, and so the texture, the same on every render.
        constexpr juce::int64 textureSeed = 0x7e5a4d1e;
        // drawTextLine uses this to place the baseline so the middle of the capitals sits on the
        // centre of the text box.
        constexpr float capHeightRatio = 0.73f;               // cap height of DejaVu Sans over its font height
        // Shared corner radius of the header, section panels and nameplate recesses.
        constexpr float panelCorner = 5.0f;

        //==============================================================================
        // Brushed metal: fine horizontal streaks, each row on its own, so any strip of it
        // looks like any other.
        juce::Image makeBrushedTexture (int w, int h, Colour base, float depth)
        {
            // The image is opaque RGB with no clearing, since the loop below writes every pixel.
            juce::Image image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
            // The rows are filled in order from one seeded generator, so each row draws fresh
            // numbers but the whole image repeats exactly.
            juce::Random random (textureSeed);
            juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

            // Shifts one 0..255 channel by n * depth, rounds and clamps. Example: value 26 with n
            // = 0.4 and depth 5 gives 28.
            auto channel = [depth] (juce::uint8 value, float n)
            {
                return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) value + n * depth));
            };

            for (int y = 0; y < h; ++y)
            {
                // A per-row offset in [-0.4, 0.4) gives each row its own brightness, which reads
                // as horizontal streaks.
                const auto rowBias = (random.nextFloat() - 0.5f) * 0.8f;
                auto streak = 0.0f;

                for (int x = 0; x < w; ++x)
                {
                    // A leaky sum: each step keeps 94% of the old value and adds noise in [-0.225,
                    // 0.225). The value drifts slowly along x and stays within about ±3.75 (0.225
                    // / 0.06).
                    streak = streak * 0.94f + (random.nextFloat() - 0.5f) * 0.45f;
                    // Fine per-pixel grain of ±0.175 is added on top of the row offset and the
                    // drift.
                    const auto n = rowBias + streak + (random.nextFloat() - 0.5f) * 0.35f;
                    // The same n shifts all three channels, so only brightness varies and the hue
                    // of base is kept.
                    data.setPixelColour (x, y, Colour (channel (base.getRed(), n), channel (base.getGreen(), n),
                                                       channel (base.getBlue(), n)));
                }
            }

            return image;
        }

        //==============================================================================
        // Text, set on whole-pixel baselines so it stays crisp at the design size.
        void drawTextLine (juce::Graphics& g, juce::Font font, const juce::String& text, juce::Rectangle<float> area,
                           juce::Justification justification)
        {
            // The width is measured at the font's current horizontal scale.
            const auto width = font.getStringWidthFloat (text);

            // Text is only ever squeezed, never stretched. Example: 120 px of text in a 100 px box
            // gets its horizontal scale multiplied by 100 / 120. The width > 0 test keeps an empty
            // string from dividing by zero.
            if (width > area.getWidth() && width > 0.0f)
                font.setHorizontalScale (font.getHorizontalScale() * area.getWidth() / width);

            g.setFont (font);
            // The baseline is the box centre plus half the cap height, rounded to a whole pixel.
            // Example: centreY 100 and font height 14 give 100 + 5.11, so the baseline is 105.
            const auto baseline = (float) juce::roundToInt (area.getCentreY() + font.getHeight() * capHeightRatio * 0.5f);
            // Vertical justification flags are ignored; only the horizontal part picks the anchor
            // x.
            const auto h = justification.getOnlyHorizontalFlags();

            // Left anchors at the box's left edge and right at its right edge. Every other
            // horizontal flag centres on the box's middle.
            if (h == juce::Justification::left)
                g.drawSingleLineText (text, juce::roundToInt (area.getX()), (int) baseline, juce::Justification::left);
            else if (h == juce::Justification::right)
                g.drawSingleLineText (text, juce::roundToInt (area.getRight()), (int) baseline, juce::Justification::right);
            else
                g.drawSingleLineText (text, juce::roundToInt (area.getCentreX()), (int) baseline, juce::Justification::horizontallyCentred);
        }

        // Draws a caption in its style's font and colour. A two-line caption is split into two
        // strings and the box height is shared equally. Example: a 30 px box gives two 15 px rows,
        // the second starting 15 px down.
        void drawCaption (juce::Graphics& g, const ArtworkFonts& fonts, const FaceplatePlan::Caption& c)
        {
            const auto font = fonts.fontFor (c.style);
            g.setColour (Colour (metricsFor (c.style).colour));

            // Any lines value other than 2 draws the whole text on one row.
            const auto lines = c.lines == 2 ? FaceplatePlan::detail::splitInTwo (c.text) : juce::StringArray { c.text };
            const auto lineHeight = (float) c.box.getHeight() / (float) lines.size();

            for (int i = 0; i < lines.size(); ++i)
                drawTextLine (g, font, lines[i], c.box.toFloat().withY ((float) c.box.getY() + lineHeight * (float) i).withHeight (lineHeight),
                              c.justification);
        }

        //==============================================================================
        // Panels, bezels and seats.
        void drawRecess (juce::Graphics& g, juce::Rectangle<float> r, float darkness, float corner)
        {
            // darkness is the alpha of the black laid over the metal, so larger values give a
            // deeper-looking panel.
            g.setColour (Colour (0xff000000).withAlpha (darkness));
            g.fillRoundedRectangle (r, corner);

            // Shadow under the top edge.
            juce::ColourGradient shadow (Colour (0x70000000), 0.0f, r.getY(), Colour (0x00000000), 0.0f, r.getY() + 8.0f, false);
            // An 8 px fade from dark to clear below the top edge. It is inset by half the corner
            // radius on each side so it stays inside the rounded corners.
            g.setGradientFill (shadow);
            g.fillRect (r.withHeight (8.0f).reduced (corner * 0.5f, 0.0f));

            // Dark rim, light lip along the bottom edge.
            g.setColour (Colour (0xc0000000));
            // Reducing by 0.5 puts the 1 px stroke on pixel centres, so it covers exactly one
            // pixel row or column.
            g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
            g.setColour (Colour (0x16ffffff));
            // A faint light line half a pixel below the bottom edge, inset by the corner radius,
            // reads as a lit lip.
            g.drawLine (r.getX() + corner, r.getBottom() + 0.5f, r.getRight() - corner, r.getBottom() + 0.5f, 1.0f);
        }

        void drawLed (juce::Graphics& g, juce::Point<float> c, Colour colour)
        {
            // A radial glow of radius 7 fading to clear, then a solid 5 px core and a small
            // off-centre highlight.
            juce::ColourGradient glow (colour.withAlpha (0.45f), c.x, c.y, colour.withAlpha (0.0f), c.x + 7.0f, c.y, true);
            g.setGradientFill (glow);
            g.fillEllipse (c.x - 7.0f, c.y - 7.0f, 14.0f, 14.0f);
            g.setColour (colour);
            g.fillEllipse (c.x - 2.5f, c.y - 2.5f, 5.0f, 5.0f);
            g.setColour (Colour (0x90ffffff));
            g.fillEllipse (c.x - 1.2f, c.y - 1.6f, 1.6f, 1.4f);
        }

        // Section title in the panel's title band; returns the right end of the text.
        float drawSectionTitle (juce::Graphics& g, const ArtworkFonts& fonts, const juce::String& title, Colour colour,
                                juce::Point<float> leftCentre)
        {
            // The LED sits 3 px right of leftCentre, and the text starts 12 px right of it.
            drawLed (g, leftCentre.translated (3.0f, 0.0f), colour);

            const auto font = fonts.fontFor (TextStyle::sectionTitle);
            const auto x = leftCentre.x + 12.0f;
            const auto width = font.getStringWidthFloat (title);
            g.setColour (colour.interpolatedWith (Colour (0xffe8dcc8), 0.15f));
            // The box is 2 px wider than the measured text so drawTextLine never squeezes it. The
            // returned value is the text's right end, x + width.
            drawTextLine (g, font, title, { x, leftCentre.y - 7.0f, width + 2.0f, 14.0f }, juce::Justification::left);
            return x + width;
        }

        void drawHairline (juce::Graphics& g, float x0, float x1, float y, Colour colour)
        {
            // Nothing is drawn when the span is empty or reversed, for example when a title
            // reaches past the band's end.
            if (x1 <= x0)
                return;

            // The line fades from full colour at x0 to clear at x1.
            juce::ColourGradient fade (colour, x0, y, colour.withAlpha (0.0f), x1, y, false);
            g.setGradientFill (fade);
            g.fillRect (x0, y, x1 - x0, 1.0f);
        }

        void drawBezel (juce::Graphics& g, Rect view)
        {
            // Layers, each over the last: a black bezel grown by Metrics::bezel, a faint lip under
            // it, a 1 px dark ring just outside the view, then the view itself in screen colour.
            const auto outer = view.expanded (FaceplatePlan::Metrics::bezel).toFloat();
            g.setColour (Colour (0xff030303));
            g.fillRoundedRectangle (outer, 2.5f);
            g.setColour (Colour (0x1cffffff));
            g.drawLine (outer.getX() + 2.0f, outer.getBottom() + 0.5f, outer.getRight() - 2.0f, outer.getBottom() + 0.5f, 1.0f);
            g.setColour (Colour (0xff24221e));
            g.drawRect (view.expanded (1).toFloat(), 1.0f);
            g.setColour (Colour (screenColour));
            g.fillRect (view);
        }

        void drawSeat (juce::Graphics& g, Rect control)
        {
            // A dark halo 1.5 px wider than the control on each side, which the control then
            // covers.
            g.setColour (Colour (0x90000000));
            g.fillRoundedRectangle (control.toFloat().expanded (1.5f), 3.0f);
        }

        // The dark well a knob sits in, and its scale: eleven ticks over the knob's sweep,
        // the middle one in the section's colour.
        void drawKnobScale (juce::Graphics& g, const FaceplatePlan::RotaryKnob& knob, Colour sectionColour)
        {
            const auto c = knob.centre;
            const auto r = knob.radius;

            // A radial well from near-opaque black at the centre to clear at r + 5, with a stop at
            // r / (r + 5). It stays dark under the knob and fades over the outer 5 px. Example: r
            // = 20 puts the stop at 0.8.
            juce::ColourGradient well (Colour (0xd0000000), c.x, c.y, Colour (0x00000000), c.x + r + 5.0f, c.y, true);
            well.addColour (r / (r + 5.0f), Colour (0xb0000000));
            g.setGradientFill (well);
            g.fillEllipse (c.x - r - 5.0f, c.y - r - 5.0f, 2.0f * (r + 5.0f), 2.0f * (r + 5.0f));

            // Angles run clockwise from straight up, since dir is (sin, -cos) with y pointing
            // down. The sweep starts at 216° (lower left) and covers 288°, ending at 144° (lower
            // right). Tick 5 lands at 360°, straight up.
            const auto start = juce::MathConstants<float>::pi * 1.2f;
            const auto sweep = juce::MathConstants<float>::pi * 1.6f;

            for (int i = 0; i <= 10; ++i)
            {
                // Ticks 0, 5 and 10 are major: they reach 7 px beyond the knob instead of 5.5, and
                // they are thicker and more opaque.
                const auto major = i % 5 == 0;
                const auto angle = start + sweep * (float) i / 10.0f;
                const auto d0 = r + 3.0f;
                const auto d1 = r + (major ? 7.0f : 5.5f);
                const juce::Point<float> dir (std::sin (angle), -std::cos (angle));

                // Only the middle tick, the one straight up, takes the section's colour.
                g.setColour (i == 5 ? sectionColour : Colour (tickColour).withAlpha (major ? 0.85f : 0.55f));
                g.drawLine ({ c + dir * d0, c + dir * d1 }, major ? 1.3f : 1.0f);
            }
        }

        //==============================================================================
        // The listener, as a small head seen from above, the side or behind.
        enum class HeadView { top, side, back };

        void drawListener (juce::Graphics& g, juce::Point<float> c, HeadView view, float alpha)
        {
            const auto colour = Colour (listenerColour).withAlpha (alpha);
            const auto dark = Colour (0xff3a3125).withAlpha (alpha);

            // Ears and nose are drawn first in a darker shade, so the head ellipse painted after
            // covers their inner halves.
            g.setColour (colour.darker (0.35f));

            if (view == HeadView::top)
            {
                // Top view: two ears at the sides and a nose triangle pointing up, to y - 8.
                g.fillEllipse (c.x - 7.2f, c.y - 2.0f, 3.0f, 4.0f);   // ears
                g.fillEllipse (c.x + 4.2f, c.y - 2.0f, 3.0f, 4.0f);
                juce::Path nose;
                nose.addTriangle (c.x - 1.8f, c.y - 5.0f, c.x + 1.8f, c.y - 5.0f, c.x, c.y - 8.0f);
                g.fillPath (nose);
            }
            else if (view == HeadView::side)
            {
                juce::Path nose;
                // Side view: a single nose triangle pointing right, to x + 8.
                nose.addTriangle (c.x + 5.0f, c.y - 2.5f, c.x + 5.0f, c.y + 1.0f, c.x + 8.0f, c.y + 0.5f);
                g.fillPath (nose);
            }
            else
            {
                // Back view: ears only, with no nose.
                g.fillEllipse (c.x - 7.5f, c.y - 2.0f, 3.0f, 4.5f);
                g.fillEllipse (c.x + 4.5f, c.y - 2.0f, 3.0f, 4.5f);
            }

            // The 11 x 12 head centred on c is shaded from light at the top left to dark at the
            // bottom right, then outlined.
            juce::ColourGradient shade (colour.brighter (0.2f), c.x - 2.0f, c.y - 3.0f, colour.darker (0.4f), c.x + 4.0f, c.y + 5.0f, false);
            g.setGradientFill (shade);
            g.fillEllipse (c.x - 5.5f, c.y - 6.0f, 11.0f, 12.0f);
            g.setColour (dark);
            g.drawEllipse (c.x - 5.5f, c.y - 6.0f, 11.0f, 12.0f, 0.8f);
        }

        void strokeDashed (juce::Graphics& g, const juce::Path& path, float thickness, float dash, float gap)
        {
            // The two-entry pattern repeats along the path. The dashed outline is filled with the
            // current colour or fill.
            const float pattern[] = { dash, gap };
            juce::Path dashed;
            juce::PathStrokeType (thickness).createDashedStroke (dashed, path, pattern, 2);
            g.fillPath (dashed);
        }

        // Top view of the room in the XY pad: floor grid, walls, distance arcs around the
        // listener and the area the source can reach. The pad paints no fill of its own, so
        // all of this shows behind the source and its reflections.
        void drawRoomTopView (juce::Graphics& g, Rect pad)
        {
            const auto r = pad.toFloat();
            // The listener sits at the horizontal middle, 8 px above the bottom. Integer division
            // keeps x on a whole pixel when the pad's edges are whole.
            const juce::Point<float> listener ((float) (pad.getX() + pad.getWidth() / 2), (float) (pad.getBottom() - 8));

            // The radial floor gradient is centred on the listener and reaches past the pad's top,
            // so the pad never fades fully to the outer colour.
            juce::ColourGradient floor (Colour (0xff15181a), listener.x, listener.y, Colour (0xff090a0b),
                                        listener.x, r.getY() - r.getHeight() * 0.2f, true);
            g.setGradientFill (floor);
            g.fillRect (r);

            // The saved state restores the clip on return. Until then, the grid, arcs and lines
            // stay inside the pad.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (pad);

            // Floor grid, centred on the listener.
            const auto step = 16.0f;
            g.setColour (Colour (0x0bffffff));
            // The first lines start a whole number of steps before the listener, 13 across and 14
            // down, so one grid line passes exactly through the listener's x and one through its
            // y.
            for (auto x = listener.x - step * 13.0f; x < r.getRight(); x += step)
                g.fillRect (x, r.getY(), 1.0f, r.getHeight());
            for (auto y = listener.y - step * 14.0f; y < r.getBottom(); y += step)
                g.fillRect (r.getX(), y, r.getWidth(), 1.0f);

            // Walls.
            const auto walls = r.reduced (6.0f);
            g.setColour (Colour (0xff2e3336));
            g.drawRect (walls, 3.0f);
            g.setColour (Colour (0xff464c50));
            g.drawRect (walls.reduced (1.0f), 1.0f);

            // Reach of the source: x from -1 to 1 across 0.42 of the width each way, y up to 0.86 of the height.
            const auto reachX = r.getWidth() * 0.42f;
            const auto reachY = r.getHeight() * 0.86f;
            juce::Path reach;
            reach.addRectangle (listener.x - reachX, listener.y - reachY, 2.0f * reachX, reachY);
            g.setColour (Colour (listenerColour).withAlpha (0.16f));
            strokeDashed (g, reach, 1.0f, 4.0f, 4.0f);

            // Distance arcs and bearing lines from the listener.
            for (int k = 1; k <= 4; ++k)
            {
                // Four arcs at a quarter, half, three quarters and all of reachY. Each arc is a
                // half circle from -π/2 to π/2, left through top to right, as addCentredArc
                // measures from 12 o'clock. The outermost arc is brighter.
                const auto radius = reachY * (float) k / 4.0f;
                juce::Path arc;
                arc.addCentredArc (listener.x, listener.y, radius, radius, 0.0f,
                                   -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
                g.setColour (Colour (0xffffffff).withAlpha (k == 4 ? 0.12f : 0.07f));
                strokeDashed (g, arc, 1.0f, 2.0f, 4.0f);
            }

            // Bearing lines every 30° out to ±60°, each running from 10 px above the listener so
            // they stop short of the head.
            for (int a : { -60, -30, 0, 30, 60 })
            {
                const auto angle = juce::degreesToRadians ((float) a);
                const juce::Point<float> end (listener.x + reachY * std::sin (angle), listener.y - reachY * std::cos (angle));
                g.setColour (Colour (0x0effffff));
                g.drawLine ({ listener.translated (0.0f, -10.0f), end }, 1.0f);
            }

            // The listener is drawn last so it sits above the grid and arcs.
            drawListener (g, listener, HeadView::top, 0.9f);
        }

        // Side view: floor, ceiling and depth marks; the listener faces right.
        void drawRoomSideView (juce::Graphics& g, Rect view)
        {
            const auto r = view.toFloat();
            // midY is rounded down to a whole pixel. It is the elevation-0 line that the marks and
            // the listener use.
            const auto midY = (float) (view.getY() + view.getHeight() / 2);

            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (view);

            juce::ColourGradient air (Colour (0xff101315), 0.0f, r.getY(), Colour (0xff0b0c0d), 0.0f, r.getBottom(), false);
            g.setGradientFill (air);
            g.fillRect (r);

            const auto floorY = r.getBottom() - 11.0f;
            g.setColour (Colour (0xff1a1c1e));
            g.fillRect (r.getX(), floorY, r.getWidth(), r.getBottom() - floorY);
            g.setColour (Colour (0xff6f767a));
            g.fillRect (r.getX(), floorY, r.getWidth(), 1.5f);

            juce::Path ceiling;
            ceiling.startNewSubPath (r.getX(), r.getY() + 9.0f);
            ceiling.lineTo (r.getRight(), r.getY() + 9.0f);
            g.setColour (Colour (0xff5a6064));
            strokeDashed (g, ceiling, 1.0f, 5.0f, 4.0f);

            // Depth 0 to 1, as the view maps it.
            const auto x0 = r.getX() + 31.0f;
            const auto x1 = r.getRight() - 24.0f;
            for (int i = 0; i <= 4; ++i)
            {
                const auto x = x0 + (x1 - x0) * (float) i / 4.0f;
                g.setColour (Colour (0xff7d858a));
                g.fillRect (x - 0.5f, floorY - (i % 2 == 0 ? 5.0f : 3.0f), 1.0f, i % 2 == 0 ? 5.0f : 3.0f);
                g.setColour (Colour (0x10ffffff));
                g.fillRect (x - 0.5f, r.getY() + 11.0f, 1.0f, floorY - r.getY() - 14.0f);
            }

            // Elevation -1 .. 1 marks at the left edge.
            for (auto z : { -1.0f, 0.0f, 1.0f })
            {
                g.setColour (Colour (0xff7d858a));
                // Elevation z sits at midY - 0.35 * height * z, so +1 is up. Example: a 100 px
                // tall view puts ±1 at 35 px above and below midY. The 0 mark is 6 px wide and the
                // others 4 px. The -0.5 centres the 1 px mark on the value.
                g.fillRect (r.getX() + 2.0f, midY - r.getHeight() * 0.35f * z - 0.5f, z == 0.0f ? 6.0f : 4.0f, 1.0f);
            }

            // The listener is 18 px in from the left edge at elevation 0, facing right.
            drawListener (g, { r.getX() + 18.0f, midY }, HeadView::side, 1.0f);
        }

        // Front view: a room in perspective with the listener seen from behind.
        void drawRoomFrontView (juce::Graphics& g, Rect view)
        {
            const auto r = view.toFloat();
            // cx is the view's whole-pixel middle, shared by the back wall and the listener.
            const auto cx = (float) (view.getX() + view.getWidth() / 2);

            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (view);

            g.setColour (Colour (0xff0d0f10));
            g.fillRect (r);

            // The back wall is 44% of the width and 46% of the height, centred at cx and 44% of
            // the way down. It sits slightly above middle.
            const auto back = juce::Rectangle<float> (r.getWidth() * 0.44f, r.getHeight() * 0.46f)
                                  .withCentre ({ cx, r.getY() + r.getHeight() * 0.44f });
            const auto outer = r.reduced (2.0f);

            // The floor is the trapezoid between the outer bottom corners and the back wall's
            // bottom corners, lightly filled.
            juce::Path floor;
            floor.startNewSubPath (outer.getBottomLeft());
            floor.lineTo (back.getBottomLeft());
            floor.lineTo (back.getBottomRight());
            floor.lineTo (outer.getBottomRight());
            floor.closeSubPath();
            g.setColour (Colour (0x0cffffff));
            g.fillPath (floor);

            g.setColour (Colour (roomLineColour));
            g.drawRect (back, 1.0f);
            // Four lines join each outer corner to the matching back-wall corner, which gives the
            // perspective.
            for (auto [a, b] : { std::pair { outer.getTopLeft(), back.getTopLeft() },
                                 std::pair { outer.getTopRight(), back.getTopRight() },
                                 std::pair { outer.getBottomLeft(), back.getBottomLeft() },
                                 std::pair { outer.getBottomRight(), back.getBottomRight() } })
                g.drawLine ({ a, b }, 1.0f);

            // Horizon through the middle, where elevation 0 lies.
            const auto midY = (float) (view.getY() + view.getHeight() / 2);
            juce::Path horizon;
            // The dashed horizon spans only the back wall's width.
            horizon.startNewSubPath (back.getX(), midY);
            horizon.lineTo (back.getRight(), midY);
            g.setColour (Colour (0x22ffffff));
            strokeDashed (g, horizon, 1.0f, 3.0f, 3.0f);

            // The listener, seen from behind, sits 9 px above the bottom edge.
            drawListener (g, { cx, r.getBottom() - 9.0f }, HeadView::back, 1.0f);
        }

        void drawView (juce::Graphics& g, const FaceplatePlan::Frame& frame)
        {
            // The bezel fills the inside with screen colour first. The cases below paint over it,
            // and a kind the switch does not list keeps that fill.
            drawBezel (g, frame.rect);

            switch (frame.kind)
            {
                case FaceplatePlan::ViewKind::xyPad:     drawRoomTopView (g, frame.rect); break;
                case FaceplatePlan::ViewKind::sideView:  drawRoomSideView (g, frame.rect); break;
                case FaceplatePlan::ViewKind::frontView: drawRoomFrontView (g, frame.rect); break;
                case FaceplatePlan::ViewKind::meter:
                    // Meters get a near-black fill.
                    g.setColour (Colour (0xff050505));
                    g.fillRect (frame.rect);
                    break;
                case FaceplatePlan::ViewKind::titleBox:
                    // The title box takes the frame colour, so it reads as a cut-out of the
                    // surround.
                    g.setColour (Colour (SectionColours::frame));
                    g.fillRect (frame.rect);
                    break;
                case FaceplatePlan::ViewKind::screen:
                {
                    // The screen is a vertical gradient from slightly lit at the top to screen
                    // colour at the bottom.
                    juce::ColourGradient glass (Colour (0xff0f1112), 0.0f, (float) frame.rect.getY(),
                                                Colour (screenColour), 0.0f, (float) frame.rect.getBottom(), false);
                    g.setGradientFill (glass);
                    g.fillRect (frame.rect);
                    break;
                }
            }
        }

        //==============================================================================
        // Legends.
        void drawPositionLegend (juce::Graphics& g, const ArtworkFonts& fonts, Rect area)
        {
            // dot is a dot's diameter and count how many dots stand for the item. A count of 0
            // marks the listener row, which draws a head instead.
            struct Item { const char* text; juce::uint32 colour; float dot; int count; };
            const Item items[] = {
                { "SOURCE",      SectionColours::cyan,   9.0f, 1 },
                { "REFLECTIONS", SectionColours::orange, 5.0f, 3 },
                { "ROOM TAIL",   SectionColours::purple, 2.5f, 5 },
                { "LISTENER",    listenerColour,         0.0f, 0 },
            };

            const auto pitch = 24.0f;
            const auto total = pitch * (float) std::size (items);
            // The rows, 24 px apart, are centred vertically in the area. Example: four rows total
            // 96 px, so row centres fall at centreY - 36, -12, +12 and +36.
            auto y = (float) area.getCentreY() - total * 0.5f + pitch * 0.5f;
            const auto x = (float) area.getX();
            const auto font = fonts.fontFor (TextStyle::group);

            for (const auto& item : items)
            {
                const auto colour = Colour (item.colour);

                if (item.count == 0)
                    drawListener (g, { x + 9.0f, y + 1.0f }, HeadView::top, 0.9f);
                else
                    for (int i = 0; i < item.count; ++i)
                    {
                        // The dots are spread evenly about x + 9, spaced by their diameter plus
                        // 2.5. Example: the three reflection dots of 5 px sit at offsets -7.5, 0
                        // and +7.5.
                        const auto px = x + 9.0f + ((float) i - (float) (item.count - 1) * 0.5f) * (item.dot + 2.5f);
                        // A cluster of dots alternates 1.5 px up and down; a single dot stays on
                        // the row line. Clusters of more than three are drawn at 80% alpha.
                        const auto py = y + (item.count > 1 ? (i % 2 == 0 ? -1.5f : 1.5f) : 0.0f);
                        g.setColour (colour.withAlpha (item.count > 3 ? 0.8f : 1.0f));
                        g.fillEllipse (px - item.dot * 0.5f, py - item.dot * 0.5f, item.dot, item.dot);
                    }

                g.setColour (Colour (metricsFor (TextStyle::group).colour));
                // The label starts 26 px right of the column and may run to the area's right edge
                // before drawTextLine squeezes it.
                drawTextLine (g, font, item.text, { x + 26.0f, y - 6.0f, (float) area.getRight() - x - 26.0f, 12.0f },
                              juce::Justification::left);
                y += pitch;
            }
        }

        void drawSpectraLegend (juce::Graphics& g, const ArtworkFonts& fonts, Rect area, const FaceplatePlan::Section& section)
        {
            const auto titleCentre = juce::Point<float> ((float) area.getX(), (float) area.getY() + 7.0f);
            // The section title sits at the top of the area, its LED centre 7 px down.
            drawSectionTitle (g, fonts, section.title, Colour (section.colour), titleCentre);

            // The band panel's rows, top of the list first, dashes as the panel draws them.
            struct Item { const char* text; juce::uint32 colour; float dash, gap; };
            // A dash of 0 means a solid line. Otherwise dash and gap form the stroke pattern.
            const Item items[] = {
                { "DIRECT",     SectionColours::cyan,   0.0f, 0.0f },
                { "EARLY",      SectionColours::orange, 5.0f, 3.0f },
                { "TAIL",       SectionColours::purple, 0.0f, 0.0f },
                { "OUTPUT",     0xffffffff,             2.0f, 3.5f },
                { "OUTPUT MID", SectionColours::green,  0.0f, 0.0f },
            };

            const auto top = (float) area.getY() + 20.0f;
            // The height below a 20 px title band is split into five equal slots, and each row is
            // centred in its slot.
            const auto pitch = ((float) area.getBottom() - top) / (float) std::size (items);
            const auto font = fonts.fontFor (TextStyle::scale).boldened();

            for (size_t i = 0; i < std::size (items); ++i)
            {
                const auto& item = items[i];
                const auto y = top + pitch * ((float) i + 0.5f);
                const auto x = (float) area.getX();

                // Each sample line is 18 px long and 1.5 px thick, with its label 25 px from the
                // line's start.
                juce::Path line;
                line.startNewSubPath (x, y);
                line.lineTo (x + 18.0f, y);
                g.setColour (Colour (item.colour).withAlpha (0.95f));

                if (item.dash > 0.0f)
                    strokeDashed (g, line, 1.5f, item.dash, item.gap);
                else
                    g.strokePath (line, juce::PathStrokeType (1.5f));

                g.setColour (Colour (metricsFor (TextStyle::group).colour));
                drawTextLine (g, font, item.text, { x + 25.0f, y - 5.0f, (float) area.getRight() - x - 25.0f, 10.0f },
                              juce::Justification::left);
            }
        }

        // The spectrum panel's legend, right-aligned in the Guard's title band; returns its left end.
        float drawSpectrumLegend (juce::Graphics& g, const ArtworkFonts& fonts, float right, float centreY)
        {
            const auto font = fonts.fontFor (TextStyle::scale).boldened();
            struct Item { const char* text; juce::uint32 colour; };
            const Item items[] = { { "LEVEL", SectionColours::cyan }, { "RISK", 0xffffa500 }, { "CORRELATION", 0xffffffff } };

            // Items are laid out right to left from right, last item first. Each takes its text
            // width, then a 16 px swatch slot, then a 14 px gap before the next item. The returned
            // x is the left end of the first item's swatch slot, less that gap.
            auto x = right;
            for (int i = (int) std::size (items) - 1; i >= 0; --i)
            {
                const auto width = font.getStringWidthFloat (items[i].text);
                x -= width;
                g.setColour (Colour (metricsFor (TextStyle::group).colour));
                drawTextLine (g, font, items[i].text, { x, centreY - 5.0f, width + 1.0f, 10.0f }, juce::Justification::left);

                x -= 16.0f;
                // This colour is used only by the single-line swatches; the index 1 branch sets
                // its own colours.
                g.setColour (Colour (items[i].colour).withAlpha (0.85f));

                if (i == 1)
                {
                    // Index 1 draws three rising bars, green, orange and red, at 3, 6 and 8 px
                    // tall.
                    g.setColour (Colour (SectionColours::green));
                    g.fillRect (x, centreY - 1.0f, 3.0f, 4.0f);
                    g.setColour (Colour (0xffffa500));
                    g.fillRect (x + 4.0f, centreY - 3.0f, 3.0f, 6.0f);
                    g.setColour (Colour (0xffff0000));
                    g.fillRect (x + 8.0f, centreY - 5.0f, 3.0f, 8.0f);
                }
                else
                {
                    // Index 0 gets a 2 px line and index 2 a 1.2 px line, both 12 px long.
                    g.fillRect (x, centreY - 0.5f, 12.0f, i == 0 ? 2.0f : 1.2f);
                }

                x -= 14.0f;
            }

            return x;
        }

        //==============================================================================
        void drawScrew (juce::Graphics& g, juce::Point<float> c)
        {
            const auto r = 5.5f;
            // A dark shadow disc 1 px larger and shifted 0.5 px down goes under a head shaded from
            // the top left.
            juce::ColourGradient head (Colour (0xff5d5a54), c.x - 2.0f, c.y - 3.0f, Colour (0xff1d1c1a), c.x + 3.0f, c.y + 4.0f, false);
            g.setColour (Colour (0xa0000000));
            g.fillEllipse (c.x - r - 1.0f, c.y - r - 0.5f, 2.0f * r + 2.0f, 2.0f * r + 2.0f);
            g.setGradientFill (head);
            g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);

            // Hex socket.
            juce::Path socket;
            for (int i = 0; i < 6; ++i)
            {
                // The hex socket has six points at 60° steps on a 2.4 px radius, starting at angle
                // 0 (to the right).
                const auto a = juce::MathConstants<float>::twoPi * (float) i / 6.0f;
                const juce::Point<float> p (c.x + 2.4f * std::cos (a), c.y + 2.4f * std::sin (a));
                if (i == 0) socket.startNewSubPath (p); else socket.lineTo (p);
            }
            socket.closeSubPath();
            g.setColour (Colour (0xff0b0b0a));
            g.fillPath (socket);
        }

        void drawBrand (juce::Graphics& g, const ArtworkFonts& fonts, Rect area)
        {
            const auto badgeFont = fonts.fontFor (TextStyle::brandSmall).withHeight (11.0f);
            const auto badgeText = juce::String ("71QX");
            // The badge is the text width plus 14 px wide and 22 px tall, centred vertically in
            // the area.
            const auto badge = juce::Rectangle<float> ((float) area.getX(), (float) area.getCentreY() - 11.0f,
                                                       badgeFont.getStringWidthFloat (badgeText) + 14.0f, 22.0f);
            g.setColour (Colour (0xffce974e));
            g.drawRoundedRectangle (badge.reduced (0.5f), 3.0f, 1.2f);
            drawTextLine (g, badgeFont, badgeText, badge, juce::Justification::centred);

            // The name starts 16 px right of the badge, in a 24 px box above the centre line. The
            // subtitle sits in an 11 px box 8 px below it.
            const auto x = badge.getRight() + 16.0f;
            const auto name = fonts.fontFor (TextStyle::brand);
            g.setColour (Colour (metricsFor (TextStyle::brand).colour));
            drawTextLine (g, name, "TREVANDINE", { x, (float) area.getCentreY() - 17.0f, (float) area.getRight() - x, 24.0f },
                          juce::Justification::left);

            g.setColour (Colour (metricsFor (TextStyle::brandSmall).colour));
            drawTextLine (g, fonts.fontFor (TextStyle::brandSmall), "STEREO SPATIAL REVERB",
                          { x + 1.0f, (float) area.getCentreY() + 8.0f, (float) area.getRight() - x, 11.0f },
                          juce::Justification::left);
        }

        // Bottom left: a ventilation grille and the unit's plate.
        void drawNameplate (juce::Graphics& g, const ArtworkFonts& fonts, Rect area)
        {
            const auto r = area.toFloat();
            // The grille takes the left part of the plate area: the area inset 22 px across and 20
            // px down, less 36% of the width on the right.
            drawRecess (g, r, 0.30f, panelCorner);

            const auto grille = r.reduced (22.0f, 20.0f).withTrimmedRight (r.getWidth() * 0.36f);
            const auto rows = 7;
            const auto slotHeight = 5.0f;
            // The row pitch puts the first slot at the grille's top and the last slot's bottom on
            // its bottom edge. Example: a 95 px tall grille gives (95 - 5) / 6 = 15.
            const auto pitch = (grille.getHeight() - slotHeight) / (float) (rows - 1);
            const auto columns = 5;
            const auto gap = 10.0f;
            // Five columns share the width minus four 10 px gaps. Example: a 200 px grille gives
            // 32 px slots.
            const auto slotWidth = (grille.getWidth() - gap * (float) (columns - 1)) / (float) columns;

            for (int row = 0; row < rows; ++row)
                for (int col = 0; col < columns; ++col)
                {
                    const juce::Rectangle<float> slot (grille.getX() + (slotWidth + gap) * (float) col,
                                                       grille.getY() + pitch * (float) row, slotWidth, slotHeight);
                    // Each slot is a dark pill with a faint light lip just below it.
                    g.setColour (Colour (0xff020202));
                    g.fillRoundedRectangle (slot, slotHeight * 0.5f);
                    g.setColour (Colour (0x18ffffff));
                    g.drawLine (slot.getX() + 2.0f, slot.getBottom() + 0.5f, slot.getRight() - 2.0f, slot.getBottom() + 0.5f, 1.0f);
                }

            // The plate.
            const auto plate = r.withTrimmedLeft (grille.getRight() - r.getX() + 28.0f).reduced (0.0f, 22.0f).withTrimmedRight (22.0f);
            g.setColour (Colour (0x55000000));
            g.fillRoundedRectangle (plate, 4.0f);
            g.setColour (Colour (0x2cdacab2));
            g.drawRoundedRectangle (plate.reduced (0.5f), 4.0f, 1.0f);

            // The name fills the upper 55% of the plate. The second line fills the band from 50%
            // to 80% of its height.
            g.setColour (Colour (metricsFor (TextStyle::brand).colour).withAlpha (0.75f));
            drawTextLine (g, fonts.fontFor (TextStyle::brand).withHeight (20.0f), "TREVANDINE",
                          plate.withTrimmedBottom (plate.getHeight() * 0.45f), juce::Justification::centred);
            g.setColour (Colour (metricsFor (TextStyle::brandSmall).colour));
            drawTextLine (g, fonts.fontFor (TextStyle::brandSmall), juce::String::fromUTF8 ("71QX  \xc2\xb7  STEREO SPATIAL REVERB"),
                          plate.withTrimmedTop (plate.getHeight() * 0.5f).withTrimmedBottom (plate.getHeight() * 0.2f),
                          juce::Justification::centred);
        }
    }

    //==============================================================================
    juce::Image renderBackground (const FaceplatePlan::Plan& plan, const ArtworkFonts& fonts)
    {
        // The image is sized to the editor's design size and starts fully transparent.
        const auto w = Layout::designWidth;
        const auto h = Layout::designHeight;

        juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // Resampling quality is set before the full-size texture is drawn into the body.
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        // Frame and brushed faceplate.
        g.fillAll (Colour (SectionColours::frame));
        {
            // The body outline is a 9 px rounded rectangle. The brushed metal is clipped to it,
            // and the frame colour is left outside.
            const auto body = plan.body.toFloat();
            juce::Path outline;
            outline.addRoundedRectangle (body, 9.0f);

            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (outline);
            // The texture is made at full image size and drawn at the origin, so the streaks line
            // up with image pixels. A new one is generated on every call.
            g.drawImageAt (makeBrushedTexture (w, h, Colour (faceColour), 5.0f), 0, 0);

            // Bevel of the plate.
            g.setColour (Colour (0x20ffffff));
            g.drawRoundedRectangle (body.reduced (1.0f), 8.0f, 1.0f);
            g.setColour (Colour (0xa0000000));
            g.drawRoundedRectangle (body.reduced (0.5f), 9.0f, 1.0f);
        }

        // Each screw moves 14 px inward from its corner. Corners in the left or top half move
        // right or down, and the others left or up. Example: a top-left corner at (10, 10) gives a
        // screw at (24, 24).
        for (auto corner : { plan.body.getTopLeft(), plan.body.getTopRight(), plan.body.getBottomLeft(), plan.body.getBottomRight() })
        {
            const auto inset = 14.0f;
            const auto c = corner.toFloat();
            drawScrew (g, { c.x + (c.x < (float) w * 0.5f ? inset : -inset), c.y + (c.y < (float) h * 0.5f ? inset : -inset) });
        }

        // Header strip with the brand.
        drawRecess (g, plan.header.toFloat(), 0.42f, panelCorner);
        drawBrand (g, fonts, plan.brandArea);

        // Section panels and titles.
        for (const auto& section : plan.sections)
        {
            // Every section gets a recess, but only sections with titleInBand get a title and
            // hairline.
            drawRecess (g, section.panel.toFloat(), 0.30f, panelCorner);

            if (! section.titleInBand)
                continue;

            const auto band = section.panel.toFloat().withHeight ((float) FaceplatePlan::Metrics::titleBand);
            // The LED sits 12 px in from the band's left edge and 1 px below its middle.
            const auto centre = juce::Point<float> (band.getX() + 12.0f, band.getCentreY() + 1.0f);
            const auto textEnd = drawSectionTitle (g, fonts, section.title, Colour (section.colour), centre);

            // By default the hairline runs from 10 px past the title to 12 px before the band's
            // right edge.
            auto lineEnd = band.getRight() - 12.0f;

            // The guard section is recognised by address. Its hairline stops 4 px before the
            // spectrum legend, whose right end aligns with the spectrum panel.
            if (&section == &plan.sections[FaceplatePlan::guard])
                lineEnd = drawSpectrumLegend (g, fonts, (float) Layout::spectrumPanel.right(), centre.y) - 4.0f;

            drawHairline (g, textEnd + 10.0f, lineEnd, centre.y, Colour (section.colour).withAlpha (0.35f));
        }

        drawNameplate (g, fonts, plan.nameplate);

        // Knob wells and scales.
        for (const auto& knob : plan.rotaryKnobs)
            drawKnobScale (g, knob, Colour (plan.sections[(size_t) knob.section].colour));

        // Seats under the buttons, toggles, preset box and small sliders.
        auto seat = [&g] (Layout::DesignRect r) { drawSeat (g, r.toRectangle()); };
        for (const auto& r : Layout::toggleRects)
            seat (r);
        for (int i = 0; i < Layout::numModTargetButtons; ++i)
            seat (Layout::modTargetButton (i));
        for (auto r : { Layout::presetBox, Layout::presetPrevButton, Layout::presetNextButton, Layout::abButton,
                        Layout::copyButton, Layout::bypassButton, Layout::undoButton, Layout::manualButton,
                        Layout::erPatternButton, Layout::spacePrevButton, Layout::spaceNextButton })
            seat (r);

        // Views.
        for (const auto& frame : plan.frames)
            drawView (g, frame);

        // Meter marks: ticks on both meters' outer sides of the scale.
        for (int mark = 0; mark < FaceplatePlan::meterMarkCount; ++mark)
        {
            // Each mark's y is rounded to a whole pixel so the 1 px ticks stay crisp. The ticks
            // sit 4 px right of the input meter and 4 to 8 px left of the output meter.
            const auto y = (float) juce::roundToInt (FaceplatePlan::meterMarkY (mark));
            g.setColour (Colour (tickColour).withAlpha (0.7f));
            g.fillRect ((float) Layout::inputMeter.right() + 4.0f, y, 4.0f, 1.0f);
            g.fillRect ((float) Layout::outputMeter.x - 8.0f, y, 4.0f, 1.0f);
        }

        // Ruler ticks beside the XY pad.
        {
            // The ticks sit just outside the bezel: pan ticks below it and depth ticks to its
            // right.
            const auto pad = Layout::xyPad.toRectangle().expanded (FaceplatePlan::Metrics::bezel);
            const auto tick = (float) FaceplatePlan::rulerTick;
            g.setColour (Colour (tickColour).withAlpha (0.75f));

            // A mark with empty text gets a tick 1.5 px shorter than a labelled one.
            for (const auto& mark : FaceplatePlan::panMarks)
                g.fillRect ((float) juce::roundToInt (FaceplatePlan::padPanX (mark.value)), (float) pad.getBottom() + 1.0f,
                            1.0f, *mark.text != 0 ? tick : tick - 1.5f);

            for (const auto& mark : FaceplatePlan::depthMarks)
                g.fillRect ((float) pad.getRight() + 1.0f, (float) juce::roundToInt (FaceplatePlan::padDepthY (mark.value)),
                            *mark.text != 0 ? tick : tick - 1.5f, 1.0f);
        }

        // The legends and captions come last so their text sits above every panel and view.
        drawPositionLegend (g, fonts, plan.positionLegend);
        drawSpectraLegend (g, fonts, plan.spectraLegend, plan.sections[FaceplatePlan::spectra]);

        for (const auto& caption : plan.captions)
            drawCaption (g, fonts, caption);

        return image;
    }

    juce::Image renderPreview (const juce::Image& background, const juce::Image& potImage, const FaceplatePlan::Plan& plan)
    {
        // The copy leaves background untouched for the caller.
        auto preview = background.createCopy();
        juce::Graphics g (preview);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        // Knobs as the editor shows them at the design size, pointer at the middle of the sweep.
        for (const auto& knob : plan.rotaryKnobs)
            g.drawImage (potImage, juce::Rectangle<float> (2.0f * knob.radius, 2.0f * knob.radius).withCentre (knob.centre));

        // The outlines are 1 px rectangles in flat colours: magenta for controls, green for views
        // and label patches, translucent yellow for captions.
        auto outline = [&g] (juce::Rectangle<int> r, juce::Colour c)
        {
            g.setColour (c);
            g.drawRect (r, 1);
        };

        const auto controlColour = Colour (0xffff00ff);
        const auto viewColour = Colour (0xff00ff80);
        const auto captionColour = Colour (0x80ffff00);

        // Hidden knob places get no outline.
        for (const auto& place : Layout::knobPlaces)
            if (! place.isHidden())
                outline (place.designBounds().toNearestInt(), controlColour);

        for (const auto& r : Layout::toggleRects)
            outline (r.toRectangle(), controlColour);

        for (int i = 0; i < Layout::numModTargetButtons; ++i)
            outline (Layout::modTargetButton (i).toRectangle(), controlColour);

        // This list adds the guard and mono priority sliders, which the background gives no seat.
        for (auto r : { Layout::presetBox, Layout::presetPrevButton, Layout::presetNextButton, Layout::abButton,
                        Layout::copyButton, Layout::bypassButton, Layout::undoButton, Layout::manualButton,
                        Layout::erPatternButton, Layout::spacePrevButton, Layout::spaceNextButton,
                        Layout::guardLowSlider, Layout::guardHighSlider, Layout::monoPrioritySlider })
            outline (r.toRectangle(), controlColour);

        for (const auto& frame : plan.frames)
            outline (frame.rect, viewColour);

        for (const auto& patch : Layout::labelPatchCaptions)
            outline (patch.toRectangle(), viewColour);

        for (const auto& caption : plan.captions)
            outline (caption.box, captionColour);

        return preview;
    }

    juce::MemoryBlock toRawRgb (const juce::Image& image)
    {
        // The buffer holds width × height × 3 bytes, computed in size_t so large images do not
        // overflow int. Example: a 2 × 1 image gives 6 bytes.
        juce::MemoryBlock raw ((size_t) image.getWidth() * (size_t) image.getHeight() * 3);
        auto* out = static_cast<juce::uint8*> (raw.getData());
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

        // Rows run top to bottom and pixels left to right, packed as R, G, B with no row padding.
        // Alpha is dropped.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = data.getPixelColour (x, y);
                *out++ = c.getRed();
                *out++ = c.getGreen();
                *out++ = c.getBlue();
            }

        return raw;
    }
}
