// Planarity of a four-vertex surface: corner normals, relative errors and the split choice.
#pragma once

#include <array>
#include <string_view>

namespace fendrel {

// A point of three single-precision coordinates.
struct Vec3 {
  float x = 0, y = 0, z = 0;
};

// A unit normal or a difference of points, in double precision: of the planarity test only the
// points, the centroid P, the radius R and the errors e_k are held in single precision.
struct Dir3 {
  double x = 0, y = 0, z = 0;
};

// Largest relative distance of a corner from the mean plane that still counts as planar.
constexpr float PLANAR_LIMIT = 2.8e-6f;

// Result of the planarity test of A, B, C, D.
struct Planarity {
  Vec3 centroid;                 // P, the mean of the four points
  std::array<float, 4> error{};  // e_k for A, B, C, D: signed distance from the mean plane over R
};

// Unit normal of the corner triangle p, q, r: (r - q) x (p - q) over its length. A corner of
// (near) zero area lists its three vertices in the log and is FATAL, naming the surface.
Dir3 CornerNormal(Vec3 p, Vec3 q, Vec3 r, std::string_view name);

// The planarity test of a quadrilateral a-b-c-d. P and R are single precision; the mean plane has
// the mean of the four corner normals (not rescaled) as its normal and passes through P.
Planarity TestPlanarity(const std::array<Vec3, 4>& corner, std::string_view name);

// True when some |e_k| exceeds PLANAR_LIMIT.
bool IsWarped(const Planarity& test);

// For a two-way split: true when the cut runs along b-d (strictly the longer diagonal),
// false for a-c (the longer one, or a tie). The squares are compared in double precision, so
// that a tie is a real one.
bool CutAlongBD(const std::array<Vec3, 4>& corner);

}  // namespace fendrel
