#pragma once

#include "editor/EditorLayout.h"
#include "editor/KnobTables.h"
#include "editor/SectionColours.h"

#include "ArtworkFonts.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

// Where everything on the background picture goes. The plan is worked out from the editor's
// design-space layout alone: every caption is placed next to its control, every view gets a
// bezel around its rectangle, and every section panel is sized around its own controls,
// views and captions. Moving a control in EditorLayout.h moves its caption and resizes its
// panel the next time the artwork is generated.
namespace FaceplatePlan
{
    using Rect = juce::Rectangle<int>;
    namespace Layout = EditorLayout;

    // Artwork metrics, in design units.
    namespace Metrics
    {
        constexpr int bezel = 3;               // ring around a painted view
        constexpr int captionGap = 1;          // control edge to caption box
        constexpr int captionClearance = 3;    // caption box to anything else, sideways
        constexpr int captionPadding = 2;      // caption box width beyond its text
        constexpr int captionMaxWidth = 240;   // widest caption box
        constexpr int titleBand = 18;          // band at the top of a panel holding its title
        constexpr int rowMargin = 2;           // panel edge to content, top of the bottom row and below the last row
        constexpr int rowGutter = 5;           // between two rows of panels
        constexpr int panelSideMargin = 16;    // outer panel edge to content
        constexpr int panelGutter = 8;         // between two panels of a row
        constexpr int bodyInset = 3;           // edge of the picture to the faceplate body
        constexpr int headerMargin = 9;        // header strip around its controls
        constexpr int legendGap = 12;          // legend areas to their neighbours
    }

    enum class Side { below, above, left, right };
    enum class ViewKind { screen, xyPad, sideView, frontView, meter, titleBox };
    enum class Row { upper, middle, lower, bottom };

    struct Caption
    {
        juce::String text;
        Rect box;
        int lines;              // 1, or 2 when the text is set on two lines
        TextStyle style;
        juce::Justification justification;
        int section;            // index into Plan::sections, -1 for the header
    };

    struct Frame
    {
        Rect rect;              // the view's own design rectangle
        ViewKind kind;
    };

    struct RotaryKnob
    {
        juce::Point<float> centre;
        float radius;           // radius at which the editor draws the knob at the design size
        int section;
    };

    struct Section
    {
        juce::String title;
        juce::uint32 colour;
        Row row;
        bool titleInBand;       // false: no title band (the title sits in the section's legend)
        Rect content;           // union of controls, views and captions
        Rect panel;
    };

    struct Plan
    {
        Rect body;                      // the faceplate
        Rect header;                    // strip with presets, compare and bypass
        Rect brandArea;                 // product name, inside the header
        Rect nameplate;                 // bottom row, left of the spectra
        Rect positionLegend;            // between the position knobs and the XY pad
        Rect spectraLegend;             // beside the band panel
        Rect labelPatchStrip[2];        // must stay plain: the editor copies them over the value captions

        std::vector<Section> sections;
        std::vector<Caption> captions;
        std::vector<Frame> frames;
        std::vector<RotaryKnob> rotaryKnobs;
        std::vector<Rect> controls;     // every control, and every view with its bezel

        juce::StringArray conflicts;    // anything that could not be placed cleanly; empty when all is well
    };

    using TextMeasure = std::function<float (const juce::String&, TextStyle)>;

    //==============================================================================
    // Sections: title, colour, row and the knob rows that belong to it (first, one past last).
    struct SectionDef
    {
        const char* title;
        juce::uint32 colour;
        Row row;
        int firstKnob, endKnob;
    };

    enum SectionIndex { position, output, direct, early, tail, spectral, modulation,
                        microTiming, dynamics, globalSpace, guard, spectra, numSections };

    constexpr juce::uint32 neutralColour = 0xffdacab2;

