// Test support for the display tests: scratch folders, geometry files of
// small scenes, running the built viewer headless, and reading its pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace disptest {

// A folder under /tmp, removed with its contents at the end.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

void write_file(const std::string& path, const std::string& text);
std::string read_file(const std::string& path);

struct Point3 {
  double x, y, z;
};

// One surface of a scene: kind 'S' (with base for a subsurface), 'M' (a
// mask, with its base) or 'O';
// vertex numbers are 1-based, v[3] = 0 for a triangle.
struct SceneSurface {
  char kind;
  int v[4];
  int base;
  std::string name;
};

struct Scene {
  std::string title;
  std::vector<Point3> vertices;
  std::vector<SceneSurface> surfaces;  // radiating surfaces first, then obstructions
};

// The scene as a 3-D vertex-form geometry file.
std::string geometry_text(const Scene& scene);
// The scene of a 3-D vertex-form file written one record a line (V, S, M,
// N and O lines up to the E line; comments and header lines skipped).
Scene scene_of_vertex_form(const std::string& text);
// The scene of a 3-D shape-form file (R, T and Q shapes placed by x0, y0,
// z0, azimuth a and tilt t in degrees); four vertices a surface.
Scene scene_of_shape_form(const std::string& text);

struct RunResult {
  int status = -1;
  std::string out, err;
};

// Runs the built viewer in dir with the arguments (standard input empty).
RunResult run_glarion(const TempDir& dir, const std::vector<std::string>& args);

// A 640 x 480 picture of colour indices; empty when it could not be read.
struct Picture {
  std::vector<std::uint8_t> pixels;
  bool ok() const { return pixels.size() == 640u * 480u; }
  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * 640 + x]; }
};
Picture read_picture(const std::string& path);

// Pixels of the drawing area (x 112-639, y 0-463) that differ between a and b.
int drawing_area_differences(const Picture& a, const Picture& b);
// Pixels of colour c in the drawing area.
int drawing_area_count(const Picture& p, int c);

// The display sequences of a --sequence file: one list per computation.
std::vector<std::vector<int>> read_sequences(const std::string& path);

}  // namespace disptest
