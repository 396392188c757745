#include "tools/fixer/geometry.h"

#include <cmath>

#include "tools/fixer/module.h"
#include "toolsupport/Message.h"

namespace fendrel {
namespace {

Vec3 Minus(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Dir3 Difference(Vec3 a, Vec3 b) { return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z}; }

double Dot(Dir3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float SquaredLength(Vec3 a) { return a.x * a.x + a.y * a.y + a.z * a.z; }

double SquaredLength(Dir3 a) { return a.x * a.x + a.y * a.y + a.z * a.z; }

void LogCornerVertices(Vec3 p, Vec3 q, Vec3 r) {
  tools::LogPrintf("Vertices:\n");
  for (Vec3 v : {p, q, r}) tools::LogPrintf("  %f  %f  %f\n", v.x, v.y, v.z);
}

// P: coordinates summed in single precision, each sum times 0.25.
Vec3 Centroid(const std::array<Vec3, 4>& c) {
  Vec3 s = c[0];
  for (int k = 1; k < 4; ++k) s = {s.x + c[k].x, s.y + c[k].y, s.z + c[k].z};
  return {s.x * 0.25f, s.y * 0.25f, s.z * 0.25f};
}

// R: square root of the largest squared distance of a corner from P, single precision.
float Radius(const std::array<Vec3, 4>& c, Vec3 p) {
  float largest = 0;
  for (Vec3 v : c) largest = std::fmax(largest, SquaredLength(Minus(v, p)));
  return std::sqrt(largest);
}

}  // namespace

Dir3 CornerNormal(Vec3 p, Vec3 q, Vec3 r, std::string_view name) {
  Dir3 u = Difference(r, q), w = Difference(p, q);
  Dir3 n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
  double length = std::sqrt(SquaredLength(n));
  if (length <= 1e-12) {
    LogCornerVertices(p, q, r);
    tools::Fatal(MODULE, __LINE__, {"Vertices give invalid area, surface: ", name});
  }
  return {n.x / length, n.y / length, n.z / length};
}

// The four corner normals K1..K4 belong to the corners at B, C, D and A; their mean M (kept at
// its own length) is the normal of the plane through P against which each corner is measured.
Planarity TestPlanarity(const std::array<Vec3, 4>& c, std::string_view name) {
  Planarity test;
  test.centroid = Centroid(c);
  float radius = Radius(c, test.centroid);
  Dir3 k[4];
  for (int i = 0; i < 4; ++i) k[i] = CornerNormal(c[i], c[(i + 1) % 4], c[(i + 2) % 4], name);
  Dir3 mean{(k[0].x + k[1].x + k[2].x + k[3].x) * 0.25, (k[0].y + k[1].y + k[2].y + k[3].y) * 0.25,
            (k[0].z + k[1].z + k[2].z + k[3].z) * 0.25};
  double plane = Dot(mean, test.centroid);
  for (int i = 0; i < 4; ++i) test.error[i] = float((Dot(mean, c[i]) - plane) / radius);
  return test;
}

bool IsWarped(const Planarity& test) {
  for (float e : test.error)
    if (std::fabs(e) > PLANAR_LIMIT) return true;
  return false;
}

bool CutAlongBD(const std::array<Vec3, 4>& c) {
  return SquaredLength(Difference(c[3], c[1])) > SquaredLength(Difference(c[2], c[0]));
}

}  // namespace fendrel
