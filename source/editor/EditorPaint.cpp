// paint: the order of its sections, the frame fill, the background picture and the label
// patches. The sections themselves live in PositionViews.cpp, SectionViews.cpp and
// MeasurementDisplays.cpp.
#include "PluginEditor.h"

#include "SectionColours.h"

namespace
{
constexpr int tailSpectrumRow = 2;   // rows of the display spectra: direct, early, tail, output, output mid
}

void KestrovaleAudioProcessorEditor::paint (juce::Graphics& g)
{
    paintBackground (g);

    const auto scale = Scale::forSize (getWidth(), getHeight());
    paintLabelPatches (g, scale);

    // Loaded once, in this order, so all views of one paint show the same position.
    PositionValues position {};
    position.x = audioProcessor.readParameter ("x");
    position.y = audioProcessor.readParameter ("y");
    position.z = audioProcessor.readParameter ("z");

    paintXYPad (g, scale, position);
    paintSideView (g, scale, position);
    paintFrontView (g, scale, position);

    SpectraValues shownSpectra {};
    takeSpectraSnapshot (shownSpectra);

    paintErPatternView (g, scale);
    paintDensityStrip (g, scale, shownSpectra[(size_t) tailSpectrumRow]);
    paintDepthEqCurve (g, scale, position);
    paintSensitivityCurve (g, scale);
    paintSpaceTypeBox (g, scale);

    BandValues shownRisk {}, shownLevel {}, shownCorrelation {};
    takeBandSnapshots (shownRisk, shownLevel, shownCorrelation);

    paintSpectrumPanel (g, scale, shownRisk, shownLevel, shownCorrelation);
    paintBandPanel (g, scale, shownSpectra);
    paintCorrelationBar (g, scale);
    paintMeters (g, scale);

    paintTitleBox (g, scale);
}

void KestrovaleAudioProcessorEditor::paintBackground (juce::Graphics& g) const
{
    g.fillAll (juce::Colour (SectionColours::frame));

    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat());
}

void KestrovaleAudioProcessorEditor::paintLabelPatches (juce::Graphics& g, Scale scale) const
{
    if (! backgroundImage.isValid())
        return;

    for (int i = 0; i < (int) EditorLayout::labelPatchCaptions.size(); ++i)
    {
        const auto destination = scale.toPixels (EditorLayout::labelPatchCaptions[(size_t) i]);
        const auto source = EditorLayout::labelPatchSource (i);

        g.drawImage (backgroundImage,
                     destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                     source.x, source.y, source.w, source.h);
    }
}
