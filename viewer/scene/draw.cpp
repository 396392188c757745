#include "viewer/scene/draw.h"

#include <cstdio>
#include <cstdlib>

#include "viewer/console/grcons.h"
#include "viewer/console/kbd.h"
#include "viewer/console/vga.h"
#include "viewer/core/misc.h"
#include "viewer/platform/platform.h"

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

}  // namespace

void wait_key_ready() {
  while (!kbd_key_ready()) plat::wait_key(plat::ticks() + 50);
}

void draw_outline(int n, const ScreenPoint* points, int colour) {
  for (int i = 0; i < n; ++i)
    vga_line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, colour);
}

void fill_polygon(int n, const ScreenPoint* points, int colour) {
  polygon_spans(
      n, points, [colour](int y, int x1, int x2) { vga_hline(y, x1, x2, colour); },
      [] { error_msg(MSG_FATAL, "v3chk", __LINE__, " internal error, nx odd", ""); });
}

int shade_colour(float ctheta) {
  if (ctheta <= 0) return 0;
  int colour = static_cast<int>(10.0 * ctheta);
  return colour > 10 ? 10 : colour;
}

void draw_surface_3d(int s, const SurfaceRecord3D* srf, const ScreenPoint* pt, int mode) {
  const SurfaceRecord3D& r = srf[s];
  ScreenPoint points[5] = {};
  for (int c = 0; c < r.nv; ++c) points[c] = pt[r.v[c]];
  points[r.nv] = points[0];
  if (r.ctheta != 0) fill_polygon(r.nv, points, shade_colour(r.ctheta));
  char text[96];
  switch (mode) {
    case DRAW_STEP:
      draw_outline(r.nv, points, HIGHLIGHT_COLOUR);
      std::snprintf(text, sizeof text, " Surface # %4d; %12s;  cos(theta) = %6.3f", r.nr, r.name,
                    static_cast<double>(r.ctheta));
      gr_status_text(text);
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
