// Dragging in the position views and the density strip, the About box, and parameter
// changes from code.
//
// The views are painted areas of the editor, not child components, so the editor's own
// pointer overrides work them. Each event is judged on its own position: there is no
// state between events, and every parameter change is a complete gesture of its own.
#include "PluginEditor.h"

namespace
{
// Mapping of the pointer inside each view. Fractions are of the view's pixel size;
// margins marked "design units" are scaled, the XY pad's floor margin is in pixels.
constexpr float xyPadHalfWidthFraction = 0.42f;     // x = +-1 this far from the centre column
constexpr int xyPadFloorPixels = 8;                 // y = 0 this many pixels above the bottom edge
constexpr float xyPadDepthFraction = 0.86f;         // y = 1 this far above the floor

constexpr float sideViewLeftMargin = 31.0f;         // design units: y = 0 here
constexpr float sideViewMarginSum = 55.0f;          // design units: left plus right margin
constexpr float elevationHalfHeightFraction = 0.35f; // z = +-1 this far from the middle row

constexpr float frontViewHalfWidthFraction = 0.4f;  // x = +-1 this far from the centre column

// Views that take a drag, in the order they are tested.
enum class DragArea { xyPad, sideView, frontView, densityStrip };

struct DragAreaPlace
{
    DragArea area;
    EditorLayout::DesignRect rect;
};

constexpr std::array<DragAreaPlace, 4> dragAreas {{
    { DragArea::xyPad,        EditorLayout::xyPad },
    { DragArea::sideView,     EditorLayout::sideView },
    { DragArea::frontView,    EditorLayout::frontView },
    { DragArea::densityStrip, EditorLayout::densityStrip },
}};

// lo below lo, otherwise the smaller of the value and hi.
float holdTo (float value, float lo, float hi) noexcept
{
    return value < lo ? lo : juce::jmin (value, hi);
}

// The pointer's integer pixel for hit tests: each coordinate truncated toward zero.
juce::Point<int> hitPixel (juce::Point<float> position) noexcept
{
    return { (int) position.x, (int) position.y };
}

// A one-button information box. JUCE 7 has no ready-made "OK" options, so they are
// assembled here, the one place the editor builds message-box options.
juce::MessageBoxOptions makeOkBoxOptions (const juce::String& title, const juce::String& message,
                                          const juce::String& buttonText, juce::Component* associatedComponent)
{
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::InfoIcon)
        .withTitle (title)
        .withMessage (message)
        .withButton (buttonText)
        .withAssociatedComponent (associatedComponent);
}

// The About box's credit and creation lines, below the name and version.
constexpr const char* aboutCredit =
    "Created by Edda Marstrand, a sound designer and mixing engineer from Norway, "
    "who also makes music as the artist Tovlen.";
constexpr const char* aboutCreation = "71ZOV - Created in Bergen, Norway, in spring 2025.";
constexpr const char* aboutCloseText = "Close";
} // namespace

void KestrovaleAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    // A press sets the value under the pointer at once, exactly as a drag step would.
    mouseDrag (event);
}

void KestrovaleAudioProcessorEditor::mouseDrag (const juce::MouseEvent& event)
{
    const auto scale = Scale::forSize (getWidth(), getHeight());
    const auto position = event.getEventRelativeTo (this).position;
    const float px = position.x;
    const float py = position.y;
    const auto pixel = hitPixel (position);

    for (const auto& place : dragAreas)
    {
        const auto bounds = scale.toPixels (place.rect);

        if (! bounds.contains (pixel))
            continue;

        const int X = bounds.getX(), Y = bounds.getY(), W = bounds.getWidth(), H = bounds.getHeight();

        switch (place.area)
        {
            case DragArea::xyPad:
            {
                const float x = (px - (float) (X + W / 2)) / ((float) W * xyPadHalfWidthFraction);
                setParameterValue ("x", holdTo (x, -1.0f, 1.0f));

                const float y = ((float) (Y + H - xyPadFloorPixels) - py) / ((float) H * xyPadDepthFraction);
                setParameterValue ("y", holdTo (y, 0.0f, 1.0f));
                break;
            }

            case DragArea::sideView:
            {
                const float y = (px - (float) X - sideViewLeftMargin * scale.sx)
                              / ((float) W - sideViewMarginSum * scale.sx);
                setParameterValue ("y", holdTo (y, 0.0f, 1.0f));

                const float z = ((float) (Y + H / 2) - py) / ((float) H * elevationHalfHeightFraction);
                setParameterValue ("z", holdTo (z, -1.0f, 1.0f));
                break;
            }

            case DragArea::frontView:
            {
                const float x = (px - (float) (X + W / 2)) / ((float) W * frontViewHalfWidthFraction);
                setParameterValue ("x", holdTo (x, -1.0f, 1.0f));

                const float z = ((float) (Y + H / 2) - py) / ((float) H * elevationHalfHeightFraction);
                setParameterValue ("z", holdTo (z, -1.0f, 1.0f));
                break;
            }

            case DragArea::densityStrip:
            {
                const float density = (px - (float) X) / (float) W;
                setParameterValue ("density", holdTo (density, 0.0f, 1.0f));
                break;
            }
        }

        return;
    }
}

void KestrovaleAudioProcessorEditor::mouseUp (const juce::MouseEvent& event)
{
    // Only the release counts, wherever the press began.
    const auto scale = Scale::forSize (getWidth(), getHeight());

    if (scale.toPixels (EditorLayout::titleBox).contains (hitPixel (event.getEventRelativeTo (this).position)))
        showAboutBox();
}

void KestrovaleAudioProcessorEditor::setParameterValue (const char* paramId, float plainValue)
{
    auto* parameter = audioProcessor.apvts.getParameter (paramId);

    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));   // snapped, then normalised
    parameter->endChangeGesture();
}

void KestrovaleAudioProcessorEditor::showAboutBox()
{
    const auto name = audioProcessor.getName();
    const auto message = name + " v" + JucePlugin_VersionString
                       + "\n\n" + aboutCredit
                       + "\n\n" + aboutCreation;

    // Modal and asynchronous: this returns at once, and closing the box does nothing more.
    juce::AlertWindow::showAsync (makeOkBoxOptions ("About " + name, message, aboutCloseText, this), nullptr);
}
