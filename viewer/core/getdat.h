// The geometry file's pre-scan and readers (module getdat). The pre-scan
// counts the records and reads the header lines; one reader then makes a
// second pass, fills the arrays, computes the derived fields of every 3-D
// surface and validates every record. Errors are counted; after the whole
// pass a non-zero count ends the run with "Fix errors in input data".
#pragma once

#include <string_view>

#include "viewer/core/geometry.h"

namespace viewer {

// Counting pass over the freshly opened input_file (the token reader reset):
// sets _nvrt, _nsrf, nobs, _ntot, list_level, encl_flag and title_buf
// (TITLE_SIZE); returns input_form.
int prescan(char* title_buf);
// Parses one control line's text ("list=2, encl 1 eps=0.01").
void read_control(std::string_view text);

// The readers rewind input_file themselves.
void read_geo_2d(SurfaceRecord2D* srf, Vec2* xy);
void read_geo_3d(SurfaceRecord3D* srf, Vec3* xyz);
void read_geo_3a(SurfaceRecord3D* srf, Vec3* xyz);

// base, cmb, emit and name of 3-D surface i, with their checks.
void read_surface_tail(SurfaceRecord3D* srf, int i);
// Derived fields (ctd, rc, dc, area, hc) of rec from its nv corner points.
void surface_geometry(SurfaceRecord3D& rec, const Vec3* points);
// Mean of the n points into ctd; returns the largest distance from it.
float centroid_radius(int n, const Vec3* points, Vec3& ctd);
// Normal (p2 - p1) x (p0 - p1) and the triangle's area. With nr != 0 the
// normal is made unit length, and a degenerate triangle is fatal (the three
// corners go to the log first); with nr == 0 it is left as computed.
float tri_normal(const Vec3& p0, const Vec3& p1, const Vec3& p2, Vec3& normal, int nr);
// End-of-pass tests of subsurfaces, masks and null surfaces against their base.
void check_subsurfaces(SurfaceRecord3D* srf, const Vec3* xyz);
// The input line of surface i's record in the last reading pass (0 = unknown).
int surface_input_line(int i);

}  // namespace viewer
