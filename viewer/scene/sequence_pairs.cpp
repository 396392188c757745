#include "viewer/scene/sequence_pairs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "viewer/core/misc.h"
#include "viewer/scene/v3chk.h"

namespace viewer {
namespace {

constexpr float kProtected = std::numeric_limits<float>::infinity();

// The view-space vertices of a surface, read once for the plane tests.
struct Outline {
  int n;
  double x[4], y[4], z[4];
};

Outline outline_of(const SurfaceRecord3D& s, const Vec3* xyzt) {
  Outline o{s.nv, {}, {}, {}};
  for (int c = 0; c < s.nv; ++c) {
    const Vec3& p = xyzt[s.v[c]];
    o.x[c] = p.x, o.y[c] = p.y, o.z[c] = p.z;
  }
  return o;
}

// The plane of a surface in view space through its first vertex, with the
// unit normal turned toward the viewer: distance() > 0 is the viewer's side.
// tol: the scene's tolerance plus the surface's own warp (the largest
// distance of its own vertices), so that a quadrilateral that is only flat
// enough still has its vertices on its plane.
struct ViewPlane {
  double nx, ny, nz, x0, y0, z0, tol;
  double distance(double x, double y, double z) const {
    return nx * (x - x0) + ny * (y - y0) + nz * (z - z0);
  }
  // Depth of the plane at the screen point (x, y); nz is not 0.
  double depth(double x, double y) const { return z0 - (nx * (x - x0) + ny * (y - y0)) / nz; }
};

ViewPlane view_plane(const SurfaceRecord3D& s, const Outline& o, double tolerance) {
  const double sign = s.ctheta > 0 ? 1 : -1;
  ViewPlane p{sign * s.dc.x, sign * s.dc.y, sign * s.dc.z, o.x[0], o.y[0], o.z[0], 0};
  double own = 0;
  for (int c = 3; c < o.n; ++c) own = std::max(own, std::fabs(p.distance(o.x[c], o.y[c], o.z[c])));
  p.tol = tolerance + own;
  return p;
}

// Where the vertices of an outline lie against a plane: all on its far side
// or on it, all on its near side or on it (both: it lies in the plane).
struct Sides {
  bool far_or_on = true, near_or_on = true;
};

Sides sides_of(const Outline& o, const ViewPlane& p) {
  Sides out;
  for (int c = 0; c < o.n; ++c) {
    const double d = p.distance(o.x[c], o.y[c], o.z[c]);
    if (d > p.tol) out.far_or_on = false;
    if (d < -p.tol) out.near_or_on = false;
  }
  return out;
}

bool seen_from_behind(const SurfaceRecord3D& s) { return s.ctheta < 0; }

// Area of the part of the ring w[0..n) where the affine function
// f = a x + b y + c is positive (a Sutherland-Hodgman cut in double).
double positive_area(const PolyVertex* first, int n, double a, double b, double c) {
  double x[2 * MAXNVT], y[2 * MAXNVT];
  int m = 0;
  const PolyVertex* v = first;
  double px = 0, py = 0, pf = 0;
  for (int i = 0; i <= n; ++i, v = v->next) {
    const double cx = v->x, cy = v->y, cf = a * cx + b * cy + c;
    if (i > 0 && (pf > 0) != (cf > 0)) {
      const double t = pf / (pf - cf);
      x[m] = px + t * (cx - px), y[m] = py + t * (cy - py), ++m;
    }
    if (i < n && cf > 0) x[m] = cx, y[m] = cy, ++m;
    px = cx, py = cy, pf = cf;
  }
  double twice = 0;
  for (int i = 0, p = m - 1; i < m; p = i++) twice += x[p] * y[i] - x[i] * y[p];
  return std::fabs(twice) / 2;
}

// Coincident surfaces that overlap: a subsurface's order is the base rule's;
// otherwise the one seen from behind is drawn first, unless both belong to
// one base family (two subsurfaces of one wall), which leaves them unordered.
// Facing the same way: a surface defined twice, except on the two sides of a
// thin wall that each carry their own door mask: a mask of one side (or a
// leaf on it) faces away from its own wall, as the other side's wall does;
// it is drawn after that wall, as after its own.
PairOrder coincident(const PairContext& ctx, const SurfaceRecord3D& C, const SurfaceRecord3D& A) {
  const int family_c = base_family(ctx.srf, C.nr), family_a = base_family(ctx.srf, A.nr);
  if (seen_from_behind(C) == seen_from_behind(A)) {
    if (family_c == family_a) return SAME_PLANE;
    const bool c_turned = seen_from_behind(C) != seen_from_behind(ctx.srf[family_c]);
    const bool a_turned = seen_from_behind(A) != seen_from_behind(ctx.srf[family_a]);
    if (c_turned == a_turned) return SAME_PLANE;
    return c_turned ? A_FIRST : C_FIRST;
  }
  if (family_c == family_a) return NO_ORDER;
  return seen_from_behind(C) ? C_FIRST : A_FIRST;
}

// Surfaces whose vertices lie on both sides of each other's plane: the
// depths of the two planes over the overlap region decide. Their difference
// is affine on the screen, so its extremes lie at the region's vertices; a
// depth within the planes' tolerances (measured along the view axis) is the
// same depth, where the coincident rule applies (facing the same way, they
// are not a duplicate, and stay unordered). Differences of both signs: the
// surfaces intersect inside the overlap, and the order that is right for the
// larger part is taken.
PairDecision interlocked(const PairContext& ctx, const SurfaceRecord3D& C, const SurfaceRecord3D& A,
                         const ViewPlane& pc, const ViewPlane& pa, const Polygon& R) {
  // zA - zC = a x + b y + c
  const double a = pc.nx / pc.nz - pa.nx / pa.nz, b = pc.ny / pc.nz - pa.ny / pa.nz;
  const double c = pa.depth(0, 0) - pc.depth(0, 0);
  const double same = pa.tol / std::fabs(pa.nz) + pc.tol / std::fabs(pc.nz);
  double lo = 0, hi = 0;
  const PolyVertex* v = R.first;
  for (int i = 0; i < R.count; ++i, v = v->next) {
    const double d = a * v->x + b * v->y + c;
    lo = i ? std::min(lo, d) : d;
    hi = i ? std::max(hi, d) : d;
  }
  if (lo >= -same && hi <= same) {
    const PairOrder order = coincident(ctx, C, A);
    return {order == SAME_PLANE ? NO_ORDER : order, false, R.area};
  }
  if (lo >= -same) return {C_FIRST, false, R.area};
  if (hi <= same) return {A_FIRST, false, R.area};
  const double c_behind = positive_area(R.first, R.count, a, b, c);
  const double a_behind = positive_area(R.first, R.count, -a, -b, -c);
  if (c_behind >= a_behind) return {C_FIRST, true, static_cast<float>(c_behind)};
  return {A_FIRST, true, static_cast<float>(a_behind)};
}

// The order that the depth boxes and the planes give, before the overlap
// region is known; interlock: neither, so the region has to decide.
struct DepthVerdict {
  PairOrder order = NO_ORDER;
  bool interlock = false;
  ViewPlane pc{}, pa{};
};

// The depth boxes first; then the plane tests: C is drawn first when all
// its vertices lie on A's far side (or on A's plane), or all of A's on C's
// near side, and likewise the other way. Both ways at once means that
// wherever they overlap there is no depth difference to show: no order.
// Neither way: they interlock.
DepthVerdict depth_order(const PairContext& ctx, const SurfaceRecord3D& C,
                         const SurfaceRecord3D& A) {
  DepthVerdict v;
  const double tol = ctx.tolerance;
  const bool c_box_behind = C.zmax <= A.zmin + tol, a_box_behind = A.zmax <= C.zmin + tol;
  if (c_box_behind != a_box_behind) {
    v.order = c_box_behind ? C_FIRST : A_FIRST;
    return v;
  }
  const Outline oc = outline_of(C, ctx.xyzt), oa = outline_of(A, ctx.xyzt);
  v.pc = view_plane(C, oc, tol), v.pa = view_plane(A, oa, tol);
  const Sides c_of_a = sides_of(oc, v.pa), a_of_c = sides_of(oa, v.pc);
  if (c_of_a.far_or_on && c_of_a.near_or_on && a_of_c.far_or_on && a_of_c.near_or_on) {
    v.order = coincident(ctx, C, A);
    return v;
  }
  const bool c_first = c_of_a.far_or_on || a_of_c.near_or_on;
  const bool a_first = a_of_c.far_or_on || c_of_a.near_or_on;
  if (c_first != a_first) v.order = c_first ? C_FIRST : A_FIRST;
  v.interlock = !c_first && !a_first;
  return v;
}

void report_pairs(int line, std::string_view what, const std::vector<std::pair<int, int>>& pairs) {
  if (pairs.empty()) return;
  char more[48] = "";
  if (pairs.size() > 1)
    std::snprintf(more, sizeof more, "; %zu more in log", pairs.size() - 1);
  error_msg(MSG_ERROR, "v3chk", line, what, int_text(pairs[0].first), " and ",
            int_text(pairs[0].second), more, "");
  if (!log_file || log_file == stdout) return;
  for (std::size_t i = 1; i < pairs.size(); ++i)
    std::fprintf(log_file, " %.*s%d and %d\n", static_cast<int>(what.size()), what.data(),
                 pairs[i].first, pairs[i].second);
  std::fflush(log_file);
}

// A screen box along the sweep axis (lo, hi) and the other axis.
struct SweepBox {
  float lo, hi, other_lo, other_hi;
  std::uint32_t k;
};

// Share of the scene's extent that the boxes cover on average along an axis:
// the smaller one keeps the sweep's open list short.
double crowding(const std::vector<SweepBox>& boxes) {
  double covered = 0, lo = boxes[0].lo, hi = boxes[0].hi;
  for (const SweepBox& b : boxes) {
    covered += static_cast<double>(b.hi) - b.lo;
    lo = std::min<double>(lo, b.lo), hi = std::max<double>(hi, b.hi);
  }
  return hi > lo ? covered / (hi - lo) : covered;
}

std::vector<SweepBox> sweep_boxes(const SurfaceRecord3D* srf, const std::int32_t* lpos, int m,
                                  bool along_x) {
  std::vector<SweepBox> boxes;
  boxes.reserve(m);
  for (int k = 1; k <= m; ++k) {
    const SurfaceRecord3D& s = srf[lpos[k]];
    // A box with a NaN bound intersects nothing (every comparison fails).
    if (std::isnan(s.xmin) || std::isnan(s.xmax) || std::isnan(s.ymin) || std::isnan(s.ymax))
      continue;
    if (along_x)
      boxes.push_back({s.xmin, s.xmax, s.ymin, s.ymax, static_cast<std::uint32_t>(k)});
    else
      boxes.push_back({s.ymin, s.ymax, s.xmin, s.xmax, static_cast<std::uint32_t>(k)});
  }
  return boxes;
}

bool strictly_overlap(const SweepBox& a, const SweepBox& b) {
  return a.hi > b.lo && b.hi > a.lo && a.other_hi > b.other_lo && b.other_hi > a.other_lo;
}

}  // namespace

bool ordered_pairwise(const SurfaceRecord3D& s) { return s.allfront == 0 && s.ctheta != 0; }

// ctheta comes from the first three vertices; walking the outline backwards
// when the front is seen makes it clockwise in view space.
Polygon* surface_polygon(const SurfaceRecord3D& s, const Vec3* xyzt) {
  PolyPoint points[4];
  for (int c = 0; c < s.nv; ++c) {
    const Vec3& p = xyzt[s.v[s.ctheta < 0 ? c : s.nv - 1 - c]];
    points[c] = {p.x, p.y};
  }
  poly_make(s.nv, points);
  return poly_result_tail();
}

bool boxes_intersect(const SurfaceRecord3D& a, const SurfaceRecord3D& c) {
  return a.xmax > c.xmin && c.xmax > a.xmin && a.ymax > c.ymin && c.ymax > a.ymin;
}

// Bases always have lower numbers than their subsurfaces (the reader sees to
// it), so a chain ends; the bound only guards against a broken array.
int base_family(const SurfaceRecord3D* srf, int s) {
  for (int steps = 0; srf[s].base > 0 && srf[s].base < s && steps < _ntot; ++steps) s = srf[s].base;
  return s;
}

bool lies_on(const SurfaceRecord3D* srf, int b, int a) {
  if (srf[b].base == 0) return false;
  for (int steps = 0; srf[b].base > 0 && srf[b].base < b && steps < _ntot; ++steps) {
    b = srf[b].base;
    if (b == a) return true;
  }
  return false;
}

// A subsurface (mask, null surface) is drawn after every surface of its
// chain of bases without any overlap test; otherwise only a real overlap of
// the projections orders. The overlap region itself is made only where the
// depths over it decide (interlocked surfaces), or to weigh the decision.
PairDecision pair_order(const PairContext& ctx, const SurfaceRecord3D& C, const Polygon* pc,
                        const SurfaceRecord3D& A, const Polygon* pa, bool weigh) {
  if (!boxes_intersect(A, C)) return {};
  if (lies_on(ctx.srf, A.nr, C.nr)) return {C_FIRST, false, kProtected};
  if (lies_on(ctx.srf, C.nr, A.nr)) return {A_FIRST, false, kProtected};
  if (!overlaps(pc, pa)) return {};
  const DepthVerdict v = depth_order(ctx, C, A);
  if (!v.interlock && !weigh) return {v.order, false, 0};
  poly_result_tail() = nullptr;
  if (!overlap(pc, pa)) return {v.interlock ? NO_ORDER : v.order, false, 0};
  Polygon* region = poly_result_tail();
  const PairDecision decision = v.interlock ? interlocked(ctx, C, A, v.pc, v.pa, *region)
                                            : PairDecision{v.order, false, region->area};
  poly_free_list(region);
  return decision;
}

PairStage::PairStage(const SurfaceRecord3D* srf, const Vec3* xyzt, const std::int32_t* lpos, int m)
    : srf(srf), lpos(lpos), ctx{srf, xyzt, scene_frame.tolerance}, polygons(m + 1) {
  for (int k = 1; k <= m; ++k) polygons[k] = surface_polygon(srf[lpos[k]], xyzt);
}

std::uint8_t PairStage::rank(int a, int b) const {
  return weight_rank(decide(std::max(a, b), std::min(a, b), true), scene_frame.size);
}

std::uint8_t weight_rank(const PairDecision& d, double size) {
  if (std::isinf(d.weight)) return 255;
  // The binary exponent of the share, read from its single-precision bits
  // (0 and subnormal shares read as the least).
  const float share = static_cast<float>(static_cast<double>(d.weight) / (size * size));
  const int exponent = static_cast<int>(std::bit_cast<std::uint32_t>(share) >> 23 & 0xff) - 127;
  const int level = std::clamp(exponent + 63, 0, 63);
  return static_cast<std::uint8_t>(d.crossing ? level : 64 + level);
}

void report_same_planes(const std::vector<std::pair<int, int>>& pairs) {
  report_pairs(__LINE__, "Overlap error, surfaces ", pairs);
}

void report_broken_cycles(const std::vector<std::pair<int, int>>& pairs) {
  report_pairs(__LINE__, "Surface sort cycle broken, surfaces ", pairs);
}

// Boxes sorted by their low end along the axis; the open list holds the boxes
// whose high end lies beyond the current low end, the only ones that can
// still intersect it or a later box.
void candidate_pairs(const SurfaceRecord3D* srf, const std::int32_t* lpos, int m,
                     const PairVisitor& visit) {
  std::vector<SweepBox> boxes = sweep_boxes(srf, lpos, m, true);
  if (boxes.empty()) return;
  if (std::vector<SweepBox> by_y = sweep_boxes(srf, lpos, m, false); crowding(by_y) < crowding(boxes))
    boxes.swap(by_y);
  std::sort(boxes.begin(), boxes.end(),
            [](const SweepBox& a, const SweepBox& b) { return a.lo < b.lo; });
  std::vector<SweepBox> open;
  for (const SweepBox& b : boxes) {
    std::size_t kept = 0;
    for (const SweepBox& o : open) {
      if (o.hi <= b.lo) continue;
      open[kept++] = o;
      if (!strictly_overlap(o, b)) continue;
      if (o.k > b.k)
        visit(static_cast<int>(o.k), static_cast<int>(b.k));
      else
        visit(static_cast<int>(b.k), static_cast<int>(o.k));
    }
    open.resize(kept);
    open.push_back(b);
  }
}

int place_fixed_groups(const SurfaceRecord3D* srf, std::int32_t* seq) {
  int pos = 0;
  for (int i = 1; i <= _ntot; ++i) seq[i] = 0;
  for (int i = 1; i <= _ntot; ++i)
    if (srf[i].ctheta == 0) seq[++pos] = i;
  for (int i = 1; i <= _ntot; ++i)
    if (srf[i].allfront != 0 && srf[i].ctheta > 0) seq[++pos] = i;
  int last = _ntot;
  for (int i = _ntot; i >= 1; --i)
    if (srf[i].allfront != 0 && srf[i].ctheta < 0) seq[last--] = i;
  return pos;
}

}  // namespace viewer
