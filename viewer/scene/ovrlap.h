// The polygon kernel of the display sequence: projected surfaces kept as
// clockwise polygons (x right, y up) with precomputed edge lines, and the
// overlap test that clips one polygon by the edges of another.
#pragma once

#include <cstdint>

namespace viewer {

inline constexpr int MAXNVT = 12;

// One vertex of a polygon ring. A, B, C is the line of the edge that ends
// here (from the previous vertex P to this one Q), normalised so that
// A·x + B·y + C is the distance from the line: 0 on it, negative on the
// inner side of a clockwise polygon.
struct PolyVertex {
  PolyVertex* next;
  float x, y;
  float A, B, C;
};

struct Polygon {
  Polygon* next;       // next polygon of a result list or of the free list
  PolyVertex* first;   // the ring starts here
  std::int32_t count;  // vertices in the ring
  float area;          // absolute area
};

struct PolyPoint {
  float x, y;
};

// The kernel lives for one pairwise stage: a fresh 2000-byte block pool and
// one reserve record on each free list. Destroying it releases the pool.
// tolerance: the distance from an edge line within which a point counts as
// on it, and the width below which an overlap region is only a touch.
void poly_kernel_create(double tolerance = 1e-6);
void poly_kernel_destroy();

// The polygon most recently made (the overlap region after overlap() = 1),
// or nullptr; the display sequence clears it before each test.
Polygon*& poly_result_tail();

int poly_make(int n, const PolyPoint* points);
// 1 when P and Q overlap in a region wider than the tolerance (linked like a
// polygon of poly_make, so it is the result tail; it has its points and area
// but no edge lines, A = B = C = 0, since nothing is clipped against it); 0
// when they are apart or only touch (along an edge, at a point, or in a
// sliver thinner than the tolerance).
int overlap(const Polygon* P, const Polygon* Q);
// The same answer as overlap() without making the region: for convex
// polygons, 0 when an edge line of either has the other wholly outside it
// or within the tolerance of it (penetrating by no more than the
// tolerance); otherwise, and always for a polygon that is not convex, by
// overlap() itself. Makes no polygon.
int overlaps(const Polygon* P, const Polygon* Q);
int poly_merge(PolyPoint* out, const PolyPoint* in, int n, float t);
void poly_free_ring(PolyVertex* first);
void poly_free_list(Polygon* first);

}  // namespace viewer
