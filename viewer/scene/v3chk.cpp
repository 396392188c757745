#include "viewer/scene/v3chk.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "viewer/console/grcons.h"
#include "viewer/core/getdat.h"
#include "viewer/core/heap.h"
#include "viewer/core/misc.h"

namespace viewer {
namespace {

constexpr double kShareOfSize = 1e-6;
constexpr double kCoordinateResolution = 0x1p-23;
constexpr float kAlongZ = 1.1920929e-07f;  // 2^-23: below this the view is along z
constexpr double kEdgeOnShare = 0.0001;

ViewPoint last_view{0, 0, 0};

// Signed distance of p from the plane through p0 with unit normal n.
double plane_distance(const Vec3& n, const Vec3& p0, const Vec3& p) {
  return static_cast<double>(n.x) * (static_cast<double>(p.x) - p0.x) +
         static_cast<double>(n.y) * (static_cast<double>(p.y) - p0.y) +
         static_cast<double>(n.z) * (static_cast<double>(p.z) - p0.z);
}

// The used vertices in a tree of boxes, so that one plane is tested against
// the few boxes it passes near instead of against every vertex. A box whose
// every point lies provably on one side of a bound is skipped; the vertices
// of the other boxes are tested one by one with plane_distance, so that each
// decision is the one the test of every vertex would make.
class VertexTree {
 public:
  VertexTree(const Vec3* xyz, std::vector<std::int32_t> vertices) : xyz_(xyz), index_(std::move(vertices)) {
    for (std::int32_t j : index_) {
      const Vec3& p = xyz[j];
      magnitude_ = std::max({magnitude_, std::fabs(static_cast<double>(p.x)), std::fabs(static_cast<double>(p.y)),
                             std::fabs(static_cast<double>(p.z))});
    }
    if (!index_.empty()) build(0, static_cast<std::int32_t>(index_.size()));
  }

  // A bound on the rounding of plane_distance(n, p0, p) and of the same sum
  // formed for a box corner, for every used p: each of the differences,
  // products and sums rounds by at most 2^-53 of a term below
  // |n_k| (|p_k| + |p0_k|).
  double slack(const Vec3& n, const Vec3& p0) const {
    const double terms = std::fabs(n.x) * (magnitude_ + std::fabs(p0.x)) +
                         std::fabs(n.y) * (magnitude_ + std::fabs(p0.y)) +
                         std::fabs(n.z) * (magnitude_ + std::fabs(p0.z));
    return 0x1p-48 * terms;
  }

  // True when some used vertex has plane_distance below -limit.
  bool any_behind(const Vec3& n, const Vec3& p0, double limit) const {
    const double margin = 3 * slack(n, p0);
    return !nodes_.empty() && lowest(nodes_[0], n, p0) - margin < -limit && behind(0, n, p0, limit, margin);
  }

  // Calls visit(j) for every used vertex j with plane_distance at most limit.
  template <class Visit>
  void each_within(const Vec3& n, const Vec3& p0, double limit, Visit&& visit) const {
    if (!nodes_.empty()) within(0, n, p0, limit, 3 * slack(n, p0), visit);
  }

 private:
  struct Node {
    float lo[3], hi[3];
    std::int32_t begin, end;              // vertices index_[begin, end)
    std::int32_t left = -1, right = -1;  // children; -1 for a leaf
  };
  static constexpr std::int32_t kLeaf = 16;

  std::int32_t build(std::int32_t begin, std::int32_t end) {
    Node box{};
    box.begin = begin, box.end = end;
    const Vec3& first = xyz_[index_[begin]];
    box.lo[0] = box.hi[0] = first.x, box.lo[1] = box.hi[1] = first.y, box.lo[2] = box.hi[2] = first.z;
    for (std::int32_t k = begin + 1; k < end; ++k) {
      const Vec3& p = xyz_[index_[k]];
      const float q[3] = {p.x, p.y, p.z};
      for (int a = 0; a < 3; ++a) box.lo[a] = std::min(box.lo[a], q[a]), box.hi[a] = std::max(box.hi[a], q[a]);
    }
    const auto at = static_cast<std::int32_t>(nodes_.size());
    nodes_.push_back(box);
    if (end - begin <= kLeaf) return at;
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (static_cast<double>(box.hi[a]) - box.lo[a] > static_cast<double>(box.hi[axis]) - box.lo[axis]) axis = a;
    auto coordinate = [this, axis](std::int32_t j) {
      const Vec3& p = xyz_[j];
      return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    };
    const std::int32_t mid = begin + (end - begin) / 2;
    std::nth_element(index_.begin() + begin, index_.begin() + mid, index_.begin() + end,
                     [&](std::int32_t a, std::int32_t b) { return coordinate(a) < coordinate(b); });
    const std::int32_t left = build(begin, mid);
    const std::int32_t right = build(mid, end);
    nodes_[at].left = left, nodes_[at].right = right;
    return at;
  }

