#include "viewer/core/geometry.h"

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

void reset_geometry_state() {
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
