// The display loops: the form in the left panel whose fields choose the view
// point (3-D) and draw the surfaces into the drawing area all at once, one
// every 0.3 seconds, or one per key, until the user leaves the form.
#pragma once

#include "viewer/core/geometry.h"

namespace viewer {

// Field limits of the view point (-999 marks "no limit" and is neither).
inline constexpr int VIEW_LIMIT = 10000;
inline constexpr int NO_LIMIT = -999;

// The 3-D loop over SRF3/XYZ (after classify_front_sides); returns on quit.
void display_3d(SurfaceRecord3D* srf, const Vec3* xyz);
// The 2-D loop over SRF2/XY: segments in number order; returns on quit.
void display_2d(const SurfaceRecord2D* srf, const Vec2* xy);

}  // namespace viewer