    inline const SectionDef& sectionDef (int index)
    {
        using namespace SectionColours;

        static const SectionDef defs[numSections] = {
            { "POSITION",          cyan,           Row::upper,  0,  3 },
            { "OUTPUT",            cyan,           Row::upper,  41, 43 },
            { "DIRECT",            cyan,           Row::middle, 3,  8 },
            { "EARLY REFLECTIONS", orange,         Row::middle, 8,  13 },
            { "TAIL",              purple,         Row::middle, 13, 18 },
            { "SPECTRAL SHAPING",  gold,           Row::middle, 18, 22 },
            { "MODULATION",        cornflowerBlue, Row::middle, 22, 25 },
            { "MICRO TIMING",      cornflowerBlue, Row::lower,  25, 27 },
            { "DYNAMICS",          green,          Row::lower,  27, 32 },
            { "GLOBAL SPACE",      cornflowerBlue, Row::lower,  32, 36 },
            { "GUARD",             cyan,           Row::lower,  36, 41 },
            { "SPECTRA",           neutralColour,  Row::bottom, 0,  0 },
        };

        return defs[index];
    }

    inline int sectionOfKnob (int knobIndex)
    {
        for (int s = 0; s < numSections; ++s)
            if (knobIndex >= sectionDef (s).firstKnob && knobIndex < sectionDef (s).endKnob)
                return s;

        jassertfalse;
        return -1;
    }

    // Frequencies marked under the spectrum displays.
    struct FrequencyMark
    {
        float hz;
        const char* text;
    };

    constexpr FrequencyMark frequencyMarks[] = {
        { 20.0f, "20" }, { 50.0f, "50" }, { 100.0f, "100" }, { 200.0f, "200" }, { 500.0f, "500" },
        { 1000.0f, "1K" }, { 2000.0f, "2K" }, { 5000.0f, "5K" }, { 10000.0f, "10K" }, { 20000.0f, "20K" }
    };

    // Level marks beside the meters: the meters span -48 dB (empty) to 0 dB (full).
    constexpr int meterMarkCount = 5;
    constexpr int meterRangeDb = 48;

    inline float meterMarkY (int mark)
    {
        const auto m = Layout::inputMeter;
        return (float) m.bottom() - (float) m.h * (float) mark / (float) (meterMarkCount - 1);
    }

    inline juce::String meterMarkText (int mark)
    {
        const auto db = meterRangeDb * mark / (meterMarkCount - 1) - meterRangeDb;
        return juce::String (db);
    }

    // Rulers beside the XY pad, at the places the pad maps pan (-1 .. 1) and depth (0 .. 1) to.
    struct RulerMark
    {
        float value;
        const char* text;   // empty for a tick without a figure
    };

    constexpr RulerMark panMarks[] = { { -1.0f, "L" }, { -0.5f, "" }, { 0.0f, "C" }, { 0.5f, "" }, { 1.0f, "R" } };
    constexpr RulerMark depthMarks[] = { { 0.0f, "NEAR" }, { 0.5f, "" }, { 1.0f, "FAR" } };
    constexpr int rulerTick = 4;      // tick length, design units

    inline float padPanX (float pan)
    {
        const auto p = Layout::xyPad;
        return (float) (p.x + p.w / 2) + (float) p.w * 0.42f * pan;
    }

    inline float padDepthY (float depth)
    {
        const auto p = Layout::xyPad;
        return (float) (p.bottom() - 8) - (float) p.h * 0.86f * depth;
    }

    // Position of a frequency across the analysis bands (20 Hz .. 20 kHz, logarithmic), 0..1.
    inline float bandProportion (float hz)
    {
        return std::log (hz / 20.0f) / std::log (1000.0f);
    }

    //==============================================================================
    namespace detail
    {
        inline Rect toRect (Layout::DesignRect r) { return r.toRectangle(); }

        struct Request
        {
            juce::String text;
            Rect anchor;
            Side side;
            TextStyle style;
            int section;
        };

        // Splits a caption at the space nearest its middle; empty when it has no space.
        inline juce::StringArray splitInTwo (const juce::String& text)
        {
            int best = -1;

            for (int i = 0; i < text.length(); ++i)
                if (text[i] == ' ' && (best < 0 || std::abs (i - text.length() / 2) < std::abs (best - text.length() / 2)))
                    best = i;

            if (best < 0)
                return {};

            return { text.substring (0, best).trim(), text.substring (best + 1).trim() };
        }

