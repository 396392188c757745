/*
 * Builds small 3-D scenes in memory and redirects the program's console and log output for checks.
 * The generators add quads to a Scene, each with its own vertices, and surface() derives the
 * geometry fields of each record. Nothing reaches the run-wide arrays until install() points them
 * at the scene's vectors, so the Scene has to outlive their use. Capture is independent of this
 * and swaps the output streams and exit sink for its own lifetime.
 */
#include "viewer/scene/scene_fixtures.h"

#include <algorithm>
#include <cmath>

#include "viewer/core/getdat.h"
#include "viewer/core/misc.h"

namespace viewer::testing {
namespace {

// A small portable generator, so generated scenes are the same everywhere.
struct Lcg {
  std::uint32_t state;
  float next() {  // in [0, 1)
    state = state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216, still below
    // 1.
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
  float between(float lo, float hi) { return lo + (hi - lo) * next(); }
};

std::string read_all(std::FILE* f) {
  std::string text;
  // Pushes out buffered writes before reading; the read then ends at end of file, so later output
  // is appended.
  std::fflush(f);
  std::rewind(f);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  return text;
}

}  // namespace

int Scene::vertex(Vec3 p) {
  // Slot 0 is already taken, so the first vertex added gets index 1.
  xyz.push_back(p);
  return static_cast<int>(xyz.size()) - 1;
}

// Takes at most four corners, the size of points.
int Scene::surface(std::vector<int> corners, Vec3 facing, int base) {
  SurfaceRecord3D rec{};
  rec.nr = static_cast<int>(srf.size());
  rec.nv = static_cast<int>(corners.size());
  rec.base = base;
  rec.type = base ? SUBS : RSRF;
  rec.emit = 0.9f;
  Vec3 points[4];
  for (int pass = 0; pass < 2; ++pass) {
    for (int c = 0; c < rec.nv; ++c) rec.v[c] = corners[c], points[c] = xyz[corners[c]];
    surface_geometry(rec, points);
    const double along = rec.dc.x * facing.x + rec.dc.y * facing.y + rec.dc.z * facing.z;
    // A zero facing gives along = 0 and keeps the given outline; otherwise a negative value
    // reverses it and the second pass recomputes the geometry.
    if (along >= 0) break;
    std::reverse(corners.begin(), corners.end());
  }
  srf.push_back(rec);
  return rec.nr;
}

int Scene::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 facing, int base) {
  return surface({vertex(a), vertex(b), vertex(c), vertex(d)}, facing, base);
}

void Scene::box(Vec3 lo, Vec3 hi, bool inward) {
  const float s = inward ? -1.0f : 1.0f;
  auto corner = [&](int i, int j, int k) {
    return Vec3{i ? hi.x : lo.x, j ? hi.y : lo.y, k ? hi.z : lo.z};
  };
  // The corner order need not give the right winding, since surface() turns each face to its
  // facing.
  quad(corner(0, 0, 0), corner(0, 1, 0), corner(0, 1, 1), corner(0, 0, 1), {-s, 0, 0});
  quad(corner(1, 0, 0), corner(1, 1, 0), corner(1, 1, 1), corner(1, 0, 1), {s, 0, 0});
  quad(corner(0, 0, 0), corner(1, 0, 0), corner(1, 0, 1), corner(0, 0, 1), {0, -s, 0});
  quad(corner(0, 1, 0), corner(1, 1, 0), corner(1, 1, 1), corner(0, 1, 1), {0, s, 0});
  quad(corner(0, 0, 0), corner(1, 0, 0), corner(1, 1, 0), corner(0, 1, 0), {0, 0, -s});
  quad(corner(0, 0, 1), corner(1, 0, 1), corner(1, 1, 1), corner(0, 1, 1), {0, 0, s});
}

void Scene::install() {
  // Counts leave out the unused slot 0: one box has 24 vertices, so xyz.size() is 25 and _nvrt 24.
  _nvrt = static_cast<int>(xyz.size()) - 1;
  _ntot = _nsrf = static_cast<int>(srf.size()) - 1;
  nobs = 0;
  // Adding to the scene later may reallocate the vectors, so install again afterwards.
  XYZ = xyz.data();
  SRF3 = srf.data();
}

Scene box_grid(int columns, int rows) {
  Scene scene;
  Lcg rng{12345};
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      const float x = 2.0f * i, y = 2.0f * j;
      scene.box({x, y, 0}, {x + 1, y + 1, rng.between(0.5f, 3.0f)}, false);
    }
  return scene;
}

Scene scattered_plates(int count, std::uint32_t seed) {
  Scene scene;
  Lcg rng{seed};
  for (int n = 0; n < count; ++n) {
    // Braced initialisers run left to right, which fixes the order of draws for a seed.
    const Vec3 c{rng.between(0, 10), rng.between(0, 10), rng.between(0, 10)};
    const float h = rng.between(0.2f, 0.8f), tilt = rng.between(-0.5f, 0.5f);
    const Vec3 facing{0, 0, rng.next() < 0.5f ? 1.0f : -1.0f};
    scene.quad({c.x - h, c.y - h, c.z - tilt}, {c.x + h, c.y - h, c.z - tilt},
               {c.x + h, c.y + h, c.z + tilt}, {c.x - h, c.y + h, c.z + tilt}, facing);
  }
  return scene;
}

Scene plate_stack(int count) {
  Scene scene;
  for (int n = 0; n < count; ++n) {
    // Turns stay below 0.7 radians and heights below 0.5: with count 10, plate 5 has turn 0.35 and
    // z 0.25.
    const double turn = 0.7 * n / count;
    const float c = static_cast<float>(std::cos(turn)), s = static_cast<float>(std::sin(turn));
    const float z = 0.5f * static_cast<float>(n) / static_cast<float>(count);
    scene.quad({-c + s, -s - c, z}, {c + s, s - c, z}, {c - s, s + c, z}, {-c - s, -s + c, z}, {0, 0, 1});
  }
  return scene;
}

Capture::Capture()
    : console_file(std::tmpfile()), log_copy(std::tmpfile()), saved_console(console_out),
      saved_log(log_file),
      saved_sink(set_exit_sink(throwing_exit_sink)) {
  console_out = console_file;
  log_file = log_copy;
}

Capture::~Capture() {
  // Restored before the closes, so the globals never refer to a closed file.
  console_out = saved_console;
  log_file = saved_log;
  set_exit_sink(saved_sink);
  std::fclose(console_file);
  std::fclose(log_copy);
}

std::string Capture::console() const { return read_all(console_file); }
std::string Capture::log() const { return read_all(log_copy); }

}  // namespace viewer::testing