  // The least plane distance over the corners of node b, as plane_distance forms it.
  double lowest(const Node& b, const Vec3& n, const Vec3& p0) const {
    const Vec3 corner{n.x >= 0 ? b.lo[0] : b.hi[0], n.y >= 0 ? b.lo[1] : b.hi[1], n.z >= 0 ? b.lo[2] : b.hi[2]};
    return plane_distance(n, p0, corner);
  }

  // The child whose corner lies lower first: a vertex behind is then found soon.
  bool behind(std::int32_t at, const Vec3& n, const Vec3& p0, double limit, double slack) const {
    const Node& b = nodes_[at];
    if (b.left < 0) {
      for (std::int32_t k = b.begin; k < b.end; ++k)
        if (plane_distance(n, p0, xyz_[index_[k]]) < -limit) return true;
      return false;
    }
    const double low_left = lowest(nodes_[b.left], n, p0), low_right = lowest(nodes_[b.right], n, p0);
    const bool left_first = low_left <= low_right;
    const std::int32_t near = left_first ? b.left : b.right, far = left_first ? b.right : b.left;
    const double low_near = left_first ? low_left : low_right, low_far = left_first ? low_right : low_left;
    return (low_near - slack < -limit && behind(near, n, p0, limit, slack)) ||
           (low_far - slack < -limit && behind(far, n, p0, limit, slack));
  }

  template <class Visit>
  void within(std::int32_t at, const Vec3& n, const Vec3& p0, double limit, double slack, Visit& visit) const {
    const Node& b = nodes_[at];
    if (lowest(b, n, p0) - slack > limit) return;
    if (b.left < 0) {
      for (std::int32_t k = b.begin; k < b.end; ++k)
        if (plane_distance(n, p0, xyz_[index_[k]]) <= limit) visit(index_[k]);
      return;
    }
    within(b.left, n, p0, limit, slack, visit);
    within(b.right, n, p0, limit, slack, visit);
  }

  const Vec3* xyz_;
  std::vector<std::int32_t> index_;
  std::vector<Node> nodes_;
  double magnitude_ = 0;
};

// allfront of surface i (the rule of classify_front_sides). `surfaces_at`
// lists, from at_start[j], the surfaces that use vertex j; the used vertices
// within the tolerance of the plane are stamped with i, so that a surface
// lying in the plane and facing the other way is found among their surfaces.
int all_in_front(const SurfaceRecord3D* srf, int i, const Vec3* xyz, const VertexTree& tree,
                 const std::vector<std::int32_t>& at_start, const std::vector<std::int32_t>& surfaces_at,
                 std::int32_t* stamp, double tolerance) {
  const SurfaceRecord3D& s = srf[i];
  const Vec3& p0 = xyz[s.v[0]];
  double own = 0;
  for (int c = 1; c < s.nv; ++c) own = std::max(own, std::fabs(plane_distance(s.dc, p0, xyz[s.v[c]])));
  const double limit = tolerance + own;
  if (tree.any_behind(s.dc, p0, limit)) return 0;
  std::vector<std::int32_t> on_plane;
  tree.each_within(s.dc, p0, limit, [&](std::int32_t j) {
    stamp[j] = i;
    on_plane.push_back(j);
  });
  for (std::int32_t j : on_plane)
    for (std::int32_t k = at_start[j]; k < at_start[j + 1]; ++k) {
      const int t = surfaces_at[k];
      const SurfaceRecord3D& o = srf[t];
      if (t == i || static_cast<double>(o.dc.x) * s.dc.x + static_cast<double>(o.dc.y) * s.dc.y +
                            static_cast<double>(o.dc.z) * s.dc.z >= 0)
        continue;
      bool in_plane = true;
      for (int c = 0; c < o.nv && in_plane; ++c) in_plane = stamp[o.v[c]] == i;
      if (in_plane) return 0;
    }
  return 1;
}

// new a = c·a - s·b and new b = s·a + c·b for rows a and b of M.
void rotate_rows(ViewMatrix& M, int a, int b, float c, float s) {
  for (int k = 0; k < 4; ++k) {
    double ra = M.m[a][k], rb = M.m[b][k];
    M.m[a][k] = static_cast<float>(c * ra - s * rb);
    M.m[b][k] = static_cast<float>(s * ra + c * rb);
  }
}

struct Extent {
  float min, max;
};

void widen(Extent& e, float v) {
  if (v < e.min) e.min = v;
  if (v > e.max) e.max = v;
}

// The one scale for both axes: the axis that needs the smaller one fills the
// area less a 4-pixel margin on each side, the other is centred. A zero
// extent divides to infinity and so leaves the scale to the other axis.
struct Fit {
  double left, W, top, H;
  Extent x, y;
  bool by_x;
  float s;

