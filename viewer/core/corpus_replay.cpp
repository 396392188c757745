#include "viewer/core/corpus_replay.h"

#include "viewer/core/geometry.h"
#include "viewer/core/getdat.h"
#include "viewer/core/heap.h"
#include "viewer/core/lineinput.h"
#include "viewer/core/misc.h"

namespace viewer {

namespace {

void free_arrays() {
  if (XYZ) vector_free(XYZ, 1, _nvrt, "XYZ");
  if (SRF3) vector_free(SRF3, 1, _ntot, "SRF3");
  if (XY) vector_free(XY, 1, _nvrt, "XY");
  if (SRF2) vector_free(SRF2, 1, _ntot, "SRF2");
  reset_geometry_state();
}

// The driver's steps after opening: a file without a valid format line is
// read as the 3-D vertex form here, so that the reader sees it too.
void read_as_driver() {
  read_token(nullptr, TOK_RESET);
  input_form = prescan(title);
  if (input_form == FORM_3A) _nvrt = 4 * _ntot;
  if (input_form == FORM_2D) {
    XY = vector_alloc<Vec2>(1, _nvrt, "XY");
    SRF2 = vector_alloc<SurfaceRecord2D>(1, _ntot, "SRF2");
    read_geo_2d(SRF2, XY);
    return;
  }
  XYZ = vector_alloc<Vec3>(1, _nvrt, "XYZ");
  SRF3 = vector_alloc<SurfaceRecord3D>(1, _ntot, "SRF3");
  if (input_form == FORM_3A)
    read_geo_3a(SRF3, XYZ);
  else
    read_geo_3d(SRF3, XYZ);
}

}  // namespace

ReplayResult replay_geometry(const std::uint8_t* data, std::size_t size, std::FILE* console) {
  free_arrays();
  error_count = 0;
  error_mode = 0;
  std::FILE* saved_log = log_file;
  log_file = nullptr;
  console_out = console;
  input_file = std::tmpfile();
  if (size > 0) std::fwrite(data, 1, size, input_file);
  std::rewind(input_file);
  ExitSink previous = set_exit_sink(throwing_exit_sink);
  ReplayResult result{-1, 0, 0, nullptr};
  try {
    read_as_driver();
    result.broken_invariant = model_invariant_failure();
  } catch (const ProgramExit& end) {
    result.status = end.status;
  }
  set_exit_sink(previous);
  result.input_form = input_form;
  result.error_count = error_count;
  std::fclose(input_file);
  input_file = nullptr;
  console_out = stdout;
  log_file = saved_log;
  free_arrays();
  return result;
}

}  // namespace viewer
