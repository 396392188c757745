// The pieces of the pairwise stage of the display sequence, shared by the
// ordering and by its straightforward all-pairs reference in the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "viewer/core/geometry.h"
#include "viewer/scene/ovrlap.h"

namespace viewer {

// Outcome of one pair (C, A): which of the two is drawn first. SAME_PLANE:
// no order, because the two lie in one plane, overlap and face the same way
// (a surface defined twice; the caller reports it with report_same_plane).
enum PairOrder { NO_ORDER = 0, C_FIRST = 1, A_FIRST = 2, SAME_PLANE = 3 };

// The decision for one pair. weight: how much of the picture the order
// protects (the screen area of the part of the overlap it is right for;
// infinite for the base rule), so that a cycle is broken where it costs
// least; it is found only when asked for, or for crossing pairs. crossing:
// the two surfaces intersect inside their overlap, so the order is right
// only for the larger part (which it protects).
struct PairDecision {
  PairOrder order = NO_ORDER;
  bool crossing = false;
  float weight = 0;
};

// The weight of a decision as one byte for the constraint store, in the
// order in which cycles give way: crossing pairs first (0-63), then the
// others (64-127), each by the binary order of magnitude of the weight
// against the square of the scene's size; 255 for the base rule.
std::uint8_t weight_rank(const PairDecision& d, double size);

// What the pair rules need besides the two surfaces: the view-space
// vertices and the scene's tolerance (scene_frame.tolerance).
struct PairContext {
  const SurfaceRecord3D* srf;  // SRF3, for the chains of bases
  const Vec3* xyzt;
  double tolerance;
};

// True for a surface that needs pairwise ordering: not allfront, not edge-on.
bool ordered_pairwise(const SurfaceRecord3D& s);

// The projection of s as a clockwise polygon (x right, y up), made with
// poly_make behind the kernel's result tail.
Polygon* surface_polygon(const SurfaceRecord3D& s, const Vec3* xyzt);

// Strict intersection of the two screen boxes; touching boxes do not count.
bool boxes_intersect(const SurfaceRecord3D& a, const SurfaceRecord3D& c);

// The pairwise rule for C (higher pairwise index) and A, cheapest test
// first: screen boxes; the base rule along the whole chain of bases (a
// subsurface after every surface it lies on, without any other test); a real
// overlap of the projections (surfaces that only touch get no order); depth
// boxes; the sides of the two planes on which the other's vertices lie; last,
// for surfaces that interlock, the depths over the overlap region. Two
// surfaces in one plane: the one seen from behind first when they face
// opposite ways and belong to different base families, SAME_PLANE when they
// face the same way.
// weigh: find the weight too (it costs the overlap region).
PairDecision pair_order(const PairContext& ctx, const SurfaceRecord3D& C, const Polygon* pc,
                        const SurfaceRecord3D& A, const Polygon* pa, bool weigh = false);

// The pairwise group's polygons (one per surface of lpos[1..m], made in the
// polygon kernel, which has to outlive them) and what the pair rules read,
// with the tolerance of scene_frame; kept until the sort is done, since
// breaking a cycle weighs the constraints on it. Pairs are in pairwise
// indices 1..m.
struct PairStage {
  PairStage(const SurfaceRecord3D* srf, const Vec3* xyzt, const std::int32_t* lpos, int m);
  PairDecision decide(int k, int l, bool weigh = false) const {
    return pair_order(ctx, srf[lpos[k]], polygons[k], srf[lpos[l]], polygons[l], weigh);
  }
  // The weight_rank of the constraint between a and b.
  std::uint8_t rank(int a, int b) const;

  const SurfaceRecord3D* srf;
  const std::int32_t* lpos;
  PairContext ctx;
  std::vector<const Polygon*> polygons;
};

// The surfaces' base family: the surface at the root of its chain of bases.
int base_family(const SurfaceRecord3D* srf, int s);
// True when b lies on a (a is b's base, or its base's base, ...).
bool lies_on(const SurfaceRecord3D* srf, int b, int a);

// "Overlap error, surfaces C and A" for the first pair of a computation, with
// how many more there were; every further pair goes to the log alone.
// Pairs of surface numbers, in the order in which they are to be named.
void report_same_planes(const std::vector<std::pair<int, int>>& pairs);
// "Surface sort cycle broken, surfaces a and b" likewise, for the pairs
// whose order is wrong for part of the picture.
void report_broken_cycles(const std::vector<std::pair<int, int>>& pairs);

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
