#include "viewer/scene/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "viewer/console/grcons.h"
#include "viewer/console/kbd.h"
#include "viewer/console/vga.h"
#include "viewer/core/misc.h"
#include "viewer/platform/platform.h"
#include "viewer/scene/explore.h"

namespace viewer {
namespace {

constexpr std::uint32_t ANIMATION_TICKS = 30;  // 0.3 s between surfaces in animate mode

// The animation's pause on the run-time clock (whole ticks, so that the
// end is exact). A key that arrives during the pause ends it early: the
// drawing stops after this surface anyway.
void animation_pause() {
  const std::uint32_t deadline = plat::ticks() + ANIMATION_TICKS;
  while (plat::ticks() < deadline && !kbd_key_ready()) plat::sleep_until(deadline);
}

// Liang-Barsky: cuts the segment to the rectangle; false when nothing is left.
bool clip_segment(double& x1, double& y1, double& x2, double& y2, const ClipRect& c) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - c.left, c.right - x1, y1 - c.top, c.bottom - y1};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  x2 = x1 + t1 * dx, y2 = y1 + t1 * dy;
  x1 = x1 + t0 * dx, y1 = y1 + t0 * dy;
  return true;
}

// A line cut to the selected area; one that lies inside is drawn as it is.
void clipped_line(const ScreenPoint& a, const ScreenPoint& b, int colour) {
  const ClipRect c = drawing_area();
  if (c.contains(a.x, a.y) && c.contains(b.x, b.y)) return vga_line(a.x, a.y, b.x, b.y, colour);
  double x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
  if (!clip_segment(x1, y1, x2, y2, c)) return;
  auto pixel = [](double v, int lo, int hi) { return std::clamp(static_cast<int>(std::lround(v)), lo, hi); };
  vga_line(pixel(x1, c.left, c.right), pixel(y1, c.top, c.bottom), pixel(x2, c.left, c.right),
           pixel(y2, c.top, c.bottom), colour);
}

}  // namespace

ClipRect drawing_area() {
  const ScreenArea& a = screen_areas[AREA_DRAW];
  return {a.left * CELL_WIDTH, a.top * 8, (a.left + a.width) * CELL_WIDTH - 1,
          a.top * 8 + a.rows * CELL_HEIGHT - 1};
}

void surface_points(const SurfaceRecord3D& r, const ScreenPoint* pt, ScreenPoint (&points)[5]) {
  for (int c = 0; c < r.nv; ++c) points[c] = pt[r.v[c]];
  points[r.nv] = points[0];
}

void show_surface_line(const SurfaceRecord3D& r) {
  char text[96];
  std::snprintf(text, sizeof text, " Surface # %4d; %12s;  cos(theta) = %6.3f", r.nr, r.name,
                static_cast<double>(r.ctheta));
  gr_status_text(text);
}

void wait_key_ready() {
  while (!kbd_key_ready()) plat::wait_key(plat::ticks() + 50);
}

void draw_outline(int n, const ScreenPoint* points, int colour) {
  for (int i = 0; i < n; ++i) clipped_line(points[i], points[i + 1], colour);
}

void fill_polygon(int n, const ScreenPoint* points, int colour) {
  clipped_polygon_spans(
      n, points, drawing_area(), [colour](int y, int x1, int x2) { vga_hline(y, x1, x2, colour); },
      [] { error_msg(MSG_FATAL, "v3chk", __LINE__, " internal error, nx odd", ""); });
}

int shade_colour(float ctheta) {
  if (ctheta <= 0) return 0;
  int colour = static_cast<int>(10.0 * ctheta);
  return colour > 10 ? 10 : colour;
}

void draw_surface_3d(int s, const SurfaceRecord3D* srf, const ScreenPoint* pt, int mode) {
  const SurfaceRecord3D& r = srf[s];
  char text[96];
  if (hidden_surface(r)) {
    // Not drawn at all; a step still names it.
    if (mode == DRAW_STEP) {
      show_surface_line(r);
      wait_key_ready();
    }
    return;
  }
  ScreenPoint points[5] = {};
  surface_points(r, pt, points);
  if (r.ctheta != 0) fill_polygon(r.nv, points, fill_colour(s, r));
  switch (mode) {
    case DRAW_STEP:
      draw_outline(r.nv, points, HIGHLIGHT_COLOUR);
      show_surface_line(r);
      wait_key_ready();
      draw_outline(r.nv, points, OUTLINE_COLOUR);
      break;
    case DRAW_ANIMATE:
      draw_outline(r.nv, points, OUTLINE_COLOUR);
      std::snprintf(text, sizeof text, " Surface # %4d", r.nr);
      gr_status_text(text);
      animation_pause();
      break;
    default:
      draw_outline(r.nv, points, OUTLINE_COLOUR);
      break;
  }
}

void draw_surface_2d(const SurfaceRecord2D& r, const ScreenPoint* pt, int mode) {
  ScreenPoint a = pt[r.v[0]], b = pt[r.v[1]];
  int dx = b.x - a.x, dy = b.y - a.y;
  // The side line lies one pixel to the right of the direction of travel
  // (screen y grows downward): a column for steep segments, a row otherwise.
  int sx = 0, sy = 0;
  if (std::abs(dy) > std::abs(dx))
    sx = dy >= 0 ? -1 : 1;
  else
    sy = dx >= 0 ? 1 : -1;
  vga_line(a.x + sx, a.y + sy, b.x + sx, b.y + sy, SIDE_LINE_COLOUR);
  vga_line(a.x, a.y, b.x, b.y, OUTLINE_COLOUR);
  char text[64];
  switch (mode) {
    case DRAW_STEP:
      std::snprintf(text, sizeof text, " Surface # %4d; %12s", r.nr, r.name);
      gr_status_text(text);
      wait_key_ready();
      break;
    case DRAW_ANIMATE:
      std::snprintf(text, sizeof text, " Surface # %4d", r.nr);
      gr_status_text(text);
      animation_pause();
      break;
    default:
      break;
  }
}

}  // namespace viewer
