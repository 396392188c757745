// Repainting the drawing area (66 x 29 cells) from its layers, against a
// plain fill of the same area as the yardstick of one run.
#include <benchmark/benchmark.h>

#include <cstring>

#include "viewer/console/console_testing.h"
#include "viewer/console/grcons.h"
#include "viewer/console/vga.h"

namespace {

using namespace viewer;

// Writes the layers directly, so nothing is painted before the timed loop. 33 + i % 94 runs
// through codes 33 to 126. The attribute holds the foreground in its high four bits and background
// 11 in the low ones: cell 18 gets 16 * 2 + 11 = 43.
void fill_text_layer(bool full) {
  gr_select_area(AREA_DRAW);
  const int cells = console.width * console.rows;
  for (int i = 0; i < cells; ++i) {
    console.text[i] = full ? static_cast<std::uint8_t>(33 + i % 94) : 0;
    console.attr[i] = static_cast<std::uint8_t>(16 * (i % 16) + 11);
  }
}

void BM_RepaintDrawingAreaFullOfText(benchmark::State& state) {
  testing::HeadlessConsole c("");
  fill_text_layer(true);
  for (auto _ : state) gr_redraw_window();
  // Items are cells, 66 * 29 = 1914 for each repaint.
  state.SetItemsProcessed(state.iterations() * 66 * 29);
}
BENCHMARK(BM_RepaintDrawingAreaFullOfText);

// Text code 0 makes gr_redraw_window skip the glyph, which leaves the cost of the cell backgrounds
// alone.
void BM_RepaintDrawingAreaEmptyCells(benchmark::State& state) {
  testing::HeadlessConsole c("");
  fill_text_layer(false);
  for (auto _ : state) gr_redraw_window();
  state.SetItemsProcessed(state.iterations() * 66 * 29);
}
BENCHMARK(BM_RepaintDrawingAreaEmptyCells);

void BM_FillDrawingArea(benchmark::State& state) {
  testing::HeadlessConsole c("");
  gr_select_area(AREA_DRAW);
  int colour = 0;
  for (auto _ : state) vga_fill_cells(0, 0, console.width, console.rows, colour++ & 15);
}
BENCHMARK(BM_FillDrawingArea);

}  // namespace

BENCHMARK_MAIN();
