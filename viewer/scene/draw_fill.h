// Scan-line fill of a closed polygon of screen pixels, with half-open
// edges: an edge covers the rows ya <= y < yb, so the bottom row of every
// edge is left to the outline that is drawn afterwards.
#pragma once

#include <cstdint>
#include <functional>

namespace viewer {

struct ScreenPoint {
  std::int32_t x, y;
};

// Receives one span: every pixel from x1 to x2 inclusive on row y.
using SpanSink = std::function<void(int y, int x1, int x2)>;

// The spans of the polygon points[0..n] (points[n] repeats points[0]), in
// the order the fill draws them. Calls on_odd (which must not return) when a
// row crosses an odd number of edges.
void polygon_spans(int n, const ScreenPoint* points, const SpanSink& sink,
                   const std::function<void()>& on_odd);

// Pixels left..right, top..bottom (inclusive).
struct ClipRect {
  int left, top, right, bottom;
  bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The spans of polygon_spans cut to the rectangle: rows outside it are
// never visited and spans are cut at its sides, so a polygon far larger
// than the rectangle costs only the rectangle's rows. A polygon that lies
// inside gives exactly the spans of polygon_spans.
void clipped_polygon_spans(int n, const ScreenPoint* points, const ClipRect& clip,
                           const SpanSink& sink, const std::function<void()>& on_odd);

// The fill of the polygon covers pixel x, y (one row of the span rule).
bool polygon_covers(int n, const ScreenPoint* points, int x, int y);

}  // namespace viewer
