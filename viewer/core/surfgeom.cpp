// Derived fields of 3-D surfaces and the checks of subsurfaces against their
// base (module getdat).
#include <cmath>
#include <cstdio>

#include "viewer/core/getdat.h"
#include "viewer/core/lineinput.h"
#include "viewer/core/misc.h"

namespace viewer {

namespace {

// Lower bound on the cosine between a corner normal and the mean normal; for unit vectors this
// allows about a quarter of a degree.
constexpr double FLATNESS_LIMIT = 0.99999;
constexpr double DEGENERATE_LENGTH = 1e-12;
// Multiplied by the subsurface's own radius, so the tolerance follows its size: a radius of 10
// allows a distance of 0.0001.
constexpr double PLANE_DISTANCE_FACTOR = 1e-5;
constexpr double FACING_LIMIT = 0.999;

double dot(const Vec3& a, const Vec3& b) {
  return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

void log_corners(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
  if (log_file == nullptr || log_file == stdout) return;
  std::fputs("Vertices:\n", log_file);
  for (const Vec3* p : {&p0, &p1, &p2})
    std::fprintf(log_file, "  %f  %f  %f\n", double(p->x), double(p->y), double(p->z));
}

// Quadrilateral: the mean of the unit normals of the triangles (P0, P1, P2)
// and (P2, P3, P0), and every corner normal within the flatness limit of it.
void quadrilateral_geometry(SurfaceRecord3D& rec, const Vec3* p) {
  Vec3 n[4];
  // The first and third triangles share the diagonal P0-P2, so only their areas are added; the
  // other two normals serve the flatness test alone.
  float a0 = tri_normal(p[0], p[1], p[2], n[0], rec.nr);
  tri_normal(p[1], p[2], p[3], n[1], rec.nr);
  float a2 = tri_normal(p[2], p[3], p[0], n[2], rec.nr);
  tri_normal(p[3], p[0], p[1], n[3], rec.nr);
  rec.area = a0 + a2;
  // The mean is not normalised again. Normals that agree keep its length near 1, while opposed
  // ones shrink it towards 0 and so fail the test below.
  rec.dc = {float((double(n[0].x) + n[2].x) * 0.5), float((double(n[0].y) + n[2].y) * 0.5),
            float((double(n[0].z) + n[2].z) * 0.5)};
  for (const Vec3& corner : n) {
    if (dot(rec.dc, corner) < FLATNESS_LIMIT) {
      error_msg(MSG_ERROR, "getdat", __LINE__, "Vertices not in common plane, surface ",
                int_text(rec.nr), "");
      break;
    }
  }
}

// Read errors do not stop the pass at once, so a record can get here with a vertex number that was
// never filled in.
bool corners_valid(const SurfaceRecord3D& rec) {
  if (rec.nv != 3 && rec.nv != 4) return false;
  for (int k = 0; k < rec.nv; ++k)
    if (rec.v[k] < 1 || rec.v[k] > _nvrt) return false;
  return true;
}

bool in_base_plane(const SurfaceRecord3D& rec, const SurfaceRecord3D& base, const Vec3* xyz) {
  double tol = PLANE_DISTANCE_FACTOR * rec.rc;
  for (int k = 0; k < rec.nv; ++k) {
    // Because hc is -dot(dc, ctd), this is the signed distance from the base plane: for the plane
    // z = 2 with normal (0, 0, 1), hc is -2 and a corner at z = 2 gives 0.
    double d = dot(base.dc, xyz[rec.v[k]]) + base.hc;
    if (d > tol || d < -tol) return false;
  }
  return true;
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Coordinates near the limits of the float range can make a sum or product
// overflow; such a surface cannot be drawn or compared.
void check_finite(const SurfaceRecord3D& rec) {
  if (finite(rec.ctd) && finite(rec.dc) && std::isfinite(rec.rc) && std::isfinite(rec.area) &&
      std::isfinite(rec.hc))
    return;
  error_msg(MSG_ERROR, "getdat", __LINE__, "Vertex coordinates out of range, surface ",
            int_text(rec.nr), "");
}

}  // namespace

float centroid_radius(int n, const Vec3* points, Vec3& ctd) {
  Vec3 sum{0, 0, 0};
  for (int k = 0; k < n; ++k) {
    sum.x += points[k].x;
    sum.y += points[k].y;
    sum.z += points[k].z;
  }
  // This is the plain mean of the corners, not the centre of area; n must not be 0.
  ctd = {sum.x / n, sum.y / n, sum.z / n};
  double largest = 0;
  for (int k = 0; k < n; ++k) {
    double dx = double(points[k].x) - ctd.x, dy = double(points[k].y) - ctd.y,
           dz = double(points[k].z) - ctd.z;
    // fmax drops a NaN operand, so the radius alone may not reveal an overflowed centroid;
    // check_finite tests ctd as well.
    largest = std::fmax(largest, dx * dx + dy * dy + dz * dz);
  }
  return float(std::sqrt(largest));
}

float tri_normal(const Vec3& p0, const Vec3& p1, const Vec3& p2, Vec3& normal, int nr) {
  double ax = double(p2.x) - p1.x, ay = double(p2.y) - p1.y, az = double(p2.z) - p1.z;
  double bx = double(p0.x) - p1.x, by = double(p0.y) - p1.y, bz = double(p0.z) - p1.z;
  // Cross product of the edges from P1 to P2 and from P1 to P0, so the normal points to the side
  // from which the corners run counterclockwise: (0,1,0), (0,0,0), (1,0,0) gives (0,0,1) and area
  // 0.5.
  normal = {float(ay * bz - by * az), float(az * bx - bz * ax), float(by * ax - ay * bx)};
  double m = std::sqrt(dot(normal, normal));
  // With nr 0 the degenerate check is skipped and the normal keeps its length of twice the area.
  if (nr != 0) {
    // The negated form also catches a NaN length.
    if (!(m > DEGENERATE_LENGTH)) {
      log_corners(p0, p1, p2);
      error_msg(MSG_FATAL, "getdat", __LINE__, "Vertices give invalid area, surface ",
                int_text(nr), "");
    }
    normal = {float(normal.x / m), float(normal.y / m), float(normal.z / m)};
  }
  return float(m * 0.5);
}

void surface_geometry(SurfaceRecord3D& rec, const Vec3* points) {
  if (rec.nv != 3 && rec.nv != 4) {
    error_msg(MSG_ERROR, "getdat", __LINE__, " Incorrect number of vertices", "");
    return;
  }
  rec.rc = centroid_radius(rec.nv, points, rec.ctd);
  if (rec.nv == 4)
    quadrilateral_geometry(rec, points);
  else
    rec.area = tri_normal(points[0], points[1], points[2], rec.dc, rec.nr);
  rec.hc = float(-dot(rec.dc, rec.ctd));
  check_finite(rec);
}

// Has to run after the whole file is read, because a base may be an obstruction, whose record lies
// beyond _nsrf and can be filled later than the subsurface.
void check_subsurfaces(SurfaceRecord3D* srf, const Vec3* xyz) {
  for (int i = 1; i <= _nsrf; ++i) {
    const SurfaceRecord3D& rec = srf[i];
    int b = rec.base;
    if (b < 1 || b > _ntot || !corners_valid(rec)) continue;
    message_line = surface_input_line(i);
    if (!in_base_plane(rec, srf[b], xyz)) {
      error_msg(MSG_ERROR, "getdat", __LINE__, " Subsurface ", int_text(i),
                " not in plane of base ", int_text(b), "");
      continue;
    }
    // Both normals have length near 1, so c is close to 1 when they agree and to -1 when they
    // oppose. A subsurface is wound like its base, a mask or null surface in reverse.
    double c = dot(rec.dc, srf[b].dc);
    if (rec.type == SUBS && c < FACING_LIMIT)
      error_msg(MSG_ERROR, "getdat", __LINE__, " Subsurface ", int_text(i),
                " should face same direction as base", "");
    if ((rec.type == MASK || rec.type == NULS) && c > -FACING_LIMIT)
      error_msg(MSG_ERROR, "getdat", __LINE__, " Mask/null surfacee ", int_text(i),
                " should face opposite direction as base", "");
  }
  message_line = 0;
}

}  // namespace viewer
