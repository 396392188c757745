// The view-dependent geometry of the 3-D display (module v3chk): which
// surfaces have the whole geometry on their front side, the view point and
// view matrix, view-space vertices, their screen pixels, and the per-surface
// view fields (normal, cosine, plane, box) that the display sequence reads.
#pragma once

#include <cstdint>

#include "viewer/core/geometry.h"
#include "viewer/scene/draw_fill.h"

namespace viewer {

// Rows 0-2 are the view axes (screen right, screen up, toward the viewer) in
// world coordinates; row 3 and column 3 stay those of the identity.
struct ViewMatrix {
  float m[4][4];
};

struct ViewPoint {
  std::int16_t x, y, z;
};

inline constexpr ViewPoint DEFAULT_VIEW_POINT{-4, -3, 2};

// Sets allfront of every surface 1.._ntot: 1 when no vertex used by any
// surface lies more than 0.0001 behind its plane. Needs world-space dc, hc.
void classify_front_sides(SurfaceRecord3D* srf, const Vec3* xyz);

// -1: the origin (refused, error message); 0: the last accepted view point
// again (nothing changed); 1: M rebuilt for the new direction.
int set_view(const ViewPoint& vp, ViewMatrix& M);
// The view point of the last set_view that returned 1; (0,0,0) before.
ViewPoint last_view_point();
// Forgets the last view point (tests; a new run starts from (0,0,0)).
void reset_view_state();

// Turns the identity M into the view matrix for the unit direction d.
void view_matrix(const Vec3& d, ViewMatrix& M);
// xyzt[j] = rows 0-2 of M applied to xyz[j], j = 1..n.
void transform_vertices(int n, const ViewMatrix& M, const Vec3* xyz, Vec3* xyzt);

// Screen pixels pt[1..n] that fit the x, y of points[1..n] into the area
// with 4-pixel margins, one scale for both axes, the other axis centred.
void fit_to_area(int area, int n, const Vec3* points, ScreenPoint* pt);
void fit_to_area(int area, int n, const Vec2* points, ScreenPoint* pt);

// dc, hc, ctheta and the view-space box of every surface 1.._ntot.
void surface_view_fields(SurfaceRecord3D* srf, const Vec3* xyzt);

}  // namespace viewer
