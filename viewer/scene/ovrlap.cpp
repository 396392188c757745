#include "viewer/scene/ovrlap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "viewer/core/heap.h"
#include "viewer/core/misc.h"

namespace viewer {
namespace {

constexpr int kBlockSize = 2000;

struct Kernel {
  PoolBlock* pool = nullptr;    // first block of the chain
  PoolBlock* cursor = nullptr;  // block currently carved from
  Polygon* free_polygons = nullptr;
  PolyVertex* free_vertices = nullptr;
  Polygon* tail = nullptr;
  double tolerance = 0;
};

Kernel kernel;

Polygon* carve_polygon() {
  return static_cast<Polygon*>(pool_alloc(kernel.cursor, sizeof(Polygon), "nfpd"));
}

PolyVertex* carve_vertex() {
  return static_cast<PolyVertex*>(pool_alloc(kernel.cursor, sizeof(PolyVertex), "nfve"));
}

// A free list always keeps one record in reserve: the head is handed out and
// replaced by its successor, or by a freshly carved record.
Polygon* take_polygon() {
  Polygon* taken = kernel.free_polygons;
  kernel.free_polygons = taken->next ? taken->next : carve_polygon();
  return taken;
}

// Vertex records taken one after another stay linked in the order taken.
PolyVertex* take_vertex() {
  PolyVertex* taken = kernel.free_vertices;
  if (taken->next) {
    kernel.free_vertices = taken->next;
  } else {
    kernel.free_vertices = carve_vertex();
    taken->next = kernel.free_vertices;
  }
  return taken;
}

// Sides of the working polygon against the edge line: +1 outside beyond the
// tolerance, -1 inside beyond it, 0 on the line.
// Returns bit 1 when a vertex is outside, bit 2 when one is inside.
int classify(const PolyVertex& e, const PolyPoint* w, int n, double tol, int* side) {
  const double A = e.A, B = e.B, C = e.C;
  int seen = 0;
  for (int i = 0; i < n; ++i) {
    const double s = B * w[i].y + A * w[i].x + C;
    const int out = s > tol, in = s < -tol;
    side[i] = out - in;
    seen |= out | in << 1;
  }
  return seen;
}

// True when the ring of points is no wider than tol: twice its area at most
// tol times its perimeter. A convex ring's perimeter is at most that of its
// bounding box, which settles most regions without a square root.
bool thinner_than(const PolyPoint* w, int n, double tol, double& twice_area) {
  double s = 0, xlo = w[0].x, xhi = xlo, ylo = w[0].y, yhi = ylo;
  for (int i = 0, p = n - 1; i < n; p = i++) {
    s += static_cast<double>(w[p].x) * w[i].y - static_cast<double>(w[i].x) * w[p].y;
    xlo = std::min<double>(xlo, w[i].x), xhi = std::max<double>(xhi, w[i].x);
    ylo = std::min<double>(ylo, w[i].y), yhi = std::max<double>(yhi, w[i].y);
  }
  twice_area = std::fabs(s);
  if (twice_area > tol * 2 * ((xhi - xlo) + (yhi - ylo))) return false;
  double perimeter = 0;
  for (int i = 0, p = n - 1; i < n; p = i++) {
    const double dx = static_cast<double>(w[i].x) - w[p].x, dy = static_cast<double>(w[i].y) - w[p].y;
    perimeter += std::sqrt(dx * dx + dy * dy);
  }
  return twice_area <= tol * perimeter;
}

PolyPoint crossing(const PolyPoint& p, const PolyPoint& q, const PolyVertex& e) {
  double a = static_cast<double>(p.y) - q.y;
  double b = static_cast<double>(q.x) - p.x;
  double c = static_cast<double>(q.y) * p.x - static_cast<double>(q.x) * p.y;
  double det = b * e.A - a * e.B;
  return {static_cast<float>((c * e.B - b * e.C) / det),
          static_cast<float>((a * e.C - c * e.A) / det)};
}

PolyPoint midpoint(const PolyPoint& a, const PolyPoint& b) {
  return {static_cast<float>((static_cast<double>(a.x) + b.x) * 0.5),
          static_cast<float>((static_cast<double>(a.y) + b.y) * 0.5)};
}

[[noreturn]] void too_many_vertices(int line) {
  error_msg(MSG_FATAL, "ovrlap", line, "Parameter MAXNVT too small", "");
  std::abort();
}

// Keeps the part of w inside the edge line (side <= 0) with the crossing
// points; returns its size. Only the size of the outside part is needed.
int clip(const PolyVertex& e, const PolyPoint* w, const int* side, int n, PolyPoint* in) {
  int n_in = 0, n_out = 0;
  for (int i = 0, p = n - 1; i < n; p = i++) {
    if (side[p] * side[i] < 0) {
      if (n_in >= MAXNVT) too_many_vertices(__LINE__);
      in[n_in++] = crossing(w[p], w[i], e);
      ++n_out;
    }
    if (side[i] <= 0) {
      if (n_in >= MAXNVT) too_many_vertices(__LINE__);
      in[n_in++] = w[i];
    }
    if (side[i] >= 0) ++n_out;
  }
  if (n_in >= MAXNVT || n_out >= MAXNVT) too_many_vertices(__LINE__);
  return n_in;
}

}  // namespace

void poly_kernel_create(double tolerance) {
  kernel = Kernel{};
  kernel.tolerance = tolerance;
  kernel.pool = pool_create(kBlockSize, "block");
  kernel.cursor = kernel.pool;
  kernel.free_polygons = carve_polygon();
  kernel.free_vertices = carve_vertex();
}

void poly_kernel_destroy() {
  if (kernel.pool) pool_free(kernel.cursor, "block");
  kernel = Kernel{};
}

Polygon*& poly_result_tail() { return kernel.tail; }

// The ring of n points behind the result tail; edge lines only when asked.
Polygon* make_ring(int n, const PolyPoint* points, bool edges, double twice_area) {
  Polygon* poly = take_polygon();
  poly->next = nullptr;
  poly->first = kernel.free_vertices;
  PolyPoint p = points[n - 1];
  PolyVertex* last = nullptr;
  for (int i = 0; i < n; ++i) {
    const PolyPoint q = points[i];
    last = take_vertex();
    last->x = q.x;
    last->y = q.y;
    last->A = last->B = last->C = 0;
    if (edges) {
      const double A = static_cast<double>(p.y) - q.y, B = static_cast<double>(q.x) - p.x;
      const double C = static_cast<double>(q.y) * p.x - static_cast<double>(q.x) * p.y;
      const double length = std::sqrt(A * A + B * B);
      const double unit = length > 0 ? 1 / length : 0;
      last->A = static_cast<float>(A * unit);
      last->B = static_cast<float>(B * unit);
      last->C = static_cast<float>(C * unit);
    }
    p = q;
  }
  last->next = poly->first;
  poly->area = static_cast<float>(twice_area * 0.5);
  poly->count = n;
  if (kernel.tail) kernel.tail->next = poly;
  kernel.tail = poly;
  return poly;
}

// Edge lines are computed once here, so that the overlap test only
// evaluates them; each is divided by its edge's length, so that one
// tolerance means one distance for every edge. A repeated point gives the
// line 0 = 0, on which every point lies. S sums the cross terms: twice the
// signed area.
int poly_make(int n, const PolyPoint* points) {
  double twice_area = 0;
  for (int i = 0, p = n - 1; i < n; p = i++)
    twice_area += static_cast<double>(points[i].y) * points[p].x -
                  static_cast<double>(points[i].x) * points[p].y;
  make_ring(n, points, true, std::fabs(twice_area));
  return n;
}

// Q is clipped by every edge of P (Sutherland-Hodgman with the kernel's
// tolerance); a vertex within the tolerance of an edge line counts as on it.
// Consecutive points within the tolerance are merged after each edge. What
// is left must be wider than the tolerance (twice its area over its
// perimeter): polygons that share an edge or a vertex only touch.
int overlap(const Polygon* P, const Polygon* Q) {
  PolyPoint w[MAXNVT], in[MAXNVT];
  int side[MAXNVT];
  int n = 0;
  const PolyVertex* v = Q->first;
  do {
    w[n++] = {v->x, v->y};
    v = v->next;
  } while (v != Q->first && n < MAXNVT);
  const double tol = kernel.tolerance;
  const float merge = static_cast<float>(tol);
  const PolyVertex* e = P->first;
  do {
    const int seen = classify(*e, w, n, tol, side);
    if (seen & 1) {
      if (!(seen & 2)) return 0;
      int n_in = clip(*e, w, side, n, in);
      n = poly_merge(w, in, n_in, merge);
      if (n < 3) return 0;
    }
    e = e->next;
  } while (e != P->first);
  double twice_area;
  if (thinner_than(w, n, tol, twice_area)) return 0;
  make_ring(n, w, false, twice_area);
  return 1;
}

namespace {

// True when one edge line of P has every vertex of Q outside it or within
// the tolerance of it. Edges of a repeated point (0 = 0) separate nothing.
bool edge_separates(const Polygon* P, const Polygon* Q, double tol) {
  const PolyVertex* e = P->first;
  do {
    const double A = e->A, B = e->B, C = e->C;
    if (A != 0 || B != 0) {
      bool separated = true;
      const PolyVertex* v = Q->first;
      do {
        separated = B * v->y + A * v->x + C >= -tol;
        v = v->next;
      } while (separated && v != Q->first);
      if (separated) return true;
    }
    e = e->next;
  } while (e != P->first);
  return false;
}

// Clockwise and convex: no edge turns left of the one before it.
bool convex(const Polygon* P) {
  const PolyVertex* e = P->first;
  do {
    const PolyVertex* f = e->next;
    if (static_cast<double>(e->A) * f->B - static_cast<double>(e->B) * f->A > 1e-6) return false;
    e = f;
  } while (e != P->first);
  return true;
}

}  // namespace

int overlaps(const Polygon* P, const Polygon* Q) {
  const double tol = kernel.tolerance;
  if (convex(P) && convex(Q)) return !edge_separates(P, Q, tol) && !edge_separates(Q, P, tol);
  Polygon* const tail = kernel.tail;
  kernel.tail = nullptr;
  const int result = overlap(P, Q);
  if (result) poly_free_list(kernel.tail);
  kernel.tail = tail;
  return result;
}

// Each point is compared with its predecessor in the input, not with the
// merged output; a point close to it is averaged into the last output point.
// The gaps are taken in double precision, where they are exact.
int poly_merge(PolyPoint* out, const PolyPoint* in, int n, float t) {
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const PolyPoint& p = in[i == 0 ? n - 1 : i - 1];
    if (std::fabs(static_cast<double>(in[i].x) - p.x) > t ||
        std::fabs(static_cast<double>(in[i].y) - p.y) > t) {
      out[m++] = in[i];
    } else if (m > 0) {
      out[m - 1] = midpoint(out[m - 1], in[i]);
    } else {
      out[0] = midpoint(in[n - 1], in[0]);
      m = 1;
    }
  }
  return m;
}

void poly_free_ring(PolyVertex* first) {
  PolyVertex* last = first;
  while (last->next != first) last = last->next;
  last->next = kernel.free_vertices;
  kernel.free_vertices = first;
}

void poly_free_list(Polygon* first) {
  if (!first) return;
  Polygon* last = first;
  for (Polygon* p = first; p; p = p->next) {
    poly_free_ring(p->first);
    last = p;
  }
  last->next = kernel.free_polygons;
  kernel.free_polygons = first;
}

}  // namespace viewer