        class Builder
        {
        public:
            explicit Builder (const TextMeasure& m) : measure (m) {}

            Plan build()
            {
                for (int s = 0; s < numSections; ++s)
                {
                    const auto& def = sectionDef (s);
                    plan.sections.push_back ({ def.title, def.colour, def.row, def.row != Row::bottom, {}, {} });
                }

                collectControls();
                resolveCaptions();
                addExplicitCaptions();
                placeLegends();
                placePanels();
                check();
                return std::move (plan);
            }

        private:
            const TextMeasure& measure;
            Plan plan;
            std::vector<Request> requests;
            std::vector<std::pair<int, Rect>> members;    // section, rectangle
            std::vector<Rect> headerMembers;

            void addControl (int section, Rect r)
            {
                plan.controls.push_back (r);

                if (section < 0)
                    headerMembers.push_back (r);
                else
                    members.push_back ({ section, r });
            }

            void addView (int section, Layout::DesignRect r, ViewKind kind)
            {
                plan.frames.push_back ({ toRect (r), kind });
                addControl (section, toRect (r).expanded (Metrics::bezel));
            }

            void caption (int section, const juce::String& text, Rect anchor, Side side, TextStyle style = TextStyle::caption)
            {
                requests.push_back ({ text, anchor, side, style, section });
            }

            static Rect framed (Layout::DesignRect r) { return toRect (r).expanded (Metrics::bezel); }

            // A hidden knob is captioned at the control that sets its parameter.
            static Rect controlOfHiddenKnob (const juce::String& paramId)
            {
                if (paramId == "density")
                    return framed (Layout::densityStrip);

                if (paramId == "monoPriority")
                    return toRect (Layout::monoPrioritySlider);

                jassertfalse;
                return {};
            }

            // A knob sits right above a value caption of the background: its own caption goes above it.
            static bool hasValueCaptionBelow (Rect anchor)
            {
                for (const auto& patch : Layout::labelPatchCaptions)
                {
                    const auto p = toRect (patch);
                    if (p.getX() < anchor.getRight() && anchor.getX() < p.getRight()
                        && p.getY() >= anchor.getBottom() - 2 && p.getY() - anchor.getBottom() < 4)
                        return true;
                }
                return false;
            }

