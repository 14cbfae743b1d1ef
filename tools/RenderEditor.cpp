// Renders the editor into PNG files, so it can be looked at without a host:
//
//     RenderEditor [output directory]
//
// The processor first runs about a second of test signal, so the meters and analysis
// displays have something to show; then the editor is drawn at its design size and at its
// smallest size. Without an argument the pictures go to the directory the build gave
// (<build>/editor-renders).
#include "editor/PluginEditor.h"

#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocksToRun = 100;

struct RenderSize
{
    int width, height;
};

constexpr RenderSize renderSizes[] { { 1536, 1024 }, { 1152, 768 } };

// A decaying tone burst with some noise in both channels, slightly different left and right.
void runTestSignal (KestrovaleAudioProcessor& processor)
{
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1234);
    double phase = 0.0;
    const double phaseStep = juce::MathConstants<double>::twoPi * 220.0 / sampleRate;

    for (int block = 0; block < blocksToRun; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto tone = (float) (0.3 * std::sin (phase));
            phase += phaseStep;
            buffer.setSample (0, i, tone + 0.1f * (random.nextFloat() - 0.5f));
            buffer.setSample (1, i, 0.8f * tone + 0.1f * (random.nextFloat() - 0.5f));
        }

        processor.processBlock (buffer, midi);
    }
}

bool renderAt (KestrovaleAudioProcessorEditor& editor, RenderSize size, const juce::File& directory)
{
    editor.setSize (size.width, size.height);
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    const auto file = directory.getChildFile ("editor-" + juce::String (size.width) + "x"
                                              + juce::String (size.height) + ".png");
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    std::cout << file.getFullPathName() << "\n";
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const juce::File directory (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                         : juce::File (KESTROVALE_RENDER_DIR));

    if (! directory.createDirectory())
    {
        std::cerr << "cannot create " << directory.getFullPathName() << "\n";
        return 1;
    }

    KestrovaleAudioProcessor processor;
    runTestSignal (processor);

    bool ok = true;

    {
        KestrovaleAudioProcessorEditor editor (processor);

        for (const auto& size : renderSizes)
            ok = renderAt (editor, size, directory) && ok;
    }

    return ok ? 0 : 1;
}
