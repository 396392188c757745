/*
 * Renders a scene into a per-pixel depth buffer and scores another picture against the result.
 * Vertices are turned into view axes and fitted to the drawing area; each surface then marks the
 * pixels near its outline as not comparable and fills the pixels it covers wherever it is nearer
 * than what is stored. The comparison reads only unmarked pixels, so it depends on the marks left
 * by the rendering.
 */
#include "viewer/scene/display_depth_render.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace disptest {
namespace {

constexpr int kLeft = 112, kWidth = 528, kTop = 0, kHeight = 464;
constexpr int kBackground = 11;
constexpr double kNearlyEdgeOn = 0.002;  // |cosine| below which a surface is a hair from edge-on

struct V3 {
  double x, y, z;
};
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// View axes: screen right, screen up (world z up the screen), toward the viewer.
struct Axes {
  V3 right, up, toward;
};

// The axes are right-handed and of unit length, so turning keeps lengths and winding. The
// direction must not be zero, since it is divided by its length.
Axes view_axes(double vx, double vy, double vz) {
  double len = std::sqrt(vx * vx + vy * vy + vz * vz);
  V3 d{vx / len, vy / len, vz / len};
  double r = std::hypot(d.x, d.y);
  // Straight above or below, the horizontal part vanishes and cannot be divided by; world x then
  // serves as screen right.
  if (r < 1e-12) return {{1, 0, 0}, {0, d.z > 0 ? 1.0 : -1.0, 0}, d};
  return {{-d.y / r, d.x / r, 0}, {-d.x * d.z / r, -d.y * d.z / r, r}, d};
}

// Screen position of view-space (x, y), by the fitting rule of the drawing area.
struct Fit {
  double s, x0, y0;  // X = x0 + s x; Y = y0 - s y
};

Fit fit(const std::vector<V3>& view, const Axes& ax, const DepthOptions& o) {
  double xmin = view[0].x, xmax = xmin, ymin = view[0].y, ymax = ymin;
  for (const V3& p : view) {
    xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
  }
  const double inf = std::numeric_limits<double>::infinity();
  // A margin of 4 pixels stays free on each side. A zero extent gives infinity, so the other
  // direction sets the scale: a 4 by 4 view gives 130 and 114, and 114 is used.
  double sx = xmax > xmin ? (kWidth - 8) / (xmax - xmin) : inf;
  double sy = ymax > ymin ? (kHeight - 8) / (ymax - ymin) : inf;
  if (o.zoom != 1 || o.has_centre || o.shift_x != 0 || o.shift_y != 0) {
    const double s = std::min(sx, sy) * o.zoom;
    double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
    if (o.has_centre) {
      const V3 c{o.centre[0], o.centre[1], o.centre[2]};
      cx = dot(ax.right, c), cy = dot(ax.up, c);
    }
    // The centre lands in the middle of the area before the shift; positive shifts move the
    // picture right and down.
    return {s, kLeft + kWidth / 2.0 - s * cx + o.shift_x, kTop + kHeight / 2.0 + s * cy + o.shift_y};
  }
  if (sx < sy) return {sx, kLeft + 4 - sx * xmin, kTop + kHeight / 2.0 + sx * (ymax + ymin) / 2};
  return {sy, kLeft + kWidth / 2.0 - sy * (xmax + xmin) / 2, kTop + kHeight - 4 + sy * ymin};
}

struct Projected {
  std::vector<V3> screen;  // X, Y on the screen, z in view space
  // Its z is the cosine between the normal and the direction to the viewer, which decides shade,
  // facing and edge-on.
  V3 normal;               // unit normal in view space
};

// How many bases lie below surface i (0-based) along its chain.
int chain_depth(const Scene& scene, std::size_t i) {
  // Bases are numbered from 1 and 0 ends the chain; the limit of 100 ends the walk if bases form a
  // loop.
  int depth = 0;
  for (int b = scene.surfaces[i].base; b > 0 && depth < 100; b = scene.surfaces[b - 1].base) ++depth;
  return depth;
}

bool inside(const std::vector<V3>& poly, double x, double y) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const V3 &a = poly[i], &b = poly[j];
    // Even-odd crossing count to the right of the point. The first test passes only if the ends
    // differ in y, so the division is never by zero, and a corner shared by two edges isn't
    // counted twice.
    if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
  }
  return in;
}