            void collectControls()
            {
                // Knobs.
                for (int i = 0; i < Layout::numKnobs; ++i)
                {
                    const auto& place = Layout::knobPlaces[(size_t) i];
                    const auto section = sectionOfKnob (i);
                    const juce::String text (KnobTables::knobRows[(size_t) i].caption);

                    if (place.isHidden())
                    {
                        caption (section, text, controlOfHiddenKnob (KnobTables::knobRows[(size_t) i].paramId), Side::below);
                        continue;
                    }

                    const auto bounds = place.designBounds().toNearestInt();
                    addControl (section, bounds);

                    // The editor draws a knob in its bounds with a 7 unit margin on the shorter side.
                    if (! place.isLinear())
                    {
                        const auto radius = (float) (juce::jmin (bounds.getWidth(), bounds.getHeight()) - 14) * 0.5f;
                        plan.rotaryKnobs.push_back ({ place.designBounds().getCentre(), radius, section });
                    }

                    caption (section, text, bounds, hasValueCaptionBelow (bounds) ? Side::above : Side::below);
                }

                // Toggles. "AUTO" and "FREEZE" carry their own names and share the mode column
                // with the manual button; the others show ON / OFF and need a caption.
                const int toggleSection[Layout::numToggles] = { microTiming, guard, guard, guard, tail };

                for (int i = 0; i < Layout::numToggles; ++i)
                    addControl (toggleSection[i], toRect (Layout::toggleRects[(size_t) i]));

                for (int i : { 0, 3, 4 })
                    caption (toggleSection[i], KnobTables::toggleRows[(size_t) i].caption,
                             toRect (Layout::toggleRects[(size_t) i]), Side::below);

                addControl (guard, toRect (Layout::manualButton));
                caption (guard, "MODE", toRect (Layout::toggleRects[1]).getUnion (toRect (Layout::manualButton))
                                                                     .getUnion (toRect (Layout::toggleRects[2])),
                         Side::below, TextStyle::group);

                // Modulation target buttons.
                Rect targets;
                for (int i = 0; i < Layout::numModTargetButtons; ++i)
                {
                    const auto r = toRect (Layout::modTargetButton (i));
                    addControl (modulation, r);
                    targets = i == 0 ? r : targets.getUnion (r);
                }
                caption (modulation, "TARGET", targets, Side::below, TextStyle::group);

                // Guard range and mono priority sliders.
                addControl (guard, toRect (Layout::guardLowSlider));
                addControl (guard, toRect (Layout::guardHighSlider));
                addControl (guard, toRect (Layout::monoPrioritySlider));
                caption (guard, "LOW", toRect (Layout::guardLowSlider), Side::below, TextStyle::group);
                caption (guard, "HIGH", toRect (Layout::guardHighSlider), Side::below, TextStyle::group);
                caption (guard, "RANGE", toRect (Layout::guardLowSlider).getUnion (toRect (Layout::guardHighSlider)),
                         Side::above, TextStyle::group);

                // Early reflections pattern: the button names the pattern, the view shows it.
                addControl (early, toRect (Layout::erPatternButton));
                addView (early, Layout::erPatternView, ViewKind::screen);
                caption (early, "PATTERN", framed (Layout::erPatternView), Side::below, TextStyle::viewLabel);

                // Tail density, spectral depth EQ, dynamics curve.
                addView (tail, Layout::densityStrip, ViewKind::screen);
                addView (spectral, Layout::depthEqCurve, ViewKind::screen);
                caption (spectral, "DEPTH EQ", framed (Layout::depthEqCurve), Side::below, TextStyle::viewLabel);
                addView (dynamics, Layout::sensitivityCurve, ViewKind::screen);

                // Global space type selector.
                addControl (globalSpace, toRect (Layout::spacePrevButton));
                addControl (globalSpace, toRect (Layout::spaceNextButton));
                addView (globalSpace, Layout::spaceTypeBox, ViewKind::screen);
                caption (globalSpace, "SPACE TYPE", toRect (Layout::spacePrevButton).getUnion (framed (Layout::spaceTypeBox))
                                                                                     .getUnion (toRect (Layout::spaceNextButton)),
                         Side::below, TextStyle::group);

                // Position views.
                addView (position, Layout::xyPad, ViewKind::xyPad);
                addView (position, Layout::sideView, ViewKind::sideView);
                addView (position, Layout::frontView, ViewKind::frontView);
                caption (position, "TOP VIEW", framed (Layout::xyPad), Side::above, TextStyle::viewLabel);
                caption (position, "SIDE VIEW", framed (Layout::sideView), Side::above, TextStyle::viewLabel);
                caption (position, "FRONT VIEW", framed (Layout::frontView), Side::above, TextStyle::viewLabel);

                // Output meters.
                addView (output, Layout::inputMeter, ViewKind::meter);
                addView (output, Layout::outputMeter, ViewKind::meter);
                caption (output, "IN", framed (Layout::inputMeter), Side::below, TextStyle::group);
                caption (output, "OUT", framed (Layout::outputMeter), Side::below, TextStyle::group);

                // Measurement displays.
                addView (guard, Layout::spectrumPanel, ViewKind::screen);
                addView (microTiming, Layout::correlationBar, ViewKind::screen);
                caption (microTiming, "CORRELATION", framed (Layout::correlationBar), Side::below, TextStyle::viewLabel);
                caption (microTiming, "-1", framed (Layout::correlationBar), Side::left, TextStyle::scale);
                caption (microTiming, "+1", framed (Layout::correlationBar), Side::right, TextStyle::scale);
                addView (spectra, Layout::bandPanel, ViewKind::screen);
                addView (spectra, Layout::titleBox, ViewKind::titleBox);

                // Header.
                for (auto r : { Layout::presetBox, Layout::presetPrevButton, Layout::presetNextButton, Layout::abButton,
                                Layout::copyButton, Layout::bypassButton, Layout::undoButton })
                    addControl (-1, toRect (r));

                caption (-1, "UNDO", toRect (Layout::undoButton), Side::right, TextStyle::group);

                // The strips the editor copies over the value captions stay clear of everything.
                for (int i = 0; i < 2; ++i)
                    plan.labelPatchStrip[i] = toRect (Layout::labelPatchSource (i));
            }

