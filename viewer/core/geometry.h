// The viewer's in-memory geometry: the 1-based vertex and surface arrays
// (XYZ/SRF3 for a 3-D file, XY/SRF2 for a 2-D one) and the run-wide counts.
// The driver allocates the arrays after its pre-scan, a reader fills them,
// and the scene code reads them and adds its view fields.
#pragma once

#include <cstdint>

namespace viewer {

struct Vec3 {
  float x, y, z;
};
struct Vec2 {
  float x, y;
};

// Values of SurfaceRecord3D::type.
enum SurfaceKind : std::int32_t {
  RSRF = 0,  // radiating surface without base (S line)
  SUBS = 1,  // subsurface: S line with a base surface
  MASK = 2,  // M line
  NULS = 3,  // N line
  OBSO = 4,  // obstruction surface (O line)
};

inline constexpr int NAME_SIZE = 12;  // names keep at most 11 characters

struct SurfaceRecord3D {
  std::int32_t type;   // SurfaceKind
  std::int32_t base;   // base surface number, 0 = none
  std::int32_t cmb;    // surface this one is combined with, 0 = none
  std::int32_t nr;     // own number (= index)
  std::int32_t nv;     // 3 or 4 vertices
  std::int32_t v[4];   // vertex numbers into XYZ in outline order
  float emit;          // 0.001..0.999 for S, M, N; 0 for O
  Vec3 dc;             // unit normal (world, later view space)
  float hc;            // plane constant: dc . p + hc = 0
  Vec3 ctd;            // centroid of the nv vertices
  float rc;            // largest distance from ctd to a vertex
  float area;
  float ctheta;        // view cosine (scene)
  float xmin, xmax, ymin, ymax, zmin, zmax;  // view-space extents (scene)
  std::int32_t allfront;  // 1 when no used vertex lies behind the plane (scene)
  char name[NAME_SIZE];
};

struct SurfaceRecord2D {
  std::int32_t type;  // 0 plain; -1 with a base surface; -2 with an obstruction but no base
  std::int32_t base;
  std::int32_t cmb;
  std::int32_t nr;
  std::int32_t v[2];  // vertex numbers into XY
  float emit;         // as written (no limits in 2-D)
  Vec2 end[2];        // coordinates of v[0], v[1], filled after the end line
  char name[NAME_SIZE];
};

// Values of input_form.
inline constexpr std::int32_t FORM_NONE = 0;  // no valid format line (yet)
inline constexpr std::int32_t FORM_2D = 2;
inline constexpr std::int32_t FORM_3D = 3;
inline constexpr std::int32_t FORM_3A = 4;

extern std::int32_t input_form;
extern std::int32_t _nvrt;  // vertices (V lines, or 4 x _ntot in the shape form)
extern std::int32_t _nsrf;  // radiating surfaces (S, M, N lines)
extern std::int32_t nobs;   // obstruction surfaces (O lines)
extern std::int32_t _ntot;  // _nsrf + nobs
extern std::int32_t list_level;  // "list" control keyword (not used by the viewer)
extern std::int32_t encl_flag;   // 1 after a non-zero "encl" (not used by the viewer)

inline constexpr int TITLE_SIZE = 128;
extern char title[TITLE_SIZE];       // title line, "" when the file has none
extern char input_name[TITLE_SIZE];  // name of the geometry file

// 1-based arrays (null until allocated): XYZ[1.._nvrt], SRF3[1.._ntot] or
// XY[1.._nvrt], SRF2[1.._ntot].
extern Vec3* XYZ;
extern SurfaceRecord3D* SRF3;
extern Vec2* XY;
extern SurfaceRecord2D* SRF2;

// The invariants of a successfully read geometry (numbers, kinds by
// position, vertex numbers, base and combine rules) for the arrays of
// input_form; null when they hold, else a short description of the first
// record that breaks them.
const char* model_invariant_failure();

// Releases whichever arrays are allocated, then clears the counts, the
// texts and the array pointers (tests, fuzzing; the viewer itself keeps its
// arrays until it ends).
void free_geometry();

}  // namespace viewer
