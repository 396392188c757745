// Drawing one surface into the drawing area: a 3-D surface as a polygon
// filled with the grey of its view cosine and outlined, a 2-D surface as a
// white segment with a dark red line one pixel to its right. The caller
// selects AREA_DRAW first.
#pragma once

#include "viewer/core/geometry.h"
#include "viewer/scene/draw_fill.h"

namespace viewer {

// Drawing modes of the display loops.
inline constexpr int DRAW_NONE = 0;
inline constexpr int DRAW_STEP = 1;
inline constexpr int DRAW_ANIMATE = 2;
inline constexpr int DRAW_ALL = 3;

inline constexpr int OUTLINE_COLOUR = 15;    // white
inline constexpr int HIGHLIGHT_COLOUR = 13;  // bright red: the surface being stepped
inline constexpr int SIDE_LINE_COLOUR = 12;  // dark red: the right-hand side of a segment

// The pixels of the drawing area. (The area selected while drawing is not
// always that one: a status text selects the top window's area again.)
ClipRect drawing_area();

// Both cut to the drawing area: what leaves it is not drawn.
// Lines from points[i] to points[i + 1], i = 0..n-1 (points[n] repeats points[0]).
void draw_outline(int n, const ScreenPoint* points, int colour);
// Scan-line fill of points[0..n] with half-open edges; fatal
// " internal error, nx odd" when a row crosses an odd number of edges.
void fill_polygon(int n, const ScreenPoint* points, int colour);

// Fill colour of a view cosine: 0 when seen from behind (or edge-on), else
// trunc(10 ctheta), at most 10.
int shade_colour(float ctheta);

// The screen points of surface r, closed as the outline and the fill take
// them: points[r.nv] repeats points[0].
void surface_points(const SurfaceRecord3D& r, const ScreenPoint* pt, ScreenPoint (&points)[5]);

// The step line of a surface on the bottom line: number, name and cosine.
void show_surface_line(const SurfaceRecord3D& r);

// Surface s, filled by the colour mode and outlined; left out when it is
// seen from behind with back faces hidden (a step then only names it).
void draw_surface_3d(int s, const SurfaceRecord3D* srf, const ScreenPoint* pt, int mode);
void draw_surface_2d(const SurfaceRecord2D& r, const ScreenPoint* pt, int mode);

// Waits until a key is ready without taking it.
void wait_key_ready();

}  // namespace viewer