            // Obstacles a caption box must keep clear of: controls, views and the plain strips.
            std::vector<Rect> obstacles() const
            {
                auto result = plan.controls;
                result.push_back (plan.labelPatchStrip[0]);
                result.push_back (plan.labelPatchStrip[1]);
                return result;
            }

            // Largest half width of a box centred at cx over rows [top, bottom), or -1 when
            // something sits right under the centre.
            int freeHalfWidth (int cx, int top, int bottom, const Request& self) const
            {
                int half = Metrics::captionMaxWidth / 2;

                for (const auto& o : obstacles())
                {
                    if (o.getBottom() <= top || o.getY() >= bottom || o == self.anchor)
                        continue;

                    if (o.getRight() <= cx)       half = juce::jmin (half, cx - o.getRight() - Metrics::captionClearance);
                    else if (o.getX() >= cx)      half = juce::jmin (half, o.getX() - cx - Metrics::captionClearance);
                    else                          return -1;
                }

                // Neighbouring captions on the same side share the space between them.
                for (const auto& other : requests)
                {
                    if (&other == &self || other.side != self.side || (other.side != Side::below && other.side != Side::above))
                        continue;

                    const auto otherTop = verticalStart (other);
                    const auto otherBottom = otherTop + lineHeight (other);

                    if (otherBottom <= top || otherTop >= bottom)
                        continue;

                    const auto distance = std::abs (other.anchor.getCentreX() - cx);

                    if (distance == 0)
                        return -1;

                    half = juce::jmin (half, distance / 2 - 1);
                }

                return half;
            }

            static int lineHeight (const Request& r)
            {
                return juce::roundToInt (metricsFor (r.style).lineHeight);
            }

            static int verticalStart (const Request& r)
            {
                return r.side == Side::above ? r.anchor.getY() - Metrics::captionGap - lineHeight (r)
                                             : r.anchor.getBottom() + Metrics::captionGap;
            }

            int textWidth (const juce::String& text, TextStyle style) const
            {
                return (int) std::ceil (measure (text, style)) + Metrics::captionPadding;
            }

            void resolveCaptions()
            {
                for (const auto& r : requests)
                {
                    const auto h = lineHeight (r);
                    const auto width = textWidth (r.text, r.style);

                    if (r.side == Side::left || r.side == Side::right)
                    {
                        const auto y = r.anchor.getCentreY() - h / 2;
                        const auto x = r.side == Side::right ? r.anchor.getRight() + Metrics::captionGap
                                                             : r.anchor.getX() - Metrics::captionGap - width;
                        plan.captions.push_back ({ r.text, { x, y, width, h }, 1, r.style,
                                                   r.side == Side::right ? juce::Justification::centredLeft
                                                                         : juce::Justification::centredRight,
                                                   r.section });
                        continue;
                    }

                    const auto cx = r.anchor.getCentreX();
                    const auto top = verticalStart (r);
                    const auto half = freeHalfWidth (cx, top, top + h, r);

                    if (half < 0)
                    {
                        plan.conflicts.add ("no room for caption \"" + r.text + "\"");
                        continue;
                    }

                    int lines = 1;
                    int boxWidth = juce::jmin (width, 2 * half);

                    if (width > 2 * half)
                    {
                        // Try two lines, growing away from the control.
                        const auto parts = splitInTwo (r.text);

                        if (parts.size() == 2)
                        {
                            const auto width2 = juce::jmax (textWidth (parts[0], r.style), textWidth (parts[1], r.style));
                            const auto top2 = r.side == Side::above ? top - h : top;
                            const auto half2 = freeHalfWidth (cx, top2, top2 + 2 * h, r);

                            if (half2 >= 0 && width2 <= 2 * half2)
                            {
                                lines = 2;
                                boxWidth = width2;
                            }
                        }

                        if (lines == 1 && (float) (2 * half) < 0.8f * (float) width)
                            plan.conflicts.add ("caption \"" + r.text + "\" squeezed below 80% (" + juce::String (2 * half) + " for " + juce::String (width) + ")");
                    }

                    const auto boxTop = (r.side == Side::above && lines == 2) ? top - h : top;
                    plan.captions.push_back ({ r.text, { cx - boxWidth / 2, boxTop, boxWidth, lines * h }, lines, r.style,
                                               juce::Justification::centredTop, r.section });
                }
            }

