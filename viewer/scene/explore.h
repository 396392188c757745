// What the 3-D display shows beyond the plain drawing, for exploring a
// model: back faces hidden or shown, the colour mode of the fills, and the
// zoom and centre of the picture. Set from the command line when the
// display starts, then changed by the mouse and the keys of the 3-D loop.
#pragma once

#include <cstdint>
#include <vector>

#include "viewer/core/geometry.h"
#include "viewer/scene/draw_fill.h"
#include "viewer/scene/v3chk.h"

namespace viewer {

inline constexpr int COLOUR_BY_COSINE = 0;
inline constexpr int COLOUR_BY_EMITTANCE = 1;
inline constexpr int COLOUR_BY_KIND = 2;
inline constexpr int COLOUR_BY_FLATNESS = 3;
inline constexpr int COLOUR_MODES = 4;

// Fill colours of the kind and flatness modes (console palette).
inline constexpr int KIND_RADIATING_COLOUR = 8;    // light grey
inline constexpr int KIND_SUBSURFACE_COLOUR = 14;  // yellow
inline constexpr int KIND_MASK_COLOUR = 13;        // red
inline constexpr int KIND_NULL_COLOUR = 12;        // dark red
inline constexpr int KIND_OBSTRUCTION_COLOUR = 2;  // dark grey
inline constexpr int WARPED_COLOUR = 13;           // red
inline constexpr int NO_EMITTANCE_COLOUR = 12;     // dark red: obstructions in the emittance mode

// The largest relative distance of a corner from the mean plane of a
// four-vertex surface that still counts as flat: the tolerance of Fendrel.
inline constexpr float FLAT_LIMIT = 2.8e-6f;

struct ExploreState {
  bool hide_back = false;
  int colour_mode = COLOUR_BY_COSINE;
  double zoom = 1;          // 1 = fitted
  bool has_centre = false;  // false: the centre of the fitted picture
  double centre[3] = {0, 0, 0};           // world point at the drawing area's centre
  std::vector<std::uint8_t> warped;       // per surface 1.._ntot (index 0 unused)
  // The placement last used by place_on_screen.
  double scale = 0;                       // pixels per model unit
  double view_centre[2] = {0, 0};         // view-space x, y at the area's centre
};

extern ExploreState explore;

// The state from the command-line options, and the flatness of every
// four-vertex surface of srf/xyz (world coordinates).
void start_exploring(const SurfaceRecord3D* srf, const Vec3* xyz);

// The relative corner errors of a quadrilateral from its mean plane exceed
// FLAT_LIMIT (also when a corner has no area).
bool quad_is_warped(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);

// The surface is left out of the drawing: seen from behind with back faces hidden.
bool hidden_surface(const SurfaceRecord3D& r);
// Fill colour of a surface by the colour mode. The emittance and kind
// colours and the red of a warped surface show on both sides (masks and
// null surfaces face away from their base); the greys of the cosine are
// black from behind.
int fill_colour(int s, const SurfaceRecord3D& r);

// Screen pixels pt[1..n] of view-space vertices xyzt: fitted into the
// drawing area as fit_to_area does when neither zoom nor centre are set,
// else the fitted scale times the zoom about the centre. xyz are the world
// vertices (the centre is carried into view space through them).
void place_on_screen(const ViewMatrix& M, int n, const Vec3* xyz, const Vec3* xyzt, ScreenPoint* pt);

// Wheel: zooms by 1.25 a notch (1 to the largest zoom) keeping the model
// point under the pixel px, py where it is. Pan: moves the picture by dx, dy
// pixels. Both need a placement done, with the same M, xyz, xyzt.
void zoom_about(int notches, int px, int py, const ViewMatrix& M, const Vec3* xyz, const Vec3* xyzt);
void pan_by(int dx, int dy, const ViewMatrix& M, const Vec3* xyz, const Vec3* xyzt);
// Back to the fitted picture.
void reset_zoom();

// A view point component as a whole number within the field limits.
std::int16_t whole_view_component(double v);

// The view point after a drag of dx, dy pixels: turned about the vertical
// axis by dx and up or down by dy (half a degree a pixel, never past
// straight up or down), as whole numbers within the field limits.
ViewPoint orbit(const ViewPoint& from, int dx, int dy);

// The surface of the drawing order seq[1..count] seen at pixel x, y (the
// last drawn one whose fill covers it), or 0.
int surface_at(int x, int y, const std::int32_t* seq, int count, const SurfaceRecord3D* srf,
               const ScreenPoint* pt);

// The legend of the colour mode for the prompt line (emittance and kind
// modes; nothing in the others). Draws in the prompt area.
void show_colour_legend();

}  // namespace viewer
