// Small 3-D scenes for the tests and the benchmark, installed into the
// run-wide geometry (XYZ, SRF3 and the counts) with the derived fields the
// reader would compute.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "viewer/core/geometry.h"
#include "viewer/core/misc.h"

namespace viewer::testing {

struct Scene {
  std::vector<Vec3> xyz{Vec3{}};             // element 0 unused
  std::vector<SurfaceRecord3D> srf{SurfaceRecord3D{}};

  int vertex(Vec3 p);
  // A surface through the given vertices; the outline is reversed when
  // needed so that its normal points along facing (when facing is not 0).
  int surface(std::vector<int> corners, Vec3 facing = {0, 0, 0}, int base = 0);
  int quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 facing = {0, 0, 0}, int base = 0);
  // The six faces of an axis-aligned box, normals inward or outward.
  void box(Vec3 lo, Vec3 hi, bool inward);
  // Installs the arrays and counts as the run-wide geometry.
  void install();
};

// Boxes of varying height on a grid, normals outward: 6 surfaces a box,
// none of them allfront.
Scene box_grid(int columns, int rows);
// Tilted square plates scattered in a cube, some facing up, some down.
Scene scattered_plates(int count, std::uint32_t seed);
// Square plates stacked one above the other, each turned a little further
// about the vertical, all facing up: every pair overlaps on the screen.
Scene plate_stack(int count);

// Everything error_msg writes on the console route, and the log, while a
// check runs; the exit sink throws ProgramExit for the duration.
struct Capture {
  Capture();
  ~Capture();
  std::string console() const;
  std::string log() const;
 private:
  std::FILE* console_file;
  std::FILE* log_copy;
  std::FILE* saved_console;
  std::FILE* saved_log;
  ExitSink saved_sink;
};

}  // namespace viewer::testing
