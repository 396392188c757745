// The display sequence computed the straightforward way: every pair of the
// pairwise group examined, constraints in an m x m byte matrix, and the
// whole matrix scanned on every pass of the level sort. The tests and the
// benchmark hold the fast ordering to its results.
#pragma once

#include <cstdint>

#include "viewer/core/geometry.h"

namespace viewer::testing {

void reference_order_surfaces(SurfaceRecord3D* srf, const Vec3* xyzt, std::int32_t* seq);

}  // namespace viewer::testing
