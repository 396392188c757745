// The pieces of the pairwise stage of the display sequence, shared by the
// ordering and by its straightforward all-pairs reference in the tests.
#pragma once

#include <cstdint>
#include <functional>

#include "viewer/core/geometry.h"
#include "viewer/scene/ovrlap.h"

namespace viewer {

// Outcome of one pair (C, A): which of the two is drawn first. SAME_PLANE:
// no order, because the planes meet at the overlap's centroid and both face
// the same way (the caller reports it with report_same_plane).
enum PairOrder { NO_ORDER = 0, C_FIRST = 1, A_FIRST = 2, SAME_PLANE = 3 };

// True for a surface that needs pairwise ordering: not allfront, not edge-on.
bool ordered_pairwise(const SurfaceRecord3D& s);

// The projection of s as a clockwise polygon (x right, y up), made with
// poly_make behind the kernel's result tail.
Polygon* surface_polygon(const SurfaceRecord3D& s, const Vec3* xyzt);

// Strict intersection of the two screen boxes; touching boxes do not count.
bool boxes_intersect(const SurfaceRecord3D& a, const SurfaceRecord3D& c);

// The pairwise rule for C (higher pairwise index) and A: box test, base
// rule, overlap, depth boxes, depth at the overlap's centroid (with the
// facing rule where the planes meet there).
PairOrder pair_order(const SurfaceRecord3D& C, const Polygon* pc, const SurfaceRecord3D& A,
                     const Polygon* pa);
// "Overlap error, surfaces C and A".
void report_same_plane(const SurfaceRecord3D& C, const SurfaceRecord3D& A);

// Calls visit(k, l), k > l, for every pair of indices 1..m into lpos whose
// screen boxes intersect, in no particular order, each pair once. A sweep
// over the boxes sorted along one axis, so that pairs far apart on that
// axis are never looked at.
using PairVisitor = std::function<void(int k, int l)>;
void candidate_pairs(const SurfaceRecord3D* srf, const std::int32_t* lpos, int m,
                     const PairVisitor& visit);

// The fixed groups into seq[1.._ntot] (zeroed first): edge-on surfaces, then
// allfront ones seen from the front; allfront ones seen from behind take the
// last slots. Returns the number placed at the front (the next free slot - 1).
int place_fixed_groups(const SurfaceRecord3D* srf, std::int32_t* seq);

}  // namespace viewer