  Fit(const ScreenArea& a, Extent ex, Extent ey)
      : left(8.0 * a.left), W(8.0 * a.width), top(8.0 * a.top), H(16.0 * a.rows), x(ex), y(ey) {
    const float sx = static_cast<float>((W - 8) / (static_cast<double>(x.max) - x.min));
    const float sy = static_cast<float>((H - 8) / (static_cast<double>(y.max) - y.min));
    by_x = sx < sy;
    s = by_x ? sx : sy;
  }

  ScreenPoint pixel(float px, float py) const {
    if (!std::isfinite(s))  // every point on one spot: the centre of the area
      return {static_cast<std::int32_t>(left + W / 2), static_cast<std::int32_t>(top + H / 2)};
    double X, Y;
    if (by_x) {
      X = left + 4 + s * (static_cast<double>(px) - x.min);
      Y = top + H / 2 - s * (py - (static_cast<double>(y.max) + y.min) / 2);
    } else {
      X = left + W / 2 + s * (px - (static_cast<double>(x.max) + x.min) / 2);
      Y = top + H - 4 - s * (static_cast<double>(py) - y.min);
    }
    return {static_cast<std::int32_t>(std::trunc(X + 0.5)),
            static_cast<std::int32_t>(std::trunc(Y + 0.5))};
  }
};

template <class Point>
void fit_points(int area, int n, const Point* points, ScreenPoint* pt) {
  if (n < 1) return;
  Extent x{points[1].x, points[1].x}, y{points[1].y, points[1].y};
  for (int j = 2; j <= n; ++j) {
    widen(x, points[j].x);
    widen(y, points[j].y);
  }
  const Fit fit(screen_areas[area], x, y);
  for (int j = 1; j <= n; ++j) pt[j] = fit.pixel(points[j].x, points[j].y);
}

}  // namespace

SceneFrame scene_frame;

double scene_tolerance(double size, double magnitude) {
  return kShareOfSize * size + kCoordinateResolution * magnitude;
}

SceneFrame measure_scene(const SurfaceRecord3D* srf, const Vec3* xyz) {
  SceneFrame f;
  bool any = false;
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0}, magnitude = 0;
  for (int i = 1; i <= _ntot; ++i)
    for (int c = 0; c < srf[i].nv; ++c) {
      const Vec3& p = xyz[srf[i].v[c]];
      const double q[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) {
        lo[k] = any ? std::min(lo[k], q[k]) : q[k];
        hi[k] = any ? std::max(hi[k], q[k]) : q[k];
        magnitude = std::max(magnitude, std::fabs(q[k]));
      }
      any = true;
    }
  f.cx = (lo[0] + hi[0]) / 2, f.cy = (lo[1] + hi[1]) / 2, f.cz = (lo[2] + hi[2]) / 2;
  f.size = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                     (hi[2] - lo[2]) * (hi[2] - lo[2]));
  f.tolerance = scene_tolerance(f.size, magnitude);
  f.magnitude = magnitude;
  return f;
}

// Half a unit in the last place of a float of the scene's magnitude.
bool world_view_is_exact(const SceneFrame& frame) {
  return 0x1p-24 * frame.magnitude <= kShareOfSize * frame.size;
}

// Vertices that no surface uses are left out: they cannot hide anything.
void classify_front_sides(SurfaceRecord3D* srf, const Vec3* xyz) {
  scene_frame = measure_scene(srf, xyz);
  auto* active = vector_alloc<std::int32_t>(1, _nvrt, "active");
  auto* stamp = vector_alloc<std::int32_t>(1, _nvrt, "onplane");
  for (int i = _ntot; i >= 1; --i)
    for (int c = 0; c < srf[i].nv; ++c) active[srf[i].v[c]] = 1;
  std::vector<std::int32_t> used, at_start(static_cast<std::size_t>(_nvrt) + 2, 0);
  for (int j = 1; j <= _nvrt; ++j)
    if (active[j]) used.push_back(j);
  for (int i = 1; i <= _ntot; ++i)
    for (int c = 0; c < srf[i].nv; ++c) ++at_start[srf[i].v[c] + 1];
  for (int j = 1; j <= _nvrt; ++j) at_start[j + 1] += at_start[j];
  std::vector<std::int32_t> surfaces_at(at_start[_nvrt + 1]), fill(at_start.begin(), at_start.end() - 1);
  for (int i = 1; i <= _ntot; ++i)
    for (int c = 0; c < srf[i].nv; ++c) surfaces_at[fill[srf[i].v[c]]++] = i;
  const VertexTree tree(xyz, std::move(used));
  for (int i = 1; i <= _ntot; ++i)
    srf[i].allfront = all_in_front(srf, i, xyz, tree, at_start, surfaces_at, stamp, scene_frame.tolerance);
  vector_free(stamp, 1, _nvrt, "onplane");
  vector_free(active, 1, _nvrt, "active");
}

