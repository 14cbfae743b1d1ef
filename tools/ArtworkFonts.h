#pragma once

#include <juce_graphics/juce_graphics.h>

// Text styles of the faceplate and the DejaVu typefaces they are set in. The typefaces are
// loaded from the system's font directory (Debian's fonts-dejavu-core), never from the
// system font list, so the pictures come out the same on every machine set up alike.
enum class TextStyle
{
    sectionTitle,   // section names, in the section's colour
    caption,        // control captions
    group,          // captions of button groups, dimmer
    viewLabel,      // names of the painted views
    value,          // the static value captions under the micro-timing sliders
    scale,          // scale figures (frequencies, dB, correlation)
    brand,          // the product name
    brandSmall      // lines under the product name
};

struct TextStyleMetrics
{
    bool bold;
    float height;          // font height in design units
    float lineHeight;      // line pitch of a caption box
    float horizontalScale;
    float kerning;         // extra kerning factor
    juce::uint32 colour;   // ARGB; section titles use their section's colour instead
};

inline TextStyleMetrics metricsFor (TextStyle style) noexcept
{
    switch (style)
    {
        case TextStyle::sectionTitle: return { true,  12.0f, 14.0f, 0.95f, 0.14f, 0xffffffff };
        case TextStyle::caption:      return { true,  10.0f, 10.0f, 0.90f, 0.05f, 0xffcfc3ae };
        case TextStyle::group:        return { true,   9.0f, 10.0f, 0.90f, 0.10f, 0xffaaa091 };
        case TextStyle::viewLabel:    return { true,   9.0f, 10.0f, 0.92f, 0.16f, 0xff978d80 };
        case TextStyle::value:        return { false, 10.0f, 19.0f, 0.95f, 0.02f, 0xffddcdb5 };
        case TextStyle::scale:        return { false,  8.0f,  9.0f, 0.92f, 0.02f, 0xff8d8477 };
        case TextStyle::brand:        return { true,  24.0f, 28.0f, 1.00f, 0.24f, 0xffdacab2 };
        case TextStyle::brandSmall:   return { true,   9.0f, 11.0f, 1.00f, 0.30f, 0xff9d9384 };
    }
    return { false, 10.0f, 12.0f, 1.0f, 0.0f, 0xffffffff };
}

class ArtworkFonts
{
public:
    static constexpr const char* fontDirectory = "/usr/share/fonts/truetype/dejavu";

    ArtworkFonts()
        : regular (load ("DejaVuSans.ttf")),
          bold (load ("DejaVuSans-Bold.ttf"))
    {
    }

    bool isValid() const noexcept { return regular != nullptr && bold != nullptr; }

    juce::Font fontFor (TextStyle style) const
    {
        const auto m = metricsFor (style);
        juce::Font font (m.bold ? bold : regular);
        font.setHeight (m.height);
        font.setHorizontalScale (m.horizontalScale);
        return font.withExtraKerningFactor (m.kerning);
    }

    float widthOf (const juce::String& text, TextStyle style) const
    {
        return fontFor (style).getStringWidthFloat (text);
    }

private:
    static juce::Typeface::Ptr load (const char* fileName)
    {
        juce::MemoryBlock data;

        if (! juce::File (fontDirectory).getChildFile (fileName).loadFileAsData (data) || data.isEmpty())
            return {};

        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }

    juce::Typeface::Ptr regular, bold;
};
