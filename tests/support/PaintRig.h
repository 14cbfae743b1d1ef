#pragma once

// A real editor on a real processor, painted into an image with controlled inputs:
// parameters, animation phase, input activity, display arrays and meters. The editor's own
// paint is called directly, so the image holds exactly what paint draws (no child
// controls on top). By default the background picture is removed, so the views sit on the
// plain frame colour and their pixels are easy to read.
#include <gtest/gtest.h>

#include "editor/EditorLayout.h"
#include "editor/SectionColours.h"
#include "support/ActivityClock.h"
#include "support/EditorProbe.h"
#include "support/ParameterSetting.h"
#include "support/ProcessorProbe.h"

#include <functional>
#include <memory>

namespace paintrig
{
using Editor = KestrovaleAudioProcessorEditor;
using EditorProbe = KestrovaleEditorProbe;
using ProcessorProbe = KestrovaleProcessorProbe;
using DesignRect = EditorLayout::DesignRect;

const juce::Colour frameColour { SectionColours::frame };

// Channel distance: the largest difference of red, green and blue.
inline int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return distance (a, b) <= tolerance;
}

using PixelTest = std::function<bool (juce::Colour)>;

struct Blob
{
    int count = 0;
    juce::Point<float> centre;   // mean of the pixel centres
};

// All pixels of the area that pass the test, as one blob.
inline Blob collect (const juce::Image& image, juce::Rectangle<int> area, const PixelTest& test)
{
    Blob blob;
    double sumX = 0.0, sumY = 0.0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
            {
                ++blob.count;
                sumX += x + 0.5;
                sumY += y + 0.5;
            }

    if (blob.count > 0)
        blob.centre = { (float) (sumX / blob.count), (float) (sumY / blob.count) };

    return blob;
}

// Separate groups (8-connected) of pixels of the area that pass the test.
inline std::vector<Blob> blobs (const juce::Image& image, juce::Rectangle<int> area, const PixelTest& test)
{
    area = area.getIntersection (image.getBounds());
    const int w = area.getWidth(), h = area.getHeight();
    std::vector<char> marked ((size_t) (w * h), 0);
    std::vector<Blob> found;

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (marked[(size_t) (y * w + x)] || ! test (image.getPixelAt (area.getX() + x, area.getY() + y)))
                continue;

            Blob blob;
            double sumX = 0.0, sumY = 0.0;
            std::vector<juce::Point<int>> stack { { x, y } };
            marked[(size_t) (y * w + x)] = 1;

            while (! stack.empty())
            {
                const auto p = stack.back();
                stack.pop_back();
                ++blob.count;
                sumX += area.getX() + p.x + 0.5;
                sumY += area.getY() + p.y + 0.5;

                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int nx = p.x + dx, ny = p.y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || marked[(size_t) (ny * w + nx)])
                            continue;
                        if (test (image.getPixelAt (area.getX() + nx, area.getY() + ny)))
                        {
                            marked[(size_t) (ny * w + nx)] = 1;
                            stack.push_back ({ nx, ny });
                        }
                    }
            }

            blob.centre = { (float) (sumX / blob.count), (float) (sumY / blob.count) };
            found.push_back (blob);
        }

    return found;
}

// True when every pixel of the area is exactly the colour.
inline bool allPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    return collect (image, area, [colour] (juce::Colour c) { return c != colour; }).count == 0;
}

//==============================================================================
struct PaintRig : ::testing::Test
{
    KestrovaleAudioProcessor processor;
    std::unique_ptr<Editor> editor;

    void SetUp() override
    {
        editor = std::make_unique<Editor> (processor);
        EditorProbe::backgroundImage (*editor) = juce::Image();
        setActivity (1.0f);
    }

    void TearDown() override { editor.reset(); }

    void setPlain (const char* id, float plain) { testsupport::setPlainValue (processor, id, plain); }

    // The processor's input activity, held still: 1 as if input had just arrived, lower
    // values as after that much silent input (in processed samples), 0 as before any input.
    void setActivity (float activity)
    {
        constexpr double fadeStartSeconds = 0.12, fadeLengthSeconds = 0.48;

        if (activity <= 0.0f)
        {
            ProcessorProbe::lastSignalTimeMs (processor).store (0);
            return;
        }

        const double silentSeconds = fadeStartSeconds + fadeLengthSeconds * (1.0 - (double) activity);
        testsupport::holdActivityClock (processor);
        ProcessorProbe::silentSampleCount (processor)
            .store (activity >= 1.0f ? 0 : (juce::int64) std::llround (silentSeconds * ProcessorProbe::sampleRate (processor)));
    }

    void setSize (int width, int height) { editor->setSize (width, height); }

    EditorLayout::Scale scale() const { return EditorLayout::Scale::forSize (editor->getWidth(), editor->getHeight()); }

    juce::Rectangle<int> pixels (DesignRect r) const { return scale().toPixels (r); }

    juce::Image render() const
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paint (g);
        return image;
    }
};
} // namespace paintrig
