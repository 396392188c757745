#include "viewer/core/getdat.h"

namespace viewer {

int prescan(char* title_buf) { title_buf[0] = '\0'; return input_form; }
void read_control(std::string_view) {}
void read_geo_2d(SurfaceRecord2D*, Vec2*) {}
void read_geo_3d(SurfaceRecord3D*, Vec3*) {}
void read_geo_3a(SurfaceRecord3D*, Vec3*) {}
void read_surface_tail(SurfaceRecord3D*, int) {}
void surface_geometry(SurfaceRecord3D&, const Vec3*) {}
float centroid_radius(int, const Vec3*, Vec3&) { return 0; }
float tri_normal(const Vec3&, const Vec3&, const Vec3&, Vec3&, int) { return 0; }
void check_subsurfaces(SurfaceRecord3D*, const Vec3*) {}

}  // namespace viewer