            void addExplicitCaptions()
            {
                // Static value captions; the editor covers them with the strip below.
                const char* values[2] = { "0.00 ms", "0\xc2\xb0" };

                for (int i = 0; i < 2; ++i)
                    plan.captions.push_back ({ juce::String::fromUTF8 (values[i]), toRect (Layout::labelPatchCaptions[(size_t) i]),
                                               1, TextStyle::value, juce::Justification::centred, microTiming });

                // Frequency scales under the spectrum panel (band edges) and the band panel (band centres).
                addFrequencyScale (guard, toRect (Layout::spectrumPanel), false);
                addFrequencyScale (spectra, toRect (Layout::bandPanel), true);

                // Rulers beside the XY pad.
                const auto pad = framed (Layout::xyPad);

                for (const auto& mark : panMarks)
                    if (*mark.text != 0)
                    {
                        const auto w = textWidth (mark.text, TextStyle::scale);
                        plan.captions.push_back ({ mark.text, { juce::roundToInt (padPanX (mark.value)) - w / 2,
                                                                pad.getBottom() + rulerTick + Metrics::captionGap, w,
                                                                juce::roundToInt (metricsFor (TextStyle::scale).lineHeight) },
                                                   1, TextStyle::scale, juce::Justification::centred, position });
                    }

                for (const auto& mark : depthMarks)
                    if (*mark.text != 0)
                    {
                        const auto w = textWidth (mark.text, TextStyle::scale);
                        const auto lh = juce::roundToInt (metricsFor (TextStyle::scale).lineHeight);
                        plan.captions.push_back ({ mark.text, { pad.getRight() + rulerTick + 2 * Metrics::captionGap,
                                                                juce::roundToInt (padDepthY (mark.value)) - lh / 2, w, lh },
                                                   1, TextStyle::scale, juce::Justification::centredLeft, position });
                    }

                // Level marks between the two meters.
                const auto h = juce::roundToInt (metricsFor (TextStyle::scale).lineHeight);
                const auto cx = (Layout::inputMeter.right() + Layout::outputMeter.x) / 2;

                for (int mark = 0; mark < meterMarkCount; ++mark)
                {
                    const auto text = meterMarkText (mark);
                    const auto w = textWidth (text, TextStyle::scale);
                    plan.captions.push_back ({ text, { cx - w / 2, juce::roundToInt (meterMarkY (mark)) - h / 2, w, h }, 1,
                                               TextStyle::scale, juce::Justification::centred, output });
                }
            }

            void addFrequencyScale (int section, Rect view, bool bandCentres)
            {
                const auto h = juce::roundToInt (metricsFor (TextStyle::scale).lineHeight);
                const auto top = view.getBottom() + Metrics::bezel + Metrics::captionGap;

                for (const auto& mark : frequencyMarks)
                {
                    auto p = bandProportion (mark.hz);
                    if (bandCentres)
                        p = (p * 48.0f - 0.5f) / 47.0f;

                    const auto x = (float) view.getX() + p * (float) view.getWidth();
                    const auto w = textWidth (mark.text, TextStyle::scale);
                    auto box = Rect (juce::roundToInt (x - (float) w * 0.5f), top, w, h);
                    box = box.withX (juce::jlimit (view.getX(), view.getRight() - w, box.getX()));
                    plan.captions.push_back ({ mark.text, box, 1, TextStyle::scale, juce::Justification::centred, section });
                }
            }

