// Dragging in the position views and the density strip, the About box, and parameter
// changes from code.
//
// The views are painted areas of the editor, not child components, so the editor's own
// pointer overrides work them. Each event is judged on its own position: there is no
// state between events, and every parameter change is a complete gesture of its own.
#include "PluginEditor.h"
#include "PositionViewGeometry.h"

namespace
{
using namespace PositionViewGeometry;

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

// The About box's credit and creation lines, below the name and version. The creator is
// credited by alias only, and the creation line gives the year the code was written.
constexpr const char* aboutCredit = "Created by Tovlen.";
constexpr const char* aboutCreation = "71ZOV - Created in 2026.";
constexpr const char* aboutCloseText = "Close";
} // namespace

void KestrovaleAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    // A press sets the value under the pointer at once, exactly as a drag step would; the
    // press and its drag are one step to undo.
    beginUndoStep();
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
                const float x = (px - (float) (X + W / 2)) / ((float) W * xyPad::panReach);
                setParameterValue ("x", juce::jlimit (-1.0f, 1.0f, x));

                const float y = ((float) (Y + H - xyPad::listenerInsetPixels) - py) / ((float) H * xyPad::depthReach);
                setParameterValue ("y", juce::jlimit (0.0f, 1.0f, y));
                break;
            }

            case DragArea::sideView:
            {
                const float y = (px - (float) X - sideView::sourceStartX * scale.sx)
                              / ((float) W - sideView::sourceTravelMargin * scale.sx);
                setParameterValue ("y", juce::jlimit (0.0f, 1.0f, y));

                const float z = ((float) (Y + H / 2) - py) / ((float) H * sideView::elevationReach);
                setParameterValue ("z", juce::jlimit (-1.0f, 1.0f, z));
                break;
            }

            case DragArea::frontView:
            {
                const float x = (px - (float) (X + W / 2)) / ((float) W * frontView::panReach);
                setParameterValue ("x", juce::jlimit (-1.0f, 1.0f, x));

                const float z = ((float) (Y + H / 2) - py) / ((float) H * frontView::elevationReach);
                setParameterValue ("z", juce::jlimit (-1.0f, 1.0f, z));
                break;
            }

            case DragArea::densityStrip:
            {
                const float density = (px - (float) X) / (float) W;
                setParameterValue ("density", juce::jlimit (0.0f, 1.0f, density));
                break;
            }
        }

        return;
    }
}

void KestrovaleAudioProcessorEditor::mouseUp (const juce::MouseEvent& event)
{
    // The press and its drag end here.
    commitPendingValues();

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