double segment_distance2(double px, double py, const V3& a, const V3& b) {
  double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // Clamping keeps the nearest point between the ends; a segment of no length is treated as its
  // first point.
  double t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0;
  double ex = px - (a.x + t * dx), ey = py - (a.y + t * dy);
  return ex * ex + ey * ey;
}

void mark_edges(const Projected& p, DepthPicture& out) {
  for (std::size_t i = 0; i < p.screen.size(); ++i) {
    const V3 &a = p.screen[i], &b = p.screen[(i + 1) % p.screen.size()];
    // Three pixels of padding hold the two-pixel band tested below, where the squared distance is
    // compared with 4.
    int x0 = static_cast<int>(std::floor(std::min(a.x, b.x))) - 3;
    int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x))) + 3;
    int y0 = static_cast<int>(std::floor(std::min(a.y, b.y))) - 3;
    int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y))) + 3;
    for (int y = std::max(y0, 0); y <= std::min(y1, 479); ++y)
      for (int x = std::max(x0, 0); x <= std::min(x1, 639); ++x)
        if (segment_distance2(x, y, a, b) <= 4.0) out.near_edge[y * 640 + x] = 1;
  }
}

// The screen box of a projection.
struct ScreenBox {
  double xlo, xhi, ylo, yhi;
};
ScreenBox screen_box(const Projected& p) {
  ScreenBox b{p.screen[0].x, p.screen[0].x, p.screen[0].y, p.screen[0].y};
  for (const V3& q : p.screen) {
    b.xlo = std::min(b.xlo, q.x), b.xhi = std::max(b.xhi, q.x);
    b.ylo = std::min(b.ylo, q.y), b.yhi = std::max(b.yhi, q.y);
  }
  return b;
}

// Every pixel whose centre the projection covers.
void mark_inside(const Projected& p, DepthPicture& out) {
  const ScreenBox b = screen_box(p);
  for (int y = std::max(0, static_cast<int>(std::floor(b.ylo))); y <= std::min(479, static_cast<int>(std::ceil(b.yhi))); ++y)
    for (int x = std::max(0, static_cast<int>(std::floor(b.xlo))); x <= std::min(639, static_cast<int>(std::ceil(b.xhi))); ++x)
      if (inside(p.screen, x, y)) out.near_edge[y * 640 + x] = 1;
}

// Tenths of the cosine are cut down to a whole grey: 0.37 gives 3. Near a boundary the
// neighbouring grey is accepted too: 0.5 gives 5 or 4, 0.49995 gives 4 or 5. The caller drops
// cosines below 0.002 first, so the nearest boundary here is never 0.
void shade(double c, int& colour, int& alternative) {
  if (c <= 0) {
    colour = alternative = 0;
    return;
  }
  double tenths = 10 * c;
  colour = std::min(10, static_cast<int>(tenths));
  alternative = colour;
  double nearest = std::round(tenths);
  if (std::abs(tenths - nearest) < 1e-3)
    alternative = std::min(10, static_cast<int>(nearest) - (colour == nearest ? 1 : 0));
}

}  // namespace