            void placeLegends()
            {
                // Position: between the knob column (with its captions) and the XY pad.
                int knobsRight = 0;
                for (const auto& [section, r] : members)
                    if (section == position && r.getRight() <= framed (Layout::xyPad).getX())
                        knobsRight = juce::jmax (knobsRight, r.getRight());
                for (const auto& c : plan.captions)
                    if (c.section == position && c.box.getRight() <= framed (Layout::xyPad).getX())
                        knobsRight = juce::jmax (knobsRight, c.box.getRight());

                const auto pad = framed (Layout::xyPad);
                plan.positionLegend = Rect::leftTopRightBottom (knobsRight + Metrics::legendGap, pad.getY(),
                                                                pad.getX() - Metrics::legendGap, pad.getBottom());
                members.push_back ({ position, plan.positionLegend });

                // Spectra: beside the band panel, above the title box.
                const auto band = framed (Layout::bandPanel);
                const auto title = framed (Layout::titleBox);
                plan.spectraLegend = Rect::leftTopRightBottom (band.getRight() + Metrics::legendGap, band.getY(),
                                                               title.getRight(), band.getBottom());
                members.push_back ({ spectra, plan.spectraLegend });
            }

            Rect contentOf (int section) const
            {
                Rect r;
                auto add = [&r] (Rect x) { r = r.isEmpty() ? x : r.getUnion (x); };

                for (const auto& [s, m] : members)
                    if (s == section)
                        add (m);

                for (const auto& c : plan.captions)
                    if (c.section == section)
                        add (c.box);

                return r;
            }

            void placePanels()
            {
                for (int s = 0; s < numSections; ++s)
                    plan.sections[(size_t) s].content = contentOf (s);

                Rect header;
                for (auto m : headerMembers)
                    header = header.isEmpty() ? m : header.getUnion (m);
                for (const auto& c : plan.captions)
                    if (c.section < 0)
                        header = header.getUnion (c.box);

                // One left and one right edge for every row.
                int left = INT_MAX, right = 0;
                for (const auto& s : plan.sections)
                {
                    left = juce::jmin (left, s.content.getX());
                    right = juce::jmax (right, s.content.getRight());
                }
                // Equal margins on both sides of the faceplate.
                const auto edge = juce::jmin (left - Metrics::panelSideMargin, Layout::designWidth - (right + Metrics::panelSideMargin));
                left = edge;
                right = Layout::designWidth - edge;

                plan.header = Rect::leftTopRightBottom (left, header.getY() - Metrics::headerMargin,
                                                        right, header.getBottom() + Metrics::headerMargin);
                plan.brandArea = Rect::leftTopRightBottom (left + Metrics::panelSideMargin, plan.header.getY(),
                                                           Layout::presetBox.x - Metrics::legendGap, plan.header.getBottom());

                const Row rows[] = { Row::upper, Row::middle, Row::lower, Row::bottom };
                int rowTop[4], rowContentBottom[4];

                for (int i = 0; i < 4; ++i)
                {
                    rowTop[i] = INT_MAX;
                    rowContentBottom[i] = 0;

                    for (const auto& s : plan.sections)
                    {
                        if (s.row != rows[i])
                            continue;

                        rowTop[i] = juce::jmin (rowTop[i], s.content.getY() - (s.titleInBand ? Metrics::titleBand : Metrics::rowMargin));
                        rowContentBottom[i] = juce::jmax (rowContentBottom[i], s.content.getBottom());
                    }
                }

                for (int i = 0; i < 4; ++i)
                {
                    // Rows fill the height down to the next row.
                    const auto bottom = i < 3 ? rowTop[i + 1] - Metrics::rowGutter
                                              : rowContentBottom[i] + Metrics::rowMargin;

                    if (bottom < rowContentBottom[i] + 1)
                        plan.conflicts.add ("row " + juce::String (i) + " runs into the next row (content to " + juce::String (rowContentBottom[i])
                                           + ", room to " + juce::String (bottom) + ")");

                    std::vector<Section*> inRow;
                    for (auto& s : plan.sections)
                        if (s.row == rows[i])
                            inRow.push_back (&s);

                    std::sort (inRow.begin(), inRow.end(), [] (auto* a, auto* b) { return a->content.getX() < b->content.getX(); });

                    for (size_t k = 0; k < inRow.size(); ++k)
                    {
                        auto panelLeft = left, panelRight = right;

                        // Below the first row a section that leaves the row's start free lines up
                        // with the panel above its content.
                        if (k == 0 && i > 0 && inRow[k]->content.getX() - Metrics::panelSideMargin > left)
                        {
                            panelLeft = inRow[k]->content.getX() - Metrics::panelSideMargin;

                            for (const auto& above : plan.sections)
                                if (above.row == rows[i - 1] && above.panel.getX() <= inRow[k]->content.getX()
                                    && inRow[k]->content.getX() < above.panel.getRight())
                                    panelLeft = juce::jmin (panelLeft, above.panel.getX());
                        }

                        if (k > 0)
                            panelLeft = (inRow[k - 1]->content.getRight() + inRow[k]->content.getX()) / 2 + Metrics::panelGutter / 2;

                        if (k + 1 < inRow.size())
                            panelRight = (inRow[k]->content.getRight() + inRow[k + 1]->content.getX()) / 2 - Metrics::panelGutter / 2;

                        inRow[k]->panel = Rect::leftTopRightBottom (panelLeft, rowTop[i], panelRight, bottom);
                    }

                    // The bottom row's nameplate takes the space left of the spectra.
                    if (rows[i] == Row::bottom)
                        plan.nameplate = Rect::leftTopRightBottom (left, rowTop[i],
                                                                   inRow.front()->panel.getX() - Metrics::panelGutter, bottom);
                }

                plan.body = Rect (0, 0, Layout::designWidth, Layout::designHeight).reduced (Metrics::bodyInset);
            }

