#include "viewer/scene/sequence_pairs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "viewer/core/misc.h"

namespace viewer {
namespace {

constexpr double kSameDepth = 0.000001;

// Depth of the plane of s (view space) at the screen point (x, y).
float plane_depth(const SurfaceRecord3D& s, float x, float y) {
  return static_cast<float>(-(static_cast<double>(s.dc.x) * x + static_cast<double>(s.dc.y) * y +
                              s.hc) / s.dc.z);
}

// The farther surface is drawn first: by the depth boxes when they do not
// overlap, else by the two planes' depths at the centroid of the overlap.
// Where the planes meet there, the one seen from behind goes first.
PairOrder depth_order(const SurfaceRecord3D& C, const SurfaceRecord3D& A, const Polygon& R) {
  if (C.zmax <= A.zmin) return C_FIRST;
  if (A.zmax <= C.zmin) return A_FIRST;
  double sx = 0, sy = 0;
  const PolyVertex* v = R.first;
  for (int i = 0; i < R.count; ++i, v = v->next) sx += v->x, sy += v->y;
  const float cx = static_cast<float>(sx / R.count), cy = static_cast<float>(sy / R.count);
  const float zC = plane_depth(C, cx, cy), zA = plane_depth(A, cx, cy);
  if (std::fabs(static_cast<double>(zA) - zC) >= kSameDepth * std::fabs(static_cast<double>(zC) + zA)) {
    if (zC < zA) return C_FIRST;
    if (zA < zC) return A_FIRST;
    return NO_ORDER;
  }
  if (C.ctheta < 0 && A.ctheta > 0) return C_FIRST;
  if (C.ctheta > 0 && A.ctheta < 0) return A_FIRST;
  return SAME_PLANE;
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

// A subsurface (mask, null surface) is drawn after its base without any
// overlap test; otherwise only a real overlap of the projections orders.
PairOrder pair_order(const SurfaceRecord3D& C, const Polygon* pc, const SurfaceRecord3D& A,
                     const Polygon* pa) {
  if (!boxes_intersect(A, C)) return NO_ORDER;
  if (A.base == C.nr) return C_FIRST;
  if (C.base == A.nr) return A_FIRST;
  poly_result_tail() = nullptr;
  if (!overlap(pc, pa)) return NO_ORDER;
  Polygon* region = poly_result_tail();
  const PairOrder order = depth_order(C, A, *region);
  poly_free_list(region);
  return order;
}

void report_same_plane(const SurfaceRecord3D& C, const SurfaceRecord3D& A) {
  error_msg(MSG_ERROR, "v3chk", __LINE__, "Overlap error, surfaces ", int_text(C.nr), " and ",
            int_text(A.nr), "");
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
