// The polygon kernel of the display sequence: projected surfaces kept as
// clockwise polygons (x right, y up) with precomputed edge lines, and the
// overlap test that clips one polygon by the edges of another.
#pragma once

#include <cstdint>

namespace viewer {

inline constexpr int MAXNVT = 12;

// One vertex of a polygon ring. A, B, C is the line of the edge that ends
// here (from the previous vertex P to this one Q): A·x + B·y + C = 0 on it,
// negative on the inner side of a clockwise polygon.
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
void poly_kernel_create();
void poly_kernel_destroy();

// The polygon most recently made (the overlap region after overlap() = 1),
// or nullptr; the display sequence clears it before each test.
Polygon*& poly_result_tail();

int poly_make(int n, const PolyPoint* points);
int overlap(const Polygon* P, const Polygon* Q);
int poly_merge(PolyPoint* out, const PolyPoint* in, int n, float t);
void poly_free_ring(PolyVertex* first);
void poly_free_list(Polygon* first);

}  // namespace viewer
