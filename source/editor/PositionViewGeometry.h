#pragma once

// Where the source sits in the three position views for a given x, y and z. The views draw
// it there, and the pointer mapping, its inverse, reads positions back with the same numbers.
// Fractions are of the view's pixel size; margins in design units are scaled with the editor.
namespace PositionViewGeometry
{
namespace xyPad
{
constexpr int listenerInsetPixels = 8; // y = 0, the listener, this many pixels above the bottom edge (unscaled)
constexpr float panReach = 0.42f;      // x = +-1 this far from the centre column
constexpr float depthReach = 0.86f;    // y = 1 this far above the listener
} // namespace xyPad

namespace sideView
{
constexpr float sourceStartX = 31.0f;       // design units: y = 0 here
constexpr float sourceTravelMargin = 55.0f; // design units: left plus right margin
constexpr float elevationReach = 0.35f;     // z = +-1 this far from the middle row
} // namespace sideView

namespace frontView
{
constexpr float panReach = 0.4f; // x = +-1 this far from the centre column
constexpr float elevationReach = sideView::elevationReach;
} // namespace frontView
} // namespace PositionViewGeometry
