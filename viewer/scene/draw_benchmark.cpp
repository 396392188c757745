// Drawing speed on the headless screen: surfaces filled and outlined one
// after another as a draw-all does, for small and large surfaces.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "viewer/console/grcons.h"
#include "viewer/core/geometry.h"
#include "viewer/platform/platform.h"
#include "viewer/scene/draw.h"

namespace {

using viewer::ScreenPoint;
using viewer::SurfaceRecord3D;

// The console up on the headless backend, in a scratch folder.
struct Console {
  Console() {
    char tmpl[] = "/tmp/draw_benchmark_XXXXXX";
    dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    if (chdir(dir.c_str()) != 0) std::abort();
    std::vector<std::string> args{"--headless"};
    std::string error;
    plat::parse_options(args, error);
    viewer::gr_alloc_layers();
    viewer::gr_startup();
    for (int a = viewer::AREA_PROMPT; a <= viewer::AREA_DRAW; ++a)
      viewer::gr_open_window(a, viewer::WIN_TEXT, 11, 10);
    viewer::gr_open_window(viewer::AREA_DRAW, viewer::WIN_GRAPHICS, 11, 10);
  }
  ~Console() {
    viewer::gr_shutdown(0);
    if (chdir("/") == 0) std::system(("rm -rf " + dir).c_str());
  }
  std::string dir;
};

Console& console() {
  static Console c;
  return c;
}

// n quadrilaterals of about size x size pixels at random places in the area.
struct Surfaces {
  std::vector<SurfaceRecord3D> srf;
  std::vector<ScreenPoint> pt;
};

Surfaces make_surfaces(int n, int size) {
  Surfaces s;
  s.srf.resize(n + 1);
  s.pt.resize(4 * n + 1);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> x(116, 636 - size), y(4, 460 - size);
  for (int i = 1; i <= n; ++i) {
    int x0 = x(rng), y0 = y(rng);
    s.pt[4 * i - 3] = {x0, y0};
    s.pt[4 * i - 2] = {x0 + size, y0 + size / 4};
    s.pt[4 * i - 1] = {x0 + size * 3 / 4, y0 + size};
    s.pt[4 * i] = {x0, y0 + size * 3 / 4};
    SurfaceRecord3D& r = s.srf[i];
    r.nr = i;
    r.nv = 4;
    for (int c = 0; c < 4; ++c) r.v[c] = 4 * i - 3 + c;
    r.ctheta = static_cast<float>(i % 21 - 10) / 10.0f;
  }
  return s;
}

void BM_DrawAll(benchmark::State& state) {
  console();
  const int n = static_cast<int>(state.range(0)), size = static_cast<int>(state.range(1));
  Surfaces s = make_surfaces(n, size);
  for (auto _ : state)
    for (int i = 1; i <= n; ++i)
      viewer::draw_surface_3d(i, s.srf.data(), s.pt.data(), viewer::DRAW_ALL);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DrawAll)->Args({10000, 8})->Args({10000, 40})->Args({1000, 200})->Unit(benchmark::kMillisecond);

// A model of 20,000 surfaces drawn fitted (zoom 1) and zoomed 8 and 64
// times about the drawing area's centre: most surfaces then lie outside and
// are cut away, so a zoomed drawing costs no more than the fitted one.
void BM_DrawZoomed(benchmark::State& state) {
  console();
  const int n = 20000, zoom = static_cast<int>(state.range(0));
  Surfaces s = make_surfaces(n, 12);
  for (ScreenPoint& p : s.pt) p = {376 + (p.x - 376) * zoom, 232 + (p.y - 232) * zoom};
  for (auto _ : state)
    for (int i = 1; i <= n; ++i)
      viewer::draw_surface_3d(i, s.srf.data(), s.pt.data(), viewer::DRAW_ALL);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DrawZoomed)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
