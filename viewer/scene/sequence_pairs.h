// The pieces of the pairwise stage of the display sequence, shared by the
// ordering and by its straightforward all-pairs reference in the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "viewer/core/geometry.h"
#include "viewer/scene/ovrlap.h"

namespace viewer {

// Outcome of one pair (C, A): which of the two is drawn first.
enum PairOrder { NO_ORDER = 0, C_FIRST = 1, A_FIRST = 2 };

// True for a surface that needs pairwise ordering: not allfront, not edge-on.
bool ordered_pairwise(const SurfaceRecord3D& s);

// The projection of s as a clockwise polygon (x right, y up), made with
// poly_make behind the kernel's result tail.
Polygon* surface_polygon(const SurfaceRecord3D& s, const Vec3* xyzt);

// Strict intersection of the two screen boxes; touching boxes do not count.
bool boxes_intersect(const SurfaceRecord3D& a, const SurfaceRecord3D& c);

// The pairwise rule for C (higher pairwise index) and A: box test, base
// rule, overlap, depth boxes, depth at the overlap's centroid (with the
// facing rule and the "Overlap error" message when the planes meet there).
PairOrder pair_order(const SurfaceRecord3D& C, const Polygon* pc, const SurfaceRecord3D& A,
                     const Polygon* pa);

// The pairs (k, l), k > l, of indices 1..m into lpos whose screen boxes
// intersect, as keys k << 32 | l in ascending order: the order in which the
// all-pairs loop would meet them. A sweep over the boxes sorted along one
// axis, so pairs far apart on that axis are never looked at.
std::vector<std::uint64_t> candidate_pairs(const SurfaceRecord3D* srf, const std::int32_t* lpos,
                                           int m);

// The fixed groups into seq[1.._ntot] (zeroed first): edge-on surfaces, then
// allfront ones seen from the front; allfront ones seen from behind take the
// last slots. Returns the number placed at the front (the next free slot - 1).
int place_fixed_groups(const SurfaceRecord3D* srf, std::int32_t* seq);

}  // namespace viewer
