// Draws the editor's three compiled-in pictures and a preview of the background:
//
//     ArtworkGenerator <resource directory> [<preview png>]
//
// writes kestrovale_v2.rgb, control-assets-v1.png and pot-ecb314-transparent-v1.png into the
// resource directory and, when asked, the preview. The output depends only on the layout
// in source/editor and on the DejaVu fonts, so every run on a machine set up alike writes
// the same bytes.

#include "ArtworkFonts.h"
#include "ControlArt.h"
#include "Faceplate.h"
#include "FaceplatePlan.h"

#include <iostream>

namespace
{
    bool writeFile (const juce::File& file, const void* data, size_t size)
    {
        file.getParentDirectory().createDirectory();

        if (! file.replaceWithData (data, size))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return false;
        }

        std::cout << "wrote " << file.getFullPathName() << " (" << size << " bytes)\n";
        return true;
    }

    bool writePng (const juce::File& file, const juce::Image& image)
    {
        juce::MemoryOutputStream png;

        if (! juce::PNGImageFormat().writeImageToStream (image, png))
        {
            std::cerr << "cannot encode " << file.getFileName() << "\n";
            return false;
        }

        return writeFile (file, png.getData(), png.getDataSize());
    }
}

int main (int argc, char* argv[])
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: ArtworkGenerator <resource directory> [<preview png>]\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceSystem;
    const juce::File resources (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    const ArtworkFonts fonts;
    if (! fonts.isValid())
    {
        std::cerr << "DejaVu fonts missing in " << ArtworkFonts::fontDirectory << " (Debian package fonts-dejavu-core)\n";
        return 1;
    }

    const auto plan = FaceplatePlan::makePlan (fonts);
    for (const auto& conflict : plan.conflicts)
        std::cerr << "layout: " << conflict << "\n";

    if (! plan.conflicts.isEmpty())
        return 1;

    const auto background = Faceplate::renderBackground (plan, fonts);
    const auto raw = Faceplate::toRawRgb (background);
    const auto pot = ControlArt::renderPotImage();

    bool ok = writeFile (resources.getChildFile ("kestrovale_v2.rgb"), raw.getData(), raw.getSize())
           && writePng (resources.getChildFile ("control-assets-v1.png"), ControlArt::renderSpriteSheet())
           && writePng (resources.getChildFile ("pot-ecb314-transparent-v1.png"), pot);

    if (ok && argc == 3)
        ok = writePng (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]),
                       Faceplate::renderPreview (background, pot, plan));

    return ok ? 0 : 1;
}
