// Running the console on the headless backend in tests: a temporary working
// directory (GLARION.WDW is written there), a key script, exits turned into
// ProgramExit throws, and helpers to read the screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "viewer/platform/png_testing.h"

namespace viewer::testing {

class HeadlessConsole {
 public:
  // Starts the console with the key script; with base_windows the three base
  // windows (blue, light grey text) are opened as the driver does. A message
  // source (see hlp_compile.h) becomes GLARION.HLP in the working directory;
  // without one the built GLARION.HLP beside the executable is used.
  explicit HeadlessConsole(const std::string& keys, bool base_windows = true,
                           const std::string& hlp_source = "");
  ~HeadlessConsole();
  HeadlessConsole(const HeadlessConsole&) = delete;
  HeadlessConsole& operator=(const HeadlessConsole&) = delete;

  const std::string& dir() const { return dir_; }
  std::string log_text() const;  // what was written to the log so far

 private:
  std::string dir_;
  std::string old_cwd_;
};

// Makes a fresh temporary directory and changes into it; returns its path.
std::string enter_temp_dir();
// Writes bytes to a file; true on success.
bool write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

// Colour index of a screen pixel.
int pixel(int x, int y);
// Number of pixels of colour c in a rectangle (x0, y0 inclusive, w x h).
int count_colour(int x0, int y0, int w, int h, int c);
// The 8 x 16 pixels of an absolute cell as 16 row bytes, a set bit where
// the pixel has colour c.
std::uint32_t cell_row_bits(int col, int row, int pixel_row, int c);
// The pixels of a rectangle, row by row.
std::string pixels(int x0, int y0, int w, int h);
// A PNG picture as 0xRRGGBB pixels, and the colour a palette entry shows.
using plat::png_test::Picture;
using plat::png_test::read_png;
std::uint32_t rgb_of(int colour);  // 6-bit level v shown as v * 255 / 63 rounded

// The console's standard-output lines while a test runs (console_out).
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  std::string text();
 private:
  char* buf_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_ = nullptr;
};

}  // namespace viewer::testing
