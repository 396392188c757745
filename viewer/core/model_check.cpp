// The invariants every successfully read geometry keeps; the scene code
// relies on them, the tests and the fuzz target check them.
#include <cmath>
#include <cstdio>

#include "viewer/core/geometry.h"

namespace viewer {

namespace {

// This one static buffer holds the text that fail returns, so a message lasts only until the next
// call overwrites it, and it must not be freed.
char failure[96];

const char* fail(const char* what, int i) {
  std::snprintf(failure, sizeof failure, "%s (surface %d)", what, i);
  return failure;
}

bool vertex_ok(int v) { return v >= 1 && v <= _nvrt; }

// cmb is 0, or an earlier radiating surface that is not combined itself.
template <class Record>
bool combine_ok(const Record* srf, int i) {
  // The range tests come before srf[c] is read, so a corrupt cmb cannot index outside the array.
  // Chains are excluded: if surface 5 combines with 3, then 3 must have cmb 0.
  int c = srf[i].cmb;
  return c == 0 || (c >= 1 && c < i && c <= _nsrf && srf[c].cmb == 0);
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool derived_finite(const SurfaceRecord3D& r) {
  return finite(r.dc) && finite(r.ctd) && std::isfinite(r.hc) && std::isfinite(r.rc) &&
         std::isfinite(r.area);
}

const char* check_3d() {
  for (int i = 1; i <= _ntot; ++i) {
    const SurfaceRecord3D& r = SRF3[i];
    if (r.nr != i) return fail("number differs from index", i);
    bool radiating = r.type >= RSRF && r.type <= NULS;
    // Radiating records fill 1.._nsrf and obstructions the rest: with _nsrf 6 and _ntot 8, records
    // 7 and 8 must be OBSO.
    if (i <= _nsrf ? !radiating : r.type != OBSO) return fail("kind does not fit position", i);
    if (r.nv != 3 && r.nv != 4) return fail("vertex count", i);
    for (int k = 0; k < r.nv; ++k)
      if (!vertex_ok(r.v[k])) return fail("vertex number", i);
    // In this form surface i owns vertices 4i - 3 to 4i, so surface 2 has 5 to 8. A triangle uses
    // up four as well, which is why the loop ignores nv.
    if (input_form == FORM_3A) {
      for (int k = 0; k < 4; ++k)
        if (r.v[k] != 4 * i - 3 + k) return fail("shape vertex numbers", i);
    } else if (r.nv == 3 && r.v[3] != 0) {
      return fail("fourth vertex of a triangle", i);
    }
    if (!derived_finite(r)) return fail("derived fields not finite", i);
    bool needs_base = r.type == SUBS || r.type == MASK || r.type == NULS;
    if (needs_base != (r.base != 0)) return fail("base", i);
    if (!combine_ok(SRF3, i)) return fail("combine", i);
  }
  return nullptr;
}

const char* check_2d() {
  for (int i = 1; i <= _ntot; ++i) {
    const SurfaceRecord2D& r = SRF2[i];
    if (r.nr != i) return fail("number differs from index", i);
    if (!vertex_ok(r.v[0]) || !vertex_ok(r.v[1])) return fail("vertex number", i);
    if (r.type != 0 && r.type != -1 && r.type != -2) return fail("type", i);
    if (i > _nsrf && (r.type != 0 || r.base != 0 || r.cmb != 0)) return fail("obstruction", i);
    // A base must come earlier, and type is -1 exactly when there is one; base 3 on surface 3
    // fails.
    if (r.base < 0 || r.base >= i || (r.base > 0) != (r.type == -1)) return fail("base", i);
    if (!combine_ok(SRF2, i)) return fail("combine", i);
  }
  return nullptr;
}

}  // namespace

const char* model_invariant_failure() {
  // The arrays are tested first because both checks index them without looking.
  if (input_form == FORM_2D) return SRF2 && XY ? check_2d() : "arrays missing";
  return SRF3 && XYZ ? check_3d() : "arrays missing";
}

}  // namespace viewer
