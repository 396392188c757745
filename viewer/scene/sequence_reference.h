// The display sequence computed the straightforward way: every pair of the
// pairwise group examined, constraints in an m x m byte matrix, and the
// whole matrix scanned on every pass of the level sort. The tests and the
// benchmark hold the fast ordering to its results.
#pragma once

#include <cstdint>
#include <vector>

#include "viewer/core/geometry.h"

namespace viewer::testing {

void reference_order_surfaces(SurfaceRecord3D* srf, const Vec3* xyzt, std::int32_t* seq);

// The front-side rule of classify_front_sides applied the straightforward
// way, every surface against every used vertex and every other surface;
// returns allfront of surfaces 1.._ntot (element 0 unused). Needs
// scene_frame measured.
std::vector<int> reference_front_sides(const SurfaceRecord3D* srf, const Vec3* xyz);

}  // namespace viewer::testing
