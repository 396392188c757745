/*
 * Holds the single geometry shared by the pre-scan, the readers and the scene code, and returns it
 * to its empty starting state.
 */
#include "viewer/core/geometry.h"

#include "viewer/core/heap.h"

namespace viewer {

std::int32_t input_form = FORM_NONE;
std::int32_t _nvrt = 0;
std::int32_t _nsrf = 0;
std::int32_t nobs = 0;
std::int32_t _ntot = 0;
std::int32_t list_level = 0;
std::int32_t encl_flag = 0;
char title[TITLE_SIZE] = "";
char input_name[TITLE_SIZE] = "";
Vec3* XYZ = nullptr;
SurfaceRecord3D* SRF3 = nullptr;
Vec2* XY = nullptr;
SurfaceRecord2D* SRF2 = nullptr;

void free_geometry() {
  // The upper bounds passed here come from _nvrt and _ntot, so the arrays must be released before
  // the counts are cleared.
  if (XYZ) vector_free(XYZ, 1, _nvrt, "XYZ");
  if (SRF3) vector_free(SRF3, 1, _ntot, "SRF3");
  if (XY) vector_free(XY, 1, _nvrt, "XY");
  if (SRF2) vector_free(SRF2, 1, _ntot, "SRF2");
  input_form = FORM_NONE;
  _nvrt = _nsrf = nobs = _ntot = 0;
  list_level = encl_flag = 0;
  title[0] = input_name[0] = '\0';
  XYZ = nullptr;
  SRF3 = nullptr;
  XY = nullptr;
  SRF2 = nullptr;
}

}  // namespace viewer
