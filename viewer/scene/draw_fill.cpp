#include "viewer/scene/draw_fill.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace viewer {
namespace {

struct Edge {
  int ya, yb;   // upper (smaller) and lower row of the edge
  float x;      // running x of the edge on the current row
  float slope;  // change of x per row
};

// Edges with their upper end first; horizontal edges are dropped.
std::vector<Edge> make_edges(int n, const ScreenPoint* p) {
  std::vector<Edge> edges;
  edges.reserve(n);
  for (int i = 1; i <= n; ++i) {
    ScreenPoint a = p[i - 1], b = p[i];
    if (a.y == b.y) continue;
    if (b.y < a.y) std::swap(a, b);
    float slope = static_cast<float>(b.x - a.x) / static_cast<float>(b.y - a.y);
    edges.push_back({a.y, b.y, static_cast<float>(a.x + 0.5), slope});
  }
  return edges;
}

// Inserts after every active edge whose x is smaller, or equal with a slope
// not greater.
void insert_sorted(std::vector<Edge>& active, const Edge& e) {
  auto at = std::find_if(active.begin(), active.end(), [&](const Edge& a) {
    return a.x > e.x || (a.x == e.x && a.slope > e.slope);
  });
  active.insert(at, e);
}

// The crossings of row y by the half-open edges of the polygon, in double
// precision from the edge's upper end, sorted like the active edges.
std::vector<std::pair<double, double>> row_crossings(int n, const ScreenPoint* p, int y) {
  std::vector<std::pair<double, double>> xs;
  for (int i = 1; i <= n; ++i) {
    ScreenPoint a = p[i - 1], b = p[i];
    if (a.y == b.y) continue;
    if (b.y < a.y) std::swap(a, b);
    if (y < a.y || y >= b.y) continue;
    const double slope = static_cast<double>(b.x - a.x) / (static_cast<double>(b.y) - a.y);
    xs.push_back({a.x + 0.5 + slope * (static_cast<double>(y) - a.y), slope});
  }
  std::sort(xs.begin(), xs.end());
  return xs;
}

}  // namespace

bool polygon_covers(int n, const ScreenPoint* points, int x, int y) {
  const auto xs = row_crossings(n, points, y);
  for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
    if (x >= std::floor(xs[k].first) && x <= std::floor(xs[k + 1].first)) return true;
  return false;
}

void clipped_polygon_spans(int n, const ScreenPoint* points, const ClipRect& clip,
                           const SpanSink& sink, const std::function<void()>& on_odd) {
  int xmin = points[0].x, xmax = xmin, ymin = points[0].y, ymax = ymin;
  for (int i = 1; i <= n; ++i) {
    xmin = std::min(xmin, points[i].x), xmax = std::max(xmax, points[i].x);
    ymin = std::min(ymin, points[i].y), ymax = std::max(ymax, points[i].y);
  }
  if (xmin >= clip.left && xmax <= clip.right && ymin >= clip.top && ymax <= clip.bottom)
    return polygon_spans(n, points, sink, on_odd);
  if (xmax < clip.left || xmin > clip.right || ymax < clip.top || ymin > clip.bottom) return;
  const int y0 = std::max(ymin, clip.top), y1 = std::min(ymax - 1, clip.bottom);
  for (int y = y0; y <= y1; ++y) {
    const auto xs = row_crossings(n, points, y);
    if (xs.size() % 2 != 0) on_odd();
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      const double a = std::floor(xs[k].first), b = std::floor(xs[k + 1].first);
      if (b < clip.left || a > clip.right) continue;
      sink(y, static_cast<int>(std::max<double>(a, clip.left)), static_cast<int>(std::min<double>(b, clip.right)));
    }
  }
}

void polygon_spans(int n, const ScreenPoint* points, const SpanSink& sink,
                   const std::function<void()>& on_odd) {
  std::vector<Edge> waiting = make_edges(n, points);
  if (waiting.empty()) return;
  int ystart = waiting.front().ya, yend = waiting.front().yb;
  for (const Edge& e : waiting) {
    ystart = std::min(ystart, e.ya);
    yend = std::max(yend, e.yb);
  }
  std::vector<Edge> active;
  for (int y = ystart; y < yend; ++y) {
    for (auto it = waiting.begin(); it != waiting.end();) {
      if (it->ya <= y) {
        insert_sorted(active, *it);
        it = waiting.erase(it);
      } else {
        ++it;
      }
    }
    if (active.size() % 2 != 0) on_odd();
    for (std::size_t k = 0; k + 1 < active.size(); k += 2)
      sink(y, static_cast<int>(active[k].x), static_cast<int>(active[k + 1].x));
    std::erase_if(active, [&](const Edge& e) { return e.yb <= y + 1; });
    for (Edge& e : active) e.x += e.slope;
  }
}

}  // namespace viewer
