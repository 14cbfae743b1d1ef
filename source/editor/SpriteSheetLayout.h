#pragma once

#include "EditorLayout.h"

#include <array>

// Where things sit in the compiled-in control pictures, in picture pixels.
//
// The sprite sheet ("control-assets-v1.png", 1536 x 1024 RGBA) holds one knob and button
// plates in three widths, each plate in a normal row and a lit row; everything else on the
// sheet is transparent. The knob picture ("pot-ecb314-transparent-v1.png") is a square with
// the knob centred in it, pointer straight up.
namespace SpriteSheetLayout
{
    using Region = EditorLayout::DesignRect;

    constexpr int sheetWidth = 1536;
    constexpr int sheetHeight = 1024;

    constexpr int potImageSize = 1254;

    // The knob sprite: a brass knob centred in the region, pointer straight up.
    constexpr Region knob { 55, 274, 260, 260 };

    // Button plates. The plate is chosen by the control's aspect (width / height).
    enum class PlateSize { narrow, medium, wide };

    struct PlateColumn
    {
        int x, w;
    };

    constexpr std::array<PlateColumn, 3> plateColumns {{
        { 365, 190 },   // narrow: aspect below mediumPlateMinAspect
        { 594, 325 },   // medium: aspect below widePlateMinAspect
        { 965, 523 },   // wide: larger aspects, and the preset box
    }};

    constexpr int plateNormalRowY = 317;   // dark plate with a thin dark edge
    constexpr int plateLitRowY = 586;      // the same plate with a golden inner border
    constexpr int plateHeight = 181;

    constexpr float mediumPlateMinAspect = 1.45f;
    constexpr float widePlateMinAspect = 2.55f;

    constexpr Region plate (PlateSize size, bool lit) noexcept
    {
        const auto& column = plateColumns[(size_t) size];
        return { column.x, lit ? plateLitRowY : plateNormalRowY, column.w, plateHeight };
    }

    constexpr PlateSize plateSizeForAspect (float aspect) noexcept
    {
        return aspect < mediumPlateMinAspect ? PlateSize::narrow
             : aspect < widePlateMinAspect   ? PlateSize::medium
                                             : PlateSize::wide;
    }

    // The title box shows the plain wide plate.
    constexpr Region titlePlate = plate (PlateSize::wide, false);
}
