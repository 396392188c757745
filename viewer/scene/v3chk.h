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

// The scene's own frame, measured from the vertices that surfaces use. The
// view transform works relative to its centre (a parallel projection fitted
// to the drawing area does not depend on it, while single-precision view
// coordinates far from the origin would lose their resolution), and every
// "on the line, on the plane, same depth" decision of the display sequence
// uses its one tolerance, so that the order does not depend on where the
// scene lies or on its unit.
struct SceneFrame {
  double cx = 0, cy = 0, cz = 0;  // centre of the box of the used vertices
  double size = 0;                // diagonal of that box
  double tolerance = 0;           // a distance at most this long counts as none
  double magnitude = 0;           // largest |coordinate| of the used vertices
};

// The tolerance rule, the only one: a millionth of the scene's size, plus
// the resolution of single-precision coordinates of the scene's magnitude
// (2^-23 of the largest |coordinate|, about one unit in the last place: no
// input far from the origin is placed more finely than that).
double scene_tolerance(double size, double magnitude);
SceneFrame measure_scene(const SurfaceRecord3D* srf, const Vec3* xyz);

// Whether single-precision view coordinates of the world origin's frame
// place the scene within a millionth of its size: true near the origin,
// false for a scene whose coordinates are large for its size (map
// coordinates), whose picture must then come from its own frame.
bool world_view_is_exact(const SceneFrame& frame);

// The frame of the geometry read, set by classify_front_sides.
extern SceneFrame scene_frame;

// Measures scene_frame, then sets allfront of every surface 1.._ntot. The
// rule (double precision, world coordinates; dc is the reader's unit normal
// and p0 the surface's first vertex): with own = the largest |dc . (q - p0)|
// over the surface's own vertices q (a flat-enough quadrilateral's warp) and
// t = scene_frame.tolerance + own, allfront = 1 when
//  - every vertex p used by any surface has dc . (p - p0) >= -t, and
//  - no other surface whose normal points against dc (dc . dc' < 0) has all
//    its vertices within t of the plane: a surface coincident with it and
//    facing the other way (the other side of a thin wall, a box standing on
//    a plate) must be ordered against it pairwise.
// Needs world-space dc.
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
// xyzt[j] = rows 0-2 of M applied to xyz[j], j = 1..n; with a frame, to
// xyz[j] less the frame's centre (the difference in double precision).
void transform_vertices(int n, const ViewMatrix& M, const Vec3* xyz, Vec3* xyzt);
void transform_vertices(int n, const ViewMatrix& M, const Vec3* xyz, Vec3* xyzt,
                        const SceneFrame& frame);

// Screen pixels pt[1..n] that fit the x, y of points[1..n] into the area
// with 4-pixel margins, one scale for both axes, the other axis centred.
void fit_to_area(int area, int n, const Vec3* points, ScreenPoint* pt);
void fit_to_area(int area, int n, const Vec2* points, ScreenPoint* pt);

// dc, hc, ctheta and the view-space box of every surface 1.._ntot.
void surface_view_fields(SurfaceRecord3D* srf, const Vec3* xyzt);

}  // namespace viewer