            void check()
            {
                const Rect design (0, 0, Layout::designWidth, Layout::designHeight);
                const auto obstacleList = obstacles();

                for (size_t i = 0; i < plan.captions.size(); ++i)
                {
                    const auto& c = plan.captions[i];

                    if (! plan.body.contains (c.box))
                        plan.conflicts.add ("caption \"" + c.text + "\" leaves the faceplate");

                    // The value captions' rectangles reach one unit up into their sliders.
                    const auto box = c.style == TextStyle::value ? c.box.withTrimmedTop (1) : c.box;

                    for (const auto& o : obstacleList)
                        if (o.intersects (box))
                            plan.conflicts.add ("caption \"" + c.text + "\" overlaps a control or view");

                    for (size_t j = i + 1; j < plan.captions.size(); ++j)
                        if (plan.captions[j].box.intersects (c.box))
                            plan.conflicts.add ("captions \"" + c.text + "\" and \"" + plan.captions[j].text + "\" overlap");
                }

                for (size_t i = 0; i < plan.sections.size(); ++i)
                {
                    const auto& s = plan.sections[i];

                    if (! s.panel.contains (s.content))
                        plan.conflicts.add ("section " + s.title + " does not hold its content (" + s.content.toString() + " in " + s.panel.toString() + ")");

                    if (! plan.body.contains (s.panel) || s.panel.intersects (plan.header))
                        plan.conflicts.add ("section " + s.title + " leaves its place");

                    for (size_t j = i + 1; j < plan.sections.size(); ++j)
                        if (plan.sections[j].panel.intersects (s.panel))
                            plan.conflicts.add ("sections " + s.title + " and " + plan.sections[j].title + " overlap");
                }

                if (plan.positionLegend.getWidth() < 60 || plan.spectraLegend.getWidth() < 60)
                    plan.conflicts.add ("no room for a legend (" + plan.positionLegend.toString() + ", " + plan.spectraLegend.toString() + ")");
            }
        };
    }

    // Works out the whole plan; `measure` gives the width of a text in a style, in design units.
    inline Plan makePlan (const TextMeasure& measure)
    {
        return detail::Builder (measure).build();
    }

    inline Plan makePlan (const ArtworkFonts& fonts)
    {
        return makePlan ([&fonts] (const juce::String& text, TextStyle style) { return fonts.widthOf (text, style); });
    }
}