// Needs at least one vertex, because the fit and the size start from the first.
DepthPicture depth_render(const Scene& scene, double vx, double vy, double vz,
                          const DepthOptions& options) {
  const Axes ax = view_axes(vx, vy, vz);
  std::vector<V3> view;
  for (const Point3& p : scene.vertices) {
    V3 w{p.x, p.y, p.z};
    view.push_back({dot(ax.right, w), dot(ax.up, w), dot(ax.toward, w)});
  }
  const Fit f = fit(view, ax, options);
  DepthPicture out;
  out.colour.assign(640 * 480, -1);
  out.alternative.assign(640 * 480, -1);
  out.near_edge.assign(640 * 480, 0);
  std::vector<double> depth(640 * 480, -std::numeric_limits<double>::infinity());
  for (int y = kTop; y < kTop + kHeight; ++y)
    for (int x = kLeft; x < kLeft + kWidth; ++x) out.colour[y * 640 + x] = out.alternative[y * 640 + x] = kBackground;

  V3 lo = view[0], hi = view[0];
  for (const V3& p : view) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const double size = std::sqrt(dot(sub(hi, lo), sub(hi, lo)));
  for (std::size_t i = 0; i < scene.surfaces.size(); ++i) {
    const SceneSurface& s = scene.surfaces[i];
    Projected p;
    // A fourth vertex number of 0 means a triangle; vertex numbers start at 1.
    int nv = s.v[3] ? 4 : 3;
    for (int c = 0; c < nv; ++c) {
      const V3& q = view[s.v[c] - 1];
      p.screen.push_back({f.x0 + f.s * q.x, f.y0 - f.s * q.y, q.z});
    }
    // The first three corners fix the plane; corners running counter-clockwise on the screen give
    // a normal toward the viewer.
    V3 n = cross(sub(view[s.v[1] - 1], view[s.v[0] - 1]), sub(view[s.v[2] - 1], view[s.v[0] - 1]));
    double len = std::sqrt(dot(n, n));
    p.normal = {n.x / len, n.y / len, n.z / len};
    if (options.hide_back && p.normal.z < 0) continue;  // left out altogether
    // Done before any depth test, so outlines of covered surfaces exclude pixels as well.
    mark_edges(p, out);
    // Within a hair of edge-on a surface covers next to no pixels of its own,
    // and its outline may legitimately show: none of it is compared.
    if (std::abs(p.normal.z) < kNearlyEdgeOn) {
      mark_inside(p, out);
      continue;
    }
    const V3 origin = view[s.v[0] - 1];
    int colour, alternative;
    shade(p.normal.z, colour, alternative);
    // Breaks ties between coplanar surfaces. Each base below adds two steps and facing the viewer
    // adds one, so a subsurface facing away (2) still beats its base facing the viewer (1). With a
    // size of 10 a step is 0.00001.
    const double bias = 1e-6 * size * (2 * chain_depth(scene, i) + (p.normal.z > 0 ? 1 : 0));
    const ScreenBox box = screen_box(p);
    const int y0 = std::max(kTop, static_cast<int>(std::floor(box.ylo)));
    const int y1 = std::min(kTop + kHeight - 1, static_cast<int>(std::ceil(box.yhi)));
    const int x0 = std::max(kLeft, static_cast<int>(std::floor(box.xlo)));
    const int x1 = std::min(kLeft + kWidth - 1, static_cast<int>(std::ceil(box.xhi)));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        if (!inside(p.screen, x, y)) continue;
        double wx = (x - f.x0) / f.s, wy = (f.y0 - y) / f.s;
        // Undoes the fit for the pixel, then solves the plane equation for z; the edge-on test
        // above keeps the divisor away from zero.
        double z = origin.z - (p.normal.x * (wx - origin.x) + p.normal.y * (wy - origin.y)) / p.normal.z;
        z += bias;
        int k = y * 640 + x;
        // On an exact tie the surface earlier in the scene keeps the pixel.
        if (z > depth[k]) {
          depth[k] = z;
          out.colour[k] = colour;
          out.alternative[k] = alternative;
        }
      }
  }
  return out;
}

// A pixel agrees if it has either accepted colour, and counts once even when both are equal.
Agreement compare_interior(const Picture& viewer_picture, const DepthPicture& depth) {
  Agreement a;
  for (int y = kTop; y < kTop + kHeight; ++y)
    for (int x = kLeft; x < kLeft + kWidth; ++x) {
      int k = y * 640 + x;
      if (depth.near_edge[k]) continue;
      ++a.compared;
      int got = viewer_picture.at(x, y);
      a.agreeing += got == depth.colour[k] || got == depth.alternative[k];
    }
  return a;
}

}  // namespace disptest