int set_view(const ViewPoint& vp, ViewMatrix& M) {
  if (vp.x == 0 && vp.y == 0 && vp.z == 0) {
    error_msg(MSG_ERROR, "v3chk", __LINE__, " View point at the origin (0,0,0) not permitted", "");
    return -1;
  }
  if (vp.x == last_view.x && vp.y == last_view.y && vp.z == last_view.z) return 0;
  last_view = vp;
  const double L = std::sqrt(static_cast<double>(vp.x) * vp.x + static_cast<double>(vp.y) * vp.y +
                             static_cast<double>(vp.z) * vp.z);
  const Vec3 d{static_cast<float>(vp.x / L), static_cast<float>(vp.y / L),
               static_cast<float>(vp.z / L)};
  M = ViewMatrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  view_matrix(d, M);
  return 1;
}

ViewPoint last_view_point() { return last_view; }
void reset_view_state() { last_view = {0, 0, 0}; }

// Two rotations of the rows: about z, turning the horizontal part of d onto
// the screen's vertical plane (skipped when d is along z), then about x,
// tilting the view axis onto d. World +z therefore always points up the screen.
void view_matrix(const Vec3& d, ViewMatrix& M) {
  const float r = static_cast<float>(std::sqrt(static_cast<double>(d.x) * d.x +
                                               static_cast<double>(d.y) * d.y));
  if (r > kAlongZ) {
    const float a = -d.y / r, b = -d.x / r;
    rotate_rows(M, 0, 1, a, b);
  }
  rotate_rows(M, 1, 2, d.z, -r);
}

void transform_vertices(int n, const ViewMatrix& M, const Vec3* xyz, Vec3* xyzt) {
  for (int j = 1; j <= n; ++j) {
    const Vec3& p = xyz[j];
    float out[3];
    for (int k = 0; k < 3; ++k)
      out[k] = static_cast<float>(static_cast<double>(M.m[k][0]) * p.x +
                                  static_cast<double>(M.m[k][1]) * p.y +
                                  static_cast<double>(M.m[k][2]) * p.z + M.m[k][3]);
    xyzt[j] = {out[0], out[1], out[2]};
  }
}

void transform_vertices(int n, const ViewMatrix& M, const Vec3* xyz, Vec3* xyzt,
                        const SceneFrame& frame) {
  for (int j = 1; j <= n; ++j) {
    const double x = xyz[j].x - frame.cx, y = xyz[j].y - frame.cy, z = xyz[j].z - frame.cz;
    float out[3];
    for (int k = 0; k < 3; ++k)
      out[k] = static_cast<float>(M.m[k][0] * x + M.m[k][1] * y + M.m[k][2] * z + M.m[k][3]);
    xyzt[j] = {out[0], out[1], out[2]};
  }
}

void fit_to_area(int area, int n, const Vec3* points, ScreenPoint* pt) {
  fit_points(area, n, points, pt);
}
void fit_to_area(int area, int n, const Vec2* points, ScreenPoint* pt) {
  fit_points(area, n, points, pt);
}

// The normal comes from the first triangle alone; a first triangle smaller
// than a ten-thousandth of the surface's area marks it edge-on in every view,
// since rotation keeps areas.
void surface_view_fields(SurfaceRecord3D* srf, const Vec3* xyzt) {
  for (int i = 1; i <= _ntot; ++i) {
    SurfaceRecord3D& s = srf[i];
    const Vec3& p0 = xyzt[s.v[0]];
    const float a = tri_normal(p0, xyzt[s.v[1]], xyzt[s.v[2]], s.dc, i);
    if (a > s.area * kEdgeOnShare) {
      s.ctheta = s.dc.z;
      s.hc = static_cast<float>(-(static_cast<double>(s.dc.x) * p0.x +
                                  static_cast<double>(s.dc.y) * p0.y +
                                  static_cast<double>(s.dc.z) * p0.z));
    } else {
      s.ctheta = 0;
    }
    Extent x{p0.x, p0.x}, y{p0.y, p0.y}, z{p0.z, p0.z};
    for (int c = 1; c < s.nv; ++c) {
      const Vec3& p = xyzt[s.v[c]];
      widen(x, p.x);
      widen(y, p.y);
      widen(z, p.z);
    }
    s.xmin = x.min, s.xmax = x.max;
    s.ymin = y.min, s.ymax = y.max;
    s.zmin = z.min, s.zmax = z.max;
  }
}

}  // namespace viewer
